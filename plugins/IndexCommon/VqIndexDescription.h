#pragma once

#include <vector>

// What sets one index (persons, businesses) apart for the shared windows and data module of the
// link libraries: its table, number, columns and search boxes. Names are the program's own
// constants, never user text.

enum class TIndexFieldKind { Text, Date, Flag };

// A column of an entry as the windows show and edit it.
struct TIndexField {
    const char* Column;
    const char* Label;
    TIndexFieldKind Kind;
    int Width;   // characters: the longest text, and the width of the column in the found list
    bool Listed; // a column of the found list
};

// How a search box of the finder matches its column.
enum class TIndexMatch {
    Name,   // from the start of the text, or by sound when soundex is asked for
    Prefix, // from the start of the text only (places, which do not sound like names)
    Day,    // the same day
};

struct TIndexCriterion {
    const char* Column; // a column of Fields, whose label and kind the box takes
    TIndexMatch Match;
};

struct TIndexDescription {
    const char* Program;             // the connection's program name in ConnectLib, also the table
    const char* NumberColumn;        // the entry's number, shown but never edited
    const char* NumberType;          // the numbering counter that new entries draw from
    const char* NameColumn;          // the column that names an entry, which a new entry needs
    const char* Noun;                // "Person", in captions and messages
    const char* OrderBy;             // the found list's order
    std::vector<TIndexField> Fields; // in the order the windows show them, the number first
    std::vector<TIndexCriterion> Criteria;

    const TIndexField& Field(const char* AColumn) const;
};

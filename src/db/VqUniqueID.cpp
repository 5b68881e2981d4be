/*
 * Turns a random GUID into a row key by keeping only its hex digits, splitting them into groups of
 * three from the right, and writing each group as two characters of a 64-character alphabet.
 */
#include "VqUniqueID.h"

#include "VqDataSet.h"
#include "VqField.h"

#include <QUuid>

namespace {
const char KeyAlphabet[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz{|";
}

QString IntToKeyDigits(int ADigits, int AValue) {
    QString result(ADigits, QLatin1Char('0'));
    for (int k = ADigits - 1; k >= 0; --k) {
        // Two characters cover one group, since three hex digits reach at most 4095, below 64 ×
        // 64.
        result[k] = QLatin1Char(KeyAlphabet[AValue % 64]);
        AValue /= 64;
    }
    return result;
}

QString HexDigitsOnly(const QString& AText) {
    QString result;
    result.reserve(AText.size());
    for (QChar c : AText) {
        if (c.isDigit() || (c.toUpper() >= QLatin1Char('A') && c.toUpper() <= QLatin1Char('F')))
            result += c.toUpper();
    }
    return result;
}

QString HexToBase64Key(const QString& AHex) {
    QString result;
    // A GUID's 32 hex digits give a head of 2, then ten groups of three: 11 groups and 22
    // characters.
    const int head = AHex.size() % 3;
    int pos = 0;
    auto emitGroup = [&](int len) {
        result += IntToKeyDigits(2, AHex.mid(pos, len).toInt(nullptr, 16));
        pos += len;
    };
    if (head > 0)
        emitGroup(head);
    while (pos < AHex.size())
        emitGroup(3);
    return result;
}

QString NewUniqueKey() {
    return HexToBase64Key(HexDigitsOnly(QUuid::createUuid().toString(QUuid::WithoutBraces)));
}

void NewRowUniqueKey(TVqDataSet& ADataSet) {
    ADataSet.FieldByName(QStringLiteral("UniqueKey"))->SetValue(NewUniqueKey());
}

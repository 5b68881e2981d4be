#pragma once

#include "PawnSearchFilters.h"
#include "fraRMSSearch.h"

#include <QIcon>

class QComboBox;
class QDateEdit;
class QLineEdit;

// The pawn-ticket search: ID numbers, customer, pawn shop, date and property-item tabs over the
// pawn ticket list.
class TfraPawnSearch : public TfraRMSSearch {
    Q_OBJECT
public:
    // What the search works on: the ticket list (its SQL keeps a line "WHERE" and a condition
    // line after it), the article types (Description, UniqueKey) and hit statuses (LongDescr,
    // hitstatus, status_index) offered in the property tab with the status pictures, and the
    // agency abbreviation that starts a new ticket number.
    struct TSources {
        TVqMSQuery* Tickets = nullptr;
        TVqDataSet* ArticleTypes = nullptr;
        TVqDataSet* HitStatuses = nullptr;
        QList<QIcon> StatusImages;
        std::function<QString()> AgencyAbbrev;
    };

    explicit TfraPawnSearch(const TSources& ASources, QWidget* AParent = nullptr);
    ~TfraPawnSearch() override;

    // Searches for one pawn number (as a prefix); true when a ticket was found.
    bool SearchForPawnNumber(const QString& APawnNo);

    // A report number typed as prefix, two-digit year, three-letter type and sequence, in
    // capitals with the sequence padded to six characters; empty when the sequence is 0; any
    // other text unchanged.
    static QString NormalizeReportNumber(const QString& AText);

protected:
    void InitializeFilters(TFilterList& AFilterList) override;

private:
    QWidget* addPage(const char* AName, const QString& ACaption);
    QLineEdit* addEdit(QWidget* APage, const char* AName, const QString& ALabel, int AMaxLength);
    void fillLookups();
    void edtIDNumberEnter();
    void ReportNumberEditExit();
    bool eventFilter(QObject* AWatched, QEvent* AEvent) override;

    TSources FSources;
    TPawnSearchFilters FFilters{};
    QWidget* tsIDNumbersSearch;
    QLineEdit* edtIDNumber;
    QLineEdit* edtTicketNumber;
    QLineEdit* edtLastName;
    QLineEdit* edtFirstName;
    QLineEdit* edtMiddleName;
    QCheckBox* ckSoundexCustomer;
    QLineEdit* edtShopName;
    QCheckBox* ckSoundexPawnShop;
    QDateEdit* dtpTransDateFrom;
    QDateEdit* dtpTransDateTo;
    QComboBox* wdlcArticle;
    QLineEdit* edtDescription;
    QLineEdit* edtSerialNumber;
    QLineEdit* edtOAN;
    QLineEdit* edtModel;
    QLineEdit* edtBrand;
    QComboBox* dblcHitStatus;
};

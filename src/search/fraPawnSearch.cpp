/*
 * Builds the pawn-ticket search frame: five category tabs of upper-case edits, soundex boxes, date
 * pickers and lookup combos, each tied to one of the pawn filters through the base frame's binder.
 * The constructor builds every page first, fills the combos, wires the edits to copy their entries
 * into the filters, then sets the ticket query, creates and binds the filters and opens an empty
 * result on the ID tab. The pawn-number edit is watched through an event filter: entering an empty
 * edit seeds it with a number prefix, and leaving it normalises the text. SearchForPawnNumber runs
 * a one-number search from code.
 */
#include "fraPawnSearch.h"

#include "VqDateEdit.h"
#include "VqField.h"
#include "VqUpperCaseEdit.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFormLayout>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTabWidget>

namespace {
// Returned as a plain QDateEdit so the binder's date-picker setters and the signal connections
// take it like any other picker.
QDateEdit* datePicker(QWidget* AParent, const char* AName) {
    auto* picker = new TVqDateEdit(AParent);
    picker->setObjectName(QLatin1String(AName));
    // Two-digit years are read as 1950-2049.
    picker->SetCenturyStart(1950);
    return picker;
}
} // namespace

TfraPawnSearch::TfraPawnSearch(const TSources& ASources, QWidget* AParent)
    : TfraRMSSearch(AParent), FSources(ASources) {
    setObjectName(QStringLiteral("fraPawnSearch"));
    tsIDNumbersSearch = addPage("tsIDNumbersSearch", QStringLiteral("ID Numbers (&1)"));
    edtIDNumber = addEdit(tsIDNumbersSearch, "edtIDNumber", QStringLiteral("Pawn Number"), 15);
    edtTicketNumber =
        addEdit(tsIDNumbersSearch, "edtTicketNumber", QStringLiteral("Ticket Number"), 15);
    // Only this edit is watched; eventFilter seeds its prefix on focus-in and normalises it on
    // focus-out.
    edtIDNumber->installEventFilter(this);

    QWidget* customer = addPage("tsCustomerSearch", QStringLiteral("Customer (&2)"));
    edtLastName = addEdit(customer, "edtLastName", QStringLiteral("Last Name"), 20);
    edtFirstName = addEdit(customer, "edtFirstName", QStringLiteral("First Name"), 15);
    edtMiddleName = addEdit(customer, "edtMiddleName", QStringLiteral("Middle Name"), 15);
    ckSoundexCustomer = new QCheckBox(QStringLiteral("Use soundex"), customer);
    ckSoundexCustomer->setObjectName(QStringLiteral("ckSoundexCustomer"));
    // The cast holds because addPage gives every page a QFormLayout; the empty label puts the box
    // in the field column, under the edits.
    static_cast<QFormLayout*>(customer->layout())->addRow(QString(), ckSoundexCustomer);

    QWidget* shop = addPage("tsShopSearch", QStringLiteral("Pawn Shop (&3)"));
    edtShopName = addEdit(shop, "edtShopName", QStringLiteral("Pawn Shop Name"), 50);
    ckSoundexPawnShop = new QCheckBox(QStringLiteral("Use soundex"), shop);
    ckSoundexPawnShop->setObjectName(QStringLiteral("ckSoundexPawnShop"));
    static_cast<QFormLayout*>(shop->layout())->addRow(QString(), ckSoundexPawnShop);

    QWidget* date = addPage("tsDateTimeSearch", QStringLiteral("Date (&4)"));
    dtpTransDateFrom = datePicker(date, "dtpTransDateFrom");
    dtpTransDateTo = datePicker(date, "dtpTransDateTo");
    static_cast<QFormLayout*>(date->layout())->addRow(QStringLiteral("Date"), dtpTransDateFrom);
    static_cast<QFormLayout*>(date->layout())->addRow(QStringLiteral("to"), dtpTransDateTo);

    QWidget* items = addPage("tsPropItemsSearch", QStringLiteral("Property Items (&5)"));
    wdlcArticle = new QComboBox(items);
    wdlcArticle->setObjectName(QStringLiteral("wdlcArticle"));
    static_cast<QFormLayout*>(items->layout())->addRow(QStringLiteral("Article"), wdlcArticle);
    edtDescription = addEdit(items, "edtDescription", QStringLiteral("Description"), 40);
    edtSerialNumber = addEdit(items, "edtSerialNumber", QStringLiteral("Serial Number"), 20);
    edtOAN = addEdit(items, "edtOAN", QStringLiteral("Owner Applied Number"), 20);
    edtModel = addEdit(items, "edtModel", QStringLiteral("Model"), 20);
    edtBrand = addEdit(items, "edtBrand", QStringLiteral("Brand"), 40);
    dblcHitStatus = new QComboBox(items);
    dblcHitStatus->setObjectName(QStringLiteral("dblcHitStatus"));
    // Widens only the pop-up list, leaving the closed box its own size.
    dblcHitStatus->view()->setMinimumWidth(124);
    static_cast<QFormLayout*>(items->layout())->addRow(QStringLiteral("Hit Status"), dblcHitStatus);
    // Filled before the filters are bound, so the combos already hold their entries when the
    // filter values are first shown.
    fillLookups();

    // Leaving a field, ticking soundex or closing a picker copies the entries into the filters;
    // a picker shows the normalised range at once.
    for (QLineEdit* edit : {edtLastName, edtFirstName, edtMiddleName, edtShopName, edtDescription,
                            edtSerialNumber, edtOAN, edtModel, edtBrand})
        connect(edit, &QLineEdit::editingFinished, this,
                [this] { Binder().UpdateAllFromControls(FilterList()); });
    // These signals fire for the user's actions but not when the binder sets a control from code,
    // so showing the filters never feeds back into them.
    for (QCheckBox* box : {ckSoundexCustomer, ckSoundexPawnShop})
        connect(box, &QCheckBox::clicked, this,
                [this] { Binder().UpdateAllFromControls(FilterList()); });
    // After reading the pickers the range is written straight back, so the user sees at once the
    // values the filter keeps.
    for (QDateEdit* picker : {dtpTransDateFrom, dtpTransDateTo})
        connect(picker, &QDateEdit::editingFinished, this, [this] {
            Binder().UpdateAllFromControls(FilterList());
            Binder().UpdateAllControls(FilterList());
        });
    // activated, unlike currentIndexChanged, is not emitted when the binder selects an item from
    // code.
    connect(wdlcArticle, &QComboBox::activated, this,
            [this] { Binder().UpdateAllFromControls(FilterList()); });

    // The filters are created here rather than in the base constructor, where a virtual call would
    // not yet reach this override.
    SetDataSet(ASources.Tickets);
    InitializeFilters(FilterList());
    // The grid starts on an open but empty result until the first search.
    FilterList().OpenEmptyDataSet();
    pcSearch->setCurrentWidget(tsIDNumbersSearch);
    FilterList().SetGroupsEnabled({TPawnSearchFilters::IDNumbers}, true);
    Binder().UpdateAllControls(FilterList());
}

TfraPawnSearch::~TfraPawnSearch() {
    // Before the filters go.
    DisconnectHandlers();
}

// The page is created without a parent; inserting it as a tab hands it to the tab widget, which
// then owns it.
QWidget* TfraPawnSearch::addPage(const char* AName, const QString& ACaption) {
    auto* page = new QWidget;
    page->setObjectName(QLatin1String(AName));
    new QFormLayout(page);
    AddSearchPage(page, ACaption);
    return page;
}

QLineEdit* TfraPawnSearch::addEdit(QWidget* APage, const char* AName, const QString& ALabel,
                                   int AMaxLength) {
    auto* edit = new QLineEdit(APage);
    edit->setObjectName(QLatin1String(AName));
    edit->setMaxLength(AMaxLength);
    ForceUpperCase(edit);
    static_cast<QFormLayout*>(APage->layout())->addRow(ALabel, edit);
    return edit;
}

// Each combo starts with an empty item whose data is an empty string, the choice for "no
// restriction"; a source that is null or not active leaves just that item.
void TfraPawnSearch::fillLookups() {
    wdlcArticle->addItem(QString(), QString());
    if (TVqDataSet* types = FSources.ArticleTypes; types && types->Active())
        for (int row = 0; row < types->RecordCount(); ++row)
            wdlcArticle->addItem(
                types->FieldValueAt(row, types->FieldByName(QStringLiteral("Description")))
                    .toString(),
                types->FieldValueAt(row, types->FieldByName(QStringLiteral("UniqueKey"))));
    dblcHitStatus->addItem(QString(), QString());
    if (TVqDataSet* statuses = FSources.HitStatuses; statuses && statuses->Active())
        for (int row = 0; row < statuses->RecordCount(); ++row) {
            // status_index picks the row's picture; an index outside StatusImages gives an empty
            // icon through QList::value.
            const int index =
                statuses->FieldValueAt(row, statuses->FieldByName(QStringLiteral("status_index")))
                    .toInt();
            dblcHitStatus->addItem(
                FSources.StatusImages.value(index),
                statuses->FieldValueAt(row, statuses->FieldByName(QStringLiteral("LongDescr")))
                    .toString(),
                statuses->FieldValueAt(row, statuses->FieldByName(QStringLiteral("hitstatus"))));
        }
}

// The three name filters share one soundex box, and the date filter is bound to both pickers as
// the two ends of its range.
void TfraPawnSearch::InitializeFilters(TFilterList& AFilterList) {
    FFilters = AddPawnSearchFilters(AFilterList);
    TFilterBinder& binder = Binder();
    binder.SetCustomEdit(*FFilters.PawnNumber, edtIDNumber);
    binder.SetCustomEdit(*FFilters.TicketNumber, edtTicketNumber);
    for (TStringFilter* f : {FFilters.LastName, FFilters.FirstName, FFilters.MiddleName})
        binder.SetSoundexCheckBox(*f, ckSoundexCustomer);
    binder.SetCustomEdit(*FFilters.LastName, edtLastName);
    binder.SetCustomEdit(*FFilters.FirstName, edtFirstName);
    binder.SetCustomEdit(*FFilters.MiddleName, edtMiddleName);
    binder.SetCustomEdit(*FFilters.ShopName, edtShopName);
    binder.SetSoundexCheckBox(*FFilters.ShopName, ckSoundexPawnShop);
    binder.SetFromDatePicker(*FFilters.TransDate, dtpTransDateFrom);
    binder.SetToDatePicker(*FFilters.TransDate, dtpTransDateTo);
    binder.SetCustomEdit(*FFilters.Article, wdlcArticle);
    binder.SetCustomEdit(*FFilters.Description, edtDescription);
    binder.SetCustomEdit(*FFilters.SerialNumber, edtSerialNumber);
    binder.SetCustomEdit(*FFilters.OAN, edtOAN);
    binder.SetCustomEdit(*FFilters.Model, edtModel);
    binder.SetCustomEdit(*FFilters.Brand, edtBrand);
    binder.SetCustomEdit(*FFilters.HitStatus, dblcHitStatus);
    binder.UpdateAllControls(AFilterList);
}

bool TfraPawnSearch::SearchForPawnNumber(const QString& APawnNo) {
    TFilterList& list = FilterList();
    // Every filter is switched off, so only the ID group takes part in this search.
    list.SetEnabled(false);
    list.ResetGroupsValues({TPawnSearchFilters::IDNumbers});
    list.SetGroupsEnabled({TPawnSearchFilters::IDNumbers}, true);
    FFilters.PawnNumber->SetFieldString(APawnNo);
    Binder().UpdateAllControls(list);
    {
        // The page is shown without the change rules that would clear the number.
        QSignalBlocker block(pcSearch);
        pcSearch->setCurrentWidget(tsIDNumbersSearch);
    }
    // Called directly rather than through the Search action, so PrepareSearch and the
    // search-complete callback are not run; the result is read from the query afterwards.
    ExecuteSearch();
    return DataSet() && !DataSet()->IsEmpty();
}

// Example: "abc24pwn12" gives "ABC", "24", "pwn", no letters and "12"; the sequence pads to six as
// "000012", so the result is "ABC24PWN000012". With letters, "X24PWNA5" gives "X24PWNA00005". A
// sequence already six or longer is not padded.
QString TfraPawnSearch::NormalizeReportNumber(const QString& AText) {
    static const QRegularExpression form(
        QStringLiteral("^([^0-9]{1,4})([0-9]{2})([A-Za-z]{3})([A-Za-z]*)([0-9]*)$"));
    const QRegularExpressionMatch m = form.match(AText.trimmed());
    if (!m.hasMatch())
        return AText;
    const QString letters = m.captured(4).toUpper();
    const QString digits = m.captured(5);
    const QString sequence =
        letters + QString(std::max(0, 6 - int(letters.size() + digits.size())), u'0') + digits;
    // No digits convert to 0, so an untouched seeded prefix such as "AB24PWN" is cleared when the
    // edit is left.
    if (digits.toLongLong() == 0 && letters.isEmpty())
        return QString();
    return m.captured(1).toUpper() + m.captured(2) + m.captured(3).toUpper() + sequence;
}

// Only an empty edit is seeded, so leaving and re-entering keeps a number already typed.
void TfraPawnSearch::edtIDNumberEnter() {
    if (!edtIDNumber->text().isEmpty())
        return;
    // Without an abbreviation source the prefix starts with the two-digit year, e.g. "AB" gives
    // "AB", the year's two digits and "PWN"; the cursor goes to its end for the sequence.
    const QString agency = FSources.AgencyAbbrev ? FSources.AgencyAbbrev().trimmed() : QString();
    const QString prefix =
        agency + QDate::currentDate().toString(QStringLiteral("yy")) + QStringLiteral("PWN");
    edtIDNumber->setText(prefix);
    edtIDNumber->setCursorPosition(int(prefix.size()));
}

void TfraPawnSearch::ReportNumberEditExit() {
    edtIDNumber->setText(NormalizeReportNumber(edtIDNumber->text()));
}

// The event is never consumed here: after the handlers run, the base filter decides, so the edit
// still gets its own focus handling.
bool TfraPawnSearch::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AWatched == edtIDNumber) {
        if (AEvent->type() == QEvent::FocusIn)
            edtIDNumberEnter();
        else if (AEvent->type() == QEvent::FocusOut)
            ReportNumberEditExit();
    }
    return TfraRMSSearch::eventFilter(AWatched, AEvent);
}

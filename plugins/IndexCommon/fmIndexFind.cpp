/*
 * Builds the finder window: one editor per search criterion of the index, a soundex switch, a grid
 * over the data module's search query, and OK, Add and Cancel. Searching hands the boxes' values
 * to TdtmIndex::Find and reports how many rows came back. Picking reads the number from the
 * query's current row. Adding opens the record window on a new entry that starts from what is
 * known. FNumber holds the result once the dialog is accepted.
 */
#include "fmIndexFind.h"

#include "VqDataSetModel.h"
#include "VqField.h"
#include "VqPrompts.h"
#include "dmIndex.h"
#include "fmIndexRecord.h"
#include "utIndexFieldEdit.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

TfrmIndexFind::TfrmIndexFind(TdtmIndex& AIndex, QWidget* AParent)
    : TKdvThemeForm(AParent), FIndex(AIndex) {
    setObjectName(QStringLiteral("frmIndexFind"));
    const TIndexDescription& description = FIndex.Description();
    setWindowTitle(QStringLiteral("Find or Add ") + QLatin1String(description.Noun));

    auto* search = new QFormLayout;
    for (const TIndexCriterion& criterion : description.Criteria) {
        // Field throws when a criterion names a column missing from Fields, so a faulty
        // description fails while the window is being built.
        const TIndexField& field = description.Field(criterion.Column);
        QWidget* editor = CreateFieldEditor(field, this);
        search->addRow(QLatin1String(field.Label), editor);
        // The stored pointer refers into the description's Fields, so the description must outlive
        // this window.
        FCriteria.append({&field, editor});
    }
    ckSoundex = new QCheckBox(QStringLiteral("Use soundex"), this);
    ckSoundex->setObjectName(QStringLiteral("ckSoundex"));
    btnSearch = new QPushButton(QStringLiteral("&Search"), this);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    // Enter in a search box searches.
    btnSearch->setDefault(true);
    auto* searchButtons = new QHBoxLayout;
    searchButtons->addWidget(ckSoundex);
    searchButtons->addStretch();
    searchButtons->addWidget(btnSearch);
    search->addRow(searchButtons);

    grdFound = new QTableView(this);
    grdFound->setObjectName(QStringLiteral("grdFound"));
    grdFound->setSelectionBehavior(QAbstractItemView::SelectRows);
    grdFound->setSelectionMode(QAbstractItemView::SingleSelection);
    grdFound->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grdFound->verticalHeader()->hide();
    dsFound = new TVqDataSetModel(&FIndex.qryFind, this);
    dsFound->setObjectName(QStringLiteral("dsFound"));
    QList<TVqGridColumn> columns;
    for (const TIndexField& field : description.Fields)
        if (field.Listed)
            columns.append({QLatin1String(field.Column), field.Width, QString(), false});
    dsFound->SetColumns(columns);
    dsFound->AttachToView(grdFound);
    lblFound = new QLabel(this);
    lblFound->setObjectName(QStringLiteral("lblFound"));

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setEnabled(false);
    // The other buttons are kept from becoming default, so Enter in a search box always reaches
    // Search.
    btnOK->setAutoDefault(false);
    btnAdd = new QPushButton(QStringLiteral("&Add"), this);
    btnAdd->setObjectName(QStringLiteral("btnAdd"));
    btnAdd->setAutoDefault(false);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    connect(btnSearch, &QPushButton::clicked, this, &TfrmIndexFind::btnSearchClick);
    connect(btnOK, &QPushButton::clicked, this, &TfrmIndexFind::btnOKClick);
    connect(btnAdd, &QPushButton::clicked, this, &TfrmIndexFind::btnAddClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(grdFound, &QTableView::doubleClicked, this, &TfrmIndexFind::btnOKClick);
    // Enter on the list picks the row (not the default button, which would search again).
    grdFound->installEventFilter(this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblFound);
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnAdd);
    buttons->addWidget(btnCancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(search);
    layout->addWidget(grdFound, 1);
    layout->addLayout(buttons);
    resize(640, 420);
}

bool TfrmIndexFind::eventFilter(QObject* AWatched, QEvent* AEvent) {
    if (AWatched == grdFound && AEvent->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(AEvent)->key();
        // Both the main and the keypad Enter keys pick the row. Returning true keeps the default
        // button from firing as well.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            btnOKClick();
            return true;
        }
    }
    return TKdvThemeForm::eventFilter(AWatched, AEvent);
}

void TfrmIndexFind::SetValues(const QHash<QString, QVariant>& AValues) {
    // All known values are kept, including columns that have no search box, for an entry added
    // later.
    FKnown = AValues;
    for (const auto& [field, editor] : FCriteria)
        SetFieldEditorValue(editor, *field, AValues.value(QLatin1String(field->Column)));
}

bool TfrmIndexFind::HasCriteria() const {
    const QHash<QString, QVariant> values = criteria();
    return std::any_of(values.cbegin(), values.cend(),
                       [](const QVariant& AValue) { return !AValue.isNull(); });
}

QHash<QString, QVariant> TfrmIndexFind::criteria() const {
    QHash<QString, QVariant> values;
    for (const auto& [field, editor] : FCriteria)
        values.insert(QLatin1String(field->Column), FieldEditorValue(editor, *field));
    return values;
}

void TfrmIndexFind::btnSearchClick() {
    if (!FIndex.Find(criteria(), ckSoundex->isChecked())) {
        Prompts().information(QStringLiteral("Enter something to search for."));
        return;
    }
    const int found = FIndex.qryFind.RecordCount();
    // Find caps the list at MaxFound rows, so a count that reaches the cap means there may be
    // more. At 200 the label asks the user to narrow the search.
    if (found == 0)
        lblFound->setText(QStringLiteral("Nothing found."));
    else if (found < TdtmIndex::MaxFound)
        lblFound->setText(QStringLiteral("%1 found.").arg(found));
    else
        lblFound->setText(
            QStringLiteral("The first %1 found are shown; narrow the search.").arg(found));
    btnOK->setEnabled(found > 0);
    if (found > 0) {
        // The first row is made current and the grid gets focus, so Enter picks it straight away.
        dsFound->SetCurrentRow(0);
        grdFound->setFocus();
    }
}

void TfrmIndexFind::btnOKClick() {
    const TVqMSQuery& found = FIndex.qryFind;
    // A double click or Enter does nothing when no search has run or nothing was found.
    if (!found.Active() || found.IsEmpty())
        return;
    // The number is read from the search query's current row and trimmed.
    FNumber =
        found.FieldByName(QLatin1String(FIndex.Description().NumberColumn))->AsString().trimmed();
    accept();
}

void TfrmIndexFind::btnAddClick() {
    // NewEntry must come first, because the record window reads qryEntry's insert state to open in
    // adding mode.
    FIndex.NewEntry();
    TfrmIndexRecord record(FIndex, this);
    QHash<QString, QVariant> values = FKnown;
    // QHash::insert overwrites equal keys, so each box's value replaces the known value for the
    // same column.
    values.insert(criteria());
    record.SetValues(values);
    // Cancelling the new entry returns to the finder, which stays open.
    if (record.exec() != QDialog::Accepted)
        return;
    FNumber = record.Number();
    accept();
}

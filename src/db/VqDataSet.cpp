/*
 * Holds a whole result set in memory and lets callers browse, filter, edit, insert and delete its
 * rows. FRows keeps every loaded record, with slots for calculated and look-up fields after the
 * data columns; FView lists the FRows indices that the filter accepts, and FRecNo is a position in
 * FView. Field reads go through CurrentRecord, which picks a temporary override record, the edit
 * buffer or the current row, so filter, calculation and look-up code can read any row through
 * ordinary fields. InternalOpen, InternalPost, InternalDelete and InternalRefreshRecord do the
 * storage work, while changes emit StateChanged, RowsChanged, RowChanged or Scrolled and call the
 * optional before and after handlers.
 */
#include "VqDataSet.h"

#include "VqErrors.h"
#include "VqFilterExpr.h"

#include <QRegularExpression>
#include <QSet>
#include <utility>

namespace {
// Splits on semicolons or commas, trims each name and drops the empty ones; "ID; Name,,Code "
// gives ID, Name and Code.
QStringList splitFieldList(const QString& AFields) {
    QStringList result;
    for (const auto& part :
         AFields.split(QRegularExpression(QStringLiteral("[;,]")), Qt::SkipEmptyParts))
        if (!part.trimmed().isEmpty())
            result.append(part.trimmed());
    return result;
}

// Two nulls match, and a null never matches a value. With loPartialKey, a's text must start with
// b's, so "Smithson" matches "smi" under loCaseInsensitive. Otherwise non-string, non-date values
// that both convert to double are compared as numbers, so 5 matches 5.0; date-times are compared
// as date-times, and everything else as text.
bool sameValue(const QVariant& a, const QVariant& b, TVqLocateOptions AOptions) {
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    const auto cs = (AOptions & loCaseInsensitive) ? Qt::CaseInsensitive : Qt::CaseSensitive;
    if (AOptions & loPartialKey)
        return a.toString().startsWith(b.toString(), cs);
    const bool numeric = a.typeId() != QMetaType::QString && b.typeId() != QMetaType::QString &&
                         a.canConvert<double>() && b.canConvert<double>() &&
                         a.typeId() != QMetaType::QDateTime && b.typeId() != QMetaType::QDateTime;
    if (numeric)
        return a.toDouble() == b.toDouble();
    if (a.typeId() == QMetaType::QDateTime || b.typeId() == QMetaType::QDateTime)
        return a.toDateTime() == b.toDateTime();
    return a.toString().compare(b.toString(), cs) == 0;
}

// Builds one hash key from several values: a null is written as the single character 0x1f and the
// parts are joined by 0x1e, so equal key lists always give equal text.
QString keyText(const QVariantList& AValues) {
    QStringList parts;
    for (const auto& v : AValues)
        parts.append(v.isNull() ? QStringLiteral("\x1f") : v.toString());
    return parts.join(QChar(0x1e));
}
} // namespace

TVqDataSet::TVqDataSet(QObject* AOwner) : QObject(AOwner) {}

TVqDataSet::~TVqDataSet() = default;

// --- fields -------------------------------------------------------------------------------

TVqField* TVqDataSet::FindField(const QString& AFieldName) const {
    // FFieldIndex is keyed by the upper-cased name, so field names are matched without regard to
    // case; an unknown name gives nullptr.
    return FFieldIndex.value(AFieldName.toUpper(), nullptr);
}

// Throws EDatabaseError naming the dataset and the field instead of returning null.
TVqField* TVqDataSet::FieldByName(const QString& AFieldName) const {
    if (auto* f = FindField(AFieldName))
        return f;
    throw EDatabaseError(QStringLiteral("%1: Field '%2' not found").arg(objectName(), AFieldName));
}

// Fields can be added only while the dataset is closed. Indexing a second field under an existing
// name replaces the earlier index entry, but both fields stay in FFields.
TVqField* TVqDataSet::AddField(std::unique_ptr<TVqField> AField) {
    CheckInactive();
    FFields.push_back(std::move(AField));
    FFieldIndex.insert(FFields.back()->FieldName().toUpper(), FFields.back().get());
    return FFields.back().get();
}

// Returns an existing field of that name; otherwise adds an unbound data field that BindFields
// later matches to a column by name.
TVqField* TVqDataSet::DeclareField(const QString& AFieldName) {
    if (auto* f = FindField(AFieldName))
        return f;
    return AddField(std::make_unique<TVqField>(this, AFieldName, TVqFieldKind::fkData));
}

TVqField* TVqDataSet::AddCalculatedField(const QString& AFieldName, QMetaType::Type ADataType,
                                         int ASize) {
    auto field = std::make_unique<TVqField>(this, AFieldName, TVqFieldKind::fkCalculated);
    field->SetDataType(ADataType);
    field->SetSize(ASize);
    return AddField(std::move(field));
}

TVqField* TVqDataSet::AddLookupField(const QString& AFieldName, const QString& AKeyFields,
                                     TVqDataSet* ALookupDataSet, const QString& ALookupKeyFields,
                                     const QString& ALookupResultField) {
    auto field = std::make_unique<TVqField>(this, AFieldName, TVqFieldKind::fkLookup);
    field->SetLookup(AKeyFields, ALookupDataSet, ALookupKeyFields, ALookupResultField);
    field->SetReadOnly(true);
    // A look-up shows new values whenever the looked-up rows change.
    connect(ALookupDataSet, &TVqDataSet::RowsChanged, this, [this] {
        if (Active())
            emit RowsChanged();
    });
    return AddField(std::move(field));
}

// Only data fields bound to a column (Index >= 0) are returned, sorted into column order.
QList<TVqField*> TVqDataSet::DataFields() const {
    QList<TVqField*> result;
    for (const auto& f : FFields)
        if (f->FieldKind() == TVqFieldKind::fkData && f->Index() >= 0)
            result.append(f.get());
    std::sort(result.begin(), result.end(),
              [](TVqField* a, TVqField* b) { return a->Index() < b->Index(); });
    return result;
}

void TVqDataSet::BindFields(const QList<TVqColumnDef>& AColumns) {
    // A reopen of the same statement delivers the same columns: unless fields were added since,
    // they stay as they are.
    bool same = FDataFieldCount == AColumns.size() && FUnboundFields.empty();
    // The fast path needs every field at its own index, the data fields matching the columns by
    // name and in order, and every later field being non-data; then only types and sizes are
    // refreshed.
    for (int i = 0; same && i < int(FFields.size()); ++i)
        same = FFields[i]->FIndex == i &&
               (i < FDataFieldCount
                    ? FFields[i]->FieldName().compare(AColumns[i].Name, Qt::CaseInsensitive) == 0
                    : FFields[i]->FieldKind() != TVqFieldKind::fkData);
    if (same) {
        for (int i = 0; i < AColumns.size(); ++i) {
            FFields[i]->SetDataType(AColumns[i].DataType);
            FFields[i]->SetSize(AColumns[i].Size);
        }
        return;
    }
    // Data fields of earlier opens and declared ones, by name, keep their settings.
    std::vector<std::unique_ptr<TVqField>> pool;
    // Every data field, bound or unbound, goes into the pool. Calculated and look-up fields stay
    // in FFields so they can be placed after the columns.
    for (auto* list : {&FFields, &FUnboundFields})
        for (auto& f : *list)
            if (f->FieldKind() == TVqFieldKind::fkData)
                pool.push_back(std::move(f));
    auto take = [&pool](const QString& AName) -> std::unique_ptr<TVqField> {
        for (auto& f : pool)
            if (f && f->FieldName().compare(AName, Qt::CaseInsensitive) == 0)
                return std::move(f);
        return nullptr;
    };
    std::vector<std::unique_ptr<TVqField>> bound;
    QSet<QString> names;
    for (const auto& col : AColumns) {
        // A name that a join delivers twice: the first column keeps it, the others are NAME_1...
        QString name = col.Name;
        // Columns ID, NAME, ID become ID, NAME, ID_1; a third ID first tries ID_1, finds it taken
        // and becomes ID_2.
        for (int n = 1; names.contains(name.toUpper()); ++n)
            name = col.Name + u'_' + QString::number(n);
        names.insert(name.toUpper());
        // A pooled field with the same name is reused so the settings made on it survive;
        // otherwise a new data field is created.
        auto field = take(name);
        if (!field)
            field = std::make_unique<TVqField>(this, name, TVqFieldKind::fkData);
        field->SetDataType(col.DataType);
        field->SetSize(col.Size);
        field->FIndex = int(bound.size());
        bound.push_back(std::move(field));
    }
    FDataFieldCount = int(bound.size());
    // The data fields were moved out of FFields and left null there, so this loop carries only the
    // calculated and look-up fields, in their old order, after the columns.
    for (auto& f : FFields) {
        if (f) {
            f->FIndex = int(bound.size());
            bound.push_back(std::move(f));
        }
    }
    FUnboundFields.clear();
    // Data fields with no matching column are kept with Index -1 so that a later open can bind
    // them again.
    for (auto& f : pool) {
        if (f) {
            f->FIndex = -1;
            FUnboundFields.push_back(std::move(f));
        }
    }
    // The index is rebuilt because the fields moved; unbound fields are left out of it, so
    // FindField does not see them until they are bound again.
    FFields = std::move(bound);
    FFieldIndex.clear();
    for (const auto& f : FFields)
        FFieldIndex.insert(f->FieldName().toUpper(), f.get());
}

// Precedence: an override set by filtering, calculation or PostedValueAt comes first, then the
// edit buffer, then the current view row. With no current row, a shared empty record is returned
// and every field reads as null.
const TVqRecord& TVqDataSet::CurrentRecord() const {
    if (FRecordOverride)
        return *FRecordOverride;
    if (Editing())
        return FBuffer;
    static const TVqRecord empty;
    if (FRecNo < 0 || FRecNo >= FView.size())
        return empty;
    return FRows[FView[FRecNo]];
}

QVariant TVqDataSet::ReadValue(const TVqField& AField) const {
    if (AField.FieldKind() == TVqFieldKind::fkLookup)
        return LookupValue(AField);
    const TVqRecord& rec = CurrentRecord();
    // Covers unbound fields (Index -1) and records shorter than the field list.
    if (AField.Index() < 0 || AField.Index() >= rec.size())
        return QVariant();
    return AField.Convert(rec[AField.Index()]);
}

QVariant TVqDataSet::FieldValueAt(int ARow, const TVqField* AField) const {
    // The row being edited or inserted is read from the buffer; every other row is read from
    // posted data.
    if (ARow == EditRow())
        return AField->Value();
    return PostedValueAt(ARow, AField);
}

int TVqDataSet::EditRow() const {
    if (FState == TDataSetState::dsEdit)
        return FRecNo;
    // An inserted row has no place in FView yet, so it is reported one past the last row; with 3
    // rows shown, EditRow is 3.
    return FState == TDataSetState::dsInsert ? int(FView.size()) : -1;
}

QVariant TVqDataSet::PostedValueAt(int ARow, const TVqField* AField) const {
    if (ARow < 0 || ARow >= FView.size())
        return QVariant();
    // CurrentRecord is pointed at the wanted row for one read and the previous override is put
    // back afterwards, so nested reads from a calculation or filter handler still see their own
    // record.
    const TVqRecord* saved = FRecordOverride;
    FRecordOverride = &FRows[FView[ARow]];
    const QVariant v = AField->Value();
    FRecordOverride = saved;
    return v;
}

void TVqDataSet::WriteValue(TVqField& AField, const QVariant& AValue) {
    // Inside CalculateFields, a calculated field writes into the record being calculated, in any
    // state and without setting FModified.
    if (AField.FieldKind() == TVqFieldKind::fkCalculated && FCalcRecord) {
        (*FCalcRecord)[AField.Index()] = AValue;
        return;
    }
    if (FState != TDataSetState::dsEdit && FState != TDataSetState::dsInsert)
        throw EDatabaseError(
            QStringLiteral("%1: Dataset not in edit or insert mode").arg(objectName()));
    if (AField.FieldKind() == TVqFieldKind::fkLookup || AField.ReadOnly())
        throw EDatabaseError(
            QStringLiteral("Field '%1' cannot be modified").arg(AField.FieldName()));
    FBuffer[AField.Index()] = AValue;
    FModified = true;
    // Only a data-field change re-runs the calculations, so a handler writing calculated values
    // cannot start itself again.
    if (AField.FieldKind() == TVqFieldKind::fkData)
        CalculateFields(FBuffer);
    emit RowChanged(EditRow());
}

QVariant TVqDataSet::LookupValue(const TVqField& AField) const {
    // Reads this row's key-field values and looks them up in the target; a missing or closed
    // target gives null.
    TVqDataSet* target = AField.LookupDataSet();
    if (!target || !target->Active())
        return QVariant();
    QVariantList keys;
    for (const auto& name : splitFieldList(AField.KeyFields()))
        keys.append(FieldByName(name)->Value());
    return target->Lookup(AField.FLookupKeyFields, keys, AField.FLookupResultField);
}

void TVqDataSet::CalculateFields(TVqRecord& ARecord) {
    // Nothing to do when there is no handler or when every field is a data field.
    if (!FOnCalcFields || FDataFieldCount == int(FFields.size()))
        return;
    // Calculated slots are cleared first, so the handler starts from nulls and no old result
    // survives; look-up slots are not touched.
    for (int i = FDataFieldCount; i < ARecord.size(); ++i)
        if (FFields[i]->FieldKind() == TVqFieldKind::fkCalculated)
            ARecord[i] = QVariant();
    const TVqRecord* saved = FRecordOverride;
    // While the handler runs, field reads see ARecord and calculated writes land in it; both
    // pointers are reset even when the handler throws.
    FRecordOverride = &ARecord;
    FCalcRecord = &ARecord;
    try {
        FOnCalcFields(*this);
    } catch (...) {
        FRecordOverride = saved;
        FCalcRecord = nullptr;
        throw;
    }
    FRecordOverride = saved;
    FCalcRecord = nullptr;
}

// --- open, close, refresh -------------------------------------------------------------------

void TVqDataSet::CheckActive() const {
    if (!Active())
        throw EDatabaseError(QStringLiteral("%1: Cannot perform this operation on a closed dataset")
                                 .arg(objectName()));
}

void TVqDataSet::CheckInactive() const {
    if (Active())
        throw EDatabaseError(QStringLiteral("%1: Cannot perform this operation on an open dataset")
                                 .arg(objectName()));
}

void TVqDataSet::Open() {
    // Opening an open dataset does nothing. The order is BeforeOpen, load, browse state,
    // RowsChanged, AfterOpen, and then AfterScroll for the first row.
    if (Active())
        return;
    if (FBeforeOpen)
        FBeforeOpen(*this);
    QList<TVqColumnDef> columns;
    QList<TVqRecord> rows;
    InternalOpen(columns, rows);
    LoadRows(columns, std::move(rows));
    FModified = false;
    FRecNo = FView.isEmpty() ? -1 : 0;
    FBof = true;
    FEof = FView.isEmpty();
    SetState(TDataSetState::dsBrowse);
    emit RowsChanged();
    if (FAfterOpen)
        FAfterOpen(*this);
    DoAfterScroll();
}

void TVqDataSet::LoadRows(const QList<TVqColumnDef>& AColumns, QList<TVqRecord> ARows) {
    BindFields(AColumns);
    const int width = int(FFields.size());
    // Rows are widened to the full field count and calculated only when calculated or look-up
    // fields exist; 3 columns plus 1 calculated field give records of 4 values.
    if (width > FDataFieldCount) {
        for (auto& row : ARows) {
            row.resize(width);
            CalculateFields(row);
        }
    }
    // FRows must be assigned before BuildView, because the filter walks FRows.
    FRows = std::move(ARows);
    FView = BuildView();
    Invalidate();
}

void TVqDataSet::Close() {
    if (!Active())
        return;
    if (FBeforeClose)
        FBeforeClose(*this);
    // An unfinished edit is dropped without posting and its row lock is released; an unfinished
    // insert is simply dropped.
    const bool editing = FState == TDataSetState::dsEdit;
    FState = TDataSetState::dsInactive;
    if (editing)
        ReleaseRecordLock();
    FRows.clear();
    FView.clear();
    FBuffer.clear();
    FOldBuffer.clear();
    FRecNo = -1;
    FBof = FEof = true;
    FModified = false;
    Invalidate();
    emit StateChanged();
    emit RowsChanged();
    if (FAfterClose)
        FAfterClose(*this);
}

void TVqDataSet::Refresh() {
    CheckActive();
    CheckBrowseMode();
    // The current row's key values are remembered so the same row can be found after the reload.
    // Without keys, or when no row matches, the old position is kept, clamped to the new size: at
    // position 7 with 5 rows left, the current row becomes 4.
    const QList<TVqField*> keyFields = KeyFieldList();
    QVariantList keys;
    if (!keyFields.isEmpty() && FRecNo >= 0)
        keys = KeyValues(CurrentRecord());
    const int oldRecNo = FRecNo;
    QList<TVqColumnDef> columns;
    QList<TVqRecord> rows;
    InternalOpen(columns, rows);
    LoadRows(columns, std::move(rows));
    int target = keys.isEmpty() ? -1 : FindRecord(keyFields, keys, 0);
    if (target < 0 && !FView.isEmpty())
        target = std::clamp(oldRecNo, 0, int(FView.size()) - 1);
    FRecNo = target;
    FBof = true;
    FEof = FView.isEmpty();
    emit RowsChanged();
    DoAfterScroll();
}

void TVqDataSet::RefreshRecord() {
    CheckActive();
    if (FRecNo < 0)
        return;
    // The stored row is re-read, then widened and recalculated before it replaces the old one.
    TVqRecord fresh = InternalRefreshRecord(FRows[FView[FRecNo]]);
    fresh.resize(FFields.size());
    CalculateFields(fresh);
    FRows[FView[FRecNo]] = fresh;
    Invalidate();
    emit RowChanged(FRecNo);
}

// --- navigation -------------------------------------------------------------------------------

void TVqDataSet::SetCurrent(int AIndex) {
    const int old = FRecNo;
    FRecNo = AIndex;
    // Scrolled and AfterScroll fire only when the position actually changes.
    if (old != FRecNo) {
        emit Scrolled();
        DoAfterScroll();
    }
}

void TVqDataSet::DoAfterScroll() {
    if (FAfterScroll)
        FAfterScroll(*this);
}

void TVqDataSet::First() {
    CheckActive();
    CheckBrowseMode();
    FBof = true;
    FEof = FView.isEmpty();
    SetCurrent(FView.isEmpty() ? -1 : 0);
}

void TVqDataSet::Last() {
    CheckActive();
    CheckBrowseMode();
    FEof = true;
    FBof = FView.isEmpty();
    SetCurrent(int(FView.size()) - 1);
}

void TVqDataSet::MoveBy(int ADistance) {
    CheckActive();
    CheckBrowseMode();
    if (FView.isEmpty()) {
        FBof = FEof = true;
        return;
    }
    // At position 2 of 5 rows, MoveBy(10) lands on 4 with Eof set; at position 0, MoveBy(-1) stays
    // on 0 with Bof set.
    const int target = FRecNo + ADistance;
    FBof = target < 0 || (ADistance < 0 && FRecNo == 0);
    FEof = target >= FView.size();
    SetCurrent(std::clamp(target, 0, int(FView.size()) - 1));
}

void TVqDataSet::Next() {
    MoveBy(1);
}
void TVqDataSet::Prior() {
    MoveBy(-1);
}

void TVqDataSet::SetRecNo(int AValue) {
    CheckActive();
    CheckBrowseMode();
    // RecNo counts from 1; values out of range are ignored without an error.
    if (AValue < 1 || AValue > FView.size())
        return;
    FBof = FEof = false;
    SetCurrent(AValue - 1);
}

int TVqDataSet::FindRecord(const QList<TVqField*>& AFields, const QVariantList& AValues,
                           TVqLocateOptions AOptions) const {
    // Linear scan of the view that returns the first matching position, or -1. A value missing
    // from AValues is compared as null.
    for (int i = 0; i < FView.size(); ++i) {
        bool match = true;
        for (int k = 0; match && k < AFields.size(); ++k)
            match = sameValue(PostedValueAt(i, AFields[k]), AValues.value(k), AOptions);
        if (match)
            return i;
    }
    return -1;
}

bool TVqDataSet::Locate(const QString& AKeyFields, const QVariantList& AKeyValues,
                        TVqLocateOptions AOptions) {
    CheckActive();
    CheckBrowseMode();
    QList<TVqField*> fields;
    for (const auto& name : splitFieldList(AKeyFields))
        fields.append(FieldByName(name));
    const int found = FindRecord(fields, AKeyValues, AOptions);
    if (found < 0)
        return false;
    FBof = FEof = false;
    SetCurrent(found);
    return true;
}

QVariant TVqDataSet::Lookup(const QString& AKeyFields, const QVariantList& AKeyValues,
                            const QString& AResultField) {
    if (!Active())
        return QVariant();
    // For each pair of key fields and result field, a hash from key text to result value is built
    // once over the visible rows. Walking backwards lets the first row win when keys repeat.
    // Invalidate clears these tables.
    const QString cacheName = AKeyFields.toUpper() + u'|' + AResultField.toUpper();
    auto cache = FLookupCache.find(cacheName);
    if (cache == FLookupCache.end()) {
        QList<TVqField*> keyFields;
        for (const auto& name : splitFieldList(AKeyFields))
            keyFields.append(FieldByName(name));
        TVqField* result = FieldByName(AResultField);
        QHash<QString, QVariant> index;
        for (int i = FView.size() - 1; i >= 0; --i) {
            QVariantList keys;
            for (auto* f : keyFields)
                keys.append(PostedValueAt(i, f));
            index.insert(keyText(keys), PostedValueAt(i, result));
        }
        cache = FLookupCache.insert(cacheName, index);
    }
    return cache->value(keyText(AKeyValues));
}

// --- editing ----------------------------------------------------------------------------------

void TVqDataSet::SetState(TDataSetState AState) {
    if (FState == AState)
        return;
    FState = AState;
    emit StateChanged();
}

void TVqDataSet::CheckBrowseMode() {
    // Leaving edit or insert posts a modified buffer, which may throw, and cancels an unmodified
    // one, so navigation saves pending changes.
    if (Editing()) {
        if (FModified)
            Post();
        else
            Cancel();
    }
}

void TVqDataSet::CheckCanModify(bool ANeedsRow) const {
    if (ANeedsRow && FView.isEmpty())
        throw EDatabaseError(QStringLiteral("%1: Cannot perform this operation on an empty dataset")
                                 .arg(objectName()));
    if (FReadOnly)
        throw EDatabaseError(
            QStringLiteral("%1: Cannot modify a read-only dataset").arg(objectName()));
}

void TVqDataSet::Edit() {
    CheckActive();
    if (Editing())
        return;
    CheckCanModify(true);
    // The lock comes first: the row is re-read only once it is ours.
    LockCurrentRecord();
    // If a before-edit handler or the re-read fails, the lock just taken is released and the error
    // is passed on.
    try {
        if (FBeforeEdit)
            FBeforeEdit(*this);
        if (RefreshBeforeEdit())
            RefreshRecord();
    } catch (...) {
        ReleaseRecordLock();
        throw;
    }
    FBuffer = FRows[FView[FRecNo]];
    // FOldBuffer keeps the values as read, so InternalPost receives the row as it was before the
    // change.
    FOldBuffer = FBuffer;
    FModified = false;
    SetState(TDataSetState::dsEdit);
    if (FAfterEdit)
        FAfterEdit(*this);
}

void TVqDataSet::Append() {
    CheckActive();
    CheckBrowseMode();
    CheckCanModify(false);
    if (FBeforeInsert)
        FBeforeInsert(*this);
    // The buffer is sized for all fields, and only data fields with a default value start with it.
    FBuffer = TVqRecord(FFields.size());
    for (const auto& f : FFields)
        if (f->Index() < FDataFieldCount && !f->DefaultValue().isNull())
            FBuffer[f->Index()] = f->DefaultValue();
    FOldBuffer.clear();
    CalculateFields(FBuffer);
    SetState(TDataSetState::dsInsert);
    // Values a new row starts with are no change of the user's: left alone, the row is dropped.
    if (FOnNewRecord)
        FOnNewRecord(*this);
    FModified = false;
    // Views learn that a new row appears at EditRow, one past the last row.
    emit RowsChanged();
    emit Scrolled();
    if (FAfterInsert)
        FAfterInsert(*this);
    DoAfterScroll();
}

void TVqDataSet::Post() {
    if (FState != TDataSetState::dsEdit && FState != TDataSetState::dsInsert)
        return;
    if (FBeforePost)
        FBeforePost(*this);
    const bool inserting = FState == TDataSetState::dsInsert;
    // Everything that can fail comes before the write, so a failed post can be posted again.
    CalculateFields(FBuffer);
    // Only the data columns go to InternalPost; for an insert, the old record is empty.
    InternalPost(FBuffer.mid(0, FDataFieldCount),
                 inserting ? TVqRecord() : FOldBuffer.mid(0, FDataFieldCount));
    if (inserting) {
        // A new row is appended at the end of both FRows and FView, without passing through the
        // filter, and becomes current.
        FRows.append(FBuffer);
        FView.append(int(FRows.size()) - 1);
        FRecNo = int(FView.size()) - 1;
    } else {
        FRows[FView[FRecNo]] = FBuffer;
    }
    FBuffer.clear();
    FOldBuffer.clear();
    FModified = false;
    FBof = FEof = false;
    Invalidate();
    SetState(TDataSetState::dsBrowse);
    // Only an edit holds a row lock; an insert takes none.
    if (!inserting)
        ReleaseRecordLock();
    emit inserting ? RowsChanged() : RowChanged(FRecNo);
    if (FAfterPost)
        FAfterPost(*this);
}

void TVqDataSet::Cancel() {
    if (FState != TDataSetState::dsEdit && FState != TDataSetState::dsInsert)
        return;
    const bool editing = FState == TDataSetState::dsEdit;
    FBuffer.clear();
    FOldBuffer.clear();
    FModified = false;
    Invalidate();
    SetState(TDataSetState::dsBrowse);
    // Cancelling an edit only repaints the current row, while cancelling an insert removes the
    // extra row from views, so the list and position signals fire.
    if (editing) {
        ReleaseRecordLock();
        emit RowChanged(FRecNo);
    } else {
        emit RowsChanged();
        emit Scrolled();
        DoAfterScroll();
    }
    if (FAfterCancel)
        FAfterCancel(*this);
}

void TVqDataSet::Delete() {
    CheckActive();
    // Deleting an unposted new row just cancels it; a pending edit is cancelled, not posted,
    // before the row is deleted.
    if (FState == TDataSetState::dsInsert) {
        Cancel();
        return;
    }
    if (FState == TDataSetState::dsEdit)
        Cancel();
    CheckCanModify(true);
    // The row stays locked while the handler and InternalDelete run, and the lock is released on
    // both paths.
    LockCurrentRecord();
    try {
        if (FBeforeDelete)
            FBeforeDelete(*this);
        InternalDelete(FRows[FView[FRecNo]].mid(0, FDataFieldCount));
    } catch (...) {
        ReleaseRecordLock();
        throw;
    }
    ReleaseRecordLock();
    // The row is removed from FRows, and every later index in FView shifts down by one so the view
    // still points at the same rows; deleting FRows[4] turns view entries 5 and 7 into 4 and 6.
    // The position then clamps to the new last row.
    const int row = FView[FRecNo];
    FRows.removeAt(row);
    FView.removeAt(FRecNo);
    for (int& v : FView)
        if (v > row)
            --v;
    if (FRecNo >= FView.size())
        FRecNo = int(FView.size()) - 1;
    FBof = FEof = FView.isEmpty();
    Invalidate();
    emit RowsChanged();
    if (FAfterDelete)
        FAfterDelete(*this);
    DoAfterScroll();
}

QList<TVqField*> TVqDataSet::KeyFieldList() const {
    QList<TVqField*> fields;
    for (const auto& name : splitFieldList(FKeyFields)) {
        TVqField* f = FindField(name);
        // A missing name or a non-data field anywhere in FKeyFields makes the whole list empty,
        // which Refresh treats as having no key.
        if (!f || f->FieldKind() != TVqFieldKind::fkData)
            return {};
        fields.append(f);
    }
    return fields;
}

QVariantList TVqDataSet::KeyValues(const TVqRecord& ARecord) const {
    QVariantList values;
    for (TVqField* f : KeyFieldList())
        values.append(ARecord.value(f->Index()));
    return values;
}

// --- filter, master-detail ------------------------------------------------------------------

bool TVqDataSet::AcceptRecord(const TVqRecord& ARecord) {
    // With filtering off, every row is accepted.
    if (!FFiltered)
        return true;
    const TVqRecord* saved = FRecordOverride;
    // Under the override, the expression and the handler read ARecord through fields; the handler
    // runs only when the expression accepts, and it may set accept to false.
    FRecordOverride = &ARecord;
    bool accept = true;
    try {
        if (FFilterExpr)
            accept = FFilterExpr->Evaluate(
                [this](const QString& AName) { return FieldByName(AName)->Value(); });
        if (accept && FOnFilterRecord)
            FOnFilterRecord(*this, accept);
    } catch (...) {
        FRecordOverride = saved;
        throw;
    }
    FRecordOverride = saved;
    return accept;
}

QList<int> TVqDataSet::BuildView() {
    QList<int> view;
    view.reserve(FRows.size());
    for (int i = 0; i < FRows.size(); ++i)
        if (AcceptRecord(FRows[i]))
            view.append(i);
    return view;
}

void TVqDataSet::ChangeFilter(const QString& AText, bool AFiltered) {
    // Parse first, so a malformed expression leaves the previous filter in force.
    std::unique_ptr<TVqFilterExpr> expr;
    if (!AText.trimmed().isEmpty())
        expr = std::make_unique<TVqFilterExpr>(AText);
    // On an open dataset, every field named in the expression is checked now, so an unknown name
    // throws before anything changes.
    if (expr && Active())
        for (const auto& name : expr->FieldNames())
            FieldByName(name);
    // The view is rebuilt only when the dataset is open and filtering is on or was on; a pending
    // edit is posted or cancelled first.
    const bool refilter = Active() && (AFiltered || FFiltered);
    if (refilter)
        CheckBrowseMode();
    std::swap(FFilterExpr, expr);
    const bool wasFiltered = std::exchange(FFiltered, AFiltered);
    if (refilter) {
        try {
            FView = BuildView();
        } catch (...) {
            // A handler that fails leaves the rows as they were shown.
            std::swap(FFilterExpr, expr);
            FFiltered = wasFiltered;
            throw;
        }
        // After refiltering, the first row becomes current.
        FRecNo = FView.isEmpty() ? -1 : 0;
        FBof = true;
        FEof = FView.isEmpty();
        Invalidate();
        emit RowsChanged();
        DoAfterScroll();
    }
    // The text is stored only after success, so SetFiltered can apply it again later.
    FFilterText = AText;
}

void TVqDataSet::SetFilter(const QString& AValue) {
    // Keeps the current on or off state while changing the expression.
    ChangeFilter(AValue, FFiltered);
}

void TVqDataSet::SetFiltered(bool AValue) {
    if (FFiltered != AValue)
        ChangeFilter(FFilterText, AValue);
}

void TVqDataSet::SetOnFilterRecord(TFilterRecordEvent AEvent) {
    FOnFilterRecord = std::move(AEvent);
}

void TVqDataSet::SetMasterSource(TVqDataSet* AMaster, const QString& AMasterFields) {
    // Old connections are dropped first; the detail then follows whenever the master scrolls or
    // reloads.
    disconnect(FMasterScrolled);
    disconnect(FMasterRowsChanged);
    FMaster = AMaster;
    FMasterFields = splitFieldList(AMasterFields);
    if (!AMaster)
        return;
    FMasterScrolled = connect(AMaster, &TVqDataSet::Scrolled, this, &TVqDataSet::ReopenFromMaster);
    FMasterRowsChanged =
        connect(AMaster, &TVqDataSet::RowsChanged, this, &TVqDataSet::ReopenFromMaster);
    if (AMaster->Active())
        ReopenFromMaster();
}

void TVqDataSet::ReopenFromMaster() {
    if (!FMaster)
        return;
    if (!FMaster->Active()) {
        Close();
        return;
    }
    QVariantList values;
    for (const auto& name : FMasterFields)
        values.append(FMaster->FieldByName(name)->Value());
    // The detail's parameters are named like the master fields. If the detail is open and every
    // parameter already equals the master's value, as when scrolling between two master rows with
    // the same ID, it is not reopened.
    bool same = Active();
    for (int i = 0; same && i < FMasterFields.size(); ++i)
        same = sameValue(ParamByName(FMasterFields[i]).Value(), values[i], 0);
    if (same)
        return;
    // Changes to the detail row are posted before the detail follows its master.
    if (Active())
        CheckBrowseMode();
    // Parameters are set while the dataset is closed, and the reopen runs the statement with them.
    Close();
    for (int i = 0; i < FMasterFields.size(); ++i)
        ParamByName(FMasterFields[i]).SetValue(values[i]);
    Open();
}

void TVqDataSet::Invalidate() {
    // The cached look-up tables depend on the rows and the field values, so every change to either
    // one calls this.
    FLookupCache.clear();
}

#pragma once

#include "VqField.h"
#include "VqParams.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class TVqFilterExpr;

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

enum TVqLocateOption { loCaseInsensitive = 1, loPartialKey = 2 };
using TVqLocateOptions = int;

using TVqRecord = QVector<QVariant>;

// The column list a dataset's source delivers when it opens.
struct TVqColumnDef {
    QString Name;
    QMetaType::Type DataType = QMetaType::QString;
    int Size = 0;
    // Variable-length text (VARCHAR), as opposed to fixed-width text, memos and the rest.
    bool VarChar = false;
};

// The common behaviour of every dataset: a current row over rows held in memory, the states
// browse/edit/insert, fields by name, parameters by name, calculated and look-up fields, a
// client-side filter, master-detail by parameters, and the events that windows hook into.
// Subclasses say where rows come from and where posted changes go.
class TVqDataSet : public QObject {
    Q_OBJECT
public:
    using TDataSetNotifyEvent = std::function<void(TVqDataSet&)>;
    using TFilterRecordEvent = std::function<void(TVqDataSet&, bool& Accept)>;

    explicit TVqDataSet(QObject* AOwner = nullptr);
    ~TVqDataSet() override;

    // Open/close
    void Open();
    void Close();
    bool Active() const { return FState != TDataSetState::dsInactive; }
    void SetActive(bool AValue) { AValue ? Open() : Close(); }
    // Re-runs the source and returns to the same row (by key, else by position).
    void Refresh();
    // Refresh when open, else Open.
    void OpenOrRefresh() { Active() ? Refresh() : Open(); }
    TDataSetState State() const { return FState; }
    // A row is being edited or added.
    bool Editing() const {
        return FState == TDataSetState::dsEdit || FState == TDataSetState::dsInsert;
    }

    // Navigation (RecNo is 1-based; 0 when there is no row).
    void First();
    void Last();
    void Next();
    void Prior();
    void MoveBy(int ADistance);
    int RecNo() const { return FRecNo + 1; }
    void SetRecNo(int AValue);
    int RecordCount() const { return int(FView.size()); }
    bool IsEmpty() const { return FView.empty() && FState != TDataSetState::dsInsert; }
    bool Bof() const { return FBof; }
    bool Eof() const { return FEof; }
    bool Locate(const QString& AKeyFields, const QVariantList& AKeyValues,
                TVqLocateOptions AOptions = 0);
    QVariant Lookup(const QString& AKeyFields, const QVariantList& AKeyValues,
                    const QString& AResultField);

    // Editing
    void Edit();
    void Append();
    void Insert() { Append(); }
    void Post();
    void Cancel();
    void Delete();
    // Re-reads the current row from its source.
    void RefreshRecord();
    // Posts pending changes, or cancels an untouched edit, before the row changes.
    void CheckBrowseMode();
    bool Modified() const { return FModified; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool AValue) { FReadOnly = AValue; }

    // Fields
    int FieldCount() const { return int(FFields.size()); }
    TVqField* Fields(int AIndex) const { return FFields[AIndex].get(); }
    TVqField* FindField(const QString& AFieldName) const;
    // Raises "Field 'X' not found" when there is none.
    TVqField* FieldByName(const QString& AFieldName) const;
    // A field set up before the dataset opens (label, width, flags); bound to the column of
    // that name when it opens.
    TVqField* DeclareField(const QString& AFieldName);
    TVqField* AddCalculatedField(const QString& AFieldName,
                                 QMetaType::Type ADataType = QMetaType::QString, int ASize = 0);
    TVqField* AddLookupField(const QString& AFieldName, const QString& AKeyFields,
                             TVqDataSet* ALookupDataSet, const QString& ALookupKeyFields,
                             const QString& ALookupResultField);
    // The value of a field in row ARow (0-based position among the visible rows).
    QVariant FieldValueAt(int ARow, const TVqField* AField) const;
    // The key fields identifying a row for refresh and posting (";"-separated), default
    // "UniqueKey".
    const QString& KeyFields() const { return FKeyFields; }
    void SetKeyFields(const QString& AValue) { FKeyFields = AValue; }

    // Parameters
    TVqParams& Params() { return FParams; }
    const TVqParams& Params() const { return FParams; }
    TVqParam& ParamByName(const QString& AName) { return FParams.ParamByName(AName); }

    // Client-side filter: an expression such as "archive = null" and/or a handler.
    const QString& Filter() const { return FFilterText; }
    void SetFilter(const QString& AValue);
    bool Filtered() const { return FFiltered; }
    void SetFiltered(bool AValue);
    void SetOnFilterRecord(TFilterRecordEvent AEvent);

    // Master-detail: whenever the master moves to another row, this dataset is reopened with
    // the parameters named in AMasterFields set to the master's fields of the same names.
    void SetMasterSource(TVqDataSet* AMaster, const QString& AMasterFields);

    // Events
    void SetBeforeOpen(TDataSetNotifyEvent e) { FBeforeOpen = std::move(e); }
    void SetAfterOpen(TDataSetNotifyEvent e) { FAfterOpen = std::move(e); }
    void SetBeforeClose(TDataSetNotifyEvent e) { FBeforeClose = std::move(e); }
    void SetAfterClose(TDataSetNotifyEvent e) { FAfterClose = std::move(e); }
    void SetAfterScroll(TDataSetNotifyEvent e) { FAfterScroll = std::move(e); }
    void SetBeforeEdit(TDataSetNotifyEvent e) { FBeforeEdit = std::move(e); }
    void SetAfterEdit(TDataSetNotifyEvent e) { FAfterEdit = std::move(e); }
    void SetBeforeInsert(TDataSetNotifyEvent e) { FBeforeInsert = std::move(e); }
    void SetAfterInsert(TDataSetNotifyEvent e) { FAfterInsert = std::move(e); }
    // Fills a row that Append starts; what it sets does not count as a change.
    void SetOnNewRecord(TDataSetNotifyEvent e) { FOnNewRecord = std::move(e); }
    void SetBeforePost(TDataSetNotifyEvent e) { FBeforePost = std::move(e); }
    void SetAfterPost(TDataSetNotifyEvent e) { FAfterPost = std::move(e); }
    void SetAfterCancel(TDataSetNotifyEvent e) { FAfterCancel = std::move(e); }
    void SetBeforeDelete(TDataSetNotifyEvent e) { FBeforeDelete = std::move(e); }
    void SetAfterDelete(TDataSetNotifyEvent e) { FAfterDelete = std::move(e); }
    void SetOnCalcFields(TDataSetNotifyEvent e) { FOnCalcFields = std::move(e); }

signals:
    // For views and detail datasets: the rows changed (open, close, refresh, post, delete).
    void RowsChanged();
    // The current row moved.
    void Scrolled();
    // One row's values changed; ARow is 0-based among the visible rows.
    void RowChanged(int ARow);
    void StateChanged();

protected:
    // Runs the source: fills AColumns and ARows (data columns only).
    virtual void InternalOpen(QList<TVqColumnDef>& AColumns, QList<TVqRecord>& ARows) = 0;
    // Writes the posted record; AOld is empty for an insert. Raise to keep the edit.
    virtual void InternalPost(const TVqRecord& ANew, const TVqRecord& AOld) = 0;
    virtual void InternalDelete(const TVqRecord& ARecord) = 0;
    // Returns the current values of the row ARecord, read again from the source.
    virtual TVqRecord InternalRefreshRecord(const TVqRecord& ARecord) = 0;
    // Whether entering edit mode re-reads the row first.
    virtual bool RefreshBeforeEdit() const { return false; }
    // Record-lock hooks around editing and deleting.
    virtual void LockCurrentRecord() {}
    virtual void ReleaseRecordLock() {}

    void CheckActive() const;
    void CheckInactive() const;
    // Raises unless rows may be changed (and, with ANeedsRow, there is a row to change).
    void CheckCanModify(bool ANeedsRow) const;
    // The values of the key fields of a record.
    QVariantList KeyValues(const TVqRecord& ARecord) const;
    QList<TVqField*> KeyFieldList() const;
    const TVqRecord& CurrentRecord() const;
    // Data fields (those from the source), in column order.
    QList<TVqField*> DataFields() const;
    void DoAfterScroll();
    // Every row held, filtered out or not.
    const QList<TVqRecord>& Rows() const { return FRows; }

private:
    friend class TVqField;

    QVariant ReadValue(const TVqField& AField) const;
    void WriteValue(TVqField& AField, const QVariant& AValue);
    QVariant LookupValue(const TVqField& AField) const;
    TVqField* AddField(std::unique_ptr<TVqField> AField);
    void BindFields(const QList<TVqColumnDef>& AColumns);
    void CalculateFields(TVqRecord& ARecord);
    // Binds the columns and takes the rows as the dataset's own, filtered.
    void LoadRows(const QList<TVqColumnDef>& AColumns, QList<TVqRecord> ARows);
    QList<int> BuildView();
    void ChangeFilter(const QString& AText, bool AFiltered);
    bool AcceptRecord(const TVqRecord& ARecord);
    // The visible row being edited or inserted; -1 in browse mode.
    int EditRow() const;
    // A field's value in a visible row as posted, whatever is being edited.
    QVariant PostedValueAt(int ARow, const TVqField* AField) const;
    void SetState(TDataSetState AState);
    void SetCurrent(int AIndex);
    int FindRecord(const QList<TVqField*>& AFields, const QVariantList& AValues,
                   TVqLocateOptions AOptions) const;
    void ReopenFromMaster();
    void Invalidate();

    TDataSetState FState = TDataSetState::dsInactive;
    std::vector<std::unique_ptr<TVqField>> FFields;
    // Declared fields whose column the last statement did not deliver; bound again when it does.
    std::vector<std::unique_ptr<TVqField>> FUnboundFields;
    QHash<QString, TVqField*> FFieldIndex; // upper-case name -> field
    int FDataFieldCount = 0;
    QList<TVqRecord> FRows;
    QList<int> FView; // visible rows, as indexes into FRows
    int FRecNo = -1;  // index into FView
    bool FBof = true;
    bool FEof = true;
    TVqRecord FBuffer;    // the record being edited or inserted
    TVqRecord FOldBuffer; // its values before the edit
    bool FModified = false;
    bool FReadOnly = false;
    // While set, field reads and writes go to this record (calculating fields, filtering).
    mutable const TVqRecord* FRecordOverride = nullptr;
    TVqRecord* FCalcRecord = nullptr;
    TVqParams FParams;
    QString FKeyFields = QStringLiteral("UniqueKey");
    QString FFilterText;
    std::unique_ptr<TVqFilterExpr> FFilterExpr;
    bool FFiltered = false;
    TFilterRecordEvent FOnFilterRecord;
    QPointer<TVqDataSet> FMaster;
    QStringList FMasterFields;
    QMetaObject::Connection FMasterScrolled;
    QMetaObject::Connection FMasterRowsChanged;
    // Look-up caches: key text -> result, rebuilt when the looked-up rows change.
    mutable QHash<QString, QHash<QString, QVariant>> FLookupCache;

    TDataSetNotifyEvent FBeforeOpen, FAfterOpen, FBeforeClose, FAfterClose, FAfterScroll,
        FBeforeEdit, FAfterEdit, FBeforeInsert, FAfterInsert, FBeforePost, FAfterPost, FAfterCancel,
        FBeforeDelete, FAfterDelete, FOnCalcFields, FOnNewRecord;
};

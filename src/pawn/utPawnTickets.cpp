/*
 * Holds the pawn ticket rules that need no window, working on the datasets of the pawn data
 * module. OpenLastEntry has to run first: it sets the UserName parameter of qryPawnUser, and
 * UseLastMBI and WriteLastEntry later reopen that query with the same parameter. NewPawnTicket
 * draws a number and AddPawnTicket posts a new tblPawn row, which UseLastMBI pre-fills from the
 * remembered entry. WriteLastEntry copies the ticket shown in tblPawnView back into that entry.
 * Each write to PAWN_USR and each deletion takes record locks first and gives them back both on
 * success and when a statement throws.
 */
#include "utPawnTickets.h"

#include "VqDBLib.h"
#include "VqField.h"
#include "VqFormat.h"
#include "VqSqlText.h"
#include "VqUniqueID.h"
#include "dmMastCfg.h"
#include "dmPawn.h"
#include "utControlNumber.h"
#include "utFilter.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QSqlQuery>
#include <QStringList>
#include <QTime>

TPawnTickets::TPawnTickets(TdtmPawn& APawn, TConfirm AConfirm, TWarn AWarn)
    : FPawn(APawn), FConfirm(std::move(AConfirm)), FWarn(std::move(AWarn)) {}

void TPawnTickets::OpenLastEntry(const QString& AUser) {
    TVqMSQuery& last = FPawn.qryPawnUser;
    last.Close();
    last.ParamByName(QStringLiteral("UserName")).SetValue(AUser);
    last.Open();
    // When the user already has a row it stays open as the current record and nothing is written.
    if (!last.IsEmpty())
        return;
    last.Close();
    // With no row yet, a PAWN_USR row holding only the user name and a fresh key is inserted.
    // Reopening with the unchanged UserName parameter then finds it.
    FPawn.dbPawn.ExecSQL(
        QStringLiteral("INSERT INTO PAWN_USR (USERNAME, UNIQUEKEY) VALUES (:UserName, :Key)"),
        {AUser, NewUniqueKey()});
    last.Open();
}

QString TPawnTickets::LastEntryKey() const {
    // Reads the current row of qryPawnUser, so it only means something once OpenLastEntry has
    // opened that query.
    return FPawn.qryPawnUser.FieldByName(QStringLiteral("UNIQUEKEY"))->AsString().trimmed();
}

QString TPawnTickets::NewPawnTicket(const QString& AUser) {
    const QString number = dtmMastCfg()->GetNextNumber(QStringLiteral("PWN"), QString());
    // When no number can be drawn no row is added, and the caller gets NoNextNumber back to test
    // against.
    if (number != TdtmMastCfg::NoNextNumber)
        AddPawnTicket(number, AUser);
    return number;
}

void TPawnTickets::AddPawnTicket(const QString& ANumber, const QString& AUser) {
    TVqMSQuery& tblPawn = FPawn.tblPawn;
    if (!tblPawn.Active()) {
        // Nothing searched yet: the new row is the only one the list holds.
        TFilterList nothing;
        nothing.SetDataSet(&tblPawn);
        nothing.OpenEmptyDataSet();
    }
    // Append leaves tblPawn in insert state, which UseLastMBI needs so it can fill the same row
    // before Post.
    tblPawn.Append();
    NewRowUniqueKey(tblPawn);
    tblPawn.FieldByName(QStringLiteral("PAWNTICKNO"))->SetValue(ANumber);
    tblPawn.FieldByName(QStringLiteral("ENTERD"))->SetValue(TodayAtMidnight());
    tblPawn.FieldByName(QStringLiteral("ENTERT"))->SetValue(CurrentHourMinute());
    tblPawn.FieldByName(QStringLiteral("ENTERBY"))->SetValue(AUser);
    // Runs before Post so the pre-filled fields go out in the same insert. If the user declines,
    // the row posts with only its key, number, entry stamp and user.
    UseLastMBI();
    tblPawn.Post();
}

void TPawnTickets::UseLastMBI() {
    TVqMSQuery& lastEntry = FPawn.qryPawnUser;
    lastEntry.Close();
    // Reopened to read what was last written for this user, for example by WriteLastEntry on an
    // earlier ticket.
    lastEntry.Open();
    const auto last = [&](const char* AField) {
        return lastEntry.FieldByName(QLatin1String(AField));
    };
    // An empty remembered shop ID means there is nothing worth copying, so the question is not
    // asked at all.
    if (last("BORSKBID")->AsString().trimmed().isEmpty() ||
        !FConfirm(QStringLiteral("Use MBI from last entry?")))
        return;
    TVqMSQuery& tblPawn = FPawn.tblPawn;
    const auto fill = [&](const char* AField, const QVariant& AValue) {
        tblPawn.FieldByName(QLatin1String(AField))->SetValue(AValue);
    };
    fill("BORSKBID", last("BORSKBID")->AsString().trimmed());
    fill("BBUSINESS", last("BBUSINESS")->AsString().trimmed());
    const QString control = last("CONTROLNO")->AsString().trimmed();
    if (!control.isEmpty()) {
        // The control number is advanced from the remembered one. When NextControlNumber yields no
        // value the field stays unfilled and the user is told to type it.
        if (const std::optional<QString> next = NextControlNumber(control))
            fill("CONTROLNO", *next);
        else
            FWarn(QStringLiteral("Cannot increment non-numeric character from last Shop Ticket "
                                 "#.\rPlease type in Shop Ticket # manually."));
    }
    // TRANSDATE is copied as its raw value so it keeps its date type, while the other fields are
    // trimmed text.
    fill("TRANSDATE", last("TRANSDATE")->Value());
    fill("TRANSTIME", last("TRANSTIME")->AsString().trimmed());
    fill("TRANSTYPE", last("TRANSTYPE")->AsString().trimmed());
}

void TPawnTickets::WriteLastEntry(const QString& AUserUniqueKey) {
    const TVqMSQuery& ticket = FPawn.tblPawnView;
    const auto value = [&](const char* AField) {
        return ticket.IsEmpty() ? QString()
                                : ticket.FieldByName(QLatin1String(AField))->AsString().trimmed();
    };
    // The shop is always written, so an emptied shop empties the remembered one; the others only
    // when they hold something.
    QString sql =
        QStringLiteral("UPDATE PAWN_USR SET BORSKBID = :BORSKBID, BBUSINESS = :BBUSINESS");
    // A null string, which value gives when tblPawnView has no row, is swapped for an empty one
    // before binding.
    const auto notNull = [](const QString& AText) {
        return AText.isNull() ? QStringLiteral("") : AText;
    };
    QVariantList params{notNull(value("BORSKBID")), notNull(value("BBUSINESS"))};
    // Each optional column appends its SET clause and its value together, so the parameter list
    // stays in the same order as the placeholders in sql.
    const auto optional = [&](const char* AColumn, const QVariant& AValue) {
        sql += QStringLiteral(", %1 = :%1").arg(QLatin1String(AColumn));
        params.append(AValue);
    };
    if (!value("CONTROLNO").isEmpty())
        optional("CONTROLNO", value("CONTROLNO"));
    const QDateTime date =
        ticket.IsEmpty() ? QDateTime()
                         : ticket.FieldByName(QStringLiteral("TRANSDATE"))->Value().toDateTime();
    if (date.isValid())
        optional("transdate", QDateTime(date.date(), QTime()));
    if (!value("TRANSTIME").isEmpty())
        optional("transtime", value("TRANSTIME"));
    if (!value("TRANSTYPE").isEmpty())
        optional("transtype", value("TRANSTYPE"));
    sql += QStringLiteral(" WHERE UNIQUEKEY = :UNIQUEKEY");
    params.append(AUserUniqueKey);
    TVqSQLDatabase& db = FPawn.dbPawn;
    // The catch releases the lock before rethrowing, so a failed UPDATE does not leave the
    // PAWN_USR row held.
    LockRecord(db, QStringLiteral("PAWN_USR"), AUserUniqueKey);
    try {
        db.ExecSQL(sql, params);
    } catch (...) {
        UnlockRecord(db, QStringLiteral("PAWN_USR"), AUserUniqueKey);
        throw;
    }
    UnlockRecord(db, QStringLiteral("PAWN_USR"), AUserUniqueKey);
    // Reopened so the next UseLastMBI sees the values just written.
    FPawn.qryPawnUser.Close();
    FPawn.qryPawnUser.Open();
}

bool TPawnTickets::DeletePawnTicket(const QString& ANumber) {
    // A No to either question returns false before anything is locked or deleted.
    if (!FConfirm(QStringLiteral("ARE YOU SURE YOU WANT TO DELETE RECORD ") + ANumber) ||
        !FConfirm(QStringLiteral("RECORD %1 WILL BE DELETED").arg(ANumber)))
        return false;
    TVqSQLDatabase& db = FPawn.dbPawn;
    // The same ticket filter selects, in each of the three tables, the rows to lock.
    const QString where = QStringLiteral("PAWNTICKNO = ") + QuotedStr(ANumber);
    const QStringList tables{QStringLiteral("PAWN_PRP"), QStringLiteral("PAWN_FRM"),
                             QStringLiteral("PawnAttachments")};
    // The keys of what is locked, to give the locks back once the rows are gone.
    QList<QPair<QString, QString>> locked;
    const auto unlock = [&] {
        for (const auto& [table, lockedKey] : locked)
            UnlockRecord(db, table, lockedKey);
    };
    try {
        // A row held by another user, or a failed read: nothing is deleted.
        for (const QString& table : tables)
            for (const QString& key : LockRecordsWhere(db, table, where))
                locked.append({table, key});
        // The ticket goes with its items and attachments or not at all: a failure or a kill
        // half way leaves everything as it was.
        TVqTransaction transaction(db);
        for (const QString& table : tables)
            db.ExecSQL(QStringLiteral("DELETE FROM %1 WHERE PAWNTICKNO = :n").arg(table),
                       {ANumber});
        transaction.Commit();
    } catch (...) {
        // Every lock taken so far is released before the error is rethrown, including when the
        // failure came from locking a later table.
        unlock();
        throw;
    }
    unlock();
    return true;
}

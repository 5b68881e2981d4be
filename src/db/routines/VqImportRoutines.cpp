// The routines that turn one imported pawn record into pawn records: the customer in the name
// index, the ticket and its items. Their parameters carry the names of the staging columns, so
// that the import fills them directly; "MBINO" and "MBINAME" come from the import's own
// variables, and the outputs MNINO and PAWNNO feed the routines that run after them.
#include "VqRoutines.h"

#include "VqErrors.h"
#include "VqFormat.h"
#include "VqSQLDatabase.h"
#include "VqServerRoutines.h"
#include "VqUniqueID.h"

#include <QDateTime>
#include <optional>

namespace {
using Dir = TVqParamDirection;

const QString CustomerRoutine = QStringLiteral("vqsp_ImportPawnCustomer");
const QString TicketRoutine = QStringLiteral("vqsp_ImportPawnTicket");
const QString ItemRoutine = QStringLiteral("vqsp_ImportPawnItem");

// The inputs of one call, as the bodies read them.
class TImportInputs {
public:
    TImportInputs(TVqRoutineCall& ACall, const QString& ARoutine)
        : FCall(ACall), FRoutine(ARoutine) {}

    TVqSQLDatabase& Db() const { return FCall.Database; }

    // Trimmed text, empty (not null) when none was given; longer than the parameter's width is
    // refused rather than cut, so that the record stays to be corrected instead of losing
    // characters.
    QString Text(const char* AName) const {
        const TVqParam& p = FCall.Params.ParamByName(QLatin1String(AName));
        const QString text = p.IsNull() ? QStringLiteral("") : p.AsString().trimmed();
        if (p.Size() > 0 && text.size() > p.Size())
            Fail(QStringLiteral("parameter '%1' is longer than %2 characters: '%3'.")
                     .arg(p.Name())
                     .arg(p.Size())
                     .arg(text));
        return text;
    }
    // Text that must not be empty.
    QString Needed(const char* AName) const {
        const QString text = Text(AName);
        if (text.isEmpty())
            Fail(QStringLiteral("parameter '%1' is missing.").arg(QLatin1String(AName)));
        return text;
    }
    // Empty text is stored as no value.
    QVariant Optional(const char* AName) const {
        const QString text = Text(AName);
        return text.isEmpty() ? QVariant() : QVariant(text);
    }
    // A date as the records keep it: the day at midnight; no value when none was given.
    QVariant Day(const char* AName) const {
        const QVariant value = FCall.Params.ParamByName(QLatin1String(AName)).Value();
        return value.isNull() ? QVariant() : QVariant(QDateTime(value.toDate(), QTime(0, 0)));
    }
    QVariant Value(const char* AName) const {
        return FCall.Params.ParamByName(QLatin1String(AName)).Value();
    }
    void SetOutput(const char* AName, const QString& AValue) {
        FCall.Params.ParamByName(QLatin1String(AName)).SetValue(AValue);
    }

    // The agency whose counters number the new rows: the one given, which must exist, or the
    // primary agency.
    QString Agency() const {
        const QString given = Text("Agency").toUpper();
        if (!given.isEmpty()) {
            if (Db().RunPrepared(QStringLiteral("SELECT 1 FROM CFGAGNCY WHERE ORG_ABBREV = :a"),
                                 {given})
                    .Rows.isEmpty())
                Fail(QStringLiteral("Agency '%1' does not exist in table CfgAgncy.").arg(given));
            return given;
        }
        const TVqRows found = Db().RunPrepared(QStringLiteral(
            "SELECT ORG_ABBREV FROM CFGAGNCY WHERE [PRIMARY] = 1 ORDER BY ORG_ABBREV"));
        const QString primary =
            found.Rows.isEmpty() ? QString() : found.Rows[0][0].toString().trimmed();
        if (primary.isEmpty())
            Fail(QStringLiteral("the site has no primary agency to number records."));
        return primary;
    }

    // This year's counter of a number type for AAgency on the given server installation.
    TVqNumberCounter Counter(const QString& AType, const QString& AAgency) const {
        TVqNumberCounter counter;
        counter.Type = AType;
        counter.Agency = AAgency;
        counter.ServerKey = Text("ServerKey");
        return counter;
    }

    // A number from the counter that LockNumberCounter locked (ALocked: it found one); any
    // refusal fails the call, with the numbering routine's reason.
    QString DrawNumber(const TVqNumberCounter& ACounter, bool ALocked) const {
        const std::optional<QString> number =
            ALocked ? DrawCounterNumber(Db(), ACounter) : std::nullopt;
        if (!number)
            Fail(QStringLiteral("no %1 number could be drawn: %2")
                     .arg(ACounter.Type,
                          ALocked ? NumbersUsedUpText(ACounter) : NumberTypeMissingText(ACounter)));
        return *number;
    }

    [[noreturn]] void Fail(const QString& AText) const {
        throw EDatabaseError(QStringLiteral("Routine '%1': %2").arg(FRoutine, AText));
    }

private:
    TVqRoutineCall& FCall;
    QString FRoutine;
};

// The body's work in a transaction of its own when the caller has none, so that the look-up
// and the insert it decides on are one unit.
template <typename F> void asOneUnit(TVqSQLDatabase& ADatabase, F AWork) {
    if (ADatabase.InTransaction())
        return AWork();
    TVqTransaction transaction(ADatabase);
    AWork();
    transaction.Commit();
}

// A time of day as the records keep it, "hh:mm"; empty for no value.
QString hourMinute(const TImportInputs& AIn, const char* AName) {
    const QVariant value = AIn.Value(AName);
    if (value.isNull())
        return QString();
    QTime time;
    if (value.typeId() == QMetaType::QTime)
        time = value.toTime();
    else if (value.typeId() == QMetaType::QDateTime)
        time = value.toDateTime().time();
    else {
        const QString text = value.toString().trimmed().toUpper();
        if (text.isEmpty())
            return QString();
        for (const char* format :
             {"H:mm", "H:mm:ss", "H:mm:ss.zzz", "h:mm AP", "h:mm:ss AP", "h:mmAP", "HHmm"}) {
            time = QTime::fromString(text, QLatin1String(format));
            if (time.isValid())
                break;
        }
    }
    if (!time.isValid())
        AIn.Fail(QStringLiteral("parameter '%1' is not a time of day: '%2'.")
                     .arg(QLatin1String(AName), value.toString()));
    return time.toString(QStringLiteral("hh:mm"));
}

// A person matches when last, first and middle names are the same (letter case aside; a
// record without a middle name matches only a person without one) and so is the date of birth
// (without one, only a person without one). Anything looser would link records of different
// people; a second entry for one person is the lesser harm. Of several matches the first
// numbered is taken. The search and the addition run under the lock of the person counter.
void importCustomer(TVqRoutineCall& ACall) {
    TImportInputs in(ACall, CustomerRoutine);
    const QString last = in.Needed("LName");
    const QString first = in.Text("FName");
    const QString middle = in.Text("MName");
    const QVariant born = in.Day("DOB");
    const QVariant race = in.Optional("Race");
    const QVariant sex = in.Optional("Sex");
    const QString agency = in.Agency();
    TVqSQLDatabase& db = in.Db();
    const TVqNumberCounter counter = in.Counter(QStringLiteral("MNI"), agency);
    asOneUnit(db, [&] {
        const bool locked = LockNumberCounter(db, counter);
        // The names compare as columns, under the columns' case-blind collation, which the
        // index on last and first name shares.
        QString where = QStringLiteral("LNAME = :l");
        QVariantList values{last};
        const auto same = [&](const char* AColumn, const QString& AValue) {
            const QString column = QLatin1String(AColumn);
            if (AValue.isEmpty())
                return void(where += QStringLiteral(" AND COALESCE(%1, '') = ''").arg(column));
            where += QStringLiteral(" AND %1 = :%1").arg(column);
            values.append(AValue);
        };
        same("FNAME", first);
        same("MNAME", middle);
        where +=
            born.isValid() ? QStringLiteral(" AND DOB = :d") : QStringLiteral(" AND DOB IS NULL");
        if (born.isValid())
            values.append(born);
        const TVqRows found = db.RunPrepared(
            QStringLiteral("SELECT ORSKID FROM MNI WHERE %1 ORDER BY ORSKID").arg(where), values);
        if (!found.Rows.isEmpty()) {
            in.SetOutput("MNINO", found.Rows[0][0].toString().trimmed());
            return;
        }
        const QString number = in.DrawNumber(counter, locked);
        db.RunPrepared(
            QStringLiteral("INSERT INTO MNI (ORSKID, LNAME, FNAME, MNAME, DOB, RACE, SEX, "
                           "I_REGSXPR, UniqueKey) VALUES (:n, :l, :f, :m, :d, :r, :s, 0, :k)"),
            {number, last, in.Optional("FName"), in.Optional("MName"), born, race, sex,
             NewUniqueKey()});
        in.SetOutput("MNINO", number);
    });
}

// One ticket per shop, shop ticket number and transaction day: a record of a ticket already
// imported finds it (and changes nothing of it); otherwise a new ticket is numbered from the
// pawn counter, under whose lock the search and the addition run.
void importTicket(TVqRoutineCall& ACall) {
    TImportInputs in(ACall, TicketRoutine);
    const QString shop = in.Needed("MBINO");
    const QString control = in.Needed("ControlNum");
    const QVariant day = in.Day("TransDate");
    const QString time = hourMinute(in, "TransTime");
    const QString person = in.Text("MNINO");
    const QString enteredBy =
        in.Text("EnterBy").isEmpty() ? QStringLiteral("IMPORT") : in.Text("EnterBy").toUpper();
    const QString agency = in.Agency();
    TVqSQLDatabase& db = in.Db();
    const TVqNumberCounter counter = in.Counter(QStringLiteral("PWN"), agency);
    asOneUnit(db, [&] {
        const bool locked = LockNumberCounter(db, counter);
        const TVqRows found = db.RunPrepared(
            QStringLiteral("SELECT PAWNTICKNO FROM PAWN_FRM WHERE BORSKBID = :b AND CONTROLNO = "
                           ":c AND TRANSDATE = :d ORDER BY PAWNTICKNO"),
            {shop, control, day});
        if (!found.Rows.isEmpty()) {
            in.SetOutput("PAWNNO", found.Rows[0][0].toString().trimmed());
            return;
        }
        // The customer columns are a copy of the person's, as when a person is linked.
        QVariantList customer{in.Optional("LName"), in.Optional("FName"), in.Optional("MName"),
                              QVariant(),           in.Day("DOB"),        in.Optional("Race"),
                              in.Optional("Sex")};
        if (!person.isEmpty()) {
            const TVqRows mni =
                db.RunPrepared(QStringLiteral("SELECT LNAME, FNAME, MNAME, TITLE, DOB, RACE, SEX "
                                              "FROM MNI WHERE ORSKID = :n"),
                               {person});
            if (mni.Rows.isEmpty())
                in.Fail(QStringLiteral("no person has the MNI number '%1'.").arg(person));
            customer = mni.Rows[0];
        }
        QString shopName = in.Text("MBINAME");
        if (shopName.isEmpty()) {
            const TVqRows mbi = db.RunPrepared(
                QStringLiteral("SELECT BUSINESS FROM MBI WHERE ORSKBID = :b"), {shop});
            if (!mbi.Rows.isEmpty())
                shopName = mbi.Rows[0][0].toString().trimmed();
        }
        const QString number = in.DrawNumber(counter, locked);
        db.RunPrepared(
            QStringLiteral("INSERT INTO PAWN_FRM (PAWNTICKNO, BORSKBID, BBUSINESS, CONTROLNO, "
                           "TRANSDATE, TRANSTIME, TRANSTYPE, ORSKID, LNAME, FNAME, MNAME, TITLE, "
                           "DOB, RACE, SEX, ENTERD, ENTERT, ENTERBY, UNIQUEKEY) VALUES (:n, :b, "
                           ":bn, :c, :d, :t, :tt, :p, :l, :f, :m, :ti, :dob, :r, :s, :ed, :et, "
                           ":eb, :k)"),
            QVariantList{number, shop, shopName.isEmpty() ? QVariant() : QVariant(shopName),
                         control, day, time.isEmpty() ? QVariant() : QVariant(time),
                         in.Optional("TransType"),
                         person.isEmpty() ? QVariant() : QVariant(person)} +
                customer +
                QVariantList{TodayAtMidnight(), CurrentHourMinute(), enteredBy, NewUniqueKey()});
        in.SetOutput("PAWNNO", number);
    });
}

// An item of the ticket. The property type is given by its key (what the import's code
// translations give) or by its description; the article is the type's description, and a
// firearm type marks the item as a gun (CODE 'G'), which the gun purge looks for. The item
// takes the ticket's transaction date and time, so that the purge counts from the transaction.
void importItem(TVqRoutineCall& ACall) {
    TImportInputs in(ACall, ItemRoutine);
    const QString ticket = in.Needed("PAWNNO");
    const QString type = in.Text("FKPropertyType");
    TVqSQLDatabase& db = in.Db();
    const TVqRows frm = db.RunPrepared(
        QStringLiteral("SELECT TRANSDATE, TRANSTIME FROM PAWN_FRM WHERE PAWNTICKNO = :n"),
        {ticket});
    if (frm.Rows.isEmpty())
        in.Fail(QStringLiteral("there is no pawn ticket '%1'.").arg(ticket));
    const QVariant day = frm.Rows[0][0];
    const QVariant time = frm.Rows[0][1];
    QVariant typeKey, article, code;
    if (!type.isEmpty()) {
        const TVqRows found = db.RunPrepared(
            QStringLiteral("SELECT UniqueKey, Description, Firearm FROM CfgPropertyType WHERE "
                           "UniqueKey = :k OR Description = :d ORDER BY CASE WHEN UniqueKey = "
                           ":k2 THEN 0 ELSE 1 END, Description"),
            {type, type, type});
        if (found.Rows.isEmpty())
            in.Fail(QStringLiteral("there is no property type '%1'.").arg(type));
        typeKey = found.Rows[0][0];
        article = found.Rows[0][1].toString().trimmed().left(25);
        if (found.Rows[0][2].toInt() == 1)
            code = QStringLiteral("G");
    }
    db.RunPrepared(
        QStringLiteral("INSERT INTO PAWN_PRP (PAWNTICKNO, TRANSDATE, TRANSTIME, CODE, "
                       "ARTICLE, DESCRIPT, SERNO, OAN, MODELNO, BRAND, VALUE, HOLDFLAG, "
                       "FK_PropertyType, UNIQUEKEY) VALUES (:n, :d, :t, :c, :a, :ds, :sn, "
                       ":o, :mn, :b, :v, 0, :pt, :k)"),
        {ticket, day, time, code, article, in.Optional("Descript"), in.Optional("SerNo"),
         in.Optional("OAN"), in.Optional("ModelNo"), in.Optional("Brand"), in.Value("Value"),
         typeKey, NewUniqueKey()});
}

// Text inputs of the customer columns, as wide as the ticket keeps them.
QList<TVqParam> customerInputs() {
    return {TVqParam("LName", Dir::pdInput, QMetaType::QString, 20),
            TVqParam("FName", Dir::pdInput, QMetaType::QString, 15),
            TVqParam("MName", Dir::pdInput, QMetaType::QString, 15),
            TVqParam("DOB", Dir::pdInput, QMetaType::QDate),
            TVqParam("Race", Dir::pdInput, QMetaType::QString, 1),
            TVqParam("Sex", Dir::pdInput, QMetaType::QString, 1)};
}

// Which agency's counters number new rows (the primary agency when not given), and on which
// server installation.
QList<TVqParam> numberingInputs() {
    return {TVqParam("Agency", Dir::pdInput, QMetaType::QString, 4),
            TVqParam("ServerKey", Dir::pdInput, QMetaType::QString, 22)};
}
} // namespace

void RegisterImportRoutines() {
    TVqServerRoutines::Register(
        {CustomerRoutine,
         customerInputs() + numberingInputs() +
             QList<TVqParam>{TVqParam("MNINO", Dir::pdOutput, QMetaType::QString, 15)},
         importCustomer});
    TVqServerRoutines::Register(
        {TicketRoutine,
         QList<TVqParam>{TVqParam("MBINO", Dir::pdInput, QMetaType::QString, 15),
                         TVqParam("MBINAME", Dir::pdInput, QMetaType::QString, 30),
                         TVqParam("ControlNum", Dir::pdInput, QMetaType::QString, 15),
                         TVqParam("TransDate", Dir::pdInput, QMetaType::QDate).SetRequired(true),
                         // A time, a date and time, or text such as "14:05" or "2:05 PM".
                         TVqParam("TransTime", Dir::pdInput),
                         TVqParam("TransType", Dir::pdInput, QMetaType::QString, 10),
                         TVqParam("MNINO", Dir::pdInput, QMetaType::QString, 15)} +
             customerInputs() +
             QList<TVqParam>{TVqParam("EnterBy", Dir::pdInput, QMetaType::QString, 10)} +
             numberingInputs() +
             QList<TVqParam>{TVqParam("PAWNNO", Dir::pdOutput, QMetaType::QString, 15)},
         importTicket});
    TVqServerRoutines::Register({ItemRoutine,
                                 {TVqParam("PAWNNO", Dir::pdInput, QMetaType::QString, 15),
                                  TVqParam("FKPropertyType", Dir::pdInput, QMetaType::QString, 50),
                                  TVqParam("Brand", Dir::pdInput, QMetaType::QString, 40),
                                  TVqParam("ModelNo", Dir::pdInput, QMetaType::QString, 20),
                                  TVqParam("SerNo", Dir::pdInput, QMetaType::QString, 20),
                                  TVqParam("OAN", Dir::pdInput, QMetaType::QString, 20),
                                  TVqParam("Descript", Dir::pdInput, QMetaType::QString, 40),
                                  TVqParam("Value", Dir::pdInput, QMetaType::Double)},
                                 importItem});
}

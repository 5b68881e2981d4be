#pragma once

#include <QHash>
#include <QString>

class TVqSQLDatabase;

// Access level codes, upper case.
inline const QString AccessNone = QStringLiteral("XX");
inline const QString AccessLimited = QStringLiteral("LA");
inline const QString AccessFull = QStringLiteral("FA");

// 0 for "XX", 1 for "LA", 2 for "FA" (any letter case); raises EVqError "Invalid access level
// 'x'" for anything else.
int AccessLevelToOrdinal(const QString& ALevel);

// The agency prefix of a report number: the one to four characters before its first digit when
// that digit is among the first five characters; otherwise empty.
QString ReportNumberAgency(const QString& AReportNumber);

// The level that applies to a record of ARecordAgency for a user of AUserAgency whose own level
// is ALevel, when access to other agencies' records is not open to all.
QString RestrictedAgencyLevel(const QString& ALevel, const QString& AUserAgency,
                              const QString& ARecordAgency);

// Looks up personnel numbers and access levels; the connections are not owned.
class TUserAccessHelper {
public:
    TUserAccessHelper(TVqSQLDatabase* AEmpMastConnection, TVqSQLDatabase* AUserAccessConnection);
    virtual ~TUserAccessHelper() = default;

    // "XX" for an empty number, no row, NULL or a blank level; else the level trimmed, upper case.
    virtual QString GetAccessLevelByPerNo(const QString& APerNo, const QString& ASuite,
                                          const QString& AModule, const QString& ASection);
    // The personnel number of a login name, trimmed and upper case; empty when there is none.
    virtual QString GetLoginPerNo(const QString& ALoginName);

    TVqSQLDatabase* EmpMastConnection() const { return FEmpMastConnection; }
    TVqSQLDatabase* UserAccessConnection() const { return FUserAccessConnection; }

private:
    TVqSQLDatabase* FEmpMastConnection;
    TVqSQLDatabase* FUserAccessConnection;
};

// Keeps every answer for the rest of the run (empty personnel numbers excepted), so levels
// changed in the database reach a running program only after a restart.
class TUserAccessCachingHelper : public TUserAccessHelper {
public:
    using TUserAccessHelper::TUserAccessHelper;

    QString GetAccessLevelByPerNo(const QString& APerNo, const QString& ASuite,
                                  const QString& AModule, const QString& ASection) override;
    QString GetLoginPerNo(const QString& ALoginName) override;

private:
    QHash<QString, QString> FUserNamePerNoCache;
    QHash<QString, QString> FPerNoAccessLevelCache;
};

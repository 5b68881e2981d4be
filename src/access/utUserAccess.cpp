/*
 * Maps access-level codes to ranks, takes agency prefixes from report numbers, and lowers levels
 * for other agencies' records. It also looks up personnel numbers and access levels in two
 * databases. TUserAccessHelper sends one query per call: the personnel number comes from the Users
 * table on one connection, and the level from AccessV4 on the other. TUserAccessCachingHelper
 * overrides both lookups to answer repeats from hashes, calling the base query only on a miss.
 */
#include "utUserAccess.h"

#include "VqDBLib.h"
#include "VqErrors.h"

int AccessLevelToOrdinal(const QString& ALevel) {
    // Upper-casing first lets "la" and "La" both rank 1.
    const QString level = ALevel.toUpper();
    if (level == AccessNone)
        return 0;
    if (level == AccessLimited)
        return 1;
    if (level == AccessFull)
        return 2;
    throw EVqError(QStringLiteral("Invalid access level '%1'").arg(ALevel));
}

QString ReportNumberAgency(const QString& AReportNumber) {
    // "ABC123" finds a digit at index 3 and returns "ABC". "ABCDE1" has no digit in its first five
    // characters and returns empty. "12AB" also returns empty, since left(0) is empty.
    for (int i = 0; i < AReportNumber.size() && i < 5; ++i)
        if (AReportNumber[i].isDigit())
            return AReportNumber.left(i);
    return QString();
}

QString RestrictedAgencyLevel(const QString& ALevel, const QString& AUserAgency,
                              const QString& ARecordAgency) {
    // A blank record agency counts as the user's own, so the level stands.
    if (ARecordAgency.compare(AUserAgency, Qt::CaseInsensitive) == 0 ||
        ARecordAgency.trimmed().isEmpty())
        return ALevel;
    // Otherwise XX stays XX, and both LA and FA come down to LA.
    return ALevel == AccessNone ? AccessNone : AccessLimited;
}

TUserAccessHelper::TUserAccessHelper(TVqSQLDatabase* AEmpMastConnection,
                                     TVqSQLDatabase* AUserAccessConnection)
    : FEmpMastConnection(AEmpMastConnection), FUserAccessConnection(AUserAccessConnection) {}

QString TUserAccessHelper::GetAccessLevelByPerNo(const QString& APerNo, const QString& ASuite,
                                                 const QString& AModule, const QString& ASection) {
    // No query is sent for an empty number.
    if (APerNo.isEmpty())
        return AccessNone;
    const QString level =
        QueryScalar(*FUserAccessConnection,
                    QStringLiteral("SELECT TOP 1 [Level] FROM AccessV4 WHERE PerNo = :PerNo AND "
                                   "Suite = :Suite AND Module = :Module AND Section = :Section"),
                    {APerNo, ASuite, AModule, ASection})
            .toString()
            .trimmed()
            .toUpper();
    // A blank result, after trimming, becomes XX.
    return level.isEmpty() ? AccessNone : level;
}

QString TUserAccessHelper::GetLoginPerNo(const QString& ALoginName) {
    // An empty login name gives an empty number without a query.
    if (ALoginName.isEmpty())
        return QString();
    return QueryScalar(*FEmpMastConnection,
                       QStringLiteral("SELECT TOP 1 PerNo FROM dbo.Users WHERE UserName = "
                                      ":UserName"),
                       {ALoginName})
        .toString()
        .trimmed()
        .toUpper();
}

QString TUserAccessCachingHelper::GetAccessLevelByPerNo(const QString& APerNo,
                                                        const QString& ASuite,
                                                        const QString& AModule,
                                                        const QString& ASection) {
    const QChar separator(28);
    // The four parts are joined with a separator so that, for example, suites "A" plus module "BC"
    // and "AB" plus "C" make different keys.
    const QString key = APerNo + separator + ASuite + separator + AModule + separator + ASection;
    const auto cached = FPerNoAccessLevelCache.constFind(key);
    if (cached != FPerNoAccessLevelCache.cend())
        return *cached;
    const QString level =
        TUserAccessHelper::GetAccessLevelByPerNo(APerNo, ASuite, AModule, ASection);
    // Every result is kept, XX included, so a missing grant is not queried again.
    FPerNoAccessLevelCache.insert(key, level);
    return level;
}

QString TUserAccessCachingHelper::GetLoginPerNo(const QString& ALoginName) {
    const auto cached = FUserNamePerNoCache.constFind(ALoginName);
    if (cached != FUserNamePerNoCache.cend())
        return *cached;
    const QString perNo = TUserAccessHelper::GetLoginPerNo(ALoginName);
    // An empty number is not kept, so a login whose Users row appears later is looked up again.
    // Keys compare case-sensitively, so logins differing only in case are cached apart.
    if (!perNo.isEmpty())
        FUserNamePerNoCache.insert(ALoginName, perNo);
    return perNo;
}

#pragma once

#include "ScriptedPrompts.h"
#include "SeededSite.h"
#include "VqDBLib.h"
#include "VqIPCameraSettings.h"
#include "VqSignedInUser.h"
#include "VqUniqueID.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

class TFakeSignedInUser : public IVqSignedInUser {
public:
    explicit TFakeSignedInUser(const QString& AAgency) : FAgency(AAgency) {}
    QString UserName() const override { return QStringLiteral("CLERK"); }
    QString GetUserPrimaryAgency(const QString& AUserName) override {
        return AUserName == UserName() ? FAgency : QString();
    }
    QString GetLoginPERNO(const QString&) override { return QString(); }

private:
    QString FAgency;
};

// A seeded site (primary agency VPD) with a second agency SCSO; VPD has the cameras Door, Garage
// and Lobby, SCSO the camera Harbor. The clerk works for VPD.
class TCameraSite : public testing::Test {
protected:
    void SetUp() override {
        Site.Db().ExecSQL("INSERT INTO CFGAGNCY (UNIQUEKEY, ORG_ABBREV, ORG, [PRIMARY]) VALUES "
                          "('SCSOKEY', 'SCSO', 'Velqora Sheriff', 0)");
        Vpd = Scalar("SELECT UNIQUEKEY FROM CFGAGNCY WHERE ORG_ABBREV = 'VPD'").toString();
        for (const char* name : {"Door", "Garage", "Lobby"})
            AddRow(name, Vpd);
        AddRow("Harbor", "SCSOKEY");
    }

    void AddRow(const QString& AName, const QString& AAgencyKey) {
        Site.Db().ExecSQL("INSERT INTO CfgIPCamera (CameraName, CameraURL, AgencyFKey, UniqueKey) "
                          "VALUES (:n, :u, :a, :k)",
                          {AName, "rtsp://cam/" + AName, AAgencyKey, NewUniqueKey()});
    }

    QVariant Scalar(const QString& ASql, const QVariantList& AParams = {}) {
        return QueryScalar(Site.Db(), ASql, AParams);
    }

    // Every row of the table, name, URL, user, stored password and agency, in name order.
    QStringList Rows() {
        QSqlQuery q = Site.Db().RunSql("SELECT CameraName, CameraURL, UserName, [Password], "
                                       "AgencyFKey FROM CfgIPCamera ORDER BY CameraName");
        QStringList rows;
        while (q.next())
            rows << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                q.value(3).toString(), q.value(4).toString()}
                        .join(u'|');
        return rows;
    }

    static QStringList Names(const TVqIPCameraSettings& ASettings) {
        return ASettings.CameraString().split(u'\n', Qt::SkipEmptyParts);
    }

    // The site's key for camera passwords, in a folder of the test's own.
    QString KeyFile() const { return KeyFolder.filePath("IPCamera.key"); }

    TSeededSite Site;
    TScriptedPrompts Scripted;
    QTemporaryDir KeyFolder;
    TFakeSignedInUser Clerk{QStringLiteral("VPD")};
    QString Vpd;
};

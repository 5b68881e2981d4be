/*
 * Tests the capture settings against the fixture's database: video settings kept in SHAREDINI
 * under entries suffixed with this computer's name, and IP camera settings limited to the
 * signed-in user's agency. Camera changes are only marked in memory by the add, delete and update
 * calls, then written by CommitChanges in one transaction that a database trigger or a name clash
 * can roll back. Passwords are sealed with a 32-byte key read from KeyFile(), outside the
 * database. URLs are checked by scheme before they are kept.
 */
#include "CameraSite.h"
#include "ErrorOf.h"
#include "VqSystemInfo.h"
#include "VqVideoSettings.h"

#include <QFile>

namespace {
class CameraSettings : public TCameraSite {};

TEST_F(CameraSettings, WorkstationSettingsDefaultAndAreKeptPerComputer) {
    // An empty computer name falls back to "unknown", so every entry still gets a suffix.
    const QString computer = ComputerName().isEmpty() ? QStringLiteral("unknown") : ComputerName();
    // For a computer named WS1, the VideoSize entry is stored as "VideoSize (WS1)".
    EXPECT_EQ(TVqVideoSettingsSharedIni::EntryName("VideoSize"), "VideoSize (" + computer + ")");
    // Another workstation's choice is not this one's.
    Site.Db().ExecSQL("INSERT INTO SHAREDINI (VariableGroup, VariableId, VariableValue, UniqueKey) "
                      "VALUES ('VideoCapture', 'VideoSize (OTHERPC)', '1920x1080', :k)",
                      {NewUniqueKey()});
    {
        // With no entry of its own for this computer, Load gives the defaults even though a
        // VideoSize row for OTHERPC exists.
        TVqVideoSettingsSharedIni settings;
        settings.Load();
        EXPECT_EQ(settings.RotationAngle, 90);
        EXPECT_EQ(settings.VideoSizeName, "640x480");
        // Concatenating the three names checks that all of them are empty in one comparison.
        EXPECT_EQ(settings.VideoDeviceName + settings.VideoInputName + settings.VideoSubtypeName,
                  "");
        settings.RotationAngle = 270;
        settings.VideoDeviceName = "USB Camera";
        settings.VideoInputName = "Camera 1";
        settings.VideoSizeName = "1280x720";
        settings.VideoSubtypeName = "MJPG";
        // Save writes each field under its own per-computer entry in the VideoCapture group.
        settings.Save();
    }
    const QString sql = "SELECT VariableValue FROM SHAREDINI WHERE VariableGroup = 'VideoCapture' "
                        "AND VariableId = :i";
    // The stored keys are not all the field names: VideoInputName, VideoSizeName and
    // VideoSubtypeName are kept as VideoInput, VideoSize and VideoSubtype, while VideoDeviceName
    // keeps its name.
    const struct {
        const char* Key;
        const char* Value;
    } stored[] = {{"RotationAngle", "270"},
                  {"VideoDeviceName", "USB Camera"},
                  {"VideoInput", "Camera 1"},
                  {"VideoSize", "1280x720"},
                  {"VideoSubtype", "MJPG"}};
    for (const auto& s : stored)
        EXPECT_EQ(Scalar(sql, {s.Key + (" (" + computer + ")")}).toString(), s.Value) << s.Key;
    // Saving leaves the other computer's row as it was.
    EXPECT_EQ(Scalar(sql, {"VideoSize (OTHERPC)"}).toString(), "1920x1080");

    // A fresh instance reads back every value saved above.
    TVqVideoSettingsSharedIni again;
    again.Load();
    EXPECT_EQ(again.RotationAngle, 270);
    EXPECT_EQ(again.VideoDeviceName, "USB Camera");
    EXPECT_EQ(again.VideoInputName, "Camera 1");
    EXPECT_EQ(again.VideoSizeName, "1280x720");
    EXPECT_EQ(again.VideoSubtypeName, "MJPG");
    // Neither Load nor Save showed any prompt.
    EXPECT_TRUE(Scripted.Shown().isEmpty());
}

TEST_F(CameraSettings, OnlyTheUsersAgencysCamerasAndConflictsWithAttachedDevices) {
    // The clerk's agency has Door, Garage and Lobby in the fixture data, listed by name.
    TVqIPCameraSettings settings(Site.Db(), Clerk, KeyFile());
    EXPECT_EQ(Names(settings), QStringList({"Door", "Garage", "Lobby"}));
    EXPECT_EQ(settings.AgencyKey(), Vpd);
    EXPECT_EQ(settings.UserName(), "CLERK");
    EXPECT_EQ(settings.GetURL(settings.GetIndexByName("Lobby")), "rtsp://cam/Lobby");
    // Name lookup is case-sensitive, so "lobby" finds no camera.
    EXPECT_EQ(settings.GetIndexByName("lobby"), -1);
    // An index past the last camera gives an empty URL, and an index of -1 gives rotation 0.
    EXPECT_EQ(settings.GetURL(3), "");
    EXPECT_EQ(settings.GetRotationAngle(-1), 0);

    // An abbreviation is a value, not SQL: a quote in it finds no agency, so the primary one.
    TFakeSignedInUser crafted("x' OR '1'='1");
    // The crafted abbreviation yields the same camera list as the clerk.
    EXPECT_EQ(Names(TVqIPCameraSettings(Site.Db(), crafted, KeyFile())), Names(settings));
    TFakeSignedInUser deputy("SCSO");
    // A user of the SCSO agency sees only that agency's camera.
    EXPECT_EQ(Names(TVqIPCameraSettings(Site.Db(), deputy, KeyFile())), QStringList{"Harbor"});

    // Matching is by whole line and ignores case, and CRLF line ends are accepted.
    EXPECT_TRUE(TVqIPCameraSettings::TokenInDelimString("USB Cam\r\nLOBBY\r\n", "lobby"));
    // "Lobby 2" is not the line "Lobby", so no token matches.
    EXPECT_FALSE(TVqIPCameraSettings::TokenInDelimString("USB Cam\nLobby 2\n", "Lobby"));
    // No device line equals an IP camera's name, so nothing is thrown.
    EXPECT_EQ(ErrorOf([&] { settings.CheckCameraConflict("USB Cam\nGarage 2\n"); }), "");
    // The message names the camera as it is stored ("Lobby"), not as the device spells it.
    EXPECT_EQ(ErrorOf([&] { settings.CheckCameraConflict("USB Cam\nLOBBY\n"); }),
              "A name conflict has been found between a camera connected to the computer and an "
              "IP Camera named [Lobby]. Please rename the IP Camera to make it available for use.");
    // Hidden until the device leaves, also when the cameras are read again.
    EXPECT_EQ(Names(settings), QStringList({"Door", "Garage"}));
    settings.GetCameras();
    EXPECT_EQ(Names(settings), QStringList({"Door", "Garage"}));
    // Passing the device's spelling "LOBBY" ends the hiding, and the next read lists the camera
    // again.
    settings.RemoveIgnoredCamera("LOBBY");
    settings.GetCameras();
    EXPECT_EQ(Names(settings), QStringList({"Door", "Garage", "Lobby"}));
}

TEST_F(CameraSettings, ChangesAreCommittedTogetherOrNotAtAll) {
    TVqIPCameraSettings settings(Site.Db(), Clerk, KeyFile());
    // Arguments after the name are URL, user name and password; an empty password stores none.
    settings.AddCameraAndMark("Yard");
    settings.UpdateCameraInfo("Yard", "http://yard/video", "cam", "");
    // A rename is a deletion and an addition.
    settings.DeleteCameraAndMark("Garage");
    settings.AddCameraAndMark("Garage West");
    settings.UpdateCameraInfo("Garage West", "rtsp://cam/Garage", "", "");
    settings.DeleteCameraAndMark("Door");
    settings.UpdateCameraInfo("Lobby", "https://lobby/live", "guard", "");
    // Added and dropped again before the commit: never written.
    settings.AddCameraAndMark("Gone");
    settings.DeleteCameraAndMark("Gone");
    // Kept cameras come first, then additions in the order they were made; Door and Garage are
    // gone and "Gone" never appears.
    EXPECT_EQ(settings.CameraString(), "Lobby\nYard\nGarage West\n");

    // Rows() is taken before the failing commit so the rollback can be compared against it.
    const QStringList before = Rows();
    const bool sqlite = Site.Engine() == TVqEngine::SQLite;
    // The updates come last; make them fail.
    if (!sqlite)
        Site.Db().ExecNative("CREATE FUNCTION refuse_update() RETURNS trigger LANGUAGE plpgsql "
                             "AS $$BEGIN RAISE EXCEPTION 'updates refused'; END$$");
    Site.Db().ExecNative(sqlite ? "CREATE TRIGGER keep_rows BEFORE UPDATE ON CfgIPCamera BEGIN "
                                  "SELECT RAISE(ABORT, 'updates refused'); END"
                                : "CREATE TRIGGER keep_rows BEFORE UPDATE ON CfgIPCamera FOR "
                                  "EACH ROW EXECUTE FUNCTION refuse_update()");
    // The trigger's error reaches the caller of CommitChanges.
    EXPECT_TRUE(ErrorOf([&] { settings.CommitChanges(); }).contains("updates refused"));
    // The deletions and inserts that ran before the refused updates are rolled back too.
    EXPECT_EQ(Rows(), before);
    Site.Db().ExecNative(sqlite ? QStringLiteral("DROP TRIGGER keep_rows")
                                : QStringLiteral("DROP TRIGGER keep_rows ON CfgIPCamera"));

    // With the trigger gone, the same pending marks commit.
    settings.CommitChanges();
    // Rows read as name|URL|user|password|agency key; the other agency's Harbor row is untouched
    // and no password is stored.
    EXPECT_EQ(Rows(), QStringList({"Garage West|rtsp://cam/Garage|||" + Vpd,
                                   "Harbor|rtsp://cam/Harbor|||SCSOKEY",
                                   "Lobby|https://lobby/live|guard||" + Vpd,
                                   "Yard|http://yard/video|cam||" + Vpd}));
    // The marks are spent: committing again changes nothing.
    settings.CommitChanges();
    // Four rows remain, so the second commit repeated no insert or delete.
    EXPECT_EQ(Rows().size(), 4);

    // The value is read straight afterwards without a commit, so UpdateRotationAngle writes to the
    // database at once.
    settings.UpdateRotationAngle("Lobby", 180);
    EXPECT_EQ(Scalar("SELECT RotationAngle FROM CfgIPCamera WHERE CameraName = 'Lobby'").toInt(),
              180);
    TVqIPCameraSettings other(Site.Db(), Clerk, KeyFile());
    // A second instance reading the cameras sees the new angle.
    EXPECT_EQ(other.GetRotationAngle(other.GetIndexByName("Lobby")), 180);
}

TEST_F(CameraSettings, ANameTakenMeanwhileIsRefusedAndNothingIsWritten) {
    TVqIPCameraSettings settings(Site.Db(), Clerk, KeyFile());
    // Three pending changes are made, and none of them may reach the database when the commit is
    // refused.
    settings.DeleteCameraAndMark("Door");
    settings.AddCameraAndMark("Yard");
    settings.UpdateCameraInfo("Lobby", "https://lobby/live", "", "");
    // Another workstation adds the same camera first.
    auto otherWorkstation = Site.Connect();
    // The row goes in through a separate connection as 'YARD', so the clash with "Yard" is found
    // regardless of case.
    otherWorkstation->ExecSQL("INSERT INTO CfgIPCamera (CameraName, AgencyFKey, UniqueKey) "
                              "VALUES ('YARD', :a, :k)",
                              {Vpd, NewUniqueKey()});
    const QStringList before = Rows();
    // The clash refuses the whole commit with a user-facing message.
    EXPECT_EQ(ErrorOf([&] { settings.CommitChanges(); }),
              "A camera with that name already exists. Please enter a different name.");
    // The pending Door deletion and Lobby update were not applied either.
    EXPECT_EQ(Rows(), before);
}

TEST_F(CameraSettings, PasswordsAreStoredSealedAndReadBackClear) {
    const QString secret = QStringLiteral("p@ss wörd");
    // A key that cannot be made fails the commit before anything is written.
    const QStringList before = Rows();
    // The key cannot be created in a folder that does not exist.
    TVqIPCameraSettings homeless(Site.Db(), Clerk, "/nonexistent/folder/IPCamera.key");
    homeless.UpdateCameraInfo("Door", "rtsp://door/2", "guard", "secret");
    // A password needs the key, so the commit fails naming the path, and no row is changed.
    EXPECT_TRUE(ErrorOf([&] { homeless.CommitChanges(); })
                    .startsWith("The site's key for camera passwords cannot be written to "
                                "/nonexistent/folder/IPCamera.key: "));
    EXPECT_EQ(Rows(), before);
    {
        TVqIPCameraSettings settings(Site.Db(), Clerk, KeyFile());
        settings.UpdateCameraInfo("Lobby", "rtsp://lobby/1", "guard", secret);
        settings.AddCameraAndMark("Yard");
        settings.UpdateCameraInfo("Yard", "rtsp://yard/1", "guard", secret);
        settings.CommitChanges();
        // The instance that sealed the password reads it back in clear.
        EXPECT_EQ(settings.GetPassword(settings.GetIndexByName("Yard")), secret);
    }
    const QString sql = "SELECT [Password] FROM CfgIPCamera WHERE CameraName = :n";
    const QString lobby = Scalar(sql, {"Lobby"}).toString();
    const QString yard = Scalar(sql, {"Yard"}).toString();
    EXPECT_FALSE(lobby.isEmpty());
    // The stored value is not the clear text: it holds no fragment of the password.
    EXPECT_FALSE(lobby.contains("ss w"));
    // A fresh nonce each time: equal passwords do not look equal.
    EXPECT_NE(lobby, yard);
    // The key is kept outside the database, readable by its owner only.
    QFile keyFile(KeyFile());
    // With the user bits masked out, only owner read and write remain, so group and others have no
    // access.
    EXPECT_EQ(keyFile.permissions() & ~(QFile::ReadUser | QFile::WriteUser),
              QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(keyFile.open(QIODevice::ReadOnly));
    // The file holds the key as base64 text, which decodes to 32 bytes.
    const QByteArray key = QByteArray::fromBase64(keyFile.readAll().trimmed());
    keyFile.close();
    EXPECT_EQ(key.size(), 32);
    // The key's base64 text appears in no SHAREDINI value.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM SHAREDINI WHERE VariableValue LIKE :k",
                     {"%" + QString::fromLatin1(key.toBase64()) + "%"})
                  .toInt(),
              0);

    TVqIPCameraSettings reader(Site.Db(), Clerk, KeyFile());
    EXPECT_EQ(reader.GetPassword(reader.GetIndexByName("Lobby")), secret);
    EXPECT_EQ(reader.GetPassword(reader.GetIndexByName("Yard")), secret);
    // A camera without a stored password reads back as empty.
    EXPECT_EQ(reader.GetPassword(reader.GetIndexByName("Door")), "");

    // Without the key they cannot be read, and no other key is made for them.
    ASSERT_TRUE(QFile::rename(KeyFile(), KeyFile() + ".away"));
    // With sealed passwords in the database and no key file, the constructor throws instead of
    // making a new key.
    EXPECT_EQ(ErrorOf([&] { TVqIPCameraSettings(Site.Db(), Clerk, KeyFile()); }),
              "The site's key for camera passwords, " + KeyFile() +
                  ", is missing: copy it from another workstation of the site.");
    EXPECT_FALSE(QFile::exists(KeyFile()));
    ASSERT_TRUE(QFile::rename(KeyFile() + ".away", KeyFile()));

    // Another site key cannot open them; a damaged one is named.
    ASSERT_TRUE(keyFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The key has the right length but is the wrong one, so opening a stored password fails.
    keyFile.write(QByteArray(32, 'k').toBase64());
    keyFile.close();
    EXPECT_EQ(ErrorOf([&] { TVqIPCameraSettings(Site.Db(), Clerk, KeyFile()); }),
              "A stored camera password cannot be read with the site's key.");
    ASSERT_TRUE(keyFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Text that is no valid key is reported as damaged, with the file's path.
    keyFile.write("short");
    keyFile.close();
    EXPECT_EQ(ErrorOf([&] { TVqIPCameraSettings(Site.Db(), Clerk, KeyFile()); }),
              "The site's key for camera passwords in " + KeyFile() + " is damaged.");
}

TEST_F(CameraSettings, OnlyHttpHttpsAndRtspAddressesAreAccepted) {
    const struct {
        const char* URL;
        bool Allowed;
    } cases[] = {{"http://10.0.0.5/video.mjpg", true},
                 {"HTTPS://cam.example/live", true},
                 {"rtsp://user@10.0.0.5:554/stream1", true},
                 {"", true},
                 {"ftp://10.0.0.5/video", false},
                 {"file:///etc/passwd", false},
                 {"javascript:alert(1)", false},
                 {"10.0.0.5/video", false},
                 {"rtsp://", false}};
    TVqIPCameraSettings settings(Site.Db(), Clerk, KeyFile());
    for (const auto& c : cases) {
        EXPECT_EQ(TVqIPCameraSettings::IsAllowedURL(c.URL), c.Allowed) << c.URL;
        const QString error =
            ErrorOf([&] { settings.UpdateCameraInfo("Lobby", c.URL, "guard", "x"); });
        EXPECT_EQ(error, c.Allowed ? "" : TVqIPCameraSettings::BadURLMessage) << c.URL;
        if (!c.Allowed) {
            // A refused URL is not kept for the camera.
            EXPECT_NE(settings.GetURL(settings.GetIndexByName("Lobby")), c.URL) << c.URL;
        }
    }
    EXPECT_EQ(TVqIPCameraSettings::BadURLMessage,
              "The IP camera URL must begin with http://, https:// or rtsp://.");
}
} // namespace

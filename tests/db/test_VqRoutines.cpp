#include "TestSite.h"
#include "VqErrors.h"
#include "VqMSAccess.h"
#include "VqRoutines.h"

#include <gtest/gtest.h>

namespace {
// Calls a routine through a routine dataset, as the data modules do.
class Routine {
public:
    Routine(TVqSQLDatabase& ADb, const char* AName) {
        InstallServerRoutines();
        FProc.SetConnection(&ADb);
        FProc.SetStoredProcName(AName);
        FProc.Prepare();
    }
    Routine& Set(const char* AName, const QVariant& AValue) {
        FProc.ParamByName(AName).SetValue(AValue);
        return *this;
    }
    Routine& Exec() {
        FProc.ExecProc();
        return *this;
    }
    QVariant Get(const char* AName) { return FProc.ParamByName(AName).Value(); }

private:
    TVqMSStoredProc FProc;
};

TEST(PasswordRoutines, StoredFormIsAnArgon2idHashThatOnlyTheRightPasswordMatches) {
    TTestSite site;
    const QString stored = Routine(site.Db(), "fnvq_EncryptPassword")
                               .Set("Password", "WINTER2026")
                               .Exec()
                               .Get("RETURN_VALUE")
                               .toString();
    EXPECT_TRUE(stored.startsWith("$argon2id$")) << stored.toStdString();
    EXPECT_FALSE(stored.contains("WINTER2026"));
    EXPECT_NE(EncryptPassword("WINTER2026"), stored); // salted
    EXPECT_TRUE(PasswordMatches(stored, "WINTER2026"));
    EXPECT_FALSE(PasswordMatches(stored, "winter2026"));
    EXPECT_FALSE(PasswordMatches("", "WINTER2026"));
    EXPECT_FALSE(PasswordMatches("not a hash", "WINTER2026"));
}

TEST(PasswordRoutines, StrengthRefusalSaysWhichRuleFailed) {
    TTestSite site;
    const struct {
        const char* Password;
        const char* Problem;
    } cases[] = {
        {"SHORT1", "The password must be 8 to 15 characters long."},
        {"A234567890123456", "The password must be 8 to 15 characters long."},
        {"12345678", "The password must contain at least one letter."},
        {"ABCDEFGH", "The password must contain at least one digit."},
        {"XJSMITH99", "The password must not contain the user name."},
        {"GOODPASS1", ""},
        {"A2345678901234", ""},
    };
    for (const auto& c : cases) {
        Routine r(site.Db(), "vqsp_CheckPasswordStrength");
        r.Set("UserName", "jsmith").Set("Password", c.Password).Exec();
        EXPECT_EQ(r.Get("ErrorMessage").toString(), QString(c.Problem)) << c.Password;
        EXPECT_EQ(r.Get("RETURN_VALUE").toBool(), QString(c.Problem).isEmpty()) << c.Password;
    }
}
} // namespace

#include "QtPrinters.h"
#include "ScriptedPrompts.h"
#include "SeededSite.h"
#include "VqDBLib.h"
#include "VqSignIn.h"
#include "dmAccess.h"

#include <QList>
#include <gtest/gtest.h>

namespace {
// Answers the sign-in with queued credentials (nothing queued: cancelled) and every password
// change with AChanged; records what it was asked.
class TScriptedSignIn : public IVqSignIn {
public:
    struct TChange {
        QString UserName;
        bool RequireOldPassword;
        QString Message;
    };

    QList<TVqCredentials> Credentials;
    bool Changed = false;
    QStringList Captions;
    QList<bool> ChangeOffered;
    QList<TChange> Changes;

    std::optional<TVqCredentials> askCredentials(const QString& ACaption,
                                                 bool AAllowChangePassword) override {
        Captions.append(ACaption);
        ChangeOffered.append(AAllowChangePassword);
        if (Credentials.isEmpty())
            return std::nullopt;
        return Credentials.takeFirst();
    }
    bool changePassword(const QString& AUserName, bool ARequireOldPassword,
                        const QString& AMessage) override {
        Changes.append({AUserName, ARequireOldPassword, AMessage});
        return Changed;
    }
};

// The access module signs in through whatever answers its sign-in interface: this program links
// the data module without the sign-in windows.
TEST(SignIn, AsksThroughTheInstalledInterface) {
    TSeededSite site;
    TScriptedPrompts prompts;
    TScriptedSignIn signIn;
    TdtmAccess access;
    access.SetSignIn(&signIn);
    access.SetInvalidLoginSeconds(0);

    signIn.Credentials = {{"ADMIN", "WRONG2026"}, {"ADMIN", TSeededSite::AdminPassword()}};
    EXPECT_EQ(access.Login("Pawn Transactions", true), "ADMIN");
    EXPECT_EQ(signIn.Captions, (QStringList{"Pawn Transactions", "Pawn Transactions"}));
    EXPECT_EQ(signIn.ChangeOffered, (QList<bool>{true, true}));
    EXPECT_TRUE(signIn.Changes.isEmpty());
    ASSERT_EQ(prompts.Shown().size(), 1);
    EXPECT_EQ(prompts.Shown()[0].Kind, "timedMessage");
    EXPECT_EQ(prompts.Shown()[0].Title, "Invalid Login Attempt");
    EXPECT_EQ(access.UserName(), "ADMIN");
    EXPECT_EQ(access.Password(), TSeededSite::AdminPassword());
    EXPECT_EQ(access.AgencyAbbrev(), TSeededSite::Agency());
    const QString key = access.LoginSessionKey();
    ASSERT_EQ(key.size(), 22);
    EXPECT_TRUE(
        QueryScalar(site.Db(), "SELECT LogoutTime FROM LoginSessions WHERE UniqueKey = :k", {key})
            .isNull());

    // A change of password asked for and refused: the sign-in does not stand, and the
    // interface was asked for the user's new password without the old one or a message.
    signIn.Credentials = {{"ADMIN", TSeededSite::AdminPassword(), true}};
    EXPECT_EQ(access.Login("Pawn Transactions", true), "");
    ASSERT_EQ(signIn.Changes.size(), 1);
    EXPECT_EQ(signIn.Changes[0].UserName, "ADMIN");
    EXPECT_FALSE(signIn.Changes[0].RequireOldPassword);
    EXPECT_TRUE(signIn.Changes[0].Message.isEmpty());
    EXPECT_TRUE(access.UserName().isEmpty());
    EXPECT_EQ(QueryScalar(site.Db(),
                          "SELECT COUNT(*) FROM LoginSessions WHERE UserName = 'ADMIN' AND "
                          "LogoutTime IS NULL")
                  .toInt(),
              0);
}
} // namespace

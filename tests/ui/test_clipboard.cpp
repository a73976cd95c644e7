// Copy Password and Copy: what goes to the clipboard (read back from the fake and from Qt's clipboard),
// marked secret or not, and the messages of each failing step.
#include "framework/clipboard.h"
#include "tests/ui/cards_fixture.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTest>

namespace cardstest {
namespace {

class ClipboardTest : public CCardsFixture {
protected:
    void TearDown() override {
        fw::SetClipboard(nullptr);
        CCardsFixture::TearDown();
    }
    void UseFake() { fw::SetClipboard(&m_fake); }
    // A card with this secret, selected in the tree.
    void SelectSecret(const std::string& secret) {
        AddCards({{"Login Accounts", "host", secret}});
        SelectCard("Login Accounts", 0);
    }

    CFakeClipboard m_fake;
};

class CopyPasswordTest : public ClipboardTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(CopyPasswordTest, CopiesFieldFourExactlyAsASecret) {
    const std::string& secret = GetParam();
    SelectSecret(secret);
    UseFake();
    ASSERT_TRUE(Send(ID_COPY_PASSWORD));
    EXPECT_EQ(m_fake.m_steps, (std::vector<std::string>{"open", "allocate " + std::to_string(secret.size() + 1),
                                                        "set", "close"}));
    EXPECT_TRUE(m_fake.m_bHasText);
    EXPECT_EQ(m_fake.m_strText, secret);
    EXPECT_TRUE(m_fake.m_bSecret);
    EXPECT_TRUE(m_runner.m_messages.empty());
    EXPECT_FALSE(m_pDoc->IsModified());
}

TEST_P(CopyPasswordTest, ReachesTheSystemClipboard) {
    const std::string& secret = GetParam();
    SelectSecret(secret);
    ASSERT_TRUE(Send(ID_COPY_PASSWORD));
    const QMimeData* pData = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(pData, nullptr);
    EXPECT_EQ(pData->text(), Q(secret));
    EXPECT_EQ(pData->data(QString::fromLatin1(fw::kPasswordHintMime)), QByteArray("secret"));
    EXPECT_TRUE(m_runner.m_messages.empty());
}

INSTANTIATE_TEST_SUITE_P(Secrets, CopyPasswordTest,
                         ::testing::Values(std::string(), std::string(255, 'k'), std::string("p\xC3\xA4ss w0rd")));

struct FailureCase {
    const char* name;
    bool bFailOpen, bFailAllocate, bFailSet;
    std::vector<std::string> messages;
    std::vector<std::string> steps;
};

class ClipboardFailureTest : public ClipboardTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ClipboardFailureTest, SaysWhichStepFailed) {
    const FailureCase& c = GetParam();
    SelectSecret("hunter22");
    UseFake();
    m_fake.m_bFailOpen = c.bFailOpen;
    m_fake.m_bFailAllocate = c.bFailAllocate;
    m_fake.m_bFailSet = c.bFailSet;
    ASSERT_TRUE(Send(ID_COPY_PASSWORD));
    EXPECT_EQ(m_runner.MessageTexts(), c.messages);
    for (const fw::MessageBoxRequest& m : m_runner.m_messages) {
        EXPECT_EQ(m.caption, m_pApp->GetAppName());
        EXPECT_EQ(m.type, fw::MB_OK);
        EXPECT_EQ(m.owner, m_pMain);
    }
    EXPECT_EQ(m_fake.m_steps, c.steps);
    EXPECT_FALSE(m_fake.m_bHasText);
}

INSTANTIATE_TEST_SUITE_P(
    Steps, ClipboardFailureTest,
    ::testing::Values(
        // Held by another program: the data cannot be set on a clipboard that is not open either.
        FailureCase{"Open", true, false, false,
                    {"Cannot open the Clipboard.", "Unable to set Clipboard data."},
                    {"open", "allocate 9", "set"}},
        FailureCase{"Allocate", false, true, false, {"Global Alloc Failed."}, {"open", "allocate 9", "close"}},
        FailureCase{"OpenAndAllocate", true, true, false,
                    {"Cannot open the Clipboard.", "Global Alloc Failed."},
                    {"open", "allocate 9"}},
        FailureCase{"Set", false, false, true, {"Unable to set Clipboard data."},
                    {"open", "allocate 9", "set", "close"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Copy Password takes the tree's card, Copy the list's copy text; each only from its own view.
TEST_F(ClipboardTest, EachCommandOnlyFromItsView) {
    SelectSecret("hunter22");
    UseFake();
    ASSERT_TRUE(Send(ID_EDIT_COPY));  // tree active: nothing
    EXPECT_TRUE(m_fake.m_steps.empty());

    ActivateList();
    ASSERT_TRUE(Send(ID_COPY_PASSWORD));  // list active: nothing
    EXPECT_TRUE(m_fake.m_steps.empty());

    // The list has nothing to copy: the clipboard is not even opened.
    ASSERT_TRUE(Send(ID_EDIT_COPY));
    EXPECT_TRUE(m_fake.m_steps.empty());
    EXPECT_TRUE(m_runner.m_messages.empty());
}

TEST_F(ClipboardTest, CopyWithNothingToCopyKeepsWhatTheUserHadOnTheClipboard) {
    SelectSecret("hunter22");
    ActivateList();
    QGuiApplication::clipboard()->setText(QStringLiteral("the user's own text"));

    ASSERT_TRUE(Send(ID_EDIT_COPY));

    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("the user's own text"));
    EXPECT_TRUE(m_runner.m_messages.empty());
}

// A copied password leaves the clipboard when its time is up, unless something else was copied meanwhile.
struct LifetimeCase {
    const char* name;
    const char* copiedMeanwhile; // by the user, in this or another program; null: nothing
    bool bCopyPasswordAgain;
    const char* left; // the clipboard's text once the first copy's time is up
};

class SecretLifetime : public ClipboardTest, public ::testing::WithParamInterface<LifetimeCase> {
protected:
    void TearDown() override {
        fw::SetSecretClipboardLifetimeForTesting(0);
        ClipboardTest::TearDown();
    }
};

TEST_P(SecretLifetime, ClearsTheClipboardOnlyWhileItStillHoldsThePassword) {
    const LifetimeCase& c = GetParam();
    EXPECT_EQ(fw::SecretClipboardLifetime(), 30000);
    constexpr int kLifetime = 800;
    fw::SetSecretClipboardLifetimeForTesting(kLifetime);
    SelectSecret("hunter22");
    QClipboard* pClipboard = QGuiApplication::clipboard();

    ASSERT_TRUE(Send(ID_COPY_PASSWORD));
    ASSERT_EQ(pClipboard->text(), QStringLiteral("hunter22"));
    if (c.copiedMeanwhile) {
        pClipboard->setText(QString::fromUtf8(c.copiedMeanwhile));
    }
    if (c.bCopyPasswordAgain) {
        QTest::qWait(kLifetime / 2);
        ASSERT_TRUE(Send(ID_COPY_PASSWORD));
    }
    // Before the time is up (of the first copy; or just after it, with a second copy) nothing changes.
    QTest::qWait(kLifetime * 3 / 4);
    EXPECT_EQ(pClipboard->text(), QString::fromUtf8(c.copiedMeanwhile ? c.copiedMeanwhile : "hunter22"));
    QTest::qWait(kLifetime);

    EXPECT_EQ(pClipboard->text(), QString::fromUtf8(c.left));
    EXPECT_TRUE(m_runner.m_messages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Clipboard, SecretLifetime,
    ::testing::Values(LifetimeCase{"Untouched", nullptr, false, ""},
                      LifetimeCase{"ReplacedByTheUser", "a text of the user's", false, "a text of the user's"},
                      LifetimeCase{"CopiedAgain", nullptr, true, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClipboardTest, DisabledWithoutASelectedCard) {
    AddCards({{"Login Accounts", "host", "hunter22"}});
    UseFake();
    EXPECT_FALSE(m_pMain->IsCommandEnabled(ID_COPY_PASSWORD));
    EXPECT_FALSE(Send(ID_COPY_PASSWORD));
    EXPECT_TRUE(m_fake.m_steps.empty());
}

}  // namespace
}  // namespace cardstest

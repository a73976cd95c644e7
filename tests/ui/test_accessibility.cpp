// What a screen reader learns from the program through Qt's accessibility interfaces: never a secret,
// a name for every control the user can work, and the keyboard paths to what the mouse reaches.
#include "tests/ui/cards_fixture.h"

#include "cardstore/decryptpassworddlg.h"
#include "cardstore/fileencryptiondlg.h"
#include "framework/accessibility.h"

#include <QAccessible>
#include <QTest>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace cardstest {
namespace {

// Stands where Qt's bridge to the accessibility bus stands: below the program's guard, it sees every
// event as it would leave the process, and reads the edit's texts as a screen reader would then.
struct BusRecorder {
    static std::vector<QString>& Seen() {
        static std::vector<QString> s_seen;
        return s_seen;
    }
    static int& TextEventsOfSecretEdits() {
        static int s_count = 0;
        return s_count;
    }
    static void Record(QAccessibleEvent* pEvent) {
        std::vector<QString>& seen = Seen();
        switch (pEvent->type()) {
        case QAccessible::TextInserted:
            seen.push_back(static_cast<QAccessibleTextInsertEvent*>(pEvent)->textInserted());
            break;
        case QAccessible::TextRemoved:
            seen.push_back(static_cast<QAccessibleTextRemoveEvent*>(pEvent)->textRemoved());
            break;
        case QAccessible::TextUpdated:
            seen.push_back(static_cast<QAccessibleTextUpdateEvent*>(pEvent)->textRemoved());
            seen.push_back(static_cast<QAccessibleTextUpdateEvent*>(pEvent)->textInserted());
            break;
        default:
            break;
        }
        QAccessibleInterface* pIface = pEvent->accessibleInterface();
        if (pIface == nullptr) {
            return;
        }
        for (const QAccessible::Text t : {QAccessible::Name, QAccessible::Value, QAccessible::Description}) {
            seen.push_back(pIface->text(t));
        }
        if (QAccessibleTextInterface* pText = pIface->textInterface()) {
            seen.push_back(pText->text(0, pText->characterCount()));
            if (pIface->state().passwordEdit &&
                (pEvent->type() == QAccessible::TextInserted || pEvent->type() == QAccessible::TextRemoved ||
                 pEvent->type() == QAccessible::TextUpdated)) {
                ++TextEventsOfSecretEdits();
            }
        }
    }
};

class AccessibilityTest : public CCardsFixture {
protected:
    void SetUp() override {
        CCardsFixture::SetUp();
        BusRecorder::Seen().clear();
        BusRecorder::TextEventsOfSecretEdits() = 0;
    }
    void TearDown() override {
        StopRecording();
        CCardsFixture::TearDown();
    }
    // Qt reports to assistive technology only while the platform says one listens (the offscreen
    // platform never does by itself).
    static void SetListening(bool bListening) {
        if (QPlatformAccessibility* pAccessibility = QGuiApplicationPrivate::platformIntegration()->accessibility()) {
            pAccessibility->setActive(bListening);
        }
    }
    void StartRecording() {
        SetListening(true);
        ASSERT_TRUE(QAccessible::isActive());
        QAccessible::installUpdateHandler(&BusRecorder::Record);
        fw::InstallSecretTextGuard();
    }
    void StopRecording() {
        SetListening(false);
        QAccessible::installUpdateHandler(nullptr);
        fw::InstallSecretTextGuard();
    }
    // Every recorded text that holds one of the secrets.
    static std::vector<std::string> Leaks(const std::vector<std::string>& secrets) {
        std::vector<std::string> leaks;
        for (const QString& text : BusRecorder::Seen()) {
            for (const std::string& secret : secrets) {
                if (text.contains(Q(secret))) {
                    leaks.push_back(text.toStdString());
                }
            }
        }
        return leaks;
    }
};

// Types as the user does: key by key into the edit that has the focus.
int TypeKeys(CDialog& dlg, int nID, const char* pszKeys) {
    QWidget* pEdit = dlg.GetDlgItem(nID);
    EXPECT_NE(pEdit, nullptr) << nID;
    if (pEdit != nullptr) {
        QTest::keyClicks(pEdit, pszKeys);
    }
    return fw::IDCANCEL;
}

TEST_F(AccessibilityTest, NoSecretLeavesThroughAnyPasswordEdit) {
    const std::string strStored = "Stored4Secret";
    const std::string strTyped = "typed9Key";
    AddCards({{"WWW Pages", "bank", strStored}});
    SelectCard("WWW Pages", 0);
    StartRecording();

    m_runner.m_dialogHandlers.push_back([&](CDialog& dlg) { return TypeKeys(dlg, IDC_FIELD4, strTyped.c_str()); });
    ASSERT_TRUE(Send(ID_CARD_EDIT));
    EXPECT_EQ(m_runner.m_dialogCaptions, std::vector<std::string>{"Edit Card"});
    const int nCardDialogEvents = BusRecorder::TextEventsOfSecretEdits();
    // The edit still says that it changed, with a mask in place of each character.
    EXPECT_GE(nCardDialogEvents, static_cast<int>(strTyped.size()));

    {
        CDecryptPasswordDlg dlg;
        dlg.m_strPassword = strStored;
        m_runner.m_dialogHandlers.push_back(
            [&](CDialog& d) { return TypeKeys(d, IDC_DECRYPT_PASSWORD, strTyped.c_str()); });
        dlg.DoModal();
    }
    {
        CFileEncryptionDlg dlg;
        dlg.m_bEncryptOnSave = 1;
        dlg.m_strPassword = strStored;
        dlg.m_strPasswordConfirm = strStored;
        m_runner.m_dialogHandlers.push_back([&](CDialog& d) {
            TypeKeys(d, IDC_KEY, strTyped.c_str());
            return TypeKeys(d, IDC_KEY_CONFIRM, strTyped.c_str());
        });
        dlg.DoModal();
    }
    EXPECT_GT(BusRecorder::TextEventsOfSecretEdits(), nCardDialogEvents);
    // Whole and in part: three typed characters in a row would be a leak as well.
    EXPECT_EQ(Leaks({strStored, strTyped, strStored.substr(4, 3), strTyped.substr(3, 3)}), std::vector<std::string>{});
}

}  // namespace
}  // namespace cardstest

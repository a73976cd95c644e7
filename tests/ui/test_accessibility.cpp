// What a screen reader learns from the program through Qt's accessibility interfaces: never a secret,
// a name for every control the user can work, and the keyboard paths to what the mouse reaches.
#include "tests/ui/cards_fixture.h"

#include "app/aboutdlg.h"
#include "cardstore/decryptpassworddlg.h"
#include "cardstore/fileencryptiondlg.h"
#include "framework/accessibility.h"
#include "framework/clipboard.h"
#include "framework/popupmenu.h"
#include "ui/carddlg.h"
#include "ui/editurldlg.h"
#include "ui/findcarddlg.h"
#include "ui/notedlg.h"

#include <QAccessible>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>
#include <QtGui/private/qguiapplication_p.h>
#include <functional>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace cardstest {
namespace {

// Stands where Qt's bridge to the accessibility bus stands: below the program's guard, it sees every
// event as it would leave the process, and reads the edit's texts as a screen reader would then.
struct BusRecorder {
    // A function-local static, so the record outlives each call and each test in the program;
    // SetUp empties it. Record appends to it in event order: first the event's own changed text,
    // then the interface's name, value and description, then the whole text of a text interface.
    static std::vector<QString>& Seen() {
        static std::vector<QString> s_seen;
        return s_seen;
    }
    // Counts text-changing events from edits whose state is passwordEdit, whatever text they
    // carry; the card-dialog test uses it to show that masked events still arrive.
    static int& TextEventsOfSecretEdits() {
        static int s_count = 0;
        return s_count;
    }
    // Installed as Qt's update handler by StartRecording, so it receives each accessibility event
    // the program raises while recording is on.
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
            // An update event carries both the removed and the inserted text, and either one could
            // hold a secret, so both are recorded.
            seen.push_back(static_cast<QAccessibleTextUpdateEvent*>(pEvent)->textRemoved());
            seen.push_back(static_cast<QAccessibleTextUpdateEvent*>(pEvent)->textInserted());
            break;
        default:
            break;
        }
        // Without an interface only the event's own text was recorded above; there is nothing more
        // to read.
        QAccessibleInterface* pIface = pEvent->accessibleInterface();
        if (pIface == nullptr) {
            return;
        }
        for (const QAccessible::Text t : {QAccessible::Name, QAccessible::Value, QAccessible::Description}) {
            seen.push_back(pIface->text(t));
        }
        if (QAccessibleTextInterface* pText = pIface->textInterface()) {
            // Reads the edit's full text from position 0 to characterCount, as a reader would
            // after hearing of a change.
            seen.push_back(pText->text(0, pText->characterCount()));
            // Only insert, remove and update events of a password edit count; focus or state
            // events of the same edit do not.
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
        // The recorder's statics persist across tests in the same program, so each test starts
        // with an empty record and a zero count.
        BusRecorder::Seen().clear();
        BusRecorder::TextEventsOfSecretEdits() = 0;
    }
    void TearDown() override {
        // Done in TearDown so that a test stopped by a failed ASSERT still leaves listening off
        // and the handler removed for the tests after it.
        StopRecording();
        CCardsFixture::TearDown();
    }
    // Qt reports to assistive technology only while the platform says one listens (the offscreen
    // platform never does by itself).
    static void SetListening(bool bListening) {
        // The platform may have no accessibility object; then listening cannot be switched and
        // StartRecording's assert fails.
        if (QPlatformAccessibility* pAccessibility =
                QGuiApplicationPrivate::platformIntegration()->accessibility()) {
            pAccessibility->setActive(bListening);
        }
    }
    void StartRecording() {
        SetListening(true);
        // If the platform did not take the switch, nothing would be recorded and the leak check
        // would pass on an empty record; the assert stops the test instead.
        ASSERT_TRUE(QAccessible::isActive());
        QAccessible::installUpdateHandler(&BusRecorder::Record);
        // Called after the recorder is installed, and again after it is removed, so the guard is
        // set up over whichever handler is current.
        fw::InstallSecretTextGuard();
    }
    void StopRecording() {
        SetListening(false);
        QAccessible::installUpdateHandler(nullptr);
        fw::InstallSecretTextGuard();
    }
    // Every recorded text that holds one of the secrets.
    static std::vector<std::string> Leaks(const std::vector<std::string>& secrets) {
        // A text holding two secrets is listed once per secret, e.g. "ed4 ed9" with the secrets
        // "ed4" and "ed9" gives two entries.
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
    // A missing control is reported with its id but the test goes on; the handler always answers
    // Cancel, so nothing typed is saved.
    QWidget* pEdit = dlg.GetDlgItem(nID);
    EXPECT_NE(pEdit, nullptr) << nID;
    if (pEdit != nullptr) {
        QTest::keyClicks(pEdit, pszKeys);
    }
    return fw::IDCANCEL;
}

TEST_F(AccessibilityTest, NoSecretLeavesThroughAnyPasswordEdit) {
    // Two different secrets: one the dialogs hold from the start, one the user types, so a leak of
    // either can be told apart.
    const std::string strStored = "Stored4Secret";
    const std::string strTyped = "typed9Key";
    AddCards({{"WWW Pages", "bank", strStored}});
    SelectCard("WWW Pages", 0);
    StartRecording();

    m_runner.m_dialogHandlers.push_back(
        [&](CDialog& dlg) { return TypeKeys(dlg, IDC_FIELD4, strTyped.c_str()); });
    ASSERT_TRUE(Send(ID_CARD_EDIT));
    EXPECT_EQ(m_runner.m_dialogCaptions, std::vector<std::string>{"Edit Card"});
    // Snapshot after the card dialog, so the check further down shows that the two password
    // dialogs raised events of their own.
    const int nCardDialogEvents = BusRecorder::TextEventsOfSecretEdits();
    // The edit still says that it changed, with a mask in place of each character.
    EXPECT_GE(nCardDialogEvents, static_cast<int>(strTyped.size()));

    {
        // Each dialog lives in its own block and is gone before the next opens; its password
        // members are preset so the stored secret is in the edits from the start.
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
        // One handler types into both edits of the encryption dialog; the second call's Cancel
        // closes it.
        m_runner.m_dialogHandlers.push_back([&](CDialog& d) {
            TypeKeys(d, IDC_KEY, strTyped.c_str());
            return TypeKeys(d, IDC_KEY_CONFIRM, strTyped.c_str());
        });
        dlg.DoModal();
    }
    EXPECT_GT(BusRecorder::TextEventsOfSecretEdits(), nCardDialogEvents);
    // Whole and in part: three typed characters in a row would be a leak as well.
    EXPECT_EQ(Leaks({strStored, strTyped, strStored.substr(4, 3), strTyped.substr(3, 3)}),
              std::vector<std::string>{});
}

// The popup that shows a secret on request puts it under the focus, where a screen reader reads it; the
// item does nothing when chosen.
TEST_F(AccessibilityTest, RevealPopupPutsTheSecretUnderTheFocus) {
    m_pMain->show();
    std::string strActive;
    // The timer fires inside ShowPopupMenu's own event loop, 100 ms after it starts; if no popup
    // is active by then, strActive stays empty and the last check fails.
    QTimer::singleShot(100, [&strActive] {
        if (auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            strActive = pMenu->activeAction() ? pMenu->activeAction()->text().toStdString() : "<none>";
            QTest::keyClick(pMenu, Qt::Key_Return);
        }
    });
    fw::PopupMenuRequest request;
    request.items = {{"a&b secret", 7, true}};
    request.owner = m_pMain;
    // Return chose the item, yet the result is 0: the test's comment says the item does nothing
    // when chosen.
    EXPECT_EQ(fw::ShowPopupMenu(request), 0);
    // The ampersand comes back doubled, so the menu shows it as a literal "&" rather than a
    // mnemonic; being the active action is what puts the item under the focus.
    EXPECT_EQ(strActive, "a&&b secret");
}

// ---- Names ---------------------------------------------------------------------------------------------

bool IsInteractive(QAccessible::Role role) {
    // Roles a user can work or a reader must name; Graphic is in the list so pictures are checked,
    // apart from those Walk counts as decorative.
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::EditableText:
    case QAccessible::ComboBox:
    case QAccessible::SpinBox:
    case QAccessible::List:
    case QAccessible::Tree:
    case QAccessible::Table:
    case QAccessible::MenuItem:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::PageTab:
    case QAccessible::Slider:
    case QAccessible::Graphic:
        return true;
    default:
        return false;
    }
}

struct WalkResult {
    int nWalked = 0;
    int nInteractive = 0;
    std::vector<std::string> unnamed; // a path to each interactive node a screen reader could not name
};

// Every node under pIface, as a screen reader walks it; decorative pictures (no id, no name) aside.
void Walk(QAccessibleInterface* pIface, const std::string& path, WalkResult& result, int nDepth = 0) {
    // Invalid interfaces are skipped, and the depth limit of 30 stops the walk in a tree that
    // nests deeper or loops back on itself.
    if (pIface == nullptr || !pIface->isValid() || nDepth > 30) {
        return;
    }
    ++result.nWalked;
    const QAccessible::Role role = pIface->role();
    const QString name = pIface->text(QAccessible::Name);
    const QObject* pObject = pIface->object();
    // Each step adds class and name, e.g. "Edit Card/QLineEdit:Bank:", so a failure message shows
    // where the unnamed node sits.
    const std::string here =
        path + "/" + (pObject ? pObject->metaObject()->className() : "item") + ":" + name.toStdString();
    // Only a Graphic backed by an object with an empty objectName is decorative; a Graphic with no
    // object at all is still checked.
    const bool decorative = role == QAccessible::Graphic && pIface->object() != nullptr &&
                            pIface->object()->objectName().isEmpty();
    if (IsInteractive(role) && !decorative) {
        ++result.nInteractive;
        // A menu item's name is what it does; its key is read apart, as the accelerator.
        if (name.trimmed().isEmpty() || name.contains(QLatin1Char('\t'))) {
            result.unnamed.push_back(here);
        }
    }
    for (int i = 0; i < pIface->childCount(); ++i) {
        Walk(pIface->child(i), here, result, nDepth + 1);
    }
}

// The path starts at the window title, or is empty for a null widget.
WalkResult WalkWidget(QWidget* pWidget) {
    WalkResult result;
    Walk(QAccessible::queryAccessibleInterface(pWidget), pWidget ? pWidget->windowTitle().toStdString() : "",
         result);
    return result;
}

class NamesTest : public AccessibilityTest {};

TEST_F(NamesTest, MainWindowWithACardShown) {
    AddCards({{"WWW Pages", "bank", "secret"}});
    SelectCard("WWW Pages", 0);
    m_pMain->show();
    fwtest::ProcessEvents();
    const WalkResult result = WalkWidget(m_pMain);
    // More than 20 interactive nodes shows the walk reached the panes and the menu bar rather than
    // stopping near the top.
    EXPECT_GT(result.nInteractive, 20);
    EXPECT_EQ(result.unnamed, std::vector<std::string>{});
    // The menus of the menu bar are windows of their own: every item of every one.
    for (QMenu* pMenu : m_pMain->findChildren<QMenu*>()) {
        const WalkResult menu = WalkWidget(pMenu);
        EXPECT_EQ(menu.unnamed, std::vector<std::string>{}) << pMenu->title().toStdString();
    }
}

struct DialogCase {
    const char* name;
    std::function<void(CMainFrame*)> run; // opens the dialog through the scripted runner
};

class DialogNamesTest : public AccessibilityTest, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(DialogNamesTest, EveryControlHasAName) {
    AddCards({{"WWW Pages", "bank", "secret"}});
    SelectCard("WWW Pages", 0);
    WalkResult result;
    bool bRan = false;
    // Walks the dialog while it is modal, then cancels it; bRan proves that a dialog opened at
    // all.
    m_runner.m_dialogHandlers.push_back([&](CDialog& dlg) {
        bRan = true;
        result = WalkWidget(dlg.GetWindow());
        return fw::IDCANCEL;
    });
    GetParam().run(m_pMain);
    ASSERT_TRUE(bRan);
    EXPECT_GT(result.nInteractive, 0);
    EXPECT_EQ(result.unnamed, std::vector<std::string>{});
}

// The card dialog's labels come after its edits in the template and change with the category: each edit
// is read with the label beside it as it is now.
TEST_F(NamesTest, CardDialogEditsTakeTheLabelsBesideThem) {
    AddCards({{"Bank Accounts", "bank", "secret"}});
    SelectCard("Bank Accounts", 0);
    std::vector<std::string> names;
    m_runner.m_dialogHandlers.push_back([&](CDialog& dlg) {
        // The ids are read in the order of the expected labels below.
        for (const int nID : {IDC_FIELD1, IDC_FIELD2, IDC_FIELD3, IDC_FIELD4, IDC_NOTE}) {
            names.push_back(QAccessible::queryAccessibleInterface(dlg.GetDlgItem(nID))
                                ->text(QAccessible::Name)
                                .toStdString());
        }
        return fw::IDCANCEL;
    });
    ASSERT_TRUE(Send(ID_CARD_EDIT));
    EXPECT_EQ(names, (std::vector<std::string>{
                         "Bank:", "Branch Number:", "Account Holder:", "Account Number:", "Note:"}));
}

// The main frame is unused; the dialog opens with its default members.
template <typename Dlg> void RunDialog(CMainFrame* /*pMain*/) {
    Dlg dlg;
    dlg.DoModal();
}

// Each case's name becomes the test's name suffix, so names must be distinct and valid as
// identifiers.
INSTANTIATE_TEST_SUITE_P(
    Dialogs, DialogNamesTest,
    ::testing::Values(DialogCase{"EditCard", [](CMainFrame* pMain) { pMain->SendCommand(ID_CARD_EDIT); }},
                      DialogCase{"AddCard", [](CMainFrame* pMain) { pMain->SendCommand(ID_CARD_NEW); }},
                      DialogCase{"DecryptPassword", RunDialog<CDecryptPasswordDlg>},
                      DialogCase{"FileEncryption", RunDialog<CFileEncryptionDlg>},
                      DialogCase{"AboutKeys", [](CMainFrame*) { CDialog(IDD_ABOUT_KEYS).DoModal(); }},
                      DialogCase{"About", RunDialog<CAboutDlg>},
                      DialogCase{"EditUrl", RunDialog<CEditUrlDlg>}, DialogCase{"Note", RunDialog<CNoteDlg>}),
    [](const ::testing::TestParamInfo<DialogCase>& info) { return std::string(info.param.name); });

TEST_F(NamesTest, FindDialogAndStatusBar) {
    AddCards({{"WWW Pages", "bank", "secret"}});
    ASSERT_TRUE(Send(ID_EDIT_FIND));
    // ASSERT, not EXPECT, because the lines after it dereference the dialog.
    ASSERT_NE(m_pMain->m_pFindDialog, nullptr);
    const WalkResult find = WalkWidget(m_pMain->m_pFindDialog->GetWindow());
    EXPECT_GT(find.nInteractive, 3);
    EXPECT_EQ(find.unnamed, std::vector<std::string>{});
    EXPECT_EQ(QAccessible::queryAccessibleInterface(m_pMain->m_pFindDialog->GetDlgItem(IDC_KEYWORD))
                  ->text(QAccessible::Name)
                  .toStdString(),
              "Find keyword");
    // Closes the modeless find dialog with Cancel before the status bar is checked.
    m_pMain->m_pFindDialog->ClickButton(fw::IDCANCEL);

    // The counts of the status bar are read with their labels.
    for (const auto& [nID, label] : std::vector<std::pair<int, std::string>>{
             {IDC_CATEGORY_COUNT, "Cards in Category:"}, {IDC_TOTAL_COUNT, "Total Cards:"}}) {
        // Each count needs exactly one Label relation, and that label's name must be the text
        // shown beside it.
        QAccessibleInterface* pCount =
            QAccessible::queryAccessibleInterface(m_pMain->m_wndStatusDialogBar.GetDlgItem(nID));
        ASSERT_NE(pCount, nullptr);
        const auto relations = pCount->relations(QAccessible::Label);
        ASSERT_EQ(relations.size(), 1) << label;
        EXPECT_EQ(relations.front().first->text(QAccessible::Name).toStdString(), label);
    }
}

// ---- Keyboard ------------------------------------------------------------------------------------------

class KeyboardTest : public AccessibilityTest {
protected:
    void ShowAndFocus(QWidget* pWidget) {
        m_pMain->show();
        m_pMain->activateWindow();
        // Waits until the window is active so that the focus set next is the one key presses
        // reach.
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_pMain));
        pWidget->setFocus(Qt::MouseFocusReason);
        fwtest::ProcessEvents();
    }
    // A key pressed where the focus is, as the window system delivers it.
    static void Press(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // Keys go to whatever has the focus now; a failed ASSERT here returns from Press only, and
        // the calling test goes on.
        QWidget* pFocus = QApplication::focusWidget();
        ASSERT_NE(pFocus, nullptr);
        QTest::keyClick(pFocus, key, mods);
        fwtest::ProcessEvents();
    }
    QWidget* TreeControl() const { return &Tree()->GetTreeCtrl(); }
};

TEST_F(KeyboardTest, CopyPasswordHasAMenuItemAndAKey) {
    const std::vector<QAction*> items = m_pMain->FindMenuItems(ID_COPY_PASSWORD);
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0]->text().toStdString(), "Copy Pass&word");
    // PortableText gives the shortcut in untranslated English form, so the comparison holds in any
    // locale.
    EXPECT_EQ(items[0]->shortcut().toString(QKeySequence::PortableText).toStdString(), "Ctrl+Shift+C");

    // The fake stands in for the clipboard and is taken away before the checks, so later tests see
    // no installed clipboard.
    CFakeClipboard clipboard;
    fw::SetClipboard(&clipboard);
    AddCards({{"Login Accounts", "host", "k3y-Of-Mine"}});
    SelectCard("Login Accounts", 0);
    ShowAndFocus(TreeControl());
    Press(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
    fw::SetClipboard(nullptr);
    EXPECT_EQ(clipboard.m_strText, "k3y-Of-Mine");
    // The copy must mark the text as secret, not just place it.
    EXPECT_TRUE(clipboard.m_bSecret);
}

// One row of the list, one key with its modifiers, and what must follow: the dialogs that open and
// the popups shown.
struct ListKeyCase {
    const char* name;
    int nRow;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    std::vector<std::string> dialogs; // captions of the dialogs that open
    size_t nPopups;                   // popups shown (the secret's)
};

class ListKeyTest : public KeyboardTest, public ::testing::WithParamInterface<ListKeyCase> {};

TEST_P(ListKeyTest, DoesWhatTheMouseDoesOnTheRow) {
    const ListKeyCase& c = GetParam();
    CCard* pCard = AddCards({{"WWW Pages", "bank", "s3cr3t"}})[0];
    SelectCard("WWW Pages", 0);
    ShowAndFocus(&Rows());
    Rows().SelectItem(c.nRow);
    // A single handler that cancels whatever dialog opens, so an edit opened by the key changes
    // nothing.
    m_runner.m_dialogHandlers.push_back([](CDialog&) { return fw::IDCANCEL; });
    Press(c.key, c.mods);
    EXPECT_EQ(m_runner.m_dialogCaptions, c.dialogs);
    ASSERT_EQ(m_runner.m_popups.size(), c.nPopups);
    if (c.nPopups > 0) {
        EXPECT_EQ(m_runner.m_popups[0].items.at(0).text, "s3cr3t");
    }
    // Only Return on the auto-access row changes the card itself; the other cases change nothing
    // that is stored.
    if (c.nRow == CQuorrelListView::ROW_AUTO_ACCESS && c.key == Qt::Key_Return) {
        EXPECT_EQ(pCard->GetAutoAccess(), 1); // toggled in place
    }
}

// Keypad Enter is Key_Enter with KeypadModifier; the Menu key and Shift+F10 show the secret's
// popup only on the secret row, and on row 0 the Menu key shows nothing.
INSTANTIATE_TEST_SUITE_P(
    Keys, ListKeyTest,
    ::testing::Values(
        ListKeyCase{"ReturnOnAFieldEditsTheCard", 0, Qt::Key_Return, Qt::NoModifier, {"Edit Card"}, 0},
        ListKeyCase{"EnterOnTheNoteEditsIt",
                    CQuorrelListView::ROW_NOTE,
                    Qt::Key_Enter,
                    Qt::KeypadModifier,
                    {"Note "},
                    0},
        ListKeyCase{"ReturnTogglesAnAttribute",
                    CQuorrelListView::ROW_AUTO_ACCESS,
                    Qt::Key_Return,
                    Qt::NoModifier,
                    {},
                    0},
        ListKeyCase{
            "MenuKeyShowsTheSecret", CQuorrelListView::ROW_SECRET, Qt::Key_Menu, Qt::NoModifier, {}, 1},
        ListKeyCase{
            "ShiftF10ShowsTheSecret", CQuorrelListView::ROW_SECRET, Qt::Key_F10, Qt::ShiftModifier, {}, 1},
        ListKeyCase{"MenuKeyElsewhereShowsNothing", 0, Qt::Key_Menu, Qt::NoModifier, {}, 0}),
    [](const ::testing::TestParamInfo<ListKeyCase>& info) { return std::string(info.param.name); });

TEST_F(KeyboardTest, TabGoesRoundTheTwoPanes) {
    AddCards({{"WWW Pages", "bank", "s3cr3t"}});
    SelectCard("WWW Pages", 0);
    ShowAndFocus(TreeControl());
    // Each key moves the focus to the other pane, so the four presses go tree, list, tree, list
    // and back to the tree.
    for (const auto& [key, mods] :
         std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>>{{Qt::Key_Tab, Qt::NoModifier},
                                                                {Qt::Key_Tab, Qt::NoModifier},
                                                                {Qt::Key_Backtab, Qt::ShiftModifier},
                                                                {Qt::Key_Backtab, Qt::ShiftModifier}}) {
        const bool bWasTree = QApplication::focusWidget() == TreeControl();
        Press(key, mods);
        QWidget* pExpected = bWasTree ? static_cast<QWidget*>(&Rows()) : TreeControl();
        EXPECT_EQ(QApplication::focusWidget(), pExpected);
        // The frame's active view must follow the focus, so commands go to the pane the user is
        // in.
        EXPECT_EQ(Child()->GetActiveView(), bWasTree ? static_cast<CView*>(List()) : Tree());
    }
}

} // namespace
} // namespace cardstest

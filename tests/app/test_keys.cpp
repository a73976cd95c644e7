// Keys pressed on the real main window: letters typed in the tree search its cards and run no command,
// every accelerator reaches its command from the tree and from the card list (or does nothing while its
// rule disables it), and the right mouse button leaves the tree's selection and open state alone.
#include "framework/clipboard.h"
#include "tests/app/frame_fixture.h"
#include "tests/app/toolbar_probe.h"
#include "ui/findcarddlg.h"

#include <QAction>
#include <QKeySequence>
#include <QTest>
#include <QSplitter>
#include <QTreeWidget>

namespace frametest {
namespace {

class Keys : public CFrameFixture {
protected:
    void TearDown() override {
        fw::SetClipboard(nullptr);
        CFrameFixture::TearDown();
    }

    // A saved card file, opened, changed and shown with a card selected in the tree, the main window
    // active as the user's.
    void OpenChangedDocument() {
        ASSERT_TRUE(Start());
        m_strPath = PathOf("cards.qrf");
        WritePlainCardFile(m_strPath, {"xerox login", "video shop", "router", "Alpha", "Card reader"});
        m_pDoc = dynamic_cast<CQuorrelDoc*>(m_pApp->OpenDocumentFile(m_strPath));
        ASSERT_NE(m_pDoc, nullptr);
        AddCards(m_pDoc, 6, {"bank card"});
        ASSERT_TRUE(m_pDoc->IsModified());
        m_pMain->show();
        m_pMain->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(m_pMain));
        CQuorrelView* pTree = TreeOf(m_pDoc);
        pTree->SelectNthCard(pTree->GetCategoryItem("Login Accounts"), 0);
        fwtest::ProcessEvents();
    }

    QTreeWidget& Tree() const { return TreeOf(m_pDoc)->GetTreeCtrl(); }
    QWidget& List() const { return ListOf(m_pDoc)->GetListCtrl(); }
    std::string SelectedText() const {
        QTreeWidgetItem* pItem = Tree().currentItem();
        return pItem ? pItem->text(0).toStdString() : std::string();
    }

    std::string m_strPath;
    CQuorrelDoc* m_pDoc = nullptr;
};

// ---- letters typed in the tree ---------------------------------------------------------------------------

struct TypedCase {
    const char* name;
    const char* typed; // capitals are typed with Shift
    const char* selected;
};

class TypedInTree : public Keys, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(TypedInTree, SelectsTheCardAndRunsNoCommand) {
    const TypedCase& c = GetParam();
    OpenChangedDocument();
    Tree().setFocus();
    fwtest::ProcessEvents();

    for (const char* p = c.typed; *p; ++p) {
        const bool bCapital = *p >= 'A' && *p <= 'Z';
        QTest::keyClick(&Tree(), *p, bCapital ? Qt::ShiftModifier : Qt::NoModifier);
    }
    fwtest::ProcessEvents();

    EXPECT_EQ(SelectedText(), c.selected);
    EXPECT_TRUE(m_runner.m_messages.empty()) << ::testing::PrintToString(m_runner.MessageTexts());
    EXPECT_TRUE(m_runner.m_dialogCaptions.empty());
    EXPECT_TRUE(m_runner.m_fileDialogs.empty());
    EXPECT_TRUE(m_pMain->isVisible());
    EXPECT_EQ(m_pMain->GetMDIChildren().size(), 1u);
    EXPECT_TRUE(m_pDoc->IsModified());
    // The selected card is the one the frame's card commands act on.
    EXPECT_TRUE(m_pMain->IsCommandEnabled(ID_CARD_EDIT));
}

INSTANTIATE_TEST_SUITE_P(
    Letters, TypedInTree,
    ::testing::Values(TypedCase{"Exit", "x", "xerox login"}, TypedCase{"PrintPreview", "v", "video shop"},
                      TypedCase{"PrintSetup", "r", "router"}, TypedCase{"SaveAs", "A", "Alpha"},
                      // The first card of the tree that starts with C, in a category further down.
                      TypedCase{"Close", "C", "Card reader"},
                      TypedCase{"InACollapsedCategory", "b", "bank card"},
                      TypedCase{"TwoLetters", "ro", "router"},
                      TypedCase{"LetterAgainStepsOn", "rr", "router"}),
    [](const ::testing::TestParamInfo<TypedCase>& info) { return std::string(info.param.name); });

// ---- the accelerators --------------------------------------------------------------------------------------

// What a key does once its command runs.
enum class Effect {
    Nothing,     // no handler on the route, or a rule that disables it
    Dialog,      // a modal dialog
    FileDialog,  // the Open dialog
    NewDocument, // a second document
    Saved,       // the document written to its file
    Message,     // a message box
    FindDialog,  // the modeless Find dialog
    NothingToCopy, // enabled, but the list has no text to copy: the clipboard is left alone
    OtherPane,   // the focus in the other pane of the document window
    PrintDialog, // the print dialog; printing belongs to the tree, so from the list it is disabled
    NoBrowser,   // no browser is set up: it cannot start, then the selected card's category is refused
};

struct AccelCase {
    const char* name;
    QKeyCombination key;
    int nID;
    Effect effect;
};

struct AccelParam {
    AccelCase accel;
    bool bFromList;
};

const AccelCase kAccelerators[] = {
    {"AltN", Qt::ALT | Qt::Key_N, ID_FILE_NEW, Effect::NewDocument},
    {"CtrlO", Qt::CTRL | Qt::Key_O, ID_FILE_OPEN, Effect::FileDialog},
    {"CtrlS", Qt::CTRL | Qt::Key_S, ID_FILE_SAVE, Effect::Saved},
    {"AltS", Qt::ALT | Qt::Key_S, ID_FILE_ENCRYPTONSAVE, Effect::Dialog},
    {"CtrlP", Qt::CTRL | Qt::Key_P, ID_FILE_PRINT, Effect::PrintDialog},
    {"CtrlZ", Qt::CTRL | Qt::Key_Z, ID_EDIT_UNDO, Effect::Nothing},
    {"AltBackspace", Qt::ALT | Qt::Key_Backspace, ID_EDIT_UNDO, Effect::Nothing},
    {"CtrlX", Qt::CTRL | Qt::Key_X, ID_EDIT_CUT, Effect::Nothing},
    {"ShiftDel", Qt::SHIFT | Qt::Key_Delete, ID_EDIT_CUT, Effect::Nothing},
    {"CtrlC", Qt::CTRL | Qt::Key_C, ID_EDIT_COPY, Effect::NothingToCopy},
    {"CtrlIns", Qt::CTRL | Qt::Key_Insert, ID_EDIT_COPY, Effect::NothingToCopy},
    {"CtrlV", Qt::CTRL | Qt::Key_V, ID_EDIT_PASTE, Effect::Nothing},
    {"ShiftIns", Qt::SHIFT | Qt::Key_Insert, ID_EDIT_PASTE, Effect::Nothing},
    {"CtrlF", Qt::CTRL | Qt::Key_F, ID_EDIT_FIND, Effect::FindDialog},
    {"CtrlG", Qt::CTRL | Qt::Key_G, IDC_FIND_AGAIN, Effect::Nothing},
    {"AltP", Qt::ALT | Qt::Key_P, ID_PREFERENCES, Effect::Dialog},
    {"CtrlN", Qt::CTRL | Qt::Key_N, ID_CARD_NEW, Effect::Dialog},
    {"CtrlD", Qt::CTRL | Qt::Key_D, ID_CARD_DELETE, Effect::Message},
    {"CtrlE", Qt::CTRL | Qt::Key_E, ID_CARD_EDIT, Effect::Dialog},
    {"CtrlShiftW", Qt::CTRL | Qt::SHIFT | Qt::Key_W, ID_GET_WEB_PAGE, Effect::NoBrowser},
    {"F1", QKeyCombination(Qt::Key_F1), ID_HELP, Effect::Nothing},
    {"ShiftF1", Qt::SHIFT | Qt::Key_F1, ID_CONTEXT_HELP, Effect::Nothing},
    {"F6", QKeyCombination(Qt::Key_F6), ID_NEXT_PANE, Effect::OtherPane},
    {"ShiftF6", Qt::SHIFT | Qt::Key_F6, ID_PREV_PANE, Effect::OtherPane},
};

std::vector<AccelParam> AllAccelParams() {
    std::vector<AccelParam> params;
    for (bool bFromList : {false, true}) {
        for (const AccelCase& accel : kAccelerators) {
            params.push_back({accel, bFromList});
        }
    }
    return params;
}

class Accelerator : public Keys, public ::testing::WithParamInterface<AccelParam> {};

TEST_P(Accelerator, ReachesItsCommandOrDoesNothingWhileItsRuleDisablesIt) {
    const AccelCase& c = GetParam().accel;
    const bool bFromList = GetParam().bFromList;
    OpenChangedDocument();
    CFakeClipboard clipboard;
    fw::SetClipboard(&clipboard);
    std::vector<int> triggered;
    for (QAction* pAction : m_pMain->GetAccelActions()) {
        QObject::connect(pAction, &QAction::triggered, pAction,
                         [&triggered, pAction] { triggered.push_back(pAction->property("fwCommand").toInt()); });
    }
    QWidget* pFocus = &Tree();
    if (bFromList) {
        // The user clicks a row of the list, which shows the card selected in the tree.
        CListCtrl& list = ListOf(m_pDoc)->GetListCtrl();
        ASSERT_GT(list.topLevelItemCount(), 0);
        QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::NoModifier,
                          QPoint(8, list.visualItemRect(list.topLevelItem(0)).center().y()));
        pFocus = &list;
    } else {
        pFocus->setFocus();
    }
    fwtest::ProcessEvents();
    // No browser is set up, whatever this machine has installed: the browser commands never start one here.
    m_pMain->m_strExplorerPath.clear();
    m_pMain->m_strNetscapePath.clear();
    const bool bEnabled = m_pMain->IsCommandEnabled(c.nID);
    const size_t nDocuments = m_pApp->m_pPlainTemplate->GetDocuments().size();

    QTest::keyClick(pFocus, c.key.key(), c.key.keyboardModifiers());
    fwtest::ProcessEvents();

    EXPECT_EQ(triggered, std::vector<int>{c.nID});
    Effect effect = bEnabled ? c.effect : Effect::Nothing;
    if (c.effect == Effect::NothingToCopy) {
        effect = Effect::Nothing;
    }
    if (c.effect == Effect::Nothing) {
        EXPECT_FALSE(bEnabled);
    } else if (c.effect == Effect::PrintDialog) {
        EXPECT_EQ(bEnabled, !bFromList);
    } else {
        // With a card selected in the tree every other command is enabled.
        EXPECT_TRUE(bEnabled);
    }
    EXPECT_EQ(m_runner.m_dialogCaptions.size(), effect == Effect::Dialog ? 1u : 0u);
    EXPECT_EQ(m_runner.m_fileDialogs.size(), effect == Effect::FileDialog ? 1u : 0u);
    EXPECT_EQ(m_runner.m_messages.size(),
              effect == Effect::Message ? 1u : effect == Effect::NoBrowser ? 2u : 0u)
        << ::testing::PrintToString(m_runner.MessageTexts());
    EXPECT_EQ(m_runner.m_nPrintDialogs, effect == Effect::PrintDialog ? 1 : 0);
    EXPECT_EQ(m_pApp->m_pPlainTemplate->GetDocuments().size(),
              nDocuments + (effect == Effect::NewDocument ? 1 : 0));
    EXPECT_EQ(m_pDoc->IsModified(), effect != Effect::Saved);
    EXPECT_EQ(m_pMain->m_pFindDialog != nullptr, effect == Effect::FindDialog);
    EXPECT_TRUE(clipboard.m_steps.empty()) << ::testing::PrintToString(clipboard.m_steps);
    if (effect == Effect::OtherPane) {
        QWidget* pOther = bFromList ? static_cast<QWidget*>(&Tree()) : &List();
        EXPECT_TRUE(pOther->hasFocus() || pOther->isAncestorOf(QApplication::focusWidget()));
    }
    if (m_pMain->m_pFindDialog) {
        m_pMain->m_pFindDialog->DestroyWindow();
        fwtest::ProcessEvents();
    }
}

INSTANTIATE_TEST_SUITE_P(Keys, Accelerator, ::testing::ValuesIn(AllAccelParams()),
                         [](const ::testing::TestParamInfo<AccelParam>& info) {
                             return std::string(info.param.accel.name) + (info.param.bFromList ? "FromList" : "FromTree");
                         });

// ---- the right mouse button --------------------------------------------------------------------------------

TEST_F(Keys, RightClickNeitherSelectsNorOpensOrClosesACategory) {
    OpenChangedDocument();
    QTreeWidget& tree = Tree();
    const std::string before = SelectedText();
    QTreeWidgetItem* pBank = tree.topLevelItem(0);
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        if (tree.topLevelItem(i)->text(0) == QStringLiteral("Bank Accounts")) {
            pBank = tree.topLevelItem(i);
        }
    }
    ASSERT_FALSE(pBank->isExpanded());
    const QPoint at = tree.visualItemRect(pBank).center();

    QTest::mouseClick(tree.viewport(), Qt::RightButton, Qt::NoModifier, at);
    QTest::mouseDClick(tree.viewport(), Qt::RightButton, Qt::NoModifier, at);
    fwtest::ProcessEvents();

    EXPECT_EQ(SelectedText(), before);
    EXPECT_FALSE(pBank->isExpanded());
    EXPECT_TRUE(m_runner.m_dialogCaptions.empty());

    // The left button still does both.
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    fwtest::ProcessEvents();
    EXPECT_EQ(SelectedText(), "Bank Accounts");
    const bool bExpanded = pBank->isExpanded();
    QTest::mouseDClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    fwtest::ProcessEvents();
    EXPECT_NE(pBank->isExpanded(), bExpanded);
}

TEST_F(Keys, DoubleClickOnACardEditsItWhenTheFramesCardStateCameFromAnotherWindow) {
    OpenChangedDocument();
    // The frame's card state is whatever the tree that last changed its selection said: here another
    // window's, with a category selected, while this tree still has its card selected.
    ASSERT_NE(NewDocument(), nullptr);
    Activate(m_pDoc);
    m_pMain->SetCardActive(false);
    ASSERT_FALSE(m_pMain->IsCommandEnabled(ID_CARD_EDIT));
    QTreeWidget& tree = Tree();
    ASSERT_NE(tree.currentItem(), nullptr);
    ASSERT_NE(tree.currentItem()->parent(), nullptr);
    const QRect rect = tree.visualItemRect(tree.currentItem());

    QTest::mouseDClick(tree.viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(rect.left() + 20, rect.center().y()));
    fwtest::ProcessEvents();

    ASSERT_EQ(m_runner.m_dialogCaptions.size(), 1u);
    EXPECT_EQ(SelectedText(), "Alpha");
}

TEST_F(Keys, ClosingTheLastWindowLeavesNoCardStateAndNoEncryptedStatus) {
    OpenChangedDocument();
    m_pDoc->m_strPassword = "eight ch";
    m_pDoc->m_bEncryptOnSave = 1;
    m_pDoc->UpdateEncryptionState();
    fwtest::ProcessEvents();
    ASSERT_EQ(DialogBarText(IDC_SAVE_STATUS_TEXT), "(Encrypted)");
    ASSERT_TRUE(m_pMain->IsCommandEnabled(ID_CARD_EDIT));
    m_runner.m_messageAnswers.push_back(fw::IDNO); // "Save changes?": no

    ASSERT_TRUE(m_pMain->SendCommand(ID_FILE_CLOSE));
    fwtest::ProcessEvents();

    ASSERT_TRUE(m_pMain->GetMDIChildren().empty());
    EXPECT_EQ(DialogBarText(IDC_CATEGORY_COUNT), "0");
    EXPECT_EQ(DialogBarText(IDC_TOTAL_COUNT), "0");
    EXPECT_EQ(DialogBarText(IDC_SAVE_STATUS_TEXT), "(Not Encrypted)");
    EXPECT_EQ(EncryptButtonImage(*m_pMain), 3);
    for (int nID : {ID_CARD_EDIT, ID_CARD_DELETE, ID_EDIT_COPY, ID_COPY_PASSWORD, ID_DELETE_CARD, ID_EDIT_CARD}) {
        EXPECT_FALSE(m_pMain->IsCommandEnabled(nID)) << nID;
    }
}

TEST_F(Keys, AWiderWindowGivesTheCardListTheExtraWidth) {
    OpenChangedDocument();
    fwtest::ProcessEvents();
    const int nTree = TreeOf(m_pDoc)->width();
    const int nList = ListOf(m_pDoc)->width();
    ASSERT_GT(nTree, 0);

    m_pMain->resize(m_pMain->width() + 300, m_pMain->height() + 100);
    fwtest::ProcessEvents();

    EXPECT_EQ(TreeOf(m_pDoc)->width(), nTree);
    EXPECT_EQ(ListOf(m_pDoc)->width(), nList + 300);
}

TEST_F(Keys, TheWindowsPlaceAndSplitAreRememberedForTheNextRun) {
    ASSERT_TRUE(Start());
    const QSize first = m_pMain->size();
    EXPECT_EQ(first, QSize(650, 480)); // the first start: its initial size
    m_pMain->show();
    m_pMain->setGeometry(40, 50, 800, 600);
    CQuorrelDoc* pDoc = NewDocument();
    ASSERT_NE(pDoc, nullptr);
    fwtest::ProcessEvents();
    CChildFrame* pChild = FrameOf(pDoc);
    ASSERT_NE(pChild, nullptr);
    auto* pRow = qobject_cast<QSplitter*>(TreeOf(pDoc)->parentWidget());
    ASSERT_NE(pRow, nullptr);
    pRow->setSizes({200, pRow->width() - 200 - pRow->handleWidth()});
    fwtest::ProcessEvents();
    const int nTree = TreeOf(pDoc)->width();

    ASSERT_TRUE(m_pMain->OnClose());
    m_pApp.reset();
    fwtest::ProcessEvents();

    ASSERT_TRUE(Start());
    m_pMain->show();
    fwtest::ProcessEvents();
    EXPECT_EQ(m_pMain->geometry(), QRect(40, 50, 800, 600));
    CQuorrelDoc* pNext = NewDocument();
    ASSERT_NE(pNext, nullptr);
    fwtest::ProcessEvents();
    EXPECT_EQ(TreeOf(pNext)->width(), nTree);
}

} // namespace
} // namespace frametest

// Frames: the menu bar following the active document window, the recent-file and window lists, the
// accelerators, the toolbar and status bar, bars shown and hidden, size and docking.
#include <QMdiArea>
#include <QMdiSubWindow>
#include "tests/framework/fakeapp.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStatusTipEvent>
#include <gtest/gtest.h>

namespace fwtest {
namespace {

using FrameTest = FrameworkTest;

// Collects the menu bar's top-level titles in order, with mnemonic ampersands kept. Tests can then
// compare the whole bar, or one position in it, against the menu resource that is current.
std::vector<std::string> MenuTitles(QMenuBar* pBar) {
    std::vector<std::string> titles;
    for (QAction* pAction : pBar->actions()) {
        titles.push_back(pAction->text().toStdString());
    }
    return titles;
}

// Lists a menu's items as the user would see them. Hidden actions are left out, and separators
// become "-". An item with a shortcut gets a tab and then its portable key text, so "&Open..."
// bound to Ctrl+O gives "&Open...\tCtrl+O".
std::vector<std::string> ItemTexts(QMenu* pMenu) {
    std::vector<std::string> texts;
    for (QAction* pAction : pMenu->actions()) {
        if (pAction->isVisible()) {
            // As the menu draws it: the text, then the key label right-aligned after a tab.
            QString strText = pAction->text();
            if (!pAction->shortcut().isEmpty()) {
                strText += QLatin1Char('\t') + pAction->shortcut().toString(QKeySequence::PortableText);
            }
            // A separator is reported as "-" whatever text the action holds.
            texts.push_back(pAction->isSeparator() ? "-" : strText.toStdString());
        }
    }
    return texts;
}

// The main frame swaps its whole menu bar to match the document type of the active MDI child. When
// no child is left, it falls back to the frame's own menu. The test goes plain, then encrypted,
// back to plain, and then closes each document.
TEST_F(FrameTest, MenuBarFollowsTheActiveDocumentWindow) {
    EXPECT_EQ(m_pFrame->GetMenuBarID(), IDR_MAINFRAME);
    EXPECT_EQ(MenuTitles(m_pFrame->menuBar()), (std::vector<std::string>{"&File", "&View", "&Help"}));

    CFakeDoc* pPlain = NewDocument();
    EXPECT_EQ(m_pFrame->GetMenuBarID(), IDR_PLAINTYPE);
    EXPECT_EQ(MenuTitles(m_pFrame->menuBar())[2], "&Card");

    // The test asserts here because the later steps dereference the document. The encrypted type
    // is opened through its template with a file the fixture creates.
    CDocument* pEncrypted = m_pApp->m_pEncrypted->OpenDocumentFile(MakeFile("a.qre"));
    ASSERT_NE(pEncrypted, nullptr);
    EXPECT_EQ(m_pFrame->GetMenuBarID(), IDR_ENCRYPTEDTYPE);
    // The encrypted menu's "Card" title has no mnemonic, unlike the plain "&Card", so the titles
    // are compared exactly for each resource.
    EXPECT_EQ(MenuTitles(m_pFrame->menuBar())[1], "Card");

    // Back to the plain window, then no window at all.
    pPlain->GetFrames().front()->ActivateFrame();
    EXPECT_EQ(m_pFrame->GetMenuBarID(), IDR_PLAINTYPE);
    // Closing the active plain document hands activation to the encrypted window that remains, so
    // that window's menu returns.
    pPlain->OnCloseDocument();
    EXPECT_EQ(m_pFrame->GetMenuBarID(), IDR_ENCRYPTEDTYPE);
    pEncrypted->OnCloseDocument();
    // With no child windows, the bar is the main frame's three menus again, not an empty or
    // leftover one.
    EXPECT_EQ(m_pFrame->GetMenuBarID(), IDR_MAINFRAME);
    EXPECT_EQ(MenuTitles(m_pFrame->menuBar()).size(), 3u);
}

TEST_F(FrameTest, MenuItemsShowTheirLabelAndPrompt) {
    // FindMenuItems returns every action bound to the command. Exactly one is expected here, the
    // File menu's item.
    std::vector<QAction*> items = m_pFrame->FindMenuItems(ID_FILE_OPEN);
    ASSERT_EQ(items.size(), 1u);
    // The part after the tab is the right-aligned label. It is kept apart from the text, which screen
    // readers say as the item's name, and acts only inside its own open menu: the frame's accelerators
    // are the keys everywhere else.
    EXPECT_EQ(items[0]->text().toStdString(), "&Open...");
    EXPECT_EQ(items[0]->shortcut().toString(QKeySequence::PortableText).toStdString(), "Ctrl+O");
    EXPECT_EQ(items[0]->shortcutContext(), Qt::WidgetShortcut);
    // The status tip is the prompt the status bar shows while the item is hovered.
    EXPECT_EQ(items[0]->statusTip().toStdString(), "Open an existing document");
}

TEST_F(FrameTest, RecentFilePlaceholderStaysGrayedWhileTheListIsEmpty) {
    // PrepareMenuFor returns the menu that holds the command after bringing it up to date. With no
    // recent files, the first slot is the disabled "Recent File" placeholder between two
    // separators.
    QMenu* pFile = m_pFrame->PrepareMenuFor(ID_FILE_MRU_FILE1);
    ASSERT_NE(pFile, nullptr);
    EXPECT_EQ(ItemTexts(pFile), (std::vector<std::string>{"&New\tAlt+N", "&Open...\tCtrl+O", "-", "Recent File", "-", "E&xit"}));
    EXPECT_FALSE(m_pFrame->FindMenuItems(ID_FILE_MRU_FILE1).front()->isEnabled());

    // The list is most recent first, so cards.qre, added second, becomes "&1". The ampersand
    // inside "b&b" is doubled to "&&" so it is not read as a mnemonic, while the "&1 " prefix
    // gives each entry a digit mnemonic.
    m_pApp->AddToRecentFileList("/home/user/b&b.qrf");
    m_pApp->AddToRecentFileList("/home/user/cards.qre");
    // Preparing the same menu again rebuilds the entries in place, so pFile still points at the
    // File menu.
    m_pFrame->PrepareMenuFor(ID_FILE_MRU_FILE1);
    EXPECT_EQ(ItemTexts(pFile), (std::vector<std::string>{"&New\tAlt+N", "&Open...\tCtrl+O", "-",
                                                          "&1 /home/user/cards.qre", "&2 /home/user/b&&b.qrf", "-",
                                                          "E&xit"}));
    // Picks out the recent-file entries by their "&" prefix and path, and checks that each one is
    // now enabled.
    for (QAction* pAction : pFile->actions()) {
        if (pAction->text().startsWith(QLatin1Char('&')) && pAction->text().contains(QLatin1String("/home"))) {
            EXPECT_TRUE(pAction->isEnabled());
        }
    }
}

// Two new documents give two child windows. They are listed after a separator, numbered in
// creation order.
TEST_F(FrameTest, WindowMenuListsTheDocumentWindows) {
    NewDocument();
    NewDocument();
    QMenu* pWindow = m_pFrame->PrepareMenuFor(ID_WINDOW_ARRANGE);
    ASSERT_NE(pWindow, nullptr);
    EXPECT_EQ(ItemTexts(pWindow), (std::vector<std::string>{"&Arrange Icons", "-", "&1 Untitled1", "&2 Untitled2"}));
    // Stored inactive, enabled by its rule while a document window is open.
    EXPECT_TRUE(m_pFrame->FindMenuItems(ID_WINDOW_ARRANGE).front()->isEnabled());
    // Index 2 is the first window entry, after the arrange item at 0 and the separator at 1. It is
    // unchecked because that window is not the active one, and triggering it activates that
    // window.
    QAction* pFirst = pWindow->actions()[2];
    EXPECT_FALSE(pFirst->isChecked());
    pFirst->trigger();
    EXPECT_EQ(m_pFrame->GetActiveDocument()->GetTitle(), "Untitled1");
}

TEST_F(FrameTest, AcceleratorsAreWindowShortcutsOfTheMainFrame) {
    std::map<int, QList<QKeySequence>> keys;
    // Each accelerator must be an action on the main frame itself with WindowShortcut, so its keys
    // work wherever focus sits in the window. The "fwCommand" property maps the action back to its
    // command id.
    for (QAction* pAction : m_pFrame->GetAccelActions()) {
        EXPECT_EQ(pAction->shortcutContext(), Qt::WindowShortcut);
        EXPECT_TRUE(m_pFrame->actions().contains(pAction));
        // The map is keyed by command id, so a second action for the same command would replace
        // the keys stored for the first.
        keys[pAction->property("fwCommand").toInt()] = pAction->shortcuts();
    }
    // Exit is the bare X key with no modifier, close is Shift+C, and cut has two keys.
    EXPECT_EQ(keys[ID_APP_EXIT], QList<QKeySequence>{QKeySequence(Qt::Key_X)});
    EXPECT_EQ(keys[ID_FILE_CLOSE], QList<QKeySequence>{QKeySequence(Qt::SHIFT | Qt::Key_C)});
    EXPECT_EQ(keys[ID_EDIT_CUT], (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Delete)}));
}

TEST_F(FrameTest, ToolbarItemsCountSeparators) {
    CToolBar& bar = m_pFrame->m_wndToolBar;
    // Toolbar indexes count separators as items: item 4 is a separator with id 0, so cut, the next
    // button, is item 5. Images are numbered over buttons only, so item 5 uses image 4.
    EXPECT_EQ(bar.GetButtonCount(), 7);
    EXPECT_EQ(bar.GetItemID(3), ID_ENCRYPT_FILE);
    EXPECT_EQ(bar.GetItemID(4), 0);
    EXPECT_EQ(bar.CommandToIndex(ID_EDIT_CUT), 5);
    int nID = 0;
    unsigned nStyle = 0;
    int nImage = 0;
    bar.GetButtonInfo(5, nID, nStyle, nImage);
    EXPECT_EQ(nImage, 4) << "separators take no image";
    // The tooltip and the status prompt are separate strings: the short name on hover and the
    // longer text in the status bar.
    EXPECT_EQ(bar.GetItemAction(3)->toolTip().toStdString(), "Encrypt File");
    EXPECT_EQ(bar.GetItemAction(3)->statusTip().toStdString(), "Encrypt File On save");

    // AddImage appends the image and returns its new index, 6 here, or -1 when the file cannot be
    // loaded. SetButtonInfo then points item 3 at that index, and its action gains an icon.
    const int nAdded = bar.AddImage(SvgPath(2));
    EXPECT_EQ(nAdded, 6);
    EXPECT_EQ(bar.AddImage(FilePath("no-such.svg")), -1);
    bar.SetButtonInfo(3, ID_ENCRYPT_FILE, TBBS_BUTTON, nAdded);
    bar.GetButtonInfo(3, nID, nStyle, nImage);
    EXPECT_EQ(nID, ID_ENCRYPT_FILE);
    EXPECT_EQ(nImage, nAdded);
    EXPECT_FALSE(bar.GetItemAction(3)->icon().isNull());
}

TEST_F(FrameTest, StatusBarShowsPromptsAndReady) {
    // The message pane shows "Ready" when idle. A status tip event shows its text, and an empty
    // tip brings "Ready" back, as when the pointer enters and leaves an item.
    EXPECT_EQ(m_pFrame->GetMessageText(), "Ready");
    QStatusTipEvent hover(QStringLiteral("Create a new document"));
    QApplication::sendEvent(m_pFrame, &hover);
    EXPECT_EQ(m_pFrame->GetMessageText(), "Create a new document");
    QStatusTipEvent leave{QString()};
    QApplication::sendEvent(m_pFrame, &leave);
    EXPECT_EQ(m_pFrame->GetMessageText(), "Ready");

    CStatusBar& status = m_pFrame->m_wndStatusBar;
    ASSERT_EQ(status.GetPaneCount(), 4);
    EXPECT_EQ(status.CommandToIndex(ID_INDICATOR_NUM), 2);
    // This takes the second label child to be the caps-lock pane, so it depends on the order in
    // which the pane labels are created.
    const auto* pCaps = status.findChildren<QLabel*>()[1];
    // Either the lock state is known (text while on) or the text is shown dimmed.
    EXPECT_TRUE(!pCaps->isEnabled() ? pCaps->text() == QLatin1String("CAP")
                                    : pCaps->text().isEmpty() || pCaps->text() == QLatin1String("CAP"));
}

TEST_F(FrameTest, ViewCommandsToggleTheBarsWithCheckMarks) {
    // IsCommandChecked mirrors each bar's visibility. Hiding one bar leaves the other's state
    // unchanged, and ShowControlBar with true shows the toolbar again.
    EXPECT_TRUE(m_pFrame->IsCommandChecked(ID_VIEW_TOOLBAR));
    EXPECT_TRUE(m_pFrame->IsCommandChecked(ID_VIEW_STATUS_BAR));
    EXPECT_TRUE(m_pFrame->SendCommand(ID_VIEW_TOOLBAR));
    EXPECT_TRUE(m_pFrame->m_wndToolBar.isHidden());
    EXPECT_FALSE(m_pFrame->IsCommandChecked(ID_VIEW_TOOLBAR));
    EXPECT_TRUE(m_pFrame->IsCommandChecked(ID_VIEW_STATUS_BAR));
    EXPECT_TRUE(m_pFrame->SendCommand(ID_VIEW_STATUS_BAR));
    EXPECT_TRUE(m_pFrame->m_wndStatusBar.isHidden());
    EXPECT_FALSE(m_pFrame->m_wndDialogBar.isHidden()) << "the dialog bar is not the status bar";
    m_pFrame->ShowControlBar(&m_pFrame->m_wndToolBar, true, true);
    EXPECT_TRUE(m_pFrame->IsCommandChecked(ID_VIEW_TOOLBAR));
    // The menu item carries the check mark once its menu opens.
    m_pFrame->PrepareMenuFor(ID_VIEW_TOOLBAR);
    // The status bar is still hidden, so its item stays unchecked once the menu is prepared.
    EXPECT_TRUE(m_pFrame->FindMenuItems(ID_VIEW_TOOLBAR).front()->isChecked());
    EXPECT_FALSE(m_pFrame->FindMenuItems(ID_VIEW_STATUS_BAR).front()->isChecked());
}

TEST_F(FrameTest, FrameIsMadeWithItsSizeAndBarsInPlace) {
    // The frame is created at 650x480 and stays hidden until shown. The centre check is guarded
    // because primaryScreen can return null, and it allows 2 pixels of rounding.
    EXPECT_EQ(m_pFrame->size(), QSize(650, 480));
    EXPECT_FALSE(m_pFrame->isVisible()) << "nothing is shown unless asked";
    if (QScreen* pScreen = QGuiApplication::primaryScreen()) {
        const QPoint center = m_pFrame->frameGeometry().center();
        EXPECT_LE((center - pScreen->availableGeometry().center()).manhattanLength(), 2);
    }
    // GetControlBar finds each bar by its window id.
    EXPECT_EQ(m_pFrame->GetControlBar(AFX_IDW_TOOLBAR), &m_pFrame->m_wndToolBar);
    EXPECT_EQ(m_pFrame->GetControlBar(AFX_IDW_STATUS_BAR), &m_pFrame->m_wndStatusBar);
    EXPECT_EQ(m_pFrame->GetControlBar(IDW_TEST_BAR), &m_pFrame->m_wndDialogBar);
    EXPECT_EQ(m_pFrame->toolBarArea(&m_pFrame->m_wndToolBar), Qt::TopToolBarArea);
    // The dialog bar sits above the MDI area, under the toolbar.
    EXPECT_EQ(m_pFrame->m_wndDialogBar.parentWidget(), m_pFrame->GetMDIClient()->parentWidget());
    // The caption is the application title alone, since no document is open.
    EXPECT_EQ(m_pFrame->windowTitle().toStdString(), "Quorrel Test Edition");
}

TEST_F(FrameTest, DocumentWindowTakesTheDocumentTitleAndWindowsAreNumbered) {
    // A child window's caption is its document's title, and it carries an icon.
    CFakeDoc* pDoc = NewDocument();
    CMDIChildWnd* pFirst = m_pFrame->MDIGetActive();
    EXPECT_EQ(pFirst->GetSubWindow()->windowTitle().toStdString(), "Untitled1");
    EXPECT_FALSE(pFirst->GetSubWindow()->windowIcon().isNull());

    // A second window on the same document: both are numbered, and closing one keeps the document.
    CFrameWnd* pSecond = m_pApp->m_pPlain->CreateNewFrame(pDoc, pFirst);
    // The new frame is only set up and shown after InitialUpdateFrame. The first window's caption
    // then gains ":1".
    m_pApp->m_pPlain->InitialUpdateFrame(pSecond, pDoc);
    EXPECT_EQ(pFirst->GetSubWindow()->windowTitle().toStdString(), "Untitled1:1");
    pDoc->SetModifiedFlag();
    // Closing one of two windows on a modified document asks nothing, because the document stays
    // open in the other.
    EXPECT_TRUE(pSecond->OnClose());
    EXPECT_TRUE(m_runner.m_messages.empty()) << "another window still shows the document";
    // Events are processed first so the closed window is gone before the views are counted. The
    // remaining window then loses its number.
    ProcessEvents();
    EXPECT_EQ(pDoc->GetViews().size(), 1u);
    // The star marks the changes not yet saved.
    EXPECT_EQ(pFirst->GetSubWindow()->windowTitle().toStdString(), "*Untitled1");
    EXPECT_EQ(m_pFrame->MDIGetActive(), pFirst);
    // Clearing the modified flag takes the star off the caption.
    pDoc->SetModifiedFlag(false);
    EXPECT_EQ(pFirst->GetSubWindow()->windowTitle().toStdString(), "Untitled1");
}

TEST_F(FrameTest, MaximisedWindowKeepsNewWindowsMaximised) {
    // While the active child is maximized, a newly created child opens maximized too. MDIGetActive
    // reports this through its out parameter.
    NewDocument();
    m_pFrame->MDIGetActive()->MDIMaximize();
    NewDocument();
    bool bMaximized = false;
    EXPECT_NE(m_pFrame->MDIGetActive(&bMaximized), nullptr);
    EXPECT_TRUE(bMaximized);
}

}  // namespace
}  // namespace fwtest

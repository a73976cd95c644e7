// Documents, views and templates: update broadcasts, the save prompt, failed saves and opens, titles,
// moving a document between templates, and the tree and list controls the views stand on.
#include <QMdiArea>
#include <QMdiSubWindow>
#include "framework/listview.h"
#include "framework/treeview.h"
#include "tests/framework/fakeapp.h"

#include <QApplication>
#include <QTest>
#include <QTreeWidgetItem>
#include <algorithm>
#include <gtest/gtest.h>
#include <random>

namespace fwtest {
namespace {

std::string ReadAll(const std::string& strPath) {
    std::ifstream in(strPath, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

using DocumentTest = FrameworkTest;

// With the split flag set, the new document gets two views; UpdateAllViews skips the view passed
// as sender and gives every other view the sender, hint and hint object. Trace: both views start
// with one update from the window opening, the second view reaches two, the first stays at one,
// and a later call with a null sender brings the first view to two.
TEST_F(DocumentTest, UpdateAllViewsReachesEveryViewButTheSender) {
    // s_bSplit is a static of the fake child frame, so it must be set before NewDocument creates
    // the frame for the frame to build its two panes.
    CFakeChildFrame::s_bSplit = true;
    CFakeDoc* pDoc = NewDocument();
    ASSERT_EQ(pDoc->GetViews().size(), 2u);
    auto* pFirst = dynamic_cast<CFakeView*>(pDoc->GetViews()[0]);
    auto* pSecond = dynamic_cast<CFakeView*>(pDoc->GetViews()[1]);
    ASSERT_TRUE(pFirst && pSecond);
    EXPECT_EQ(pDoc->GetFirstView(), pFirst);
    // Each had its initial update (an empty update) when the window opened.
    EXPECT_EQ(pFirst->m_nInitialUpdates, 1);
    EXPECT_EQ(pSecond->m_updates.size(), 1u);

    // The string array is passed as the hint object, and the second view's recorded update must
    // hold the same strings.
    CStringArray labels({"Bank:", "Branch Number:", "Account Holder:", "Account Number:"});
    pDoc->UpdateAllViews(pFirst, 42, &labels);
    EXPECT_EQ(pFirst->m_updates.size(), 1u);
    ASSERT_EQ(pSecond->m_updates.size(), 2u);
    EXPECT_EQ(pSecond->m_updates.back().pSender, pFirst);
    EXPECT_EQ(pSecond->m_updates.back().lHint, 42);
    EXPECT_EQ(pSecond->m_updates.back().labels, labels.GetStrings());

    // With no sender and no hint, the update reaches every view, the first included, and the
    // recorded hint is 0.
    pDoc->UpdateAllViews(nullptr);
    EXPECT_EQ(pFirst->m_updates.size(), 2u);
    EXPECT_EQ(pFirst->m_updates.back().lHint, 0);
}

// Each new document takes its title from the template's default name plus a running number, so two
// new documents in one test are numbered 1 and 2.
TEST_F(DocumentTest, NewDocumentsAreNumberedFromTheDefaultName) {
    EXPECT_EQ(NewDocument()->GetTitle(), "Untitled1");
    EXPECT_EQ(NewDocument()->GetTitle(), "Untitled2");
    EXPECT_EQ(m_pApp->m_pPlain->GetDocString(CDocTemplate::fileNewName), "Quorrel");
    EXPECT_EQ(m_pApp->m_pEncrypted->GetDocString(CDocTemplate::filterExt), ".qre");
    EXPECT_EQ(m_pApp->m_pEncrypted->GetDocString(CDocTemplate::regFileTypeName), "QuorrelEncrypted Document");
    EXPECT_EQ(m_pApp->m_pEncrypted->GetDocString(7), "");
}

// --- the save prompt ---------------------------------------------------------------------------------------

struct PromptCase {
    // Each case names its instantiation, gives the scripted message box answer, and states whether
    // the document should end up closed and whether the new content should reach the file.
    const char* pszName;
    int nAnswer;
    bool bClosed;
    bool bSaved;
};

class SavePromptTest : public FrameworkTest, public ::testing::WithParamInterface<PromptCase> {};

// Opens a file holding "old", changes the content to "new" and marks the document modified, then
// closes it. The single prompt names the full path and offers Yes, No and Cancel, and the answer
// decides both the open document count and the bytes on disk.
TEST_P(SavePromptTest, CloseOfModifiedDocumentAsksFirst) {
    const std::string strPath = MakeFile("cards.qrf", "old");
    auto* pDoc = dynamic_cast<CFakeDoc*>(m_pApp->OpenDocumentFile(strPath));
    ASSERT_NE(pDoc, nullptr);
    pDoc->m_strContent = "new";
    pDoc->SetModifiedFlag();
    // The runner hands out queued answers to message boxes in order, so this one answer is used
    // for the close prompt.
    m_runner.m_messageAnswers = {GetParam().nAnswer};

    // The command counts as handled even when Cancel keeps the document open.
    EXPECT_TRUE(m_pFrame->SendCommand(ID_FILE_CLOSE));

    ASSERT_EQ(m_runner.m_messages.size(), 1u);
    EXPECT_EQ(m_runner.m_messages[0].text, "Save changes to " + strPath + "?");
    EXPECT_EQ(m_runner.m_messages[0].caption, "Quorrel");
    // Masking with MB_TYPEMASK keeps only the button set, so other bits in the type value do not
    // affect the comparison.
    EXPECT_EQ(m_runner.m_messages[0].type & fw::MB_TYPEMASK, static_cast<unsigned>(fw::MB_YESNOCANCEL));
    EXPECT_EQ(m_pApp->GetOpenDocumentCount(), GetParam().bClosed ? 0 : 1);
    // Reading the file back from disk shows whether the Yes path actually wrote it.
    EXPECT_EQ(ReadAll(strPath), GetParam().bSaved ? "new" : "old");
}

// The name generator uses pszName, so each instance is reported by the case name rather than by an
// index.
INSTANTIATE_TEST_SUITE_P(Answers, SavePromptTest,
                         ::testing::Values(PromptCase{"YesSaves", fw::IDYES, true, true},
                                           PromptCase{"NoDiscards", fw::IDNO, true, false},
                                           PromptCase{"CancelKeepsItOpen", fw::IDCANCEL, false, false}),
                         [](const auto& info) { return std::string(info.param.pszName); });

// With no changes, closing asks nothing, leaves no open document and no active child window.
TEST_F(DocumentTest, UnmodifiedDocumentClosesWithoutAsking) {
    NewDocument();
    EXPECT_TRUE(m_pFrame->SendCommand(ID_FILE_CLOSE));
    EXPECT_TRUE(m_runner.m_messages.empty());
    EXPECT_EQ(m_pApp->GetOpenDocumentCount(), 0);
    EXPECT_EQ(m_pFrame->MDIGetActive(), nullptr);
}

// Closing the sub-window through Qt runs the same prompt as the menu command. Cancel vetoes the
// close, and a second close answered No discards the document.
TEST_F(DocumentTest, ClosingTheWindowGoesThroughThePrompt) {
    CFakeDoc* pDoc = NewDocument();
    pDoc->SetModifiedFlag();
    m_runner.m_messageAnswers = {fw::IDCANCEL};
    ActiveChild()->GetSubWindow()->close();
    // Cancel produced exactly one prompt and left the document open.
    EXPECT_EQ(m_runner.m_messages.size(), 1u);
    EXPECT_EQ(m_pApp->GetOpenDocumentCount(), 1);
    m_runner.m_messageAnswers = {fw::IDNO};
    ActiveChild()->GetSubWindow()->close();
    ProcessEvents();
    EXPECT_EQ(m_pApp->GetOpenDocumentCount(), 0);
}

// --- saving -----------------------------------------------------------------------------------------------------

TEST_F(DocumentTest, SaveOfUntitledDocumentAsksForAName) {
    // Saving a document that has never had a path goes through the Save As dialog. The request is
    // for saving, not opening, and it starts from the title plus the template's extension. The
    // single filter also comes from the template. After the save, the path, the title, the
    // modified flag and the recent file list all follow the chosen file.
    CFakeDoc* pDoc = NewDocument();
    pDoc->SetModifiedFlag();
    const std::string strPath = FilePath("new.qrf");
    m_runner.m_fileAnswers = {strPath};
    EXPECT_TRUE(m_pFrame->SendCommand(ID_FILE_SAVE));
    ASSERT_EQ(m_runner.m_fileDialogs.size(), 1u);
    const fw::FileDialogRequest& request = m_runner.m_fileDialogs[0];
    EXPECT_FALSE(request.open);
    EXPECT_EQ(request.initialPath, "Untitled1.qrf");
    EXPECT_EQ(request.defaultExtension, ".qrf");
    ASSERT_EQ(request.filters.size(), 1u);
    EXPECT_EQ(request.filters[0].first, "Not Encrypted File (*.qrf)");
    EXPECT_EQ(request.filters[0].second, "*.qrf");
    // The content of a new document is left untouched here, and it is expected on disk as "cards".
    EXPECT_EQ(ReadAll(strPath), "cards");
    EXPECT_FALSE(pDoc->IsModified());
    EXPECT_EQ(pDoc->GetPathName(), strPath);
    EXPECT_EQ(pDoc->GetTitle(), "new.qrf");
    EXPECT_EQ(m_pApp->GetRecentFileList(), std::vector<std::string>{strPath});
}

// With no queued file answer the dialog cancels, so the flag stays set, no path is taken and the
// document's save routine records no write in m_savedTo.
TEST_F(DocumentTest, CancelledSaveAsChangesNothing) {
    CFakeDoc* pDoc = NewDocument();
    pDoc->SetModifiedFlag();
    EXPECT_TRUE(m_pFrame->SendCommand(ID_FILE_SAVE_AS));  // the dialog answers Cancel
    EXPECT_TRUE(pDoc->IsModified());
    EXPECT_TRUE(pDoc->GetPathName().empty());
    EXPECT_TRUE(pDoc->m_savedTo.empty());
}

struct FailCase {
    const char* pszName;
    // Selects how the fake document's save fails.
    CFakeDoc::Fail fail;
    const char* pszMessage;  // null: the framework says nothing
};

class FailedSaveTest : public FrameworkTest, public ::testing::WithParamInterface<FailCase> {};

// For each failure mode the document stays modified and the file keeps "old"; only the message
// differs. Closing afterwards prompts again.
TEST_P(FailedSaveTest, KeepsTheDocumentModifiedAndTheFileAsItWas) {
    const std::string strPath = MakeFile("cards.qrf", "old");
    auto* pDoc = dynamic_cast<CFakeDoc*>(m_pApp->OpenDocumentFile(strPath));
    ASSERT_NE(pDoc, nullptr);
    pDoc->m_strContent = "new";
    pDoc->SetModifiedFlag();
    // s_saveFail is static, so it also governs the save that Yes triggers at close, which is why
    // that save fails too and the document stays open.
    CFakeDoc::s_saveFail = GetParam().fail;

    EXPECT_TRUE(m_pFrame->SendCommand(ID_FILE_SAVE));
    EXPECT_TRUE(pDoc->IsModified());
    EXPECT_EQ(ReadAll(strPath), "old");
    if (GetParam().pszMessage == nullptr) {
        EXPECT_TRUE(m_runner.m_messages.empty());
    } else {
        ASSERT_EQ(m_runner.m_messages.size(), 1u);
        // The expected message is the fixed base text followed by the case's suffix. An empty
        // suffix means the framework shows only the base text.
        EXPECT_EQ(m_runner.m_messages[0].text, "Cannot save the file \"" + strPath + "\"." + GetParam().pszMessage);
        EXPECT_EQ(m_runner.m_messages[0].caption, "Quorrel");
    }

    // Closing after a failed save asks again; Yes fails again, so the document stays open.
    m_runner.m_messages.clear();
    m_runner.m_messageAnswers = {fw::IDYES};
    EXPECT_TRUE(m_pFrame->SendCommand(ID_FILE_CLOSE));
    EXPECT_EQ(m_pApp->GetOpenDocumentCount(), 1);
}

// Silent expects the bare base message, WithReason expects a blank line and the reason appended,
// and Reported expects no message because the document already told the user.
INSTANTIATE_TEST_SUITE_P(Failures, FailedSaveTest,
                         ::testing::Values(FailCase{"Silent", CFakeDoc::Fail::Silent, ""},
                                           FailCase{"WithReason", CFakeDoc::Fail::WithReason,
                                                    "\n\nNo space left on device."},
                                           FailCase{"AlreadyReported", CFakeDoc::Fail::Reported, nullptr}),
                         [](const auto& info) { return std::string(info.param.pszName); });

// When the file on disk is read-only, saving falls back to the Save As dialog. The document moves
// to the new path and the locked file keeps "old".
TEST_F(DocumentTest, ReadOnlyFileIsSavedUnderAnotherName) {
    const std::string strPath = MakeFile("locked.qrf", "old");
    auto* pDoc = dynamic_cast<CFakeDoc*>(m_pApp->OpenDocumentFile(strPath));
    ASSERT_NE(pDoc, nullptr);
    // The file is set to owner read only after it is opened, so the open itself is unaffected.
    std::filesystem::permissions(strPath, std::filesystem::perms::owner_read);
    // If the process can still write the file despite the permission, the fallback cannot happen
    // and the test is skipped.
    if (::access(strPath.c_str(), W_OK) == 0) {
        GTEST_SKIP() << "running with rights that ignore file permissions";
    }
    const std::string strOther = FilePath("copy.qrf");
    m_runner.m_fileAnswers = {strOther};
    // DoFileSave is called directly so its return value can be checked; it is true because the
    // Save As to the other name succeeded.
    EXPECT_TRUE(pDoc->DoFileSave());
    EXPECT_EQ(m_runner.m_fileDialogs.size(), 1u);
    EXPECT_EQ(pDoc->GetPathName(), strOther);
    EXPECT_EQ(ReadAll(strPath), "old");
}

// --- opening -----------------------------------------------------------------------------------------------------

TEST_F(DocumentTest, OpenOfMissingFileSaysWhyAndLeavesNothingOpen) {
    // Opening a path that does not exist returns null and shows one message with the system's
    // reason. It opens no child window and adds nothing to the recent file list.
    const std::string strPath = FilePath("missing.qrf");
    EXPECT_EQ(m_pApp->OpenDocumentFile(strPath), nullptr);
    ASSERT_EQ(m_runner.m_messages.size(), 1u);
    EXPECT_EQ(m_runner.m_messages[0].text, "Cannot open the file \"" + strPath + "\".\n\nNo such file or directory.");
    EXPECT_EQ(m_runner.m_messages[0].caption, "Quorrel");
    EXPECT_EQ(m_pFrame->MDIGetActive(), nullptr);
    EXPECT_TRUE(m_pApp->GetRecentFileList().empty());
}

// The file exists, so each failure comes from the fake document's own load. For both modes no fake
// document stays alive (s_nLive counts them), and no child window remains.
TEST_F(DocumentTest, FailedOpenDiscardsDocumentAndWindow) {
    const std::string strPath = MakeFile("bad.qre");
    for (CFakeDoc::Fail fail : {CFakeDoc::Fail::Reported, CFakeDoc::Fail::Silent}) {
        m_runner.m_messages.clear();
        CFakeDoc::s_openFail = fail;
        EXPECT_EQ(m_pApp->OpenDocumentFile(strPath), nullptr);
        ProcessEvents();
        EXPECT_EQ(CFakeDoc::s_nLive, 0);
        EXPECT_EQ(m_pFrame->MDIGetActive(), nullptr);
        EXPECT_EQ(m_pFrame->GetMDIChildren().size(), 0u);
        // A document that told the user already (or whose prompt was cancelled) gets no second message.
        EXPECT_EQ(m_runner.m_messages.size(), fail == CFakeDoc::Fail::Reported ? 0u : 1u);
    }
}

// --- templates ---------------------------------------------------------------------------------------------------

TEST_F(DocumentTest, DocumentMovesToAnotherTemplateAndGetsANewWindow) {
    // Moves a live document from the plain template to the encrypted one: detach it, attach it,
    // build and initially update a frame from the new template, then destroy the old frame.
    // Afterwards only the new frame's view remains, and the menu bar follows the template of the
    // active child.
    CFakeDoc* pDoc = NewDocument();
    CMDIChildWnd* pOld = m_pFrame->MDIGetActive();
    EXPECT_EQ(m_pFrame->GetMenuBarID(), IDR_PLAINTYPE);

    // Removing before adding keeps the document listed under one template only, so the plain
    // template ends with no documents.
    m_pApp->m_pPlain->RemoveDocument(pDoc);
    m_pApp->m_pEncrypted->AddDocument(pDoc);
    CFrameWnd* pNew = m_pApp->m_pEncrypted->CreateNewFrame(pDoc, nullptr);
    ASSERT_NE(pNew, nullptr);
    m_pApp->m_pEncrypted->InitialUpdateFrame(pNew, pDoc);
    pOld->DestroyWindow();
    ProcessEvents();

    EXPECT_EQ(pDoc->GetDocTemplate(), m_pApp->m_pEncrypted);
    EXPECT_EQ(m_pApp->m_pPlain->GetDocuments().size(), 0u);
    EXPECT_EQ(pDoc->GetViews().size(), 1u);
    EXPECT_EQ(m_pFrame->MDIGetActive(), pNew);
    EXPECT_EQ(m_pFrame->GetMenuBarID(), IDR_ENCRYPTEDTYPE);
    EXPECT_EQ(m_pFrame->GetActiveDocument(), pDoc);
}

// In a split child the tree pane (0,0) starts active. Switching to the list pane sends the tree a
// deactivation that names the list, and sends the list an activation that names the tree as the
// pane it replaces.
TEST_F(DocumentTest, ActivationTellsBothViews) {
    CFakeChildFrame::s_bSplit = true;
    NewDocument();
    CMDIChildWnd* pChild = m_pFrame->MDIGetActive();
    auto* pTree = dynamic_cast<CFakeView*>(ActiveChild()->m_wndSplitter.GetPane(0, 0));
    auto* pList = dynamic_cast<CFakeView*>(ActiveChild()->m_wndSplitter.GetPane(0, 1));
    ASSERT_TRUE(pTree && pList);
    EXPECT_EQ(pChild->GetActiveView(), pTree);
    // Activations from the window opening are cleared so that only the switch is counted.
    pTree->m_activations.clear();

    pChild->SetActiveView(pList);
    ASSERT_EQ(pTree->m_activations.size(), 1u);
    EXPECT_FALSE(pTree->m_activations[0].bActivate);
    EXPECT_EQ(pTree->m_activations[0].pActivate, pList);
    ASSERT_EQ(pList->m_activations.size(), 1u);
    EXPECT_TRUE(pList->m_activations[0].bActivate);
    EXPECT_EQ(pList->m_activations[0].pDeactive, pTree);

    // F6 moves to the other pane; from the last pane it wraps to the first.
    EXPECT_TRUE(m_pFrame->SendCommand(ID_NEXT_PANE));
    EXPECT_EQ(pChild->GetActiveView(), pTree);
}

// Qt moves the focus on its own: off a maximised window that it restores behind a new one, and back to a
// window's last focus widget when the window is activated again. Only the user's own moves choose the
// active view, so activating a window again reaches the view that was active in it.
TEST_F(DocumentTest, ReactivatedWindowKeepsItsActiveViewAndOnlyAClickChangesIt) {
    // The main frame is shown and activated so that Qt's real focus handling runs, which the focus
    // checks further down depend on.
    CFakeChildFrame::s_bSplit = true;
    m_pFrame->show();
    m_pFrame->activateWindow();
    NewDocument();
    CFakeChildFrame* pFirst = ActiveChild();
    ASSERT_NE(pFirst, nullptr);
    pFirst->MDIMaximize();
    auto* pTree = dynamic_cast<CFakeView*>(pFirst->m_wndSplitter.GetPane(0, 0));
    auto* pList = dynamic_cast<CFakeView*>(pFirst->m_wndSplitter.GetPane(0, 1));
    ASSERT_TRUE(pTree && pList);
    ProcessEvents();
    ASSERT_EQ(pFirst->GetActiveView(), pTree);

    NewDocument();
    ProcessEvents();
    ASSERT_NE(ActiveChild(), pFirst);
    // The second window takes focus, yet the first window's recorded active view is still the
    // tree.
    EXPECT_EQ(pFirst->GetActiveView(), pTree);

    pTree->m_activations.clear();
    pList->m_activations.clear();
    // Reactivating the first window activates only the tree again; the list receives no activation
    // at all.
    pFirst->MDIActivate();
    ProcessEvents();
    EXPECT_EQ(ActiveChild(), pFirst);
    EXPECT_EQ(pFirst->GetActiveView(), pTree);
    ASSERT_FALSE(pTree->m_activations.empty());
    EXPECT_TRUE(pTree->m_activations.back().bActivate);
    EXPECT_TRUE(pList->m_activations.empty());
    // The keys go where the commands go.
    EXPECT_EQ(QApplication::focusWidget(), pTree);

    // A real mouse click is the user's own move, so it changes both the active view and the
    // keyboard focus to the list.
    QTest::mouseClick(pList, Qt::LeftButton);
    ProcessEvents();
    EXPECT_EQ(pFirst->GetActiveView(), pList);
    EXPECT_EQ(QApplication::focusWidget(), pList);
    // As the program does at exit: the documents close before the main frame goes.
    m_pApp->CloseAllDocuments(true);
}

// --- tree control ---------------------------------------------------------------------------------------------------

class TreeTest : public ::testing::Test {
protected:
    // App() is called in each test's setup, before any items are inserted.
    void SetUp() override { App(); }
    CTreeCtrl m_tree;
};

// Sorted insertion compares texts without regard to case and places a new text after equal ones
// already present. Trace with data set to the insert index: Alpha(1) and alpha(2) keep their
// insert order, then beta(0) and beta(4), then Gamma(3), which gives 1, 2, 0, 4, 3.
TEST_F(TreeTest, SortedInsertIgnoresCaseAndKeepsEqualTextsInOrder) {
    HTREEITEM hRoot = m_tree.InsertItem("WWW Pages", 0, 0);
    const std::vector<std::string> texts = {"beta", "Alpha", "alpha", "Gamma", "beta"};
    for (size_t i = 0; i < texts.size(); ++i) {
        m_tree.SetItemData(m_tree.InsertItem(texts[i], 2, 2, hRoot, TVI_SORT), static_cast<intptr_t>(i));
    }
    std::vector<intptr_t> order;
    for (HTREEITEM h = m_tree.GetChildItem(hRoot); h != nullptr; h = m_tree.GetNextSiblingItem(h)) {
        order.push_back(m_tree.GetItemData(h));
        EXPECT_EQ(m_tree.GetParentItem(h), hRoot);
    }
    EXPECT_EQ(order, (std::vector<intptr_t>{1, 2, 0, 4, 3}));
}

TEST_F(TreeTest, BulkSortedInsertOfTenThousandChildren) {
    HTREEITEM hRoot = m_tree.InsertItem("Login Accounts", 0, 0);
    m_tree.InsertItem("m-existing", 2, 2, hRoot, TVI_SORT);
    // A fixed seed makes the random texts, duplicates included, the same on every run.
    std::mt19937 random(7);
    std::vector<TreeItemInfo> items;
    for (int i = 0; i < 10000; ++i) {
        // Each item's data is its input index, so the returned handles can be traced back to their
        // inputs.
        items.push_back({"card " + std::to_string(random() % 100000), 2, 2, i});
    }
    // The returned handles follow the input order, not the display order, as the sampled checks
    // every 997 items show.
    const std::vector<HTREEITEM> handles = m_tree.InsertSortedChildren(hRoot, items);
    ASSERT_EQ(handles.size(), items.size());
    for (size_t i = 0; i < items.size(); i += 997) {
        EXPECT_EQ(m_tree.GetItemData(handles[i]), static_cast<intptr_t>(i));
        EXPECT_EQ(m_tree.GetItemText(handles[i]), items[i].strText);
    }
    // The child that already existed is merged in with the 10000 new ones.
    EXPECT_EQ(m_tree.GetChildCount(hRoot), 10001);
    std::vector<std::string> shown;
    for (HTREEITEM h = m_tree.GetChildItem(hRoot); h != nullptr; h = m_tree.GetNextSiblingItem(h)) {
        shown.push_back(m_tree.GetItemText(h));
    }
    ASSERT_EQ(shown.size(), 10001u);
    // std::is_sorted compares bytes, which agrees with the case-insensitive order here because
    // every text is lowercase.
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_NE(std::find(shown.begin(), shown.end(), "m-existing"), shown.end());
}

// The bulk insertion of a refill and the single sorted insertion must agree on the order, whatever mix of
// plain ASCII, letters of other scripts, accents, symbols and Windows-1252 bytes the texts hold.
TEST_F(TreeTest, BulkSortedInsertOrdersAsSingleSortedInserts) {
    // The data of each item is its index in this list, so the two trees can be compared by the
    // order of their data.
    const std::vector<std::string> texts = {
        // ASCII, with symbols that sort between the capitals and the small letters, and equal texts.
        "beta", "Zeta", "cafe", "CAFE", "_under", "[x]", "alpha", "Alpha", "", "a", "A b", "a~", "STRASSE", "beta",
        // UTF-8 accents, Greek, a character beyond 16 bits, a sharp s; Windows-1252 bytes.
        "caf\xc3\xa9", "Caf\xc3\xa9", "\xc3\xa9t\xc3\xa9", "\xc3\x89T\xc3\x89", "\xce\xb1lpha", "\xce\x91LPHA",
        "a\xf0\x9f\x94\x91", "\xf0\x9f\x94\x91", "stra\xc3\x9f" "e", "caf\xe9"};
    HTREEITEM hOne = m_tree.InsertItem("one by one", 0, 0);
    std::vector<TreeItemInfo> items;
    for (size_t i = 0; i < texts.size(); ++i) {
        m_tree.SetItemData(m_tree.InsertItem(texts[i], 2, 2, hOne, TVI_SORT), static_cast<intptr_t>(i));
        items.push_back({texts[i], 2, 2, static_cast<intptr_t>(i)});
    }
    HTREEITEM hBulk = m_tree.InsertItem("in bulk", 0, 0);
    m_tree.InsertSortedChildren(hBulk, items);
    // Collects the children's data in display order.
    const auto order = [&](HTREEITEM hParent) {
        std::vector<intptr_t> data;
        for (HTREEITEM h = m_tree.GetChildItem(hParent); h != nullptr; h = m_tree.GetNextSiblingItem(h)) {
            data.push_back(m_tree.GetItemData(h));
        }
        return data;
    };
    // Equal sequences mean the bulk path also places equal texts, such as the two "beta", in their
    // insertion order.
    EXPECT_EQ(order(hBulk), order(hOne));
}

// GetItemText returns the stored bytes exactly, while the shown text of both items is the same.
// The control therefore keeps the original bytes apart from the text it displays.
TEST_F(TreeTest, TextsKeepTheirBytes) {
    const std::string strCp1252 = "Caf\xe9";   // Windows-1252
    const std::string strUtf8 = "Caf\xc3\xa9";  // the same word in UTF-8
    HTREEITEM hA = m_tree.InsertItem(strCp1252, 0, 0);
    HTREEITEM hB = m_tree.InsertItem(strUtf8, 0, 0);
    EXPECT_EQ(m_tree.GetItemText(hA), strCp1252);
    EXPECT_EQ(m_tree.GetItemText(hB), strUtf8);
    EXPECT_EQ(CTreeCtrl::ItemFromHandle(hA)->text(0), CTreeCtrl::ItemFromHandle(hB)->text(0));
}

// Programmatic expansion notifies only the first time. Trace: the first Expand on a childless item
// returns false and sends nothing. Once a child exists, Expand notifies with (0, true) and the
// handler switches the image to 1. The later collapse and toggle send nothing, and the user's
// collapse then notifies with the stored image 1.
TEST_F(TreeTest, ProgrammaticExpandNotifiesOnlyTheFirstTime) {
    std::vector<std::pair<int, bool>> seen;
    m_tree.m_onItemExpanding = [&](HTREEITEM hItem, int nImage, bool bExpanding) {
        seen.emplace_back(nImage, bExpanding);
        // The handler switches the image; later notifications see the stored one.
        m_tree.SetItemImage(hItem, nImage == 0 ? 1 : 0, nImage == 0 ? 1 : 0);
    };
    HTREEITEM hRoot = m_tree.InsertItem("FTP Servers", 0, 0);
    EXPECT_FALSE(m_tree.Expand(hRoot, TVE_EXPAND)) << "nothing to expand";
    m_tree.InsertItem("ftp.example.org", 2, 2, hRoot, TVI_SORT);
    EXPECT_TRUE(m_tree.Expand(hRoot, TVE_EXPAND));
    EXPECT_TRUE(m_tree.Expand(hRoot, TVE_COLLAPSE));
    EXPECT_TRUE(m_tree.Expand(hRoot, TVE_TOGGLE));
    EXPECT_TRUE(m_tree.IsExpanded(hRoot));
    EXPECT_EQ(seen, (std::vector<std::pair<int, bool>>{{0, true}}));
    // The user's expand and collapse always notify.
    CTreeCtrl::ItemFromHandle(hRoot)->setExpanded(false);
    EXPECT_EQ(seen.back(), (std::pair<int, bool>{1, false}));
}

TEST_F(TreeTest, SelectionChangesAreReportedWithThePreviousItem) {
    std::vector<std::pair<HTREEITEM, HTREEITEM>> changes;
    // Each selection change is recorded as a pair of the previous and the new item.
    m_tree.m_onSelChanged = [&](HTREEITEM hOld, HTREEITEM hNew) { changes.emplace_back(hOld, hNew); };
    HTREEITEM hA = m_tree.InsertItem("WWW Pages", 0, 0);
    HTREEITEM hB = m_tree.InsertItem("FTP Servers", 0, 0);
    HTREEITEM hCard = m_tree.InsertItem("card", 2, 2, hB, TVI_SORT);
    m_tree.SelectItem(hA);
    m_tree.SelectItem(hCard);
    EXPECT_EQ(m_tree.GetSelectedItem(), hCard);
    EXPECT_TRUE(m_tree.IsExpanded(hB)) << "selecting a card opens its category";
    ASSERT_EQ(changes.size(), 2u);
    // The first selection has no previous item, so the old handle is null.
    EXPECT_EQ(changes[0], (std::pair<HTREEITEM, HTREEITEM>{nullptr, hA}));
    EXPECT_EQ(changes[1], (std::pair<HTREEITEM, HTREEITEM>{hA, hCard}));
    // Deleting all items also clears the selection and leaves no root.
    m_tree.DeleteAllItems();
    EXPECT_EQ(m_tree.GetSelectedItem(), nullptr);
    EXPECT_EQ(m_tree.GetRootItem(), nullptr);
}

// --- list control ----------------------------------------------------------------------------------------------------

TEST(ListCtrlTest, ReportRowsKeepTheirBytesAndPositions) {
    // App() runs before the list is built. Sizing the list gives its rows real positions for the
    // position and hit tests.
    App();
    CListCtrl list;
    list.resize(500, 300);
    EXPECT_EQ(list.InsertColumn(0, "Field", LVCFMT_LEFT, 100), 0);
    EXPECT_EQ(list.InsertColumn(1, "Data", LVCFMT_LEFT, 400), 1);
    EXPECT_EQ(list.GetColumnWidth(0), 100);
    // The text colour set here shows up as the foreground of rows inserted afterwards, in the
    // second column as well.
    list.SetTextColor(QColor(0, 0, 255));
    // A text with a byte above 127 must come back from the list unchanged.
    const std::string strSecret = "p\xe4ss";
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(list.InsertItem(i, "row " + std::to_string(i)), i);
    }
    EXPECT_TRUE(list.SetItemText(3, 1, strSecret));
    // Setting text on a row past the last one fails and adds no row.
    EXPECT_FALSE(list.SetItemText(9, 1, "x"));
    EXPECT_EQ(list.GetItemCount(), 6);
    EXPECT_EQ(list.GetItemText(3, 1), strSecret);
    EXPECT_EQ(list.GetItemText(3, 0), "row 3");
    EXPECT_EQ(list.topLevelItem(3)->foreground(1).color(), QColor(0, 0, 255));
    QPoint row2;
    QPoint row3;
    ASSERT_TRUE(list.GetItemPosition(2, row2));
    ASSERT_TRUE(list.GetItemPosition(3, row3));
    EXPECT_GT(row3.y(), row2.y());
    // A point just inside row 3's position hits row 3.
    EXPECT_EQ(list.HitTest(row3 + QPoint(5, 2)), 3);
    // Row 6 is one past the last row, so it has no position.
    EXPECT_FALSE(list.GetItemPosition(6, row3));
    // Deleting all rows keeps the columns and their headings.
    list.DeleteAllItems();
    EXPECT_EQ(list.GetItemCount(), 0);
    EXPECT_EQ(list.GetColumnHeading(1), "Data");
}

}  // namespace
}  // namespace fwtest

// The Find Card dialog: the search order, case, Ignore Case, the wrap after a failed search, the texts
// searched, the empty keyword, and the life of the one modeless dialog.
#include "tests/ui/cards_fixture.h"
#include "ui/findcarddlg.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QApplication>
#include <QTest>

namespace cardstest {
namespace {

// Every helper goes through m_pMain->m_pFindDialog, which is null until the dialog is opened, so
// Open() must come first in each test.
class FindCardTest : public CCardsFixture {
protected:
    // EXPECT instead of ASSERT lets Open return even when the command fails; callers that need the
    // dialog check the pointer for null.
    CFindCardDlg* Open() {
        EXPECT_TRUE(Send(ID_FIND_CARD));
        return m_pMain->m_pFindDialog;
    }
    void SetKeyword(const std::string& keyword) { TypeInto(*m_pMain->m_pFindDialog, IDC_KEYWORD, keyword); }
    // The box is clicked only when its state differs, because each click flips it; clicking
    // unconditionally would turn off a box that is already on.
    void SetIgnoreCase(bool bOn) {
        auto* pBox = qobject_cast<QCheckBox*>(m_pMain->m_pFindDialog->GetDlgItem(IDC_IGNORE_CASE));
        if (pBox->isChecked() != bOn) {
            m_pMain->m_pFindDialog->ClickButton(IDC_IGNORE_CASE);
        }
    }
    // Presses a button; the card then selected ("Category/field 1"), or the message shown.
    std::string Press(int nButton) {
        // Counting the messages before the click lets Press tell a message raised by this press
        // from an older one, which it must not return.
        const size_t nMessages = m_runner.m_messages.size();
        m_pMain->m_pFindDialog->ClickButton(nButton);
        // Pending events are processed before the result is read, so the selection or message
        // reflects the press just made.
        fwtest::ProcessEvents();
        if (m_runner.m_messages.size() > nMessages) {
            return m_runner.m_messages.back().text;
        }
        return SelectedCard();
    }
    // Gives "(none)" when the selection is not a card; otherwise the parent tree item's text, "/",
    // and the card's own text, for example "Bank Accounts/savings".
    std::string SelectedCard() const {
        if (!SelectedIsCard()) {
            return "(none)";
        }
        const HTREEITEM hParent = Tree()->GetTreeCtrl().GetParentItem(Selected());
        return Tree()->GetTreeCtrl().GetItemText(hParent) + "/" + SelectedText();
    }
};

constexpr const char* kNotFound = "Card not found, try again.";

// One button press and what Press must return for it: a card path or a message text.
struct Step {
    int nButton;
    std::string expected;
};

struct SearchCase {
    const char* name;
    std::vector<CardSpec> cards;
    std::string keyword;
    bool ignoreCase;
    std::vector<Step> steps;
};

class FindSequenceTest : public FindCardTest, public ::testing::WithParamInterface<SearchCase> {};

// All steps run on one dialog, so where each press starts depends on the ones before it. Searching
// must not mark the document as modified.
TEST_P(FindSequenceTest, SelectsInSearchOrder) {
    const SearchCase& c = GetParam();
    AddCards(c.cards);
    ASSERT_NE(Open(), nullptr);
    SetKeyword(c.keyword);
    SetIgnoreCase(c.ignoreCase);
    for (size_t i = 0; i < c.steps.size(); ++i) {
        EXPECT_EQ(Press(c.steps[i].nButton), c.steps[i].expected) << "step " << i;
    }
    EXPECT_FALSE(m_pDoc->IsModified());
}

// The two cards differ only in the case of "alpha", so whether the bank card is found depends on
// Ignore Case alone.
const std::vector<CardSpec> kAlphaCards = {{"Bank Accounts", "Alpha"}, {"WWW Pages", "alpha mail"}};

// CaseMatters: after a match, Find Again finding nothing shows kNotFound, and the next Find Again
// starts over from the first card. IgnoreCaseThenWrap also shows that Find starts from the first
// card even right after a wrap. In search order WWW Pages comes before Bank Accounts, and within a
// category the cards keep the order they were added in, "zeta" before "alpha".
INSTANTIATE_TEST_SUITE_P(
    Cases, FindSequenceTest,
    ::testing::Values(
        SearchCase{"CaseMatters",
                   kAlphaCards,
                   "alpha",
                   false,
                   {{IDC_FIND, "WWW Pages/alpha mail"},
                    {IDC_FIND_AGAIN, kNotFound},
                    {IDC_FIND_AGAIN, "WWW Pages/alpha mail"}}},
        SearchCase{"IgnoreCaseThenWrap",
                   kAlphaCards,
                   "alpha",
                   true,
                   {{IDC_FIND, "WWW Pages/alpha mail"},
                    {IDC_FIND_AGAIN, "Bank Accounts/Alpha"},
                    {IDC_FIND_AGAIN, kNotFound},
                    {IDC_FIND_AGAIN, "WWW Pages/alpha mail"},
                    {IDC_FIND, "WWW Pages/alpha mail"}}},
        // The tree lists Login Accounts above POP Accounts; the search goes the other way round.
        SearchCase{"SearchOrderIsNotTreeOrder",
                   {{"Login Accounts", "login key"}, {"POP Accounts", "pop key"}},
                   "key",
                   false,
                   {{IDC_FIND, "POP Accounts/pop key"}, {IDC_FIND_AGAIN, "Login Accounts/login key"}}},
        SearchCase{"ArrayOrderWithinACategory",
                   {{"Login Accounts", "zeta key"}, {"Login Accounts", "alpha key"}},
                   "key",
                   false,
                   {{IDC_FIND, "Login Accounts/zeta key"}, {IDC_FIND_AGAIN, "Login Accounts/alpha key"}}},
        SearchCase{"SecretFieldIsSearched",
                   {{"Bank Accounts", "savings"}, {"Credit Cards", "visa", "4711"}},
                   "4711",
                   false,
                   {{IDC_FIND, "Credit Cards/visa"}}},
        SearchCase{"NoteIsSearched",
                   {{"Bank Accounts", "savings", "", "branch in town"}},
                   "TOWN",
                   true,
                   {{IDC_FIND, "Bank Accounts/savings"}}},
        SearchCase{"DateIsNotSearched", {{"Bank Accounts", "savings"}}, "3/4/2001", false, {{IDC_FIND, kNotFound}}},
        SearchCase{"CategoryIsNotSearched", {{"Bank Accounts", "savings"}}, "Bank", false, {{IDC_FIND, kNotFound}}},
        // Only the 26 letters fold.
        SearchCase{"AccentedLettersKeepTheirCase",
                   {{"Personal Data", "\xC3\x89milie"}},
                   "\xC3\xA9milie",
                   true,
                   {{IDC_FIND, kNotFound}}}),
    [](const auto& info) { return std::string(info.param.name); });

// With an empty keyword the warning names the dialog as owner, not the main window, and the first
// card in search order is still taken: POP before Login, with m_nLastFound set to 0.
TEST_F(FindCardTest, EmptyKeywordWarnsThenTakesTheFirstCard) {
    AddCards({{"Login Accounts", "login"}, {"POP Accounts", "pop"}});
    CFindCardDlg* pDlg = Open();
    ASSERT_NE(pDlg, nullptr);
    pDlg->ClickButton(IDC_FIND);
    fwtest::ProcessEvents();
    ASSERT_EQ(m_runner.m_messages.size(), 1u);
    EXPECT_EQ(m_runner.m_messages[0].text, "Please enter a string.");
    EXPECT_EQ(m_runner.m_messages[0].caption, m_pApp->GetAppName());
    EXPECT_EQ(m_runner.m_messages[0].type, fw::MB_OK);
    EXPECT_EQ(m_runner.m_messages[0].owner, pDlg->GetWindow());
    EXPECT_EQ(SelectedCard(), "POP Accounts/pop");
    EXPECT_EQ(pDlg->m_nLastFound, 0);
}

// A failed search leaves m_nLastFound at -1, the same value a fresh dialog starts with.
TEST_F(FindCardTest, NotFoundMessageHasTheTitleAndTheDialogAsOwner) {
    AddCards({{"Bank Accounts", "savings"}});
    CFindCardDlg* pDlg = Open();
    SetKeyword("nowhere");
    EXPECT_EQ(Press(IDC_FIND), kNotFound);
    EXPECT_EQ(m_runner.m_messages.back().caption, m_pApp->GetAppName());
    EXPECT_EQ(m_runner.m_messages.back().owner, pDlg->GetWindow());
    EXPECT_EQ(pDlg->m_nLastFound, -1);
}

// The list view is active before the search; the found card is shown by making the tree the active
// view.
TEST_F(FindCardTest, SearchMakesTheTreeActive) {
    AddCards({{"Bank Accounts", "savings"}});
    SelectCard("Bank Accounts", 0);
    ActivateList();
    Open();
    SetKeyword("sav");
    EXPECT_EQ(Press(IDC_FIND), "Bank Accounts/savings");
    EXPECT_EQ(Child()->GetActiveView(), Tree());
}

// Focus is only real in an active window, so the main window is shown and activated, and the
// dialog waited for, before the focus is checked.
TEST_F(FindCardTest, EnterInTheKeywordRunsFind) {
    AddCards({{"Bank Accounts", "savings"}});
    m_pMain->show();
    m_pMain->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_pMain));
    CFindCardDlg* pDlg = Open();
    ASSERT_TRUE(QTest::qWaitForWindowActive(pDlg->GetWindow()));
    // The dialog opens with the focus in the keyword field: typing needs no click first.
    QWidget* pFocus = pDlg->GetWindow()->focusWidget();
    ASSERT_EQ(pFocus, pDlg->GetDlgItem(IDC_KEYWORD));
    QTest::keyClicks(pFocus, "sav");
    QTest::keyClick(pFocus, Qt::Key_Return);
    fwtest::ProcessEvents();
    EXPECT_TRUE(QTest::qWaitForWindowActive(m_pMain));
    EXPECT_EQ(SelectedCard(), "Bank Accounts/savings");
    EXPECT_EQ(pDlg->m_nLastFound, 0);
    EXPECT_TRUE(m_runner.m_messages.empty());

    // The search gave the keys to the tree in the main window: typing there is no keyword, and Enter no
    // second search.
    EXPECT_EQ(QApplication::activeWindow(), m_pMain);
    // The keys go to whatever widget has the focus; the unchanged keyword text and m_nLastFound
    // prove that neither "zz" nor Return reached the dialog.
    QWidget* pNow = QApplication::focusWidget();
    ASSERT_NE(pNow, nullptr);
    EXPECT_TRUE(Tree()->isAncestorOf(pNow) || pNow == Tree());
    QTest::keyClicks(pNow, "zz");
    QTest::keyClick(pNow, Qt::Key_Return);
    fwtest::ProcessEvents();
    EXPECT_EQ(pDlg->GetDlgItemText(IDC_KEYWORD), "sav");
    EXPECT_EQ(pDlg->m_nLastFound, 0);
    EXPECT_TRUE(m_runner.m_messages.empty());
}

// Sending ID_EDIT_FIND while the dialog is open gives back the same dialog with its text kept.
// Cancel clears m_pFindDialog at once, and the events pending from the close are processed before
// the next Open.
TEST_F(FindCardTest, OneDialogAtATimeAndAFreshOneAfterCancel) {
    AddCards({{"Bank Accounts", "savings"}});
    CFindCardDlg* pFirst = Open();
    ASSERT_NE(pFirst, nullptr);
    ASSERT_NE(pFirst->GetWindow(), nullptr);
    EXPECT_TRUE(pFirst->GetWindow()->isVisible());
    SetKeyword("sav");
    SetIgnoreCase(true);
    EXPECT_TRUE(Send(ID_EDIT_FIND));
    EXPECT_EQ(m_pMain->m_pFindDialog, pFirst);
    EXPECT_EQ(pFirst->GetDlgItemText(IDC_KEYWORD), "sav");

    pFirst->ClickButton(fw::IDCANCEL);
    EXPECT_EQ(m_pMain->m_pFindDialog, nullptr);
    fwtest::ProcessEvents();

    // The second dialog starts empty: no keyword, Ignore Case off, and m_nLastFound at -1.
    CFindCardDlg* pSecond = Open();
    ASSERT_NE(pSecond, nullptr);
    EXPECT_EQ(pSecond->GetDlgItemText(IDC_KEYWORD), "");
    EXPECT_FALSE(qobject_cast<QCheckBox*>(pSecond->GetDlgItem(IDC_IGNORE_CASE))->isChecked());
    EXPECT_EQ(pSecond->m_nLastFound, -1);

    // Escape closes it the same way.
    QTest::keyClick(pSecond->GetWindow(), Qt::Key_Escape);
    EXPECT_EQ(m_pMain->m_pFindDialog, nullptr);
}

// Once all documents are closed and no child window is active, neither button shows a message or
// moves m_nLastFound from the 0 of the earlier hit.
TEST_F(FindCardTest, WithoutADocumentWindowTheButtonsDoNothing) {
    AddCards({{"Bank Accounts", "savings"}});
    CFindCardDlg* pDlg = Open();
    SetKeyword("sav");
    EXPECT_EQ(Press(IDC_FIND), "Bank Accounts/savings");
    m_pApp->CloseAllDocuments(true);
    fwtest::ProcessEvents();
    ASSERT_EQ(m_pMain->MDIGetActive(), nullptr);
    const size_t nMessages = m_runner.m_messages.size();
    pDlg->ClickButton(IDC_FIND_AGAIN);
    pDlg->ClickButton(IDC_FIND);
    EXPECT_EQ(m_runner.m_messages.size(), nMessages);
    EXPECT_EQ(pDlg->m_nLastFound, 0);
    // The Find button of the toolbar still works with no document: the dialog is there already.
    EXPECT_TRUE(m_pMain->IsCommandEnabled(ID_FIND_CARD));
}

// The search list follows the document as it is at each press.
TEST_F(FindCardTest, FindAgainContinuesFromTheSamePositionAfterChanges) {
    // The FTP card is added after the first hit and is still found after "key two", so each press
    // searches the cards as they are at that moment, with FTP Servers after WWW Pages.
    auto cards = AddCards({{"WWW Pages", "key one"}, {"WWW Pages", "key two"}});
    Open();
    SetKeyword("key");
    EXPECT_EQ(Press(IDC_FIND), "WWW Pages/key one");
    AddCards({{"FTP Servers", "key three"}});
    EXPECT_EQ(Press(IDC_FIND_AGAIN), "WWW Pages/key two");
    EXPECT_EQ(Press(IDC_FIND_AGAIN), "FTP Servers/key three");
}

}  // namespace
}  // namespace cardstest

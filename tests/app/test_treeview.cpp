// The category tree: its nodes and their order, the card nodes sorted by text against the arrays' order,
// what a selection tells the frame and the list, folder icons, activation and the lookups the commands use.
#include "tests/app/frame_fixture.h"
#include "tests/app/toolbar_probe.h"

#include <QMdiArea>
#include <QTreeWidgetItem>

namespace frametest {
namespace {

// Category numbers index m_hCategoryItem and the document's arrays and are not display positions:
// the tests expect category 5 to be "Login Accounts", though it is the fifth node from the top
// (position 4 in the expected list).
constexpr int kWww = 0;
constexpr int kLogin = 5;
constexpr int kBank = 6;

// Each test gets a started frame with one new document and that document's tree view; every step
// asserts, so a failed start ends the test before a null pointer is used.
class TreeView : public CFrameFixture {
protected:
    void SetUp() override {
        CFrameFixture::SetUp();
        ASSERT_TRUE(Start());
        m_pDoc = NewDocument();
        ASSERT_NE(m_pDoc, nullptr);
        m_pTree = TreeOf(m_pDoc);
        ASSERT_NE(m_pTree, nullptr);
    }

    CTreeCtrl& Tree() const { return m_pTree->GetTreeCtrl(); }
    // Maps a category number to the node handle the view stored for it; the cast is only because
    // the table is indexed by size_t.
    HTREEITEM Category(int nCategory) const { return m_pTree->m_hCategoryItem[static_cast<size_t>(nCategory)]; }

    // Walks only the direct children of hParent in their displayed sibling order, so comparisons
    // check what the user sees rather than array order; TVI_ROOT yields the category nodes.
    std::vector<std::string> ChildTexts(HTREEITEM hParent) const {
        std::vector<std::string> texts;
        for (HTREEITEM h = Tree().GetChildItem(hParent); h; h = Tree().GetNextSiblingItem(h)) {
            texts.push_back(Tree().GetItemText(h));
        }
        return texts;
    }

    // The normal and the selected image are expected to be the same icon, so only the normal one
    // is returned after that check.
    int Image(HTREEITEM hItem) const {
        int nImage = -1;
        int nSelected = -1;
        Tree().GetItemImage(hItem, nImage, nSelected);
        EXPECT_EQ(nImage, nSelected);
        return nImage;
    }

    // Delegates to the shared toolbar probe with this fixture's main frame.
    int EncryptButtonImage() const { return ::EncryptButtonImage(*m_pMain); }

    // Opens or closes a node as the user's click on its button does.
    void UserExpand(HTREEITEM hItem, bool bExpand) {
        // Goes through the widget item, as a click does, rather than the view's own API;
        // processing events afterwards lets the view's expand and collapse handling run before the
        // test reads the icon.
        CTreeCtrl::ItemFromHandle(hItem)->setExpanded(bExpand);
        fwtest::ProcessEvents();
    }

    // Set in SetUp; a test that closes the document clears it.
    CQuorrelDoc* m_pDoc = nullptr;
    CQuorrelView* m_pTree = nullptr;
};

TEST_F(TreeView, NewDocumentShowsTheFourteenCategoriesInDisplayOrder) {
    const std::vector<std::string> expected = {
        "WWW Pages",     "FTP Servers",   "Newsgroups",     "E-Mail Contacts", "Login Accounts",
        "POP Accounts",  "Bank Accounts", "Credit Cards",   "ATM/PIN Cards",   "Personal Data",
        "Software Keys", "Serial Numbers", "Membership Numbers", "Password Manager"};
    // On a new document the only top-level nodes are the fourteen categories, in this order.
    EXPECT_EQ(ChildTexts(TVI_ROOT), expected);
    for (int i = 0; i < CATEGORY_COUNT; ++i) {
        SCOPED_TRACE(i);
        HTREEITEM hItem = Category(i);
        ASSERT_NE(hItem, nullptr);
        EXPECT_EQ(Tree().GetItemText(hItem), m_pMain->m_strCategoryName[static_cast<size_t>(i)]);
        EXPECT_EQ(Image(hItem), m_pTree->m_nClosedImage);
        // Category nodes carry item data 0; a card's item data is its array index, so 0 alone does
        // not tell a category from the card at index 0.
        EXPECT_EQ(Tree().GetItemData(hItem), 0);
        EXPECT_FALSE(Tree().ItemHasChildren(hItem));
    }
    // A new document starts with WWW Pages selected, zero counts, no card, and the "(Not
    // Encrypted)" status.
    EXPECT_EQ(Tree().GetSelectedItem(), Category(kWww));
    EXPECT_EQ(DialogBarText(IDC_CATEGORY_COUNT), "0");
    EXPECT_EQ(DialogBarText(IDC_TOTAL_COUNT), "0");
    EXPECT_EQ(DialogBarText(IDC_SAVE_STATUS_TEXT), "(Not Encrypted)");
    EXPECT_EQ(m_pTree->GetCurrentCategoryName(), "WWW Pages");
    EXPECT_EQ(m_pTree->GetCurrentCard(), nullptr);
}

TEST_F(TreeView, CardNodesAreSortedByTextAndKeepTheirArrayIndex) {
    // The array gets "beta" at index 0 and "Alpha" at index 1.
    AddCards(m_pDoc, kLogin, {"beta", "Alpha"});
    const HTREEITEM hLogin = Category(kLogin);
    // Display order is by text, so "Alpha" comes first although it is second in the array.
    EXPECT_EQ(ChildTexts(hLogin), (std::vector<std::string>{"Alpha", "beta"}));
    const HTREEITEM hAlpha = Tree().GetChildItem(hLogin);
    // The first displayed node stores array index 1, matching the card's own index.
    EXPECT_EQ(Tree().GetItemData(hAlpha), 1);
    EXPECT_EQ(Image(hAlpha), m_pTree->m_nCardImage);
    EXPECT_EQ(m_pDoc->GetCategoryArray(kLogin).GetCard(1)->GetIndex(), 1);

    // Position in the display against index in the array.
    m_pTree->SelectNthCard(hLogin, 0);
    // SelectNthCard counts display positions: position 0 is "Alpha", which is array card 1, and
    // the view, the list and the frame's active index all follow that card.
    EXPECT_EQ(Tree().GetItemText(Tree().GetSelectedItem()), "Alpha");
    EXPECT_EQ(m_pTree->GetCurrentCard(), m_pDoc->GetCategoryArray(kLogin).GetCard(1));
    EXPECT_EQ(ListOf(m_pDoc)->GetShownCard(), m_pDoc->GetCategoryArray(kLogin).GetCard(1));
    EXPECT_EQ(m_pMain->GetActiveCardIndex(), 1);
    EXPECT_EQ(DialogBarText(IDC_CATEGORY_COUNT), "2");
    EXPECT_EQ(DialogBarText(IDC_TOTAL_COUNT), "2");

    // SelectCardByIndex counts array indices: index 0 is "beta", shown in the second position.
    m_pTree->SelectCardByIndex(hLogin, 0);
    EXPECT_EQ(Tree().GetItemText(Tree().GetSelectedItem()), "beta");
    EXPECT_EQ(m_pTree->GetCurrentCardIndex(), 0);
    EXPECT_EQ(ListOf(m_pDoc)->GetShownCard(), m_pDoc->GetCategoryArray(kLogin).GetCard(0));
    EXPECT_EQ(m_pTree->GetCurrentCategoryName(), "Login Accounts");
}

TEST_F(TreeView, SelectionLookupsFollowDisplayOrArrayAsTheyShould) {
    // Array order c, a, b (indices 0, 1, 2) against display order a, b, c, so each case shows
    // which order a lookup uses.
    AddCards(m_pDoc, kLogin, {"c", "a", "b"});
    const HTREEITEM hLogin = Category(kLogin);

    struct Case {
        const char* pszName;
        void (*select)(CQuorrelView&, HTREEITEM);
        const char* pszSelected;  // null: nothing selected
    };
    // Traced: position 2 is "c"; -5 clamps to the first, "a"; 9 clamps to the last, "c"; array
    // index 2 is "b"; index 7 matches no card and leaves nothing selected; the First and Last
    // cases give "a" and "c" by display order.
    const Case cases[] = {
        {"NthLast", [](CQuorrelView& v, HTREEITEM h) { v.SelectNthCard(h, 2); }, "c"},
        {"NthNegative", [](CQuorrelView& v, HTREEITEM h) { v.SelectNthCard(h, -5); }, "a"},
        // A position past the end selects the last card rather than clearing the selection.
        {"NthPastTheEnd", [](CQuorrelView& v, HTREEITEM h) { v.SelectNthCard(h, 9); }, "c"},
        {"ByIndex2", [](CQuorrelView& v, HTREEITEM h) { v.SelectCardByIndex(h, 2); }, "b"},
        {"ByIndexMissing", [](CQuorrelView& v, HTREEITEM h) { v.SelectCardByIndex(h, 7); }, nullptr},
        {"Last", [](CQuorrelView& v, HTREEITEM) { v.SelectFirstOrLastCard(true); }, "c"},
        {"First", [](CQuorrelView& v, HTREEITEM) { v.SelectFirstOrLastCard(false); }, "a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        // Each case starts from the Login category selected, so earlier cases do not leak into
        // later ones, and the First and Last cases, which take no node, work on that category.
        m_pTree->SelectTreeItem(hLogin);
        c.select(*m_pTree, hLogin);
        const HTREEITEM hSelected = Tree().GetSelectedItem();
        if (c.pszSelected) {
            ASSERT_NE(hSelected, nullptr);
            EXPECT_EQ(Tree().GetItemText(hSelected), c.pszSelected);
        } else {
            EXPECT_EQ(hSelected, nullptr);
        }
    }

    // A category without cards selects itself; names match exactly or not at all.
    m_pTree->SelectCardByIndex(Category(kBank), 0);
    EXPECT_EQ(Tree().GetSelectedItem(), Category(kBank));
    // The category lookup compares names exactly, so different letter case finds nothing.
    EXPECT_EQ(m_pTree->GetCategoryItem("Login Accounts"), hLogin);
    EXPECT_EQ(m_pTree->GetCategoryItem("login accounts"), nullptr);
    // A null node, or a card node passed where a category is expected, counts no cards; a null
    // node also yields no card.
    EXPECT_EQ(m_pTree->GetCategoryCardCount(nullptr, m_pDoc), 0);
    EXPECT_EQ(m_pTree->GetCategoryCardCount(Tree().GetChildItem(hLogin), m_pDoc), 0);
    EXPECT_EQ(m_pTree->GetCardAt(nullptr, 0, m_pDoc), nullptr);
    EXPECT_EQ(m_pTree->GetTotalCardCount(), 3);
}

TEST_F(TreeView, CategoryAfterACardEmptiesTheListButKeepsTheTreesCardState) {
    AddCards(m_pDoc, kLogin, {"beta", "Alpha"});
    AddCards(m_pDoc, kBank, {"savings"});
    // Display position 1 is "beta", array card 0.
    m_pTree->SelectNthCard(Category(kLogin), 1);
    ASSERT_TRUE(m_pMain->IsCardActive());
    ASSERT_NE(ListOf(m_pDoc)->GetShownCard(), nullptr);

    // Selecting a category clears the frame's active card and the list, and the counts switch to
    // Bank Accounts (1 card, 3 in total).
    m_pTree->SelectTreeItem(Category(kBank));
    EXPECT_FALSE(m_pMain->IsCardActive());
    EXPECT_EQ(ListOf(m_pDoc)->GetShownCard(), nullptr);
    EXPECT_EQ(DialogBarText(IDC_CATEGORY_COUNT), "1");
    EXPECT_EQ(DialogBarText(IDC_TOTAL_COUNT), "3");
    // The tree still reports the last card selection (array index 0) while it has no current card,
    // so code that reads IsCardSelected or GetCurrentCardIndex after a category click sees the
    // earlier card's state.
    EXPECT_TRUE(m_pTree->IsCardSelected());
    EXPECT_EQ(m_pTree->GetCurrentCardIndex(), 0);
    EXPECT_EQ(m_pTree->GetCurrentCard(), nullptr);
    EXPECT_EQ(m_pTree->GetCurrentCategoryName(), "Bank Accounts");
}

TEST_F(TreeView, SelectingFromTheListKeepsTheTreesSelection) {
    AddCards(m_pDoc, kLogin, {"beta", "Alpha"});
    CQuorrelListView* pList = ListOf(m_pDoc);
    // The list is the active view when the tree selects, which is the case this test covers.
    FrameOf(m_pDoc)->SetActiveView(pList);
    m_pTree->SelectCardByIndex(Category(kLogin), 0);
    // The broadcast of the selected card came from the tree, so the tree was not refilled under it.
    const HTREEITEM hSelected = Tree().GetSelectedItem();
    ASSERT_NE(hSelected, nullptr);
    EXPECT_EQ(Tree().GetItemText(hSelected), "beta");
    EXPECT_EQ(pList->GetShownCard(), m_pDoc->GetCategoryArray(kLogin).GetCard(0));
    EXPECT_TRUE(m_pMain->IsCardActive());
}

TEST_F(TreeView, FolderIconOpensAndClosesWithTheNode) {
    AddCards(m_pDoc, kLogin, {"one"});
    const HTREEITEM hLogin = Category(kLogin);
    // Expanding shows the open folder and collapsing shows the closed one.
    UserExpand(hLogin, true);
    EXPECT_EQ(Image(hLogin), m_pTree->m_nOpenImage);
    UserExpand(hLogin, false);
    EXPECT_EQ(Image(hLogin), m_pTree->m_nClosedImage);

    // An open folder set on a closed node switches on the next expansion, to closed.
    m_pTree->SetCategoryImage(hLogin, 1);
    // Passing 1 sets the open folder on the collapsed node at once.
    EXPECT_EQ(Image(hLogin), m_pTree->m_nOpenImage);
    UserExpand(hLogin, true);
    EXPECT_EQ(Image(hLogin), m_pTree->m_nClosedImage);

    // Both -1 and 0 give the closed folder, and card children keep the card image throughout.
    m_pTree->SetCategoryImage(hLogin, -1);
    EXPECT_EQ(Image(hLogin), m_pTree->m_nClosedImage);
    m_pTree->SetCategoryImage(hLogin, 0);
    EXPECT_EQ(Image(hLogin), m_pTree->m_nClosedImage);
    EXPECT_EQ(Image(Tree().GetChildItem(hLogin)), m_pTree->m_nCardImage);
}

TEST_F(TreeView, ActivationShowsTheWwwCountAndTheDocumentsSaveStatus) {
    AddCards(m_pDoc, kWww, {"a", "b"});
    AddCards(m_pDoc, kLogin, {"c", "d", "e"});
    // The category count follows the selected category: Login has three cards.
    m_pTree->SelectTreeItem(Category(kLogin));
    EXPECT_EQ(DialogBarText(IDC_CATEGORY_COUNT), "3");

    CQuorrelDoc* pOther = NewDocument();
    ASSERT_NE(pOther, nullptr);
    // The new document's window is active, so the counts show its empty arrays.
    EXPECT_EQ(DialogBarText(IDC_CATEGORY_COUNT), "0");
    EXPECT_EQ(DialogBarText(IDC_TOTAL_COUNT), "0");

    Activate(m_pDoc);
    EXPECT_EQ(Tree().GetSelectedItem(), Category(kLogin));
    // After activation the selection is still Login, yet the category count shows WWW's 2 cards;
    // the total is 2 + 3 = 5.
    EXPECT_EQ(DialogBarText(IDC_CATEGORY_COUNT), "2");
    EXPECT_EQ(DialogBarText(IDC_TOTAL_COUNT), "5");
    EXPECT_EQ(DialogBarText(IDC_SAVE_STATUS_TEXT), "(Not Encrypted)");
}

// However the window comes back (the program activates it, or the user switches to it, which goes through
// the MDI area) and whichever of its views is active, the status shows the document of that window.
TEST_F(TreeView, ActivatedWindowShowsItsOwnDocumentsStatusWhicheverViewIsActive) {
    AddCards(m_pDoc, kWww, {"a"});
    AddCards(m_pDoc, kLogin, {"b", "c"});
    // Shown as encrypted: Encrypt On Save is on and a password is set.
    m_pDoc->m_bEncryptOnSave = 1;
    m_pDoc->m_strPassword = "eight ch";
    CQuorrelDoc* pPlain = NewDocument();
    ASSERT_NE(pPlain, nullptr);
    AddCards(pPlain, kWww, {"x", "y", "z", "w"});

    struct Case {
        const char* pszName;
        bool bByUser;
        bool bListActive;
    };
    const Case cases[] = {
        {"Program", false, false},
        {"User", true, false},
        {"ProgramWithTheListActive", false, true},
        {"UserWithTheListActive", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszName);
        CView* pActiveView = c.bListActive ? static_cast<CView*>(ListOf(m_pDoc)) : m_pTree;
        // The active view is set while m_pDoc's window is active, then pPlain's window takes over,
        // so coming back must restore that view and its document's status.
        Activate(m_pDoc);
        FrameOf(m_pDoc)->SetActiveView(pActiveView);
        Activate(pPlain);
        EXPECT_EQ(DialogBarText(IDC_SAVE_STATUS_TEXT), "(Not Encrypted)");
        EXPECT_EQ(EncryptButtonImage(), 3);
        // pPlain's four WWW cards give 4 for both the WWW count and the total.
        EXPECT_EQ(DialogBarText(IDC_CATEGORY_COUNT), "4");
        EXPECT_EQ(DialogBarText(IDC_TOTAL_COUNT), "4");

        if (c.bByUser) {
            // The user's path: the MDI area switches sub-windows itself, and processing events
            // lets the frame's activation handling run.
            m_pMain->GetMDIClient()->setActiveSubWindow(FrameOf(m_pDoc)->GetSubWindow());
            fwtest::ProcessEvents();
        } else {
            Activate(m_pDoc);
        }
        EXPECT_EQ(m_pMain->MDIGetActive(), FrameOf(m_pDoc));
        EXPECT_EQ(FrameOf(m_pDoc)->GetActiveView(), pActiveView);
        EXPECT_EQ(DialogBarText(IDC_SAVE_STATUS_TEXT), "(Encrypted)");
        EXPECT_EQ(EncryptButtonImage(), m_pMain->GetEncryptedImage());
        // m_pDoc has 1 WWW card and 1 + 2 = 3 cards in total.
        EXPECT_EQ(DialogBarText(IDC_CATEGORY_COUNT), "1");
        EXPECT_EQ(DialogBarText(IDC_TOTAL_COUNT), "3");
    }
}

TEST_F(TreeView, ClosingAWindowZeroesTheCountsOnlyWhenNoOtherWindowShowsItsOwn) {
    AddCards(m_pDoc, kWww, {"a", "b"});
    CQuorrelDoc* pOther = NewDocument();
    ASSERT_NE(pOther, nullptr);
    AddCards(pOther, kWww, {"x"});

    // Closing the active window makes m_pDoc's window active, and the counts show its 2 WWW cards.
    pOther->OnCloseDocument();
    fwtest::ProcessEvents();
    EXPECT_EQ(m_pMain->MDIGetActive(), FrameOf(m_pDoc));
    EXPECT_EQ(DialogBarText(IDC_CATEGORY_COUNT), "2");
    EXPECT_EQ(DialogBarText(IDC_TOTAL_COUNT), "2");

    // Closing the last window leaves no document to show, so both counts fall to zero.
    m_pDoc->OnCloseDocument();
    m_pDoc = nullptr;
    fwtest::ProcessEvents();
    EXPECT_EQ(DialogBarText(IDC_CATEGORY_COUNT), "0");
    EXPECT_EQ(DialogBarText(IDC_TOTAL_COUNT), "0");
}

TEST_F(TreeView, LongFirstFieldShowsItsFirst255Bytes) {
    const std::string e = "\xC3\xA9";  // é in UTF-8
    struct Case {
        std::string strField;
        std::string strShown;
    };
    const Case cases[] = {
        {std::string(300, 'x'), std::string(255, 'x')},
        {std::string(255, 'y'), std::string(255, 'y')},
        // A character that would be cut in two stays out whole.
        {std::string(254, 'z') + e + "tail", std::string(254, 'z')},
    };
    std::vector<std::string> fields;
    for (const Case& c : cases) {
        fields.push_back(c.strField);
    }
    // All three fields go in one call, so array index i matches case i.
    AddCards(m_pDoc, kLogin, fields);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        HTREEITEM hFound = nullptr;
        // The nodes are found by stored array index, not by position, because the display sorts
        // them by text.
        for (HTREEITEM h = Tree().GetChildItem(Category(kLogin)); h; h = Tree().GetNextSiblingItem(h)) {
            if (Tree().GetItemData(h) == static_cast<intptr_t>(i)) {
                hFound = h;
            }
        }
        ASSERT_NE(hFound, nullptr);
        EXPECT_EQ(Tree().GetItemText(hFound), cases[i].strShown);
    }
    // The card itself keeps every byte.
    EXPECT_EQ(m_pDoc->GetCategoryArray(kLogin).GetCard(0)->GetField1().size(), 300u);
}

TEST_F(TreeView, DoubleClickEditsOnlyACard) {
    AddCards(m_pDoc, kLogin, {"one"});
    m_pTree->SelectTreeItem(Category(kLogin));
    // Calls the tree control's double-click callback directly, as a user's double-click would.
    m_pTree->GetTreeCtrl().m_onDblClk(Category(kLogin));
    fwtest::ProcessEvents();
    // A double-click on a category node opens no dialog.
    EXPECT_TRUE(m_runner.m_dialogCaptions.empty());

    // A card node sends Edit Card through the route: a dialog opens once the card commands are there.
    m_pTree->SelectNthCard(Category(kLogin), 0);
    m_pTree->GetTreeCtrl().m_onDblClk(Tree().GetSelectedItem());
    fwtest::ProcessEvents();
    // Whether a dialog is expected depends on whether Edit Card has a handler on the current
    // command route, so the check holds either way.
    CCmdUI cmdUI(ID_CARD_EDIT);
    m_pMain->UpdateCmdUI(cmdUI);
    EXPECT_EQ(m_runner.m_dialogCaptions.size(), cmdUI.HasHandler() ? 1u : 0u);
}

}  // namespace
}  // namespace frametest

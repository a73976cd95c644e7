// The card list: its rows for a card of each kind, the double-click edits with the refresh and the
// reselection by card index, the secret's popup, and what a system that is not Intel x86 still does.
#include "tests/ui/cards_fixture.h"

#include <QColor>
#include <QFontMetrics>
#include <QPoint>

namespace cardstest {
namespace {

using RowList = std::vector<std::pair<std::string, std::string>>;

// Drives the list view's handlers directly instead of through mouse input, so each test names the
// row it means. It reads the tree's selection back as the card's index in its category array.
class ListViewTest : public CCardsFixture {
protected:
    // Double clicks row nRow of the list as the control reports it.
    void DoubleClick(int nRow) {
        // Calls the control's double-click handler as a click on row nRow would; -1 stands for a
        // click on no item. Running pending events afterwards lets any refresh or reselection the
        // handler queued finish before the test checks.
        Rows().m_onDblClk(nRow);
        fwtest::ProcessEvents();
    }
    // The same for the right-click handler, which may ask for a popup menu.
    void RightClick(int nRow) {
        Rows().m_onRClick(nRow);
        fwtest::ProcessEvents();
    }
    // The card the tree selects now, by its item data.
    intptr_t SelectedIndex() const { return Tree()->GetTreeCtrl().GetItemData(Selected()); }
};

// Before any card is selected, the list has its two fixed columns, blue text and no rows.
TEST_F(ListViewTest, ColumnsAndColour) {
    ASSERT_EQ(Rows().GetColumnCount(), 2);
    EXPECT_EQ(Rows().GetColumnHeading(0), "Field");
    EXPECT_EQ(Rows().GetColumnWidth(0), 100);
    EXPECT_EQ(Rows().GetColumnHeading(1), "Data");
    EXPECT_EQ(Rows().GetColumnWidth(1), 400);
    EXPECT_EQ(Rows().GetTextColor(), QColor(0, 0, 255));
    EXPECT_EQ(Rows().GetItemCount(), 0);
}

TEST_F(ListViewTest, BrowserCardHasEightRows) {
    // AddCards takes the category, field 1, the secret and the note, in that order, and returns
    // the new cards.
    CCard* pCard = AddCards({{"WWW Pages", "mail", "8letters", "short note"}})[0];
    pCard->SetField2("http://mail.example");
    pCard->SetField3("me");
    // With automatic access at 1 its row reads On, while the new-window flag, left at 0, reads
    // Off.
    pCard->SetAutoAccess(1);
    SelectCard("WWW Pages", 0);
    // The secret shows as stars, not as its text.
    EXPECT_EQ(ListRows(), (RowList{{"Name:", "mail"},
                                {"URL:", "http://mail.example"},
                                {"User ID:", "me"},
                                {"Password:", "********"},
                                {"Note:", "short note"},
                                {"Automatic Access:", "On"},
                                {"New Browser Window:", "Off"},
                                {"Date:", "3/4/2001"}}));
    // The view keeps the card whose rows it shows; the tests below rely on it to see that a
    // refresh put the same card back.
    EXPECT_EQ(List()->GetShownCard(), pCard);
    // Whatever the screen font, the labels are not cut.
    const QFontMetrics fm(Rows().font());
    // Each label is measured in the control's own font against the width of column 0.
    for (int r = 0; r < Rows().GetItemCount(); ++r) {
        EXPECT_LE(fm.horizontalAdvance(QString::fromStdString(Rows().GetItemText(r, 0))), Rows().GetColumnWidth(0))
            << Rows().GetItemText(r, 0);
    }
}

TEST_F(ListViewTest, OtherCardHasSixRowsAndAnEmptySecretShowsNoStars) {
    // The note is 61 characters: 50 'w', a blank, then 10 'x'. The row shows the first 50 followed
    // by "...", and the empty secret leaves its row empty rather than showing stars.
    AddCards({{"Bank Accounts", "First Bank", "", std::string(50, 'w') + " " + std::string(10, 'x')}});
    SelectCard("Bank Accounts", 0);
    EXPECT_EQ(ListRows(), (RowList{{"Bank:", "First Bank"},
                                {"Branch Number:", ""},
                                {"Account Holder:", ""},
                                {"Account Number:", ""},
                                {"Note:", std::string(50, 'w') + "..."},
                                {"Date:", "3/4/2001"}}));
}

// Selecting a category node rather than a card empties the rows and leaves the view with no card.
TEST_F(ListViewTest, CategorySelectionEmptiesTheList) {
    AddCards({{"WWW Pages", "mail"}});
    SelectCard("WWW Pages", 0);
    ASSERT_GT(Rows().GetItemCount(), 0);
    Tree()->SelectTreeItem(CategoryNode("Bank Accounts"));
    fwtest::ProcessEvents();
    EXPECT_EQ(Rows().GetItemCount(), 0);
    EXPECT_EQ(List()->GetShownCard(), nullptr);
}

// Rows 5 and 6 of a browser card toggle their attribute in place; twice is back where it was.
struct ToggleCase {
    // Used only to name the test instance.
    const char* name;
    // The row to double-click: 5 for automatic access, 6 for the new window.
    int nRow;
    // Pointer to the CCard getter that reads the attribute back, called as (pCard->*c.get)().
    int32_t (CCard::*get)() const;
};

class AttributeToggleTest : public ListViewTest, public ::testing::WithParamInterface<ToggleCase> {};

// An FTP card starts with both attributes at 0. The first double click sets one to 1 and shows On;
// the second sets it back to 0 and shows Off. The document stays modified after the second click,
// and neither click opens a dialog.
TEST_P(AttributeToggleTest, TwiceIsBackAndTheDocumentIsModified) {
    const ToggleCase& c = GetParam();
    CCard* pCard = AddCards({{"FTP Servers", "files"}})[0];
    SelectCard("FTP Servers", 0);
    DoubleClick(c.nRow);
    EXPECT_EQ((pCard->*c.get)(), 1);
    EXPECT_TRUE(m_pDoc->IsModified());
    // The list was refreshed and shows the card again.
    EXPECT_EQ(List()->GetShownCard(), pCard);
    EXPECT_EQ(Rows().GetItemText(c.nRow, 1), "On");
    DoubleClick(c.nRow);
    EXPECT_EQ((pCard->*c.get)(), 0);
    EXPECT_EQ(Rows().GetItemText(c.nRow, 1), "Off");
    EXPECT_TRUE(m_pDoc->IsModified());
    EXPECT_TRUE(m_runner.m_dialogCaptions.empty());
}

// The lambda names each instance by ToggleCase::name, so a failure reads as .../AutomaticAccess or
// .../NewBrowserWindow.
INSTANTIATE_TEST_SUITE_P(ListRows, AttributeToggleTest,
                         ::testing::Values(ToggleCase{"AutomaticAccess", 5, &CCard::GetAutoAccess},
                                           ToggleCase{"NewBrowserWindow", 6, &CCard::GetNewWindow}),
                         [](const auto& info) { return std::string(info.param.name); });

// Row 4 of a bank card is its note; the note keeps its CRLF line break when it is handed to the
// dialog.
TEST_F(ListViewTest, NoteRowEditsTheNote) {
    CCard* pCard = AddCards({{"Bank Accounts", "savings", "", "old\r\nnote"}})[0];
    SelectCard("Bank Accounts", 0);
    // Handlers are queued before the click and run in order as each dialog opens; returning IDOK
    // accepts what was typed. The caption "Note " ends with a blank.
    m_runner.m_dialogHandlers.push_back([](CDialog& dlg) {
        EXPECT_EQ(dlg.GetWindowText(), "Note ");
        EXPECT_EQ(dlg.GetDlgItemText(IDC_NOTE_TEXT), "old\r\nnote");
        TypeInto(dlg, IDC_NOTE_TEXT, "new note");
        return fw::IDOK;
    });
    DoubleClick(4);
    EXPECT_EQ(pCard->GetNote(), "new note");
    EXPECT_TRUE(m_pDoc->IsModified());
    // The row shows the new note once the list has been refreshed.
    EXPECT_EQ(Rows().GetItemText(4, 1), "new note");
}

// The tree sorts by text, the array keeps its order: the card comes back by its index.
TEST_F(ListViewTest, EditReselectsTheSameCardByIndex) {
    // Array order is beta (index 0), Alpha (index 1); the tree lists Alpha first.
    auto cards = AddCards({{"Login Accounts", "beta"}, {"Login Accounts", "Alpha"}});
    SelectCard("Login Accounts", 1);  // "Alpha", shown first
    ASSERT_EQ(SelectedText(), "Alpha");
    m_runner.m_dialogHandlers.push_back([](CDialog& dlg) {
        EXPECT_EQ(dlg.GetWindowText(), "Edit Card");
        EXPECT_EQ(dlg.GetDlgItemText(IDC_FIELD1), "Alpha");
        TypeInto(dlg, IDC_FIELD1, "zeta");  // now shown last
        return fw::IDOK;
    });
    // Row 0 is the card's name and opens the card dialog.
    DoubleClick(0);
    EXPECT_EQ(cards[1]->GetField1(), "zeta");
    // The edit leaves the card's date as it was.
    EXPECT_EQ(cards[1]->GetDate(), "3/4/2001");
    EXPECT_TRUE(m_pDoc->IsModified());
    // After the rename, "zeta" sorts last, so reselecting by tree position would pick the other
    // card. The selection instead carries item data 1, the card's array index, and the tree is the
    // active view again.
    EXPECT_EQ(SelectedIndex(), 1);
    EXPECT_EQ(SelectedText(), "zeta");
    EXPECT_EQ(List()->GetShownCard(), cards[1]);
    EXPECT_EQ(Child()->GetActiveView(), Tree());
}

// Every row but the note and the attributes opens the card dialog; Cancel changes nothing, the refresh
// still runs.
class CardDialogRowTest : public ListViewTest, public ::testing::WithParamInterface<std::pair<const char*, int>> {};

// The list is made active first, so the last check shows that the tree gets the focus back even
// after Cancel. Text typed before Cancel must not reach the card.
TEST_P(CardDialogRowTest, CancelOnlyRefreshes) {
    const auto [category, nRow] = GetParam();
    AddCards({{category, "first"}, {category, "second"}});
    SelectCard(category, 1);
    ActivateList();
    m_runner.m_dialogHandlers.push_back([](CDialog& dlg) {
        TypeInto(dlg, IDC_FIELD1, "typed");
        return fw::IDCANCEL;
    });
    DoubleClick(nRow);
    EXPECT_EQ(m_runner.m_dialogCaptions, std::vector<std::string>{"Edit Card"});
    EXPECT_FALSE(m_pDoc->IsModified());
    EXPECT_EQ(m_pDoc->FindCategoryArray(category)->GetCard(1)->GetField1(), "second");
    EXPECT_EQ(SelectedIndex(), 1);
    EXPECT_EQ(Child()->GetActiveView(), Tree());
}

// Rows 0, 3 and 7 of a browser card are its name, secret and date; rows 2 and 5 of a bank card are
// its account holder and date.
INSTANTIATE_TEST_SUITE_P(ListRows, CardDialogRowTest,
                         ::testing::Values(std::pair{"WWW Pages", 0}, std::pair{"WWW Pages", 3},
                                           std::pair{"WWW Pages", 7}, std::pair{"Bank Accounts", 2},
                                           std::pair{"Bank Accounts", 5}));

// A double click off any item opens nothing and keeps the selection. This holds first with a card
// shown, then with a category selected and no rows.
TEST_F(ListViewTest, DoubleClickOnNothingOnlyRefreshes) {
    AddCards({{"WWW Pages", "site"}});
    SelectCard("WWW Pages", 0);
    DoubleClick(-1);
    EXPECT_TRUE(m_runner.m_dialogCaptions.empty());
    EXPECT_FALSE(m_pDoc->IsModified());
    EXPECT_EQ(SelectedText(), "site");

    Tree()->SelectTreeItem(CategoryNode("Bank Accounts"));
    fwtest::ProcessEvents();
    DoubleClick(-1);  // empty list
    EXPECT_TRUE(m_runner.m_dialogCaptions.empty());
    EXPECT_EQ(Selected(), CategoryNode("Bank Accounts"));
}

TEST_F(ListViewTest, NotIntelX86ChangesNothingAndReselects) {
    m_pApp->m_bNonIntelProcessor = 1;
    CCard* pCard = AddCards({{"WWW Pages", "site"}})[0];
    SelectCard("WWW Pages", 0);
    // With the flag set, neither the name row, the note row nor the automatic-access row does
    // anything: no dialog opens and nothing toggles. The card is still shown again afterwards.
    for (const int nRow : {0, 4, 5}) {
        DoubleClick(nRow);
    }
    EXPECT_TRUE(m_runner.m_dialogCaptions.empty());
    EXPECT_EQ(pCard->GetAutoAccess(), 0);
    EXPECT_FALSE(m_pDoc->IsModified());
    EXPECT_EQ(List()->GetShownCard(), pCard);
}

// Row 2, the user ID, gives no popup. Row 3, the secret, gives one disabled item with command 0
// that holds the secret in clear, its "&" kept as written.
TEST_F(ListViewTest, RightClickOnTheSecretShowsItInADisabledItem) {
    AddCards({{"Credit Cards", "visa", "12&34"}});
    SelectCard("Credit Cards", 0);
    RightClick(2);
    EXPECT_TRUE(m_runner.m_popups.empty());
    RightClick(3);
    ASSERT_EQ(m_runner.m_popups.size(), 1u);
    const fw::PopupMenuRequest& popup = m_runner.m_popups[0];
    ASSERT_EQ(popup.items.size(), 1u);
    EXPECT_EQ(popup.items[0].text, "12&34");
    EXPECT_TRUE(popup.items[0].disabled);
    EXPECT_EQ(popup.items[0].command, 0);
    QPoint row;
    ASSERT_TRUE(Rows().GetItemPosition(3, row));
    // GetItemPosition gives the row in client coordinates; the popup's are on the screen, 80 to
    // the right of the row's corner.
    row = Rows().ClientToScreen(row);
    EXPECT_EQ(popup.x, row.x() + 80);
    EXPECT_EQ(popup.y, row.y());
    EXPECT_EQ(popup.owner, List());
    EXPECT_FALSE(m_pDoc->IsModified());

    // With a category selected the list has no row 3, so no second popup is asked for.
    Tree()->SelectTreeItem(CategoryNode("Credit Cards"));
    fwtest::ProcessEvents();
    RightClick(3);  // nothing shown
    EXPECT_EQ(m_runner.m_popups.size(), 1u);
}

}  // namespace
}  // namespace cardstest

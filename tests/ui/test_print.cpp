// Printing every card of a document: printed to a PDF file through the real view code and read back with
// pdftotext, and the preview as its buttons and the frame around it behave.
#include "tests/ui/cards_fixture.h"
#include "tests/ui/print_fixture.h"

#include "framework/profile.h"
#include "framework/toolbar.h"

#include <QAction>
#include <QMenu>
#include <QTimer>
#include <filesystem>

using namespace cardstest;
using namespace printtest;

namespace {

// Fields left out of a brace list start empty, so {"WWW Pages", "site"} is a whole card.
struct FullCard {
    std::string category;
    std::string field1, field2 = {}, field3 = {}, field4 = {}, note = {};
};

class Printing : public CCardsFixture {
protected:
    // Each test starts with the application's printer reset and with ATM cards and notes printed,
    // and turns off only what it checks.
    void SetUp() override {
        CCardsFixture::SetUp();
        ResetAppPrinter();
        m_pMain->m_bPrintATM = 1;
        m_pMain->m_bPrintNotes = 1;
    }

    // Appends each card to its category's array in the order given, then updates the views so the
    // tree shows them. It clears the modified flag so a test that checks IsModified starts from
    // false.
    void Add(const std::vector<FullCard>& cards) {
        for (const FullCard& spec : cards) {
            auto pCard = std::make_unique<CCard>();
            pCard->SetCategory(spec.category);
            pCard->SetField1(spec.field1);
            pCard->SetField2(spec.field2);
            pCard->SetField3(spec.field3);
            pCard->SetField4(spec.field4);
            pCard->SetNote(spec.note);
            m_pDoc->FindCategoryArray(spec.category)->AddCard(std::move(pCard));
        }
        m_pDoc->UpdateAllViews(nullptr);
        m_pDoc->SetModifiedFlag(false);
        fwtest::ProcessEvents();
    }

    void AddMany(const std::string& category, int nCount) {
        std::vector<FullCard> cards;
        for (int i = 0; i < nCount; ++i) {
            // Names the cards card0, card1, ... and gives each its own secret, so every card is a
            // distinct block of the same category.
            cards.push_back({category, "card" + std::to_string(i), "addr", "user", "pw" + std::to_string(i), "note"});
        }
        Add(cards);
    }

    std::string Pdf() const { return m_strDir + "/out.pdf"; }

    // File > Print with the tree active, printed to the PDF file.
    bool Print(QPageLayout::Orientation orientation = QPageLayout::Portrait) {
        // A PDF left by an earlier print is removed first, so a print that writes nothing cannot
        // pass on an old file. The queued handler sends the job to that file in the given
        // orientation. The tree is activated because printing works only from it. Returns whether
        // the command was handled.
        std::filesystem::remove(Pdf());
        m_runner.m_printDialogHandlers.push_back(PrintToFile(Pdf(), orientation));
        ActivateTree();
        return Send(ID_FILE_PRINT);
    }

    // The lines of all pages that name a category: the first line of each card block.
    std::vector<std::string> CategoryLines() const {
        std::vector<std::string> names;
        for (const std::string& page : LayoutPages(Pdf())) {
            for (const std::string& line : Lines(page)) {
                const std::string text = Trim(line);
                // FindCategoryIndex is negative for any text that is not exactly a category name,
                // so field values and the header are skipped.
                if (FindCategoryIndex(text) >= 0) {
                    names.push_back(text);
                }
            }
        }
        return names;
    }
};

// --- what is printed, and in which order --------------------------------------------------------------------

struct OrderCase {
    const char* pszName;
    int32_t bPrintAtm;
    std::vector<std::string> expected;
};

class PrintOrder : public Printing, public ::testing::WithParamInterface<OrderCase> {};

// Cards are added out of tree order yet print in the tree's order. The ATM category prints only
// when the flag is exactly 1: the instance with 2 leaves it out, as 0 does.
TEST_P(PrintOrder, FollowsTheTreeAndPrintsAtmCardsOnlyWhenAsked) {
    Add({{"Personal Data", "me"},
         {"ATM/PIN Cards", "bank card"},
         {"Credit Cards", "visa"},
         {"POP Accounts", "pop"},
         {"WWW Pages", "site"},
         {"Login Accounts", "login"}});
    m_pMain->m_bPrintATM = GetParam().bPrintAtm;
    ASSERT_TRUE(Print());
    EXPECT_EQ(CategoryLines(), GetParam().expected);
    // The cards collected for the job are dropped once it is done.
    EXPECT_TRUE(Tree()->m_printCards.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Atm, PrintOrder,
    ::testing::Values(OrderCase{"On",
                                1,
                                {"WWW Pages", "Login Accounts", "POP Accounts", "Credit Cards", "ATM/PIN Cards",
                                 "Personal Data"}},
                      OrderCase{"Off",
                                0,
                                {"WWW Pages", "Login Accounts", "POP Accounts", "Credit Cards", "Personal Data"}},
                      OrderCase{"TwoIsOff",
                                2,
                                {"WWW Pages", "Login Accounts", "POP Accounts", "Credit Cards", "Personal Data"}}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return info.param.pszName; });

TEST_F(Printing, KeepsTheArrayOrderWithinACategoryWhileTheTreeSortsIt) {
    // Array order is beta, Alpha; the tree shows Alpha first, yet beta is printed above it.
    Add({{"WWW Pages", "beta"}, {"WWW Pages", "Alpha"}});
    CTreeCtrl& tree = Tree()->GetTreeCtrl();
    ASSERT_EQ(tree.GetItemText(tree.GetChildItem(CategoryNode("WWW Pages"))), "Alpha");
    ASSERT_TRUE(Print());
    const std::vector<std::string> pages = LayoutPages(Pdf());
    ASSERT_EQ(pages.size(), 1u);
    const size_t nBeta = pages[0].find("beta");
    const size_t nAlpha = pages[0].find("Alpha");
    ASSERT_NE(nBeta, std::string::npos);
    ASSERT_NE(nAlpha, std::string::npos);
    EXPECT_LT(nBeta, nAlpha);
}

struct ColumnCase {
    // Used only to name the instance.
    const char* pszName;
    std::string category;
    // The label of field 4, which holds the secret.
    std::string label4;
    // The length in characters of the category's longest label, e.g. 9 for "Password:".
    int nLongestLabel;
};

class Columns : public Printing, public ::testing::WithParamInterface<ColumnCase> {};

TEST_P(Columns, ValuesStartTheLongestLabelsWidthRightOfTheLabelsAndTheSecretIsInClear) {
    const ColumnCase& param = GetParam();
    // Field 4 gets a distinct value so its position can be found among the words.
    Add({{param.category, "first", "second", "third", "S3cretValue"}});
    ASSERT_TRUE(Print());
    const std::vector<Page> pages = WordPages(Pdf());
    ASSERT_EQ(pages.size(), 1u);
    const Word* pLabel = FindWord(pages[0], param.label4);
    const Word* pValue = FindWord(pages[0], "S3cretValue");
    const Word* pFirst = FindWord(pages[0], "first");
    ASSERT_TRUE(pLabel && pValue && pFirst);
    // The widest character, from the printer's pixels (half an inch is the left margin) to points.
    const double dPointsPerPixel = 36.0 / Tree()->m_rectPrint.left();
    const double dWidest = Tree()->m_nCharWidth * dPointsPerPixel;
    // The value column starts the longest label's length, in widest characters, right of the label
    // column. For "Password:" that is 9 × the widest character's width in points, within half a
    // point. Field 1's value starts on the same column.
    EXPECT_NEAR(pValue->xMin - pLabel->xMin, param.nLongestLabel * dWidest, 0.5);
    EXPECT_NEAR(pFirst->xMin, pValue->xMin, 0.5);
}

INSTANTIATE_TEST_SUITE_P(Categories, Columns,
                         ::testing::Values(ColumnCase{"Www", "WWW Pages", "Password:", 9},
                                           ColumnCase{"Membership", "Membership Numbers", "Number:", 13}),
                         [](const ::testing::TestParamInfo<ColumnCase>& info) { return info.param.pszName; });

struct NoteCase {
    // Used only to name the instance.
    const char* pszName;
    std::string note;
    // Notes print only when this is exactly 1.
    int32_t bPrintNotes;
    std::string first;   // the line under "Notes"
    std::string second;  // the line under that
};

// 69 characters stay within the limit of 70 and print on one line.
const std::string kNote69(69, 'n');
// A blank at 65 is the last one before the limit of 70, which falls inside the word after it.
const std::string kNote100 = std::string(65, 'i') + " abcdefghij " + std::string(22, 'z');

class Notes : public Printing, public ::testing::WithParamInterface<NoteCase> {};

TEST_P(Notes, PrintOnOneOrTwoLinesUnderTheirLabelOnlyWhenAsked) {
    const NoteCase& param = GetParam();
    // Two cards of one category, so the gap between their field 4 values measures one card's
    // height.
    Add({{"Software Keys", "editor", "", "", "KEY", param.note}, {"Software Keys", "game", "", "", "KEY2", "x"}});
    m_pMain->m_bPrintNotes = param.bPrintNotes;
    ASSERT_TRUE(Print());
    const std::vector<std::string> pages = LayoutPages(Pdf());
    ASSERT_EQ(pages.size(), 1u);
    const std::vector<std::string> lines = Lines(pages[0]);
    // Stays at lines.size() when no line reads "Notes".
    size_t nNotes = lines.size();
    for (size_t i = 0; i < lines.size(); ++i) {
        if (Trim(lines[i]) == "Notes") {
            nNotes = i;
            break;
        }
    }
    if (param.bPrintNotes != 1) {
        EXPECT_EQ(nNotes, lines.size());
    } else {
        // Two lines must follow "Notes"; the second is empty for a note of one line.
        ASSERT_LT(nNotes + 2, lines.size());
        EXPECT_EQ(Trim(lines[nNotes + 1]), param.first);
        EXPECT_EQ(Trim(lines[nNotes + 2]), param.second);
    }

    // Cards stand six line heights apart, nine with their notes.
    const std::vector<Page> words = WordPages(Pdf());
    ASSERT_EQ(words.size(), 1u);
    const Word* pKey1 = FindWord(words[0], "KEY");
    const Word* pKey2 = FindWord(words[0], "KEY2");
    const Word* pFirst = FindWord(words[0], "editor");
    ASSERT_TRUE(pKey1 && pKey2 && pFirst);
    // Field 1 and field 4 are three line heights apart, which gives the height of one line on this
    // page.
    const double dLine = (pKey1->yMin - pFirst->yMin) / 3;  // field 1 to field 4
    // With notes each card block takes 9 lines, without them 6. If a line is 12 points, KEY2
    // stands 108 points below KEY with notes and 72 without.
    EXPECT_NEAR((pKey2->yMin - pKey1->yMin) / dLine, param.bPrintNotes == 1 ? 9 : 6, 0.05);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Notes,
    ::testing::Values(NoteCase{"OneLine", kNote69, 1, kNote69, ""},
                      NoteCase{"TwoLines", kNote100, 1, std::string(65, 'i'), "abcdefghij " + std::string(22, 'z')},
                      NoteCase{"Off", kNote100, 0, "", ""}),
    [](const ::testing::TestParamInfo<NoteCase>& info) { return info.param.pszName; });

struct CutCase {
    const char* pszName;
    // The value given to the card as field 4.
    std::string field;
    // The text expected on the page after the cut.
    std::string printed;
};

class FieldCut : public Printing, public ::testing::WithParamInterface<CutCase> {};

TEST_P(FieldCut, PrintsTheFirst127BytesNeverHalfACharacter) {
    // The category with the shortest labels leaves the most room for the value on the line.
    Add({{"E-Mail Contacts", "someone", "", "", GetParam().field}});
    ASSERT_TRUE(Print());
    const std::vector<Page> pages = WordPages(Pdf());
    ASSERT_EQ(pages.size(), 1u);
    // The cut value has to be found as a word on the page.
    EXPECT_NE(FindWord(pages[0], GetParam().printed), nullptr);
}

// Joins n copies of s.
std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        out += s;
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Cases, FieldCut,
                         ::testing::Values(CutCase{"Ascii", std::string(200, 'i'), std::string(127, 'i')},
                                           CutCase{"Utf8", Repeat("\xC3\xA9", 100), Repeat("\xC3\xA9", 63)}),
                         [](const ::testing::TestParamInfo<CutCase>& info) { return info.param.pszName; });

// Any pixel darker than middle gray counts as ink, so a page with nothing drawn on it has none.
bool HasInk(const QImage& image) {
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (qGray(image.pixel(x, y)) < 128) {
                return true;
            }
        }
    }
    return false;
}

// --- pages ---------------------------------------------------------------------------------------------------

// The cards of one printed page, counted by their category lines.
int CardsOn(const Page& page, const std::string& category) {
    int n = 0;
    for (const Word& word : page.words) {
        // Counts words equal to the category's first word, e.g. "Bank" for "Bank Accounts", as the
        // text splits at blanks. A name without a blank is used whole, since find returns npos and
        // substr then takes all of it.
        n += word.text == category.substr(0, category.find(' ')) ? 1 : 0;
    }
    return n;
}

// The number of cards on the first page sets the expected page count, whatever the paper in use.
TEST_F(Printing, PagesHoldWhatFitsAboveTheFooterInPortraitAndLandscape) {
    AddMany("Bank Accounts", 23);
    int nPerPage[2] = {0, 0};
    for (int o = 0; o < 2; ++o) {
        const auto orientation = o == 0 ? QPageLayout::Portrait : QPageLayout::Landscape;
        ASSERT_TRUE(Print(orientation));
        const std::vector<Page> pages = WordPages(Pdf());
        ASSERT_FALSE(pages.empty());
        const int nFirst = CardsOn(pages[0], "Bank Accounts");
        ASSERT_GT(nFirst, 0);
        nPerPage[o] = nFirst;
        // Ceiling division: with 10 cards per page, 23 cards need (23 + 9) / 10 = 3 pages.
        EXPECT_EQ(pages.size(), static_cast<size_t>((23 + nFirst - 1) / nFirst));
        int nTotal = 0;
        for (size_t p = 0; p < pages.size(); ++p) {
            const Page& page = pages[p];
            nTotal += CardsOn(page, "Bank Accounts");
            if (p + 1 < pages.size()) {
                // Every page but the last is full.
                EXPECT_EQ(CardsOn(page, "Bank Accounts"), nFirst);
            }
            // Header and footer on every page; the page number in digits only.
            const Word* pProduct = FindWord(page, "Quorrel");
            // pProduct is the header's first word. The title and the footer's date end at the same
            // right edge, within a point.
            const Word* pTitle = FindWord(page, m_pDoc->GetTitle());
            const Word* pNumber = FindWord(page, std::to_string(p + 1));
            const Word* pDate = FindWord(page, "1/2/2003");
            ASSERT_TRUE(pProduct && pTitle && pNumber && pDate) << "page " << p + 1;
            EXPECT_NEAR(pTitle->xMax, pDate->xMax, 1.0);
            // Every card line above the footer, everything on the paper.
            for (const Word& word : page.words) {
                // Words below the header, other than the page number and the date, must end above
                // the footer's top.
                if (&word != pNumber && &word != pDate && word.yMin > pProduct->yMax) {
                    EXPECT_LT(word.yMax, pDate->yMin) << word.text << " on page " << p + 1;
                }
                // Nothing may fall off the paper.
                EXPECT_GE(word.xMin, 0);
                EXPECT_LE(word.xMax, page.width);
                EXPECT_LE(word.yMax, page.height);
            }
        }
        EXPECT_EQ(nTotal, 23);
    }
    // A landscape page is shorter, so it holds fewer cards.
    EXPECT_LT(nPerPage[1], nPerPage[0]);

    // An exact multiple of the cards per page ends with a full page, never an empty one.
    const int nPages = (23 + nPerPage[0] - 1) / nPerPage[0];
    // Adds cards up to an exact multiple: at 10 per page, 3 pages take 30, so 7 more are added and
    // the last page must be full.
    AddMany("Bank Accounts", nPages * nPerPage[0] - 23);
    ASSERT_TRUE(Print());
    const std::vector<Page> pages = WordPages(Pdf());
    ASSERT_EQ(pages.size(), static_cast<size_t>(nPages));
    EXPECT_EQ(CardsOn(pages.back(), "Bank Accounts"), nPerPage[0]);
}

// A title too long for the header still ends at the right margin and starts inside the paper.
TEST_F(Printing, ALongTitleEndsAtTheRightMarginAndStaysOnThePage) {
    Add({{"WWW Pages", "site"}});
    const std::string strTitle = "a-really-long-card-file-name-that-goes-on-and-on-and-on-for-a-while.qrf";
    m_pDoc->SetTitle(strTitle);
    ASSERT_TRUE(Print());
    const std::vector<Page> pages = WordPages(Pdf());
    ASSERT_EQ(pages.size(), 1u);
    const Word* pTitle = FindWord(pages[0], strTitle);
    const Word* pDate = FindWord(pages[0], "1/2/2003");
    ASSERT_TRUE(pTitle && pDate);
    EXPECT_NEAR(pTitle->xMax, pDate->xMax, 1.0);
    EXPECT_GT(pTitle->xMin, 0);
}

TEST_F(Printing, NothingToPrintSaysSoInsteadOfSendingAnEmptyJob) {
    Add({{"ATM/PIN Cards", "bank card"}});
    // With ATM printing off, a document whose only card is an ATM card has nothing to print.
    m_pMain->m_bPrintATM = 0;
    ActivateTree();
    // The command stays enabled; the check happens when it runs, giving a message instead of the
    // print dialog, and no file is written.
    ASSERT_TRUE(m_pMain->IsCommandEnabled(ID_FILE_PRINT));
    EXPECT_TRUE(Send(ID_FILE_PRINT));
    EXPECT_EQ(m_runner.MessageTexts(), std::vector<std::string>{"There are no cards to print."});
    EXPECT_EQ(m_runner.m_nPrintDialogs, 0);
    EXPECT_FALSE(std::filesystem::exists(Pdf()));

    // The preview shows one blank page with its header and footer.
    unsigned nPages = 0;
    QImage page;
    // The preview handler runs while the preview is open; returning Closed ends it.
    m_runner.m_previewHandlers.push_back([&](CPrintPreview& preview) {
        nPages = preview.GetPageCount();
        page = preview.RenderPage(1, 400);
        return fw::PreviewEnd::Closed;
    });
    EXPECT_TRUE(Send(ID_PRINT_PREVIEW));
    EXPECT_EQ(nPages, 1u);
    ASSERT_FALSE(page.isNull());
    // The top tenth of the page image, where the header is drawn, must have ink.
    EXPECT_TRUE(HasInk(page.copy(0, 0, page.width(), page.height() / 10))) << "no header";
    EXPECT_TRUE(Tree()->m_printCards.empty());
}

TEST_F(Printing, APrinterThatCannotStartIsReported) {
    Add({{"WWW Pages", "site"}});
    // A folder that does not exist, so the job cannot start.
    m_runner.m_printDialogHandlers.push_back(PrintToFile(m_strDir + "/no/such/folder/out.pdf", QPageLayout::Portrait));
    ActivateTree();
    EXPECT_TRUE(Send(ID_FILE_PRINT));
    EXPECT_EQ(m_runner.MessageTexts(), std::vector<std::string>{"Could not start print job."});
    EXPECT_TRUE(Tree()->m_printCards.empty());
}

// No handler is queued for the print dialog, so the dialog is counted but nothing is printed and
// no message is shown.
TEST_F(Printing, ACancelledPrintDialogPrintsNothing) {
    Add({{"WWW Pages", "site"}});
    ActivateTree();
    EXPECT_TRUE(Send(ID_FILE_PRINT));
    EXPECT_EQ(m_runner.m_nPrintDialogs, 1);
    EXPECT_TRUE(m_runner.m_messages.empty());
    EXPECT_TRUE(Tree()->m_printCards.empty());
}

// With the card list active, print is disabled and the command is not handled; activating the tree
// enables it again.
TEST_F(Printing, PrintActsOnlyWhileTheTreeIsTheActiveView) {
    Add({{"WWW Pages", "site"}});
    ActivateList();
    EXPECT_FALSE(m_pMain->IsCommandEnabled(ID_FILE_PRINT));
    EXPECT_FALSE(Send(ID_FILE_PRINT));
    EXPECT_EQ(m_runner.m_nPrintDialogs, 0);
    ActivateTree();
    EXPECT_TRUE(m_pMain->IsCommandEnabled(ID_FILE_PRINT));
}

TEST_F(Printing, PrintSetupShowsThePageSetupDialog) {
    Add({{"WWW Pages", "site"}});
    ASSERT_TRUE(m_pMain->IsCommandEnabled(ID_FILE_PRINT_SETUP));
    EXPECT_TRUE(Send(ID_FILE_PRINT_SETUP));
    EXPECT_EQ(m_runner.m_nPageSetupDialogs, 1);
}

// --- the preview ----------------------------------------------------------------------------------------------

TEST_F(Printing, PreviewHidesTheBarsAndTheCloseItemOnlyWhileItRuns) {
    // Twelve cards give the preview something to gather while it runs.
    AddMany("WWW Pages", 12);
    ActivateTree();
    QMenu* pSystem = Child()->GetSystemMenu();
    ASSERT_NE(pSystem, nullptr);
    auto closeVisible = [pSystem] {
        for (QAction* pAction : pSystem->actions()) {
            // Removing '&' strips the menu mnemonic before comparing the text.
            if (pAction->text().remove('&') == "Close") {
                return pAction->isVisible();
            }
        }
        return false;
    };
    ASSERT_TRUE(closeVisible());
    // These start from the values the checks reject, so a handler that never runs fails the test.
    bool bToolbarDuring = true, bDialogBarDuring = true, bCloseDuring = true;
    size_t nListDuring = 0;
    unsigned nPages = 0;
    m_runner.m_previewHandlers.push_back([&](CPrintPreview& preview) {
        bToolbarDuring = m_pMain->m_wndToolBar.isVisibleTo(m_pMain);
        bDialogBarDuring = m_pMain->m_wndStatusDialogBar.isVisibleTo(m_pMain);
        bCloseDuring = closeVisible();
        // While the preview runs, the cards to print are gathered. When it ends they are gone, and
        // the toolbar, the dialog bar and Close are back.
        nListDuring = Tree()->m_printCards.size();
        nPages = preview.GetPageCount();
        return fw::PreviewEnd::Closed;
    });
    EXPECT_TRUE(Send(ID_PRINT_PREVIEW));
    EXPECT_EQ(m_runner.m_nPreviews, 1);
    EXPECT_FALSE(bToolbarDuring);
    EXPECT_FALSE(bDialogBarDuring);
    EXPECT_FALSE(bCloseDuring);
    EXPECT_EQ(nListDuring, 12u);
    EXPECT_EQ(nPages, static_cast<unsigned>(Tree()->m_nPageCount));
    EXPECT_TRUE(m_pMain->m_wndToolBar.isVisibleTo(m_pMain));
    EXPECT_TRUE(m_pMain->m_wndStatusDialogBar.isVisibleTo(m_pMain));
    EXPECT_TRUE(closeVisible());
    EXPECT_TRUE(Tree()->m_printCards.empty());
}

// A preview started from the card list draws nothing on its page.
TEST_F(Printing, PreviewOfTheCardListShowsEmptyPagesAndGivesTheBarsBack) {
    Add({{"WWW Pages", "site"}});
    ActivateList();
    QImage page;
    m_runner.m_previewHandlers.push_back([&](CPrintPreview& preview) {
        page = preview.RenderPage(1, 300);
        return fw::PreviewEnd::Closed;
    });
    EXPECT_TRUE(Send(ID_PRINT_PREVIEW));
    EXPECT_EQ(m_runner.m_nPreviews, 1);
    ASSERT_FALSE(page.isNull());
    EXPECT_FALSE(HasInk(page));
    EXPECT_TRUE(m_pMain->m_wndToolBar.isVisibleTo(m_pMain));
    EXPECT_TRUE(m_pMain->m_wndStatusDialogBar.isVisibleTo(m_pMain));
}

TEST_F(Printing, PrintInThePreviewClosesItAndPrints) {
    Add({{"WWW Pages", "site"}});
    ActivateTree();
    // Returning Print ends the preview and goes on to the print dialog, whose handler writes a
    // one-page PDF.
    m_runner.m_previewHandlers.push_back([](CPrintPreview&) { return fw::PreviewEnd::Print; });
    m_runner.m_printDialogHandlers.push_back(PrintToFile(Pdf(), QPageLayout::Portrait));
    EXPECT_TRUE(Send(ID_PRINT_PREVIEW));
    EXPECT_EQ(m_runner.m_nPrintDialogs, 1);
    ASSERT_EQ(LayoutPages(Pdf()).size(), 1u);
    EXPECT_TRUE(Tree()->m_printCards.empty());
}

TEST_F(Printing, PreviewButtonsWalkThePagesAndTwoPagesAreRememberedAtExit) {
    AddMany("WWW Pages", 40);
    ActivateTree();
    // 0 stored here gives a preview that shows one page at a time.
    m_pApp->m_nNumPreviewPages = 0;
    std::vector<unsigned> walk;
    int nShown = 0;
    m_runner.m_previewHandlers.push_back([&](CPrintPreview& preview) {
        nShown = preview.GetPagesShown();
        const unsigned nCount = preview.GetPageCount();
        // One NextPage more than there are pages shows that it stops on the last page. So walk[0]
        // equals the page count, and PrevPage then steps back one.
        for (unsigned i = 0; i < nCount + 1; ++i) {
            preview.NextPage();
        }
        walk.push_back(preview.GetCurrentPage());
        preview.PrevPage();
        walk.push_back(preview.GetCurrentPage());
        // The count itself, which must be at least 2 for the step back to mean anything.
        walk.push_back(nCount);
        // Switching to two pages is kept in m_nNumPreviewPages when the preview closes, and the
        // next preview opens with two pages.
        preview.TogglePages();
        return fw::PreviewEnd::Closed;
    });
    EXPECT_TRUE(Send(ID_PRINT_PREVIEW));
    ASSERT_EQ(walk.size(), 3u);
    EXPECT_GE(walk[2], 2u);
    EXPECT_EQ(nShown, 1);
    EXPECT_EQ(walk[0], walk[2]);
    EXPECT_EQ(walk[1], walk[2] - 1);
    EXPECT_EQ(m_pApp->m_nNumPreviewPages, 2);

    m_runner.m_previewHandlers.push_back([&](CPrintPreview& preview) {
        nShown = preview.GetPagesShown();
        return fw::PreviewEnd::Closed;
    });
    EXPECT_TRUE(Send(ID_PRINT_PREVIEW));
    EXPECT_EQ(nShown, 2);
    // Saving writes the count under Settings/PreviewPages.
    m_pApp->SaveStdProfileSettings();
    EXPECT_EQ(m_pApp->GetProfileInt("Settings", "PreviewPages", 0), 2u);
}

}  // namespace

namespace {

// The preview as the program shows it: its own window and event loop, closed by its buttons.
class CShownPreviewRunner : public fw::CScriptedRunner {
public:
    // Runs the preview's own modal loop instead of the scripted handlers, while a timer polls
    // every 10 ms. Once a page has been painted, it records the count and presses Print or Close.
    // The 10 s single shot closes a preview that never paints, so the test cannot hang.
    fw::PreviewEnd RunPreview(CPrintPreview& preview) override {
        QTimer timer;
        // With the preview as context object, the connection is dropped when the preview is
        // destroyed.
        QObject::connect(&timer, &QTimer::timeout, &preview, [this, &preview] {
            if (preview.GetPagesPainted() > 0) {
                m_nPainted = preview.GetPagesPainted();
                m_bPrint ? preview.Print() : preview.Close();
            }
        });
        timer.start(10);
        QTimer::singleShot(10000, &preview, [&preview] { preview.Close(); });
        return preview.RunModal();
    }
    // Whether the button pressed is Print rather than Close.
    bool m_bPrint = false;
    // Pages painted when the button was pressed; stays 0 if nothing was painted.
    int m_nPainted = 0;
};

TEST_F(Printing, TheShownPreviewPaintsItsPagesAndEndsByItsButtons) {
    AddMany("WWW Pages", 30);
    ActivateTree();
    // shown takes the place of the fixture's runner while scope lives, so its own counters are the
    // ones checked.
    CShownPreviewRunner shown;
    shown.m_printDialogHandlers.push_back(PrintToFile(Pdf(), QPageLayout::Portrait));
    const fw::CScopedRunner scope(shown);
    EXPECT_TRUE(Send(ID_PRINT_PREVIEW));
    EXPECT_GT(shown.m_nPainted, 0);
    EXPECT_EQ(shown.m_nPrintDialogs, 0);
    // The second run presses Print, which gives one print dialog and a PDF with as many pages as
    // the tree counted.
    shown.m_bPrint = true;
    EXPECT_TRUE(Send(ID_PRINT_PREVIEW));
    EXPECT_EQ(shown.m_nPrintDialogs, 1);
    EXPECT_EQ(LayoutPages(Pdf()).size(), static_cast<size_t>(Tree()->m_nPageCount));
    EXPECT_TRUE(m_pMain->m_wndToolBar.isVisibleTo(m_pMain));
}

}  // namespace

// The print switches of the command line, end to end through QuorrelMain: the file opened without a
// window, every card printed (to a PDF file here), the exit status and the messages on standard error.
#include "tests/app/doc_fixture.h"
#include "tests/app/frame_fixture.h"
#include "tests/ui/print_fixture.h"

#include <filesystem>

namespace frametest {
namespace {

// strPrinter holds the printer name for --print-to and the output path for --print-to-pdf, as in
// the PrintToPdf case, where it is "o.pdf".
struct SwitchCase {
    const char* pszName;
    std::vector<std::string> args;
    QuorrelCommandLine::Action action;
    QuorrelCommandLine::PrintTo printTo;
    std::string strPrinter;
    std::string strFile;
};

class PrintSwitches : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(PrintSwitches, AreParsedWithTheirValues) {
    // The program name goes first, as argv[0], before the switches of the case.
    std::vector<std::string> args{"quorrel"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    const QuorrelCommandLine cmdLine = ParseQuorrelCommandLine(args);
    EXPECT_EQ(cmdLine.action, GetParam().action);
    // For Error cases only a non-empty error text is checked; the other fields are not compared.
    if (GetParam().action == QuorrelCommandLine::Run) {
        EXPECT_EQ(cmdLine.printTo, GetParam().printTo);
        EXPECT_EQ(cmdLine.strPrinter, GetParam().strPrinter);
        EXPECT_EQ(cmdLine.strPrintFile, GetParam().strFile);
    } else {
        EXPECT_FALSE(cmdLine.strError.empty());
    }
}

using PT = QuorrelCommandLine::PrintTo;
// Each case's pszName becomes the name of its test.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrintSwitches,
    ::testing::Values(
        SwitchCase{"Print", {"--print", "a.qrf"}, QuorrelCommandLine::Run, PT::DefaultPrinter, "", "a.qrf"},
        SwitchCase{"PrintTo", {"--print-to", "office", "a b.qrf"}, QuorrelCommandLine::Run, PT::Printer, "office",
                   "a b.qrf"},
        SwitchCase{"PrintToPdf", {"--print-to-pdf", "o.pdf", "c.qre"}, QuorrelCommandLine::Run, PT::Pdf, "o.pdf",
                   "c.qre"},
        SwitchCase{"PrintWithoutFile", {"--print"}, QuorrelCommandLine::Error, PT::None, "", ""},
        SwitchCase{"PrintToWithoutFile", {"--print-to", "office"}, QuorrelCommandLine::Error, PT::None, "", ""},
        SwitchCase{"PdfWithoutFile", {"--print-to-pdf", "o.pdf"}, QuorrelCommandLine::Error, PT::None, "", ""}),
    [](const ::testing::TestParamInfo<SwitchCase>& info) { return info.param.pszName; });

class PrintFromCommandLine : public CFrameFixture {
protected:
    void SetUp() override {
        CFrameFixture::SetUp();
        // The printer of the app is reset so that no printer state carries over from an earlier
        // test.
        printtest::ResetAppPrinter();
    }

    // QuorrelMain with these arguments; standard error in m_strErr.
    int Main(std::vector<std::string> args) {
        // argv points into the strings of args, so args must stay alive until QuorrelMain returns.
        // The list ends with a null pointer, as a C main expects.
        args.insert(args.begin(), "quorrel");
        std::vector<char*> argv;
        for (std::string& arg : args) {
            argv.push_back(arg.data());
        }
        argv.push_back(nullptr);
        ::testing::internal::CaptureStderr();
        // Only the output during QuorrelMain is captured.
        const int nExit = QuorrelMain(static_cast<int>(args.size()), argv.data());
        m_strErr = ::testing::internal::GetCapturedStderr();
        // Events left after the main function are processed before the test looks at the output
        // file.
        fwtest::ProcessEvents();
        return nExit;
    }

    std::string Pdf() const { return PathOf("out.pdf"); }

    // Every page's text in one.
    std::string PrintedText() const {
        std::string text;
        // The pages are joined in order, so a search can find text on any page.
        for (const std::string& page : printtest::LayoutPages(Pdf())) {
            text += page;
        }
        return text;
    }

    std::string m_strErr;
};

TEST_F(PrintFromCommandLine, WritesEveryCardToAPdfFileWithoutAWindow) {
    WritePlainCardFile(PathOf("cards.qrf"), {"mail", "shop"});
    EXPECT_EQ(Main({"--print-to-pdf", Pdf(), PathOf("cards.qrf")}), 0);
    EXPECT_EQ(m_strErr, "");
    EXPECT_TRUE(m_runner.m_messages.empty());
    EXPECT_EQ(m_runner.m_nPrintDialogs, 0);
    const std::string text = PrintedText();
    EXPECT_NE(text.find("mail"), std::string::npos);
    EXPECT_NE(text.find("shop"), std::string::npos);
    // The printed text also contains the name of the card file.
    EXPECT_NE(text.find("cards.qrf"), std::string::npos);
    // No main window is left after printing from the command line.
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
}

struct PasswordCase {
    const char* pszName;
    std::optional<std::string> typed;  // nullopt: the prompt cancelled
    int nExit;
    std::string strErr;
};

class EncryptedPrint : public PrintFromCommandLine, public ::testing::WithParamInterface<PasswordCase> {};

TEST_P(EncryptedPrint, AsksForThePasswordAsOpeningDoes) {
    doctest::WriteFileBytes(PathOf("secret.qre"), doctest::MakeCardFile("open sesame"));
    // The password prompt is either answered with the case's password or cancelled.
    m_runner.m_dialogHandlers.push_back(GetParam().typed ? doctest::EnterPassword(*GetParam().typed)
                                                         : doctest::Cancel());
    EXPECT_EQ(Main({"--print-to-pdf", Pdf(), PathOf("secret.qre")}), GetParam().nExit);
    // Exactly one dialog appears, even for a wrong password, so the prompt is not repeated.
    EXPECT_EQ(m_runner.m_dialogCaptions.size(), 1u);
    // Only the start of standard error is compared; in the Cancelled case that is just "quorrel:
    // ".
    EXPECT_EQ(m_strErr.substr(0, GetParam().strErr.size()), GetParam().strErr);
    if (GetParam().nExit == 0) {
        // The secret field is printed in clear.
        EXPECT_NE(PrintedText().find("hunter22"), std::string::npos);
    } else {
        // A failed print leaves no PDF file behind.
        EXPECT_FALSE(std::filesystem::exists(Pdf()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EncryptedPrint,
    ::testing::Values(PasswordCase{"Right", "open sesame", 0, ""},
                      PasswordCase{"Wrong", "open sesame!", 1, "quorrel: Password not correct,try again.\n"},
                      PasswordCase{"Cancelled", std::nullopt, 1, "quorrel: "}),
    [](const ::testing::TestParamInfo<PasswordCase>& info) { return info.param.pszName; });

// Three failures run in turn, and each call of Main replaces m_strErr.
TEST_F(PrintFromCommandLine, NoCardToPrintOrNoFileEndsWithAMessageAndStatusOne) {
    // Only an ATM card, and "Print ATM" off in the settings: nothing to print.
    CCardStore store;
    auto pCard = std::make_unique<CCard>();
    pCard->SetCategory("ATM/PIN Cards");
    pCard->SetField1("bank card");
    store.FindCategoryArray("ATM/PIN Cards")->AddCard(std::move(pCard));
    CMemorySink sink;
    ASSERT_TRUE(SavePlain(store, sink, [](const std::string&) {}));
    doctest::WriteFileBytes(PathOf("atm.qrf"), sink.m_bytes);
    // ATM printing is switched off in the settings before QuorrelMain runs, so the only card is
    // left out.
    settings::WriteInt(settings::kSectionPrint, settings::kKeyPrintAtm, 0);

    EXPECT_EQ(Main({"--print-to-pdf", Pdf(), PathOf("atm.qrf")}), 1);
    EXPECT_EQ(m_strErr, "quorrel: There are no cards to print.\n");
    EXPECT_FALSE(std::filesystem::exists(Pdf()));

    EXPECT_EQ(Main({"--print-to-pdf", Pdf(), PathOf("missing.qrf")}), 1);
    // rfind with position 0 matches only at the start, so this is a prefix test.
    EXPECT_EQ(m_strErr.rfind("quorrel: ", 0), 0u);
    EXPECT_NE(m_strErr.find("missing.qrf"), std::string::npos);

    // An unknown printer ends with status 1 and a message on standard error, and no message box.
    EXPECT_EQ(Main({"--print-to", "no-such-printer", PathOf("atm.qrf")}), 1);
    EXPECT_EQ(m_strErr, "quorrel: there is no printer named no-such-printer.\n");
    EXPECT_TRUE(m_runner.m_messages.empty());
}

}  // namespace
}  // namespace frametest

// The helper programs: the launch commands with their path rules, the help reader's message, and the
// start-up launches in their order.
#include "app/settings.h"
#include "internet/browsercontrol.h"
#include "res/resource.h"
#include "tests/app/frame_fixture.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace settings;

// Fixture for the helper commands: MakeProgram puts executable files where the settings can point,
// and Launched reads back, in order, what the main frame asked m_services to start.
class HelperLaunchTest : public frametest::CFrameFixture {
protected:
    // An executable file in the test's folder.
    std::string MakeProgram(const std::string& name) {
        const std::string path = PathOf(name);
        std::ofstream(path) << "#!/bin/sh\n";
        // permissions with owner_all replaces every permission bit with 0700, so the file is
        // executable by its owner and by no one else.
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        return path;
    }

    // Checks each recorded launch's arguments as it goes and returns only the program paths, so a
    // test compares a plain list of paths and still fails on unexpected arguments.
    std::vector<std::string> Launched() const {
        std::vector<std::string> programs;
        for (const fw::ProcessLaunch& launch : m_services.m_launches) {
            // Helpers start without arguments; the browser bridge is told its service and browser.
            if (launch.program == browser::BridgeProgram()) {
                // PathOf("browser") ties this check to the start-up test, which writes the browser
                // program under that name.
                EXPECT_EQ(launch.arguments, (std::vector<std::string>{"--service", "IExplore", PathOf("browser")}));
            } else {
                EXPECT_TRUE(launch.arguments.empty()) << launch.program;
            }
            programs.push_back(launch.program);
        }
        return programs;
    }
};

TEST_F(HelperLaunchTest, EachCommandStartsItsOwnProgramExactlyAndFailsSilently) {
    struct Case {
        int nCommand;
        const char* key;
    };
    const Case cases[] = {
        {ID_LAUNCH_EMAIL, kKeyMailPath},
        {ID_LAUNCH_FTP, kKeyFtpPath},
        {ID_LAUNCH_LOGIN, kKeyTelnetPath},
        {ID_LAUNCH_NEWS, kKeyNewsPath},
        {ID_HELP_READER, kKeyHelpPath},
    };
    for (const Case& c : cases) {
        // Appending ".bin" to the key gives each command its own file, so a command that started
        // another key's program fails the comparison below.
        WriteText(kSectionInternet, c.key, MakeProgram(std::string(c.key) + ".bin"));
    }
    ASSERT_TRUE(Start());
    for (const Case& c : cases) {
        // Cleared per command so that Launched() holds only this command's launches; a second
        // launch, or none, fails the check.
        m_services.m_launches.clear();
        // ASSERT stops the test here, because a disabled command would make the launch check below
        // meaningless.
        ASSERT_TRUE(m_pMain->IsCommandEnabled(c.nCommand)) << c.key;
        m_pMain->SendCommand(c.nCommand);
        EXPECT_EQ(Launched(), std::vector<std::string>{PathOf(std::string(c.key) + ".bin")}) << c.key;
    }
    // An empty path, or one without its file (no search, no extension added), starts nothing and says
    // nothing.
    m_pMain->m_strMailProgPath.clear();
    // The members are set directly because these commands use the copy read at start-up (see the
    // next test). The cases are an empty path, a path with no file behind it, and a bare "sh",
    // which a PATH search would find; all must be refused.
    m_pMain->m_strFtpPath = PathOf("FTP File Path");
    m_pMain->m_strTelnetPath = "sh";
    // Cleared so that only the three refused commands are looked at.
    m_services.m_launches.clear();
    for (int nCommand : {ID_LAUNCH_EMAIL, ID_LAUNCH_FTP, ID_LAUNCH_LOGIN}) {
        m_pMain->SendCommand(nCommand);
    }
    EXPECT_TRUE(Launched().empty());
    // Failing silently also means no message box.
    EXPECT_TRUE(m_runner.MessageTexts().empty());
}

TEST_F(HelperLaunchTest, HelpReaderRereadsItsPathWhileTheOthersKeepTheStartUpCopy) {
    const std::string oldNews = MakeProgram("news-old");
    WriteText(kSectionInternet, kKeyNewsPath, oldNews);
    WriteText(kSectionInternet, kKeyHelpPath, MakeProgram("reader-old"));
    ASSERT_TRUE(Start());
    // The Preferences dialog stores new paths.
    WriteText(kSectionInternet, kKeyNewsPath, MakeProgram("news-new"));
    WriteText(kSectionInternet, kKeyHelpPath, MakeProgram("reader-new"));
    // The paths changed after Start(). News still uses the path read at start-up, so oldNews is
    // launched, while the help reader reads the setting again when the command comes.
    m_pMain->SendCommand(ID_LAUNCH_NEWS);
    m_pMain->SendCommand(ID_HELP_READER);
    EXPECT_EQ(Launched(), (std::vector<std::string>{oldNews, PathOf("reader-new")}));
    // The reread also replaces the member, not just the launched path.
    EXPECT_EQ(m_pMain->m_strHelpProgPath, PathOf("reader-new"));
}

TEST_F(HelperLaunchTest, HelpReaderWithoutAPathSaysSoAndStartsNothing) {
    ASSERT_TRUE(Start());
    // The member points to an existing program, but no help path was ever written to the settings.
    // The command goes by the setting, so nothing starts and the member is emptied.
    m_pMain->m_strHelpProgPath = MakeProgram("stale-copy");
    m_pMain->SendCommand(ID_HELP_READER);
    EXPECT_TRUE(Launched().empty());
    ASSERT_EQ(m_runner.MessageTexts(),
              std::vector<std::string>{
                  "Acrobat Help Reader not installed, or path not set, go to preferences - path settings."});
    // One OK box, captioned with the program's name.
    EXPECT_EQ(m_runner.m_messages[0].caption, "Quorrel");
    EXPECT_EQ(m_runner.m_messages[0].type, static_cast<unsigned>(fw::MB_OK));
    EXPECT_EQ(m_pMain->m_strHelpProgPath, "");
}

TEST_F(HelperLaunchTest, StartUpLaunchesTheChosenHelpersInTheirOrder) {
    struct Case {
        std::string name;
        // The one-letter prefix picks the section (S for start-up, P for print), and the rest
        // after the slash is the key.
        std::vector<std::pair<std::string, uint32_t>> flags; // (section/key, value)
        std::vector<std::string> launched;
    };
    // The launched names are programs made below, in launch order; "<bridge>" is turned into the
    // bridge's path further down.
    const Case cases[] = {
        {"all", {{"S/Print Notes", 1}, {"S/Launch FTP", 1}, {"S/Launch Tel Net", 1}, {"S/Launch News Reader", 1}},
         {"mail", "ftp", "telnet", "news"}},
        {"none", {}, {}},
        // The e-mail flag is the start-up section's "Print Notes", not the print option of that name.
        {"print option", {{"P/Print Notes", 1}}, {}},
        {"only exactly 1", {{"S/Print Notes", 2}, {"S/Launch FTP", 1}}, {"ftp"}},
        {"news alone", {{"S/Launch News Reader", 1}}, {"news"}},
        // The browser, second, through the bridge that speaks for it.
        {"with the browser", {{"S/Print Notes", 1}, {"S/Launch Web Browser", 1}, {"S/Launch News Reader", 1}},
         {"mail", "<bridge>", "news"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Start() runs the start-up launches once, so each case rebuilds the fixture before
        // writing its own settings and starting again.
        TearDown();
        SetUp();
        // Emptied so that only this case's launches and messages are checked.
        m_services.m_launches.clear();
        m_runner.m_messages.clear();
        WriteText(kSectionInternet, kKeyMailPath, MakeProgram("mail"));
        WriteText(kSectionInternet, kKeyFtpPath, MakeProgram("ftp"));
        WriteText(kSectionInternet, kKeyTelnetPath, MakeProgram("telnet"));
        WriteText(kSectionInternet, kKeyNewsPath, MakeProgram("news"));
        WriteText(kSectionInternet, kKeyExplorerPath, MakeProgram("browser"));
        // The browser is also entered in m_services.m_programs; Launched() expects the bridge's
        // last argument to be this same path.
        m_services.m_programs.insert(PathOf("browser"));
        for (const auto& [where, value] : c.flags) {
            // For example, "S/Launch FTP" writes key "Launch FTP" to kSectionStartUp, and "P/Print
            // Notes" writes "Print Notes" to kSectionPrint.
            WriteInt(where[0] == 'S' ? kSectionStartUp : kSectionPrint, where.substr(2), value);
        }
        ASSERT_TRUE(Start());
        std::vector<std::string> expected;
        for (const std::string& name : c.launched) {
            expected.push_back(name == "<bridge>" ? browser::BridgeProgram() : PathOf(name));
        }
        EXPECT_EQ(Launched(), expected);
        // No case may show a message at start-up.
        EXPECT_EQ(m_runner.MessageTexts(), std::vector<std::string>{});
    }
}

} // namespace

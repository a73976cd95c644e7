// The first start: the browsers are looked for on PATH and their paths stored; later starts leave them.
#include "app/pathdiscovery.h"
#include "app/settings.h"
#include "tests/app/frame_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace settings;

// Each Start() here is a first start, because SetUp writes the first-start flag back to 0. SetUp
// also saves PATH, which MakePath overwrites and TearDown restores.
class PathDiscoveryTest : public frametest::CFrameFixture {
protected:
    void SetUp() override {
        CFrameFixture::SetUp();
        const char* pPath = std::getenv("PATH");
        m_strSavedPath = pPath ? pPath : "";
        WriteInt(pathdiscovery::kSectionSettings, pathdiscovery::kKeyFirstStartDone, 0);
    }
    void TearDown() override {
        ::setenv("PATH", m_strSavedPath.c_str(), 1);
        CFrameFixture::TearDown();
    }

    // Files "folder/name" made under the test's folder (executable unless the name ends in "-plain"),
    // and PATH set to the listed folders.
    void MakePath(const std::vector<std::string>& files, const std::vector<std::string>& folders) {
        // A name ending in "-plain" loses that suffix and is made readable only by its owner, so
        // it exists but cannot be run. For example, "a/chromium-plain" creates "a/chromium" with
        // owner_read.
        for (const std::string& file : files) {
            const std::string path = PathOf(file);
            std::filesystem::create_directories(std::filesystem::path(path).parent_path());
            const bool bPlain = file.size() > 6 && file.substr(file.size() - 6) == "-plain";
            const std::string real = bPlain ? path.substr(0, path.size() - 6) : path;
            std::ofstream(real) << "#!/bin/sh\n";
            std::filesystem::permissions(real, bPlain ? std::filesystem::perms::owner_read
                                                      : std::filesystem::perms::owner_all);
        }
        // The folders are joined with ':' in their given order, and the whole PATH is replaced, so
        // browsers installed on this machine are not found. For example, {"a", "b"} gives
        // "<dir>/a:<dir>/b".
        std::string strPath;
        for (const std::string& folder : folders) {
            strPath += (strPath.empty() ? "" : ":") + PathOf(folder);
        }
        ::setenv("PATH", strPath.c_str(), 1);
    }

    std::string m_strSavedPath;
};

TEST_F(PathDiscoveryTest, TheFirstStartStoresTheBrowsersFoundOnPath) {
    struct Case {
        std::string name;
        std::vector<std::string> files;
        std::string explorer;
        std::string netscape;
        bool bMessage;
    };
    // In "both", a/google-chrome comes first on PATH, yet b/chromium is expected: the order of
    // names wins over the order of folders.
    const Case cases[] = {
        {"Chromium only", {"a/chromium"}, "a/chromium", "", false},
        {"Firefox only", {"b/firefox"}, "", "b/firefox", false},
        {"none", {"a/chromium-plain", "b/opera"}, "", "", true},
        // Names are tried in their order, each in every folder.
        {"both", {"a/google-chrome", "b/chromium", "a/firefox", "b/firefox-esr"}, "b/chromium", "b/firefox-esr", false},
        {"later names", {"b/microsoft-edge-stable", "a/brave-browser"}, "a/brave-browser", "", false},
    };
    // TearDown and SetUp run again for each case, so every case starts with fresh settings and an
    // unset first-start flag.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        m_services.m_launches.clear();
        m_runner.m_messages.clear();
        MakePath(c.files, {"a", "b"});
        // What was stored before is written over; the help reader's stored path and the browser choice
        // are not touched.
        WriteText(kSectionInternet, kKeyExplorerPath, "old");
        WriteText(kSectionInternet, kKeyNetscapePath, "old");
        WriteText(kSectionInternet, kKeyHelpPath, "/opt/reader");
        ASSERT_TRUE(Start());
        // Expected paths are full paths under the test folder. The "unset" fallbacks below tell an
        // empty stored value apart from a key that was never written.
        const std::string explorer = c.explorer.empty() ? "" : PathOf(c.explorer);
        const std::string netscape = c.netscape.empty() ? "" : PathOf(c.netscape);
        EXPECT_EQ(ReadText(kSectionInternet, kKeyExplorerPath, "unset"), explorer);
        EXPECT_EQ(ReadText(kSectionInternet, kKeyNetscapePath, "unset"), netscape);
        EXPECT_EQ(m_pMain->m_strExplorerPath, explorer);
        EXPECT_EQ(m_pMain->m_strNetscapePath, netscape);
        EXPECT_EQ(m_pMain->m_strHelpProgPath, "");
        EXPECT_EQ(ReadText(kSectionInternet, kKeyHelpPath), "/opt/reader");
        // The fallback 77 coming back shows the browser choice was never written.
        EXPECT_EQ(ReadInt(kSectionInternet, kKeyChooseWebBrowser, 77), 77u);
        // When nothing runnable is found, exactly one error box is shown, owned by the main
        // window.
        if (c.bMessage) {
            ASSERT_EQ(m_runner.MessageTexts(), std::vector<std::string>{"No Webrowsers installed, please install."});
            EXPECT_EQ(m_runner.m_messages[0].caption, "Error");
            EXPECT_EQ(m_runner.m_messages[0].owner, static_cast<QWidget*>(m_pMain));
        } else {
            EXPECT_TRUE(m_runner.MessageTexts().empty());
        }
        EXPECT_FALSE(pathdiscovery::IsFirstStart());
    }
}

// The first start finds an empty folder and stores empty paths. The second start has a runnable
// a/chromium on PATH, but the flag is already set, so it shows no message and the empty path
// stays.
TEST_F(PathDiscoveryTest, LaterStartsLookForNothing) {
    MakePath({}, {"a"});
    ASSERT_TRUE(Start());
    EXPECT_EQ(m_runner.MessageTexts(), std::vector<std::string>{"No Webrowsers installed, please install."});
    // Closing the documents and dropping the app lets the next Start() build a new one from the
    // stored settings.
    m_pApp->CloseAllDocuments(true);
    m_pApp.reset();
    fwtest::ProcessEvents();
    m_runner.m_messages.clear();

    MakePath({"a/chromium"}, {"a"});
    ASSERT_TRUE(Start());
    EXPECT_TRUE(m_runner.MessageTexts().empty());
    EXPECT_EQ(ReadText(kSectionInternet, kKeyExplorerPath, "unset"), "");
    EXPECT_EQ(m_pMain->m_strExplorerPath, "");
}

} // namespace

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTemporaryDir>
#include <algorithm>

#include "tools/bridge/chromiumdriver.h"
#include "tools/bridge/driver.h"
#include "tools/bridge/items.h"

using bridge::ParseItem;

namespace {

using Fields = std::vector<std::optional<std::string>>;
const std::nullopt_t none = std::nullopt;

struct ItemCase {
    std::string item;
    Fields fields;
};

class BridgeItems : public testing::TestWithParam<ItemCase> {};

TEST_P(BridgeItems, SplitsAtCommasOutsideQuotes) {
    EXPECT_EQ(ParseItem(GetParam().item), GetParam().fields);
}

INSTANTIATE_TEST_SUITE_P(
    Items, BridgeItems,
    testing::Values(
        // The item Quorrel sends for OpenURL: address, no file, last window, flags, no form data, no type.
        ItemCase{"\"http://h/p\",,4294967295,0,,,Quorrel1",
                 Fields{"http://h/p", none, "4294967295", "0", none, none, "Quorrel1"}},
        ItemCase{"\"a\\\"b\",,0,0,,,P", Fields{"a\"b", none, "0", "0", none, none, "P"}},
        ItemCase{"\"x, y\",\"\"", Fields{"x, y", none}}, // a comma inside quotes; "" is missing
        ItemCase{"\"back\\slash\"", Fields{"back\\slash"}}, ItemCase{"", Fields{none}},
        ItemCase{"0,0", Fields{"0", "0"}}));

TEST(BridgeItems, RepliesAsTheVerbsWriteThem) {
    EXPECT_EQ(bridge::QuoteText("say \"hi\""), "\"say \\\"hi\\\"\"");
    EXPECT_EQ(bridge::NumberReply(42), std::string("\x2A\0\0\0", 4));
    EXPECT_EQ(bridge::NumberReply(0xFFFFFFFFu), std::string(4, '\xFF'));
    EXPECT_EQ(bridge::FieldToNumber(std::string("4294967295")), 0xFFFFFFFFu);
    EXPECT_EQ(bridge::FieldToNumber(none), 0u);
}

TEST(BridgeItems, StripsCredentialsOnlyFromTheAuthority) {
    const std::pair<std::string, std::string> cases[] = {
        {"http://u:p@host/page", "http://host/page"},
        {"https://u%40x:p%2F%3A@host:8443/a@b", "https://host:8443/a@b"},
        {"ftp://user@files.example/", "ftp://files.example/"},
        {"http://host/path?mail=a@b", "http://host/path?mail=a@b"},
        {"http://host#frag@x", "http://host#frag@x"},
        {"mailto:someone@example.org", "mailto:someone@example.org"},
        {"host/page", "host/page"},
        {"", ""},
    };
    for (const auto& [in, out] : cases) {
        EXPECT_EQ(bridge::StripUserInfo(in), out) << in;
    }
}

TEST(BridgeDrivers, KnowsTheChromiumFamilyAndFirefoxByName) {
    using bridge::BrowserKind;
    const std::pair<std::string, BrowserKind> cases[] = {
        {"/usr/bin/chromium", BrowserKind::Chromium},
        {"google-chrome-stable", BrowserKind::Chromium},
        {"/opt/brave/brave-browser", BrowserKind::Chromium},
        {"microsoft-edge-stable", BrowserKind::Chromium},
        {"/usr/bin/firefox-esr", BrowserKind::Firefox},
        {"firefox", BrowserKind::Firefox},
        {"/usr/bin/lynx", BrowserKind::Other},
    };
    for (const auto& [program, kind] : cases) {
        EXPECT_EQ(bridge::KindOfBrowser(program), kind) << program;
    }
}

TEST(BridgeDrivers, ChromiumGetsAPipeAPrivateProfileAndAQuietNetwork) {
    for (const bool asRoot : {false, true}) {
        const auto args = bridge::CChromiumDriver::BrowserArguments("/p", {"--headless=new"}, asRoot);
        for (const char* flag : {"--remote-debugging-pipe", "--user-data-dir=/p", "--no-first-run",
                                 "--disable-background-networking", "--disable-component-update",
                                 "--disable-sync", "--disable-quic", "--headless=new"}) {
            EXPECT_NE(std::find(args.begin(), args.end(), flag), args.end()) << flag;
        }
        EXPECT_EQ(std::find(args.begin(), args.end(), "--no-sandbox") != args.end(), asRoot);
        EXPECT_EQ(std::count_if(args.begin(), args.end(),
                                [](const std::string& a) { return a.find("remote-debugging-port") != std::string::npos; }),
                  0);
    }
}

TEST(BridgeDrivers, ProfileFolderIsPrivate) {
    QTemporaryDir dir;
    const std::string base = dir.path().toStdString() + "/data";
    ::setenv("XDG_DATA_HOME", base.c_str(), 1);
    ::mkdir(base.c_str(), 0755);
    ::mkdir((base + "/quorrel").c_str(), 0755); // left open by someone else: closed again
    const std::string folder = bridge::ProfileFolder("chromium-profile");
    ::unsetenv("XDG_DATA_HOME");
    ASSERT_EQ(folder, base + "/quorrel/chromium-profile");
    for (const std::string& path : {base + "/quorrel", folder}) {
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u) << path;
    }
}

} // namespace

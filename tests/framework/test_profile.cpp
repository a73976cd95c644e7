// The settings profile: the INI file's exact names, what reads give, and that a write never makes a
// file worse.
#include "framework/profile.h"
#include "tests/framework/fw_test_app.h"

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Reads a file's raw bytes. A missing file gives an empty string.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Writes the bytes exactly, replacing any earlier content. The tests use it to plant hand-made or
// damaged files.
void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Each test gets a fresh directory under the test config home and points the shared profile
// instance at Quorrel.ini inside it. TearDown clears the path before removing the directory, so
// the instance is left with no file.
class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the trailing XXXXXX in place, so pattern becomes the name of the
        // created directory.
        std::string pattern = fwtest::ConfigHome() + "/profile-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_strDir = pattern;
        m_strFile = m_strDir + "/Quorrel.ini";
        Profile().SetFilePath(m_strFile);
    }
    void TearDown() override {
        Profile().SetFilePath({});
        fs::remove_all(m_strDir);
    }
    static CProfile& Profile() { return CProfile::Instance(); }
    std::vector<std::string> DirEntries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(m_strDir)) {
            names.push_back(e.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string m_strDir;
    std::string m_strFile;
};

TEST_F(ProfileTest, LocationFollowsXdgConfigHomeAndRegistryKey) {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    const std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", m_strDir.c_str(), 1);
    // The path is fixed when SetLocation runs: XDG_CONFIG_HOME is restored right after, yet the
    // file stays under the test directory. The backslash in the key becomes a folder level.
    Profile().SetLocation("Marvane\\KestraneApp", "Quorrel");
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    EXPECT_EQ(Profile().GetFilePath(), m_strDir + "/Marvane/KestraneApp/Quorrel.ini");
    // Writing creates the missing folders and the file, which then holds only the section header
    // and the one key.
    EXPECT_TRUE(Profile().WriteProfileInt("Settings", "PreviewPages", 2));
    EXPECT_EQ(ReadFile(m_strDir + "/Marvane/KestraneApp/Quorrel.ini"), "[Settings]\nPreviewPages=2\n");
    // Settings name paths and may be private: the folders and the file are the user's alone.
    struct stat st {};
    // The mode is masked with 0777 so the file-type bits are ignored: folders must be 0700 and the
    // file 0600.
    ASSERT_EQ(stat((m_strDir + "/Marvane").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat(Profile().GetFilePath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(ProfileTest, MissingFileGivesEachCallersDefault) {
    // With no file, each call gets back its own default. A string read with no default gives an
    // empty string.
    EXPECT_EQ(Profile().GetProfileInt("Print Preferences", "Print ATM", 1), 1u);
    EXPECT_EQ(Profile().GetProfileInt("Print Preferences", "Print ATM", 0), 0u);
    EXPECT_EQ(Profile().GetProfileString("Internet Preferences", "Automatic Save", "10"), "10");
    EXPECT_EQ(Profile().GetProfileString("Internet Preferences", "Netscape File Path"), "");
    EXPECT_FALSE(fs::exists(m_strFile)); // reading never creates the file
}

TEST_F(ProfileTest, NamesAreWrittenExactlyWithTheirSpaces) {
    // Sections appear in the order they were first written, and keys are appended within their
    // section. Names keep their inner spaces, and there is no space around "=".
    EXPECT_TRUE(Profile().WriteProfileInt("Start Up Preferences", "Check Open Files", 1));
    EXPECT_TRUE(Profile().WriteProfileString("Internet Preferences", "Explorer File Path",
                                             "C:\\Program Files\\Internet Explorer\\IEXPLORE.EXE"));
    EXPECT_TRUE(Profile().WriteProfileInt("Start Up Preferences", "Print Notes", 0));
    EXPECT_TRUE(Profile().WriteProfileInt("Print Preferences", "Print Notes", 1));
    EXPECT_EQ(ReadFile(m_strFile), "[Start Up Preferences]\n"
                                   "Check Open Files=1\n"
                                   "Print Notes=0\n"
                                   "[Internet Preferences]\n"
                                   "Explorer File Path=C:\\Program Files\\Internet Explorer\\IEXPLORE.EXE\n"
                                   "[Print Preferences]\n"
                                   "Print Notes=1\n");
    // The same key in two sections stays two settings.
    EXPECT_EQ(Profile().GetProfileInt("Start Up Preferences", "Print Notes", 7), 0u);
    EXPECT_EQ(Profile().GetProfileInt("Print Preferences", "Print Notes", 7), 1u);
    // Names are case-sensitive and exact.
    EXPECT_EQ(Profile().GetProfileInt("start up preferences", "Check Open Files", 7), 7u);
    // A trailing space in a key name is kept, so the key does not match. Values are handled
    // differently: " 7 " below reads as 7.
    EXPECT_EQ(Profile().GetProfileInt("Start Up Preferences", "Check Open Files ", 7), 7u);
}

// Holds one stored text and what GetProfileInt returns for it when the default is 99. A result of
// 99 therefore means the text was rejected.
struct IntCase {
    const char* stored;
    uint32_t expected; // with default 99
};

// Joins the fixture to the parameters so each case gets its own fresh directory.
class ProfileIntTest : public ProfileTest, public ::testing::WithParamInterface<IntCase> {};

TEST_P(ProfileIntTest, StoredTextReadsAsIntegerOrDefault) {
    // The file is written by hand so the stored text is exactly the case's text, not what the
    // writer would produce.
    WriteFile(m_strFile, std::string("[Start Up Preferences]\nLaunch FTP=") + GetParam().stored + "\n");
    EXPECT_EQ(Profile().GetProfileInt("Start Up Preferences", "Launch FTP", 99), GetParam().expected);
}

// Values read as unsigned 32-bit: 4294967295 is accepted, while 4294967296 overflows and gives the
// default. A minus sign, letters, a trailing suffix, empty text and a hex prefix all give the
// default; spaces around the number are trimmed.
INSTANTIATE_TEST_SUITE_P(Values, ProfileIntTest,
                         ::testing::Values(IntCase{"1", 1}, IntCase{"0", 0},
                                           IntCase{"2", 2}, // a flag of 2 reads as 2; callers test for 1
                                           IntCase{"4294967295", 4294967295u}, IntCase{"4294967296", 99},
                                           IntCase{"-1", 99}, IntCase{"abc", 99}, IntCase{"12abc", 99},
                                           IntCase{" 7 ", 7}, IntCase{"", 99}, IntCase{"0x10", 99}));

class ProfileTextTest : public ProfileTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(ProfileTextTest, TextRoundTripsByteForByte) {
    const std::string value = GetParam();
    // The key written after the value must still read back, which shows the value did not spill
    // into the following line.
    ASSERT_TRUE(Profile().WriteProfileString("Internet Preferences", "Automatic Save", value));
    ASSERT_TRUE(Profile().WriteProfileString("Internet Preferences", "FTP File Path", "after"));
    // Through a fresh read of the file, not the copy in memory.
    Profile().SetFilePath(m_strFile);
    EXPECT_EQ(Profile().GetProfileString("Internet Preferences", "Automatic Save", "default"), value);
    EXPECT_EQ(Profile().GetProfileString("Internet Preferences", "FTP File Path"), "after");
}

// The cases cover an empty value, spaces at both ends, extra "=" signs, a trailing backslash,
// whole and unbalanced quotes, raw high bytes, mixed CR and LF, and text shaped like a section, a
// comment or an escape.
INSTANTIATE_TEST_SUITE_P(Values, ProfileTextTest,
                         ::testing::Values(std::string(""), std::string("10"), std::string("  padded  "),
                                           std::string("a=b=c"), std::string("C:\\temp\\"),
                                           std::string("\"C:\\Program Files\\x.exe\""), std::string("\"half"),
                                           std::string("caf\xE9 \x80\x9F\xFF"),
                                           std::string("line one\r\nline two\nthree\r"),
                                           std::string("[not a section]"), std::string("; not a comment"),
                                           std::string("\\n stays backslash n")));

TEST_F(ProfileTest, OnlyValuesWithLineBreaksAreEscapedInTheFile) {
    // Only a value with a line break is quoted, with the break written as \n. A backslash path
    // stays literal, with no quoting.
    ASSERT_TRUE(Profile().WriteProfileString("S", "Plain", "C:\\dir\\a.exe"));
    ASSERT_TRUE(Profile().WriteProfileString("S", "Broken", "a\nb"));
    EXPECT_EQ(ReadFile(m_strFile), "[S]\nPlain=C:\\dir\\a.exe\nBroken=\"a\\nb\"\n");
}

TEST_F(ProfileTest, ValuesAreReadAsTheyAreOnDiskNow) {
    // Each read goes back to the file rather than a copy in memory. An outside rewrite with a
    // value of another length is seen, and a deleted file gives the default.
    ASSERT_TRUE(Profile().WriteProfileString("Internet Preferences", "HelpProg File Path", "/old/reader"));
    EXPECT_EQ(Profile().GetProfileString("Internet Preferences", "HelpProg File Path"), "/old/reader");
    WriteFile(m_strFile, "[Internet Preferences]\nHelpProg File Path=/new/reader/of/another/length\n");
    EXPECT_EQ(Profile().GetProfileString("Internet Preferences", "HelpProg File Path"),
              "/new/reader/of/another/length");
    fs::remove(m_strFile);
    EXPECT_EQ(Profile().GetProfileString("Internet Preferences", "HelpProg File Path", "gone"), "gone");
}

TEST_F(ProfileTest, HandEditedFileKeepsCommentsAndAcceptsCrLf) {
    // CRLF input is read. On write, the comment, the blank line and the "#" line survive and every
    // line ends in LF; the new key goes after the section's last key, before the blank line.
    WriteFile(m_strFile,
              "; my settings\r\n[Print Preferences]\r\nPrint ATM=0\r\n\r\n# kept\r\n[Settings]\r\n");
    EXPECT_EQ(Profile().GetProfileInt("Print Preferences", "Print ATM", 1), 0u);
    ASSERT_TRUE(Profile().WriteProfileInt("Print Preferences", "Print Notes", 1));
    EXPECT_EQ(ReadFile(m_strFile),
              "; my settings\n[Print Preferences]\nPrint ATM=0\nPrint Notes=1\n\n# kept\n[Settings]\n");
}

TEST_F(ProfileTest, WriteReplacesTheFileWholeAndLeavesNoTemporaryFile) {
    ASSERT_TRUE(Profile().WriteProfileString("S", "K", std::string(10000, 'x')));
    // This sets a mode other than 0600, so the final check shows a rewrite keeps the existing
    // bits.
    chmod(m_strFile.c_str(), 0640);
    // A reader that opened the old file keeps reading the old file whole: the new one is renamed over it,
    // never written into it.
    const int fd = open(m_strFile.c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(Profile().WriteProfileString("S", "K", "short"));
    // The buffer is twice the size of the old file so one pread can take all of it. n is the
    // number of bytes actually read.
    std::string old(20000, '\0');
    const ssize_t n = pread(fd, old.data(), old.size(), 0);
    close(fd);
    ASSERT_GT(n, 0);
    old.resize(static_cast<size_t>(n));
    EXPECT_EQ(old, "[S]\nK=" + std::string(10000, 'x') + "\n");
    EXPECT_EQ(ReadFile(m_strFile), "[S]\nK=short\n");
    // The sorted listing shows the write left no temporary file behind.
    EXPECT_EQ(DirEntries(), std::vector<std::string>{"Quorrel.ini"});
    struct stat st {};
    ASSERT_EQ(stat(m_strFile.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u); // the user's own permission bits survive a rewrite
}

TEST_F(ProfileTest, DamagedFileGivesDefaultsAndIsMovedAsideWhole) {
    // A line that is no setting, or stray bytes, mark the whole file as damaged. Reads then ignore
    // even its valid "Print ATM=0" line and leave the file untouched.
    const std::string damaged = "[Print Preferences]\nPrint ATM=0\nthis line is no setting\n\x01\x02\xFF";
    WriteFile(m_strFile, damaged);
    EXPECT_EQ(Profile().GetProfileInt("Print Preferences", "Print ATM", 1), 1u);
    EXPECT_EQ(ReadFile(m_strFile), damaged); // reading leaves it alone

    // The first write moves the damaged file whole to ".damaged" and starts a fresh file holding
    // only the new key.
    ASSERT_TRUE(Profile().WriteProfileInt("Print Preferences", "Print Notes", 0));
    EXPECT_EQ(ReadFile(m_strFile + ".damaged"), damaged);
    EXPECT_EQ(ReadFile(m_strFile), "[Print Preferences]\nPrint Notes=0\n");
    EXPECT_EQ(Profile().GetProfileInt("Print Preferences", "Print Notes", 1), 0u);
}

TEST_F(ProfileTest, DamagedFileIsKeptWhenAnEarlierDamagedCopyExists) {
    // When ".damaged" already exists, nothing is moved and the write fails, so both files keep
    // their content. Reads still give defaults.
    WriteFile(m_strFile + ".damaged", "earlier");
    WriteFile(m_strFile, "[unclosed section\n");
    EXPECT_FALSE(Profile().WriteProfileInt("S", "K", 1));
    EXPECT_EQ(ReadFile(m_strFile + ".damaged"), "earlier");
    EXPECT_EQ(ReadFile(m_strFile), "[unclosed section\n");
    EXPECT_EQ(Profile().GetProfileInt("S", "K", 5), 5u);
}

TEST_F(ProfileTest, UnreadableFileGivesDefaultsAndIsNeverWrittenOver) {
    // A folder where the file should be: it exists but cannot be read as settings (root reads through
    // permission bits, so those would not show it).
    fs::create_directory(m_strFile);
    WriteFile(m_strFile + "/inside", "keep");
    // A directory in place of the file gives defaults on read. Writes and deletes fail, the
    // directory and its content are untouched, and no ".damaged" copy is made.
    EXPECT_EQ(Profile().GetProfileString("S", "K", "def"), "def");
    EXPECT_FALSE(Profile().WriteProfileString("S", "K", "v"));
    EXPECT_FALSE(Profile().DeleteProfileValue("S", "K"));
    EXPECT_TRUE(fs::is_directory(m_strFile));
    EXPECT_EQ(ReadFile(m_strFile + "/inside"), "keep");
    EXPECT_FALSE(fs::exists(m_strFile + ".damaged"));
}

TEST_F(ProfileTest, PipeInPlaceOfTheFileNeitherBlocksNorIsWrittenOver) {
    // Opening a pipe without a writer would wait for one for ever.
    ASSERT_EQ(mkfifo(m_strFile.c_str(), 0600), 0);
    // The read must return the default rather than wait on the pipe. The write fails, and lstat
    // shows the entry is still the pipe, not a file renamed over it.
    EXPECT_EQ(Profile().GetProfileInt("Print Preferences", "Print ATM", 1), 1u);
    EXPECT_FALSE(Profile().WriteProfileInt("Print Preferences", "Print ATM", 0));
    struct stat st {};
    ASSERT_EQ(lstat(m_strFile.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    EXPECT_EQ(DirEntries(), std::vector<std::string>{"Quorrel.ini"});
}

TEST_F(ProfileTest, FileOverOneMegabyteIsSetAsideLikeADamagedOne) {
    // Well-formed, but far larger than any settings the program writes.
    std::string large = "[Print Preferences]\nPrint ATM=0\n";
    // Adds comment lines until the size is over 1048576 bytes, since the loop runs while the size
    // is still at or under it.
    while (large.size() <= 1024 * 1024) {
        large += "; a comment line to make the file large\n";
    }
    WriteFile(m_strFile, large);
    // Even well-formed content is ignored at this size, and the first write sets the file aside
    // just as it does a damaged one.
    EXPECT_EQ(Profile().GetProfileInt("Print Preferences", "Print ATM", 1), 1u);
    ASSERT_TRUE(Profile().WriteProfileInt("Print Preferences", "Print Notes", 0));
    EXPECT_EQ(ReadFile(m_strFile + ".damaged"), large);
    EXPECT_EQ(ReadFile(m_strFile), "[Print Preferences]\nPrint Notes=0\n");
}

TEST_F(ProfileTest, NamesThatCannotReadBackAreRefused) {
    // Key names that could not be read back are refused: those with "=", an empty name, a section
    // shape, a comment shape or a line break. Empty or line-broken section names are refused too,
    // and a refusal creates no file.
    for (const std::string key : {"a=b", "", "[x]", ";x", "line\nbreak"}) {
        EXPECT_FALSE(Profile().WriteProfileInt("S", key, 1)) << key;
    }
    EXPECT_FALSE(Profile().WriteProfileInt("", "K", 1));
    EXPECT_FALSE(Profile().WriteProfileInt("a\nb", "K", 1));
    EXPECT_FALSE(fs::exists(m_strFile));
}

TEST_F(ProfileTest, DeletingValuesAndSections) {
    ASSERT_TRUE(Profile().WriteProfileString("Recent File List", "File1", "/a.qrf"));
    ASSERT_TRUE(Profile().WriteProfileString("Recent File List", "File2", "/b.qrf"));
    ASSERT_TRUE(Profile().WriteProfileInt("Settings", "PreviewPages", 1));
    // Deleting a value removes only that key. Deleting a section removes its header and all of its
    // keys, leaving only the other section in the file.
    EXPECT_TRUE(Profile().DeleteProfileValue("Recent File List", "File1"));
    EXPECT_EQ(Profile().GetProfileString("Recent File List", "File1", "none"), "none");
    EXPECT_EQ(Profile().GetProfileString("Recent File List", "File2"), "/b.qrf");
    EXPECT_TRUE(Profile().DeleteProfileSection("Recent File List"));
    EXPECT_EQ(ReadFile(m_strFile), "[Settings]\nPreviewPages=1\n");
}

TEST_F(ProfileTest, NoLocationMeansDefaultsAndFailedWrites) {
    // With no path set, reads give defaults and writes report failure.
    Profile().SetFilePath({});
    EXPECT_EQ(Profile().GetProfileInt("S", "K", 3), 3u);
    EXPECT_FALSE(Profile().WriteProfileInt("S", "K", 1));
}

} // namespace

// Saving through the temporary-and-rename writer: a save that fails at any byte leaves the old file whole.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "cardfile_fixtures.h"
#include "cardstore/cardfile.h"
#include "cardstore/safefile.h"

namespace {

using namespace fixtures;
namespace fs = std::filesystem;

// Each test gets its own fresh folder from mkdtemp, with cards.qrf inside it as the save target.
// TearDown resets both static test hooks of CSafeFileWriter, so a test that stops early cannot
// pass a byte limit or the named-temporary mode on to the next test, and then removes the folder.
class SafeFile : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the trailing XXXXXX in place, so the pattern must be a writable string,
        // and m_dir takes it only after the call succeeds.
        std::string pattern = (fs::temp_directory_path() / "quorrel-safefile-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        m_target = (m_dir / "cards.qrf").string();
    }
    void TearDown() override {
        CSafeFileWriter::SetFailAfterForTesting(std::nullopt);
        CSafeFileWriter::SetNamedTemporaryForTesting(false);
        fs::remove_all(m_dir);
    }

    // The file is written first and given its mode by chmod afterwards, so the resulting bits do
    // not depend on the umask. The temporary ofstream closes at the end of its statement, before
    // chmod runs.
    void WriteTarget(const Bytes& bytes, mode_t mode) const {
        std::ofstream(m_target, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        ASSERT_EQ(::chmod(m_target.c_str(), mode), 0);
    }
    // If the read fails, this records a non-fatal failure with the error text and returns empty
    // Bytes, so the caller's comparison still runs and reports a mismatch.
    Bytes ReadTarget() const {
        std::string error;
        auto bytes = ReadWholeFile(m_target, &error);
        EXPECT_TRUE(bytes) << error;
        return bytes.value_or(Bytes{});
    }
    // The 07777 mask keeps the permission bits plus the setuid, setgid and sticky bits, and drops
    // the file-type bits.
    mode_t ModeOf(const std::string& path) const {
        struct stat st {};
        EXPECT_EQ(::stat(path.c_str(), &st), 0);
        return st.st_mode & 07777;
    }
    // Lists every name in m_dir, including dot files, which is how leftover temporaries show up.
    // Iteration order is unspecified, so tests that compare two or more names sort them first.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_dir)) {
            names.push_back(entry.path().filename().string());
        }
        return names;
    }
    // A document with a few cards and a kept password, so either kind can be saved.
    static void Fill(CCardStore& store, unsigned seed) {
        // A fixed seed gives each test the same document on every run.
        std::mt19937 rng(seed);
        FillRandom(store, rng, 6);
        store.m_strPassword = "safe file password";
    }
    // Both savers write into any CByteSink, so a CMemorySink and a CSafeFileWriter receive the
    // same byte stream from the same store.
    static bool Save(CCardStore& store, CByteSink& sink, bool encrypted, MessageLog& log) {
        return encrypted ? SaveEncrypted(store, sink, log.Sink()) : SavePlain(store, sink, log.Sink());
    }

    fs::path m_dir;
    std::string m_target;
};

// Encrypted or plain; an unnamed temporary, or a named one as on file systems without them.
class FailingSave : public SafeFile, public ::testing::WithParamInterface<std::tuple<bool, bool>> {};

// A first save into memory gives the full length L. For each n from 0 to L-1 the writer is made to
// fail after n bytes: with L = 500 that means 500 failing saves, the last one missing a single
// byte. Each save and each Commit must fail, and the error must carry the ENOSPC text. The old
// file's bytes, its mode 0640 and its being the only entry must all survive.
TEST_P(FailingSave, FailureAtEveryByteKeepsTheOldFile) {
    const auto [encrypted, named] = GetParam();
    CSafeFileWriter::SetNamedTemporaryForTesting(named);
    const Bytes old = {'o', 'l', 'd', ' ', 'c', 'a', 'r', 'd', 's'};
    WriteTarget(old, 0640);
    CCardStore store;
    Fill(store, 21);
    CMemorySink whole;
    MessageLog ignored;
    ASSERT_TRUE(Save(store, whole, encrypted, ignored));

    for (uint64_t n = 0; n < whole.m_bytes.size(); ++n) {
        CSafeFileWriter::SetFailAfterForTesting(n);
        MessageLog log;
        {
            CSafeFileWriter writer;
            ASSERT_TRUE(writer.Open(m_target)) << writer.GetError();
            EXPECT_FALSE(Save(store, writer, encrypted, log)) << n;
            EXPECT_FALSE(writer.Commit()) << n;
            EXPECT_NE(writer.GetError().find(std::strerror(ENOSPC)), std::string::npos) << writer.GetError();
        }
        // Only a failure within the first kHeaderSize bytes is logged by the saver, as the heading
        // error. Later failures show up only through the false return value and the writer's error
        // text.
        EXPECT_EQ(log.messages, n < kHeaderSize ? std::vector<std::string>{"Write error, file heading."}
                                                : std::vector<std::string>{})
            << n;
        ASSERT_EQ(ReadTarget(), old) << "failed after " << n << " bytes";
        EXPECT_EQ(Entries(), std::vector<std::string>{"cards.qrf"}) << n;
        EXPECT_EQ(ModeOf(m_target), mode_t{0640});
    }

    // With room for every byte the save goes through and the file keeps its permission bits.
    CSafeFileWriter::SetFailAfterForTesting(whole.m_bytes.size());
    CSafeFileWriter writer;
    ASSERT_TRUE(writer.Open(m_target));
    ASSERT_TRUE(Save(store, writer, encrypted, ignored));
    ASSERT_TRUE(writer.Commit()) << writer.GetError();
    EXPECT_EQ(ReadTarget(), whole.m_bytes);
    EXPECT_EQ(ModeOf(m_target), mode_t{0640});
    EXPECT_EQ(Entries(), std::vector<std::string>{"cards.qrf"});
}

// Combining two Bools gives four cases, named for example PlainUnnamedTemporary or
// EncryptedNamedTemporary.
INSTANTIATE_TEST_SUITE_P(Kinds, FailingSave, ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) ? "Encrypted" : "Plain") +
                                    (std::get<1>(info.param) ? "NamedTemporary" : "UnnamedTemporary");
                         });

TEST_F(SafeFile, NewFileIsForItsOwnerOnly) {
    // With the umask at 0 nothing is filtered out, so a 0600 result can only come from the mode
    // the writer chooses itself.
    const mode_t oldMask = ::umask(0);
    CCardStore store;
    Fill(store, 22);
    CSafeFileWriter writer;
    ASSERT_TRUE(writer.Open(m_target));
    MessageLog log;
    ASSERT_TRUE(Save(store, writer, true, log));
    ASSERT_TRUE(writer.Commit());
    ::umask(oldMask);
    EXPECT_EQ(ModeOf(m_target), mode_t{0600});
}

// No old file exists here. The save fails after 40 bytes and the writer is destroyed without
// Commit, so neither the target nor any temporary may remain.
TEST_F(SafeFile, FailedSaveOfANewFileLeavesNothing) {
    CCardStore store;
    Fill(store, 23);
    CSafeFileWriter::SetFailAfterForTesting(40);
    {
        CSafeFileWriter writer;
        ASSERT_TRUE(writer.Open(m_target));
        MessageLog log;
        EXPECT_FALSE(Save(store, writer, false, log));
    }
    EXPECT_TRUE(Entries().empty());
}

// The write succeeds but Commit is never called, so destroying the writer alone must discard the
// new bytes.
TEST_F(SafeFile, UncommittedWriterLeavesTheOldFile) {
    WriteTarget({'k', 'e', 'e', 'p'}, 0600);
    {
        CSafeFileWriter writer;
        ASSERT_TRUE(writer.Open(m_target));
        const uint8_t bytes[] = {'n', 'e', 'w'};
        ASSERT_TRUE(writer.Write(bytes, sizeof bytes));
    }
    EXPECT_EQ(ReadTarget(), (Bytes{'k', 'e', 'e', 'p'}));
    EXPECT_EQ(Entries(), std::vector<std::string>{"cards.qrf"});
}

// Where the link points and whether that file exists yet: the save writes the file at the end of the
// links and leaves every link as it was.
struct LinkCase {
    // Also used as the test name by the instantiation's naming lambda.
    const char* name;
    std::vector<std::pair<std::string, std::string>> links; // link name -> what it holds, made in order
    const char* saveAs;                                     // the name saved under
    const char* written;                                    // the file that must hold the new bytes
    bool existing;                                          // whether that file exists before the save
};

class SavingThroughLinks : public SafeFile, public ::testing::WithParamInterface<LinkCase> {};

// Builds the links and optionally the final file, saves "new" under saveAs, and then checks four
// things: every link still holds its text, the final file has the new bytes, the mode is kept, and
// no ".tmp" name remains.
TEST_P(SavingThroughLinks, WritesTheLinkedFileAndKeepsTheLinks) {
    const LinkCase& c = GetParam();
    // The sub folder must exist before links are made inside it, such as sub/inner.qrf.
    fs::create_directory(m_dir / "sub");
    const std::string written = (m_dir / c.written).string();
    if (c.existing) {
        std::ofstream(written) << "old";
        ASSERT_EQ(::chmod(written.c_str(), 0640), 0);
    }
    for (const auto& [name, target] : c.links) {
        // symlink stores the target text unchanged, and that text resolves relative to the link's
        // own folder. So "../cards.qrf" placed in sub points at m_dir/cards.qrf.
        ASSERT_EQ(::symlink(target.c_str(), (m_dir / name).c_str()), 0) << name;
    }
    CSafeFileWriter writer;
    ASSERT_TRUE(writer.Open((m_dir / c.saveAs).string())) << writer.GetError();
    const uint8_t bytes[] = {'n', 'e', 'w'};
    ASSERT_TRUE(writer.Write(bytes, sizeof bytes));
    ASSERT_TRUE(writer.Commit()) << writer.GetError();

    for (const auto& [name, target] : c.links) {
        EXPECT_TRUE(fs::is_symlink(m_dir / name)) << name;
        EXPECT_EQ(fs::read_symlink(m_dir / name).string(), target) << name;
    }
    std::string error;
    EXPECT_EQ(ReadWholeFile(written, &error), (Bytes{'n', 'e', 'w'})) << error;
    // An existing file keeps its 0640, while a file the save creates gets the owner-only 0600.
    EXPECT_EQ(ModeOf(written), c.existing ? mode_t{0640} : mode_t{0600});
    // A temporary could sit beside the link or beside the final file, so both folders are
    // searched.
    for (const char* folder : {".", "sub"}) {
        for (const auto& entry : fs::directory_iterator(m_dir / folder)) {
            EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
        }
    }
}

// DanglingChain: outer.qrf leads to sub/inner.qrf, whose text new.qrf resolves inside sub, so the
// save must create sub/new.qrf.
INSTANTIATE_TEST_SUITE_P(
    Cases, SavingThroughLinks,
    ::testing::Values(
        LinkCase{"ToAFile", {{"link.qrf", "cards.qrf"}}, "link.qrf", "cards.qrf", true},
        LinkCase{"Dangling", {{"link.qrf", "cards.qrf"}}, "link.qrf", "cards.qrf", false},
        LinkCase{"DanglingIntoAFolder", {{"link.qrf", "sub/cards.qrf"}}, "link.qrf", "sub/cards.qrf", false},
        LinkCase{"ChainToAFile",
                 {{"sub/inner.qrf", "../cards.qrf"}, {"outer.qrf", "sub/inner.qrf"}},
                 "outer.qrf",
                 "cards.qrf",
                 true},
        LinkCase{"DanglingChain",
                 {{"sub/inner.qrf", "new.qrf"}, {"outer.qrf", "sub/inner.qrf"}},
                 "outer.qrf",
                 "sub/new.qrf",
                 false}),
    [](const auto& info) { return std::string(info.param.name); });

// a.qrf and b.qrf point at each other, so Open must fail and report the ELOOP text rather than
// follow the links forever.
TEST_F(SafeFile, ALoopOfLinksIsRefused) {
    ASSERT_EQ(::symlink("b.qrf", (m_dir / "a.qrf").c_str()), 0);
    ASSERT_EQ(::symlink("a.qrf", (m_dir / "b.qrf").c_str()), 0);
    CSafeFileWriter writer;
    EXPECT_FALSE(writer.Open((m_dir / "a.qrf").string()));
    EXPECT_NE(writer.GetError().find(std::strerror(ELOOP)), std::string::npos) << writer.GetError();
}

TEST_F(SafeFile, KeepsOwnerAndGroupWhereAllowed) {
    // Root may give the file to anyone; another user may keep a group of theirs.
    uid_t owner = ::geteuid();
    gid_t group = ::getegid();
    if (owner == 0) {
        owner = 4321;
        group = 8765;
    } else {
        // getgroups(0, nullptr) returns the count. The second call fills the vector, and its
        // result resizes it again; std::max turns an error result of -1 into an empty list.
        std::vector<gid_t> groups(static_cast<size_t>(std::max(::getgroups(0, nullptr), 0)));
        groups.resize(
            static_cast<size_t>(std::max(::getgroups(static_cast<int>(groups.size()), groups.data()), 0)));
        const auto other =
            std::find_if(groups.begin(), groups.end(), [](gid_t g) { return g != ::getegid(); });
        if (other == groups.end()) {
            GTEST_SKIP() << "this user belongs to one group only and may not give files away";
        }
        group = *other;
    }
    WriteTarget({'o', 'l', 'd'}, 0640);
    ASSERT_EQ(::chown(m_target.c_str(), owner, group), 0);
    ASSERT_EQ(::chmod(m_target.c_str(), 0640), 0);

    CSafeFileWriter writer;
    ASSERT_TRUE(writer.Open(m_target)) << writer.GetError();
    const uint8_t bytes[] = {'n', 'e', 'w'};
    ASSERT_TRUE(writer.Write(bytes, sizeof bytes));
    ASSERT_TRUE(writer.Commit()) << writer.GetError();

    struct stat st {};
    ASSERT_EQ(::stat(m_target.c_str(), &st), 0);
    // Commit replaced the file, yet the uid, gid and mode must match what the old file had.
    EXPECT_EQ(st.st_uid, owner);
    EXPECT_EQ(st.st_gid, group);
    EXPECT_EQ(st.st_mode & 07777, mode_t{0640});
    EXPECT_EQ(ReadTarget(), (Bytes{'n', 'e', 'w'}));
}

// The leftover has the name shape of the writer's own named temporaries, while the foreign file
// does not. Opening a writer must delete only the leftover, never a temporary another writer still
// holds, and never a name that is not its own.
TEST_F(SafeFile, ALeftoverGoesAtTheNextSaveButALiveOneStays) {
    WriteTarget({'o', 'l', 'd'}, 0600);
    // What a save killed with a named temporary leaves: a file no process holds.
    const std::string leftover = (m_dir / ".cards.qrf.0123456789ab.tmp").string();
    std::ofstream(leftover) << "cards in clear";
    const std::string foreign = (m_dir / ".cards.qrf.notours.tmp").string();
    std::ofstream(foreign) << "some other file";

    // A save still writing its named temporary.
    CSafeFileWriter::SetNamedTemporaryForTesting(true);
    CSafeFileWriter live;
    ASSERT_TRUE(live.Open(m_target));
    // Turning the hook off affects only writers opened later; live keeps its named temporary.
    CSafeFileWriter::SetNamedTemporaryForTesting(false);
    EXPECT_FALSE(fs::exists(leftover));
    // Three names remain at this point: cards.qrf, the foreign file and live's temporary.
    EXPECT_EQ(Entries().size(), 3u); // the card file, the other file and the live temporary

    CSafeFileWriter other;
    // This Open runs the same cleanup as live's did, and must skip live's temporary because a
    // writer is still using it. Abort then discards only other's own temporary.
    ASSERT_TRUE(other.Open(m_target));
    other.Abort();
    const uint8_t bytes[] = {'n', 'e', 'w'};
    ASSERT_TRUE(live.Write(bytes, sizeof bytes));
    ASSERT_TRUE(live.Commit()) << live.GetError();
    EXPECT_EQ(ReadTarget(), (Bytes{'n', 'e', 'w'}));
    std::vector<std::string> entries = Entries();
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{".cards.qrf.notours.tmp", "cards.qrf"}));
}

// Saves the two documents over the target one after the other until the process is killed.
[[noreturn]] void SaveUntilKilled(const std::string& target, CCardStore& a, CCardStore& b, bool named) {
    CSafeFileWriter::SetNamedTemporaryForTesting(named);
    MessageLog ignored;
    for (unsigned i = 0;; ++i) {
        CSafeFileWriter writer;
        if (writer.Open(target)) {
            if (i % 2 == 0 ? SavePlain(a, writer, ignored.Sink())
                           : SaveEncrypted(b, writer, ignored.Sink())) {
                writer.Commit();
            }
        }
    }
}

// Over 200 rounds a child saves in a loop and is killed after a random 0 to 3000 microseconds.
// After each kill the target must equal the old bytes or one of the two whole saves, keep mode
// 0640, and sit only beside names IsSaveTemporaryOf accepts.
TEST_F(SafeFile, SavesKilledAtRandomMomentsLeaveTheOldOrTheNewFile) {
    // Documents of a few hundred KiB, so a kill often lands inside a save.
    CCardStore a, b;
    std::mt19937 rng(31);
    FillRandom(a, rng, 300);
    FillRandom(b, rng, 500);
    b.m_strPassword = "killed saves";
    CMemorySink wholeA, wholeB;
    MessageLog ignored;
    ASSERT_TRUE(SavePlain(a, wholeA, ignored.Sink()));
    ASSERT_TRUE(SaveEncrypted(b, wholeB, ignored.Sink()));
    const Bytes old = {'o', 'l', 'd'};
    WriteTarget(old, 0640);

    std::uniform_int_distribution<int> delay(0, 3000);
    int leftovers = 0;
    for (int round = 0; round < 200; ++round) {
        // SIGTERM is held off while a temporary has a name, SIGKILL is not; the named temporary of file
        // systems without unnamed ones is there from the start.
        const bool named = round % 8 == 7;
        const int sig = round % 2 == 0 ? SIGTERM : SIGKILL;
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // SaveUntilKilled never returns, so the child never reaches the parent's checks below.
            SaveUntilKilled(m_target, a, b, named);
        }
        ::usleep(static_cast<useconds_t>(delay(rng)));
        ::kill(child, sig);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Confirms the child ended by a signal rather than by exiting.
        ASSERT_TRUE(WIFSIGNALED(status)) << round;

        const Bytes now = ReadTarget();
        ASSERT_TRUE(now == old || now == wholeA.m_bytes || now == wholeB.m_bytes)
            << "round " << round << ": a damaged file of " << now.size() << " bytes";
        EXPECT_EQ(ModeOf(m_target), mode_t{0640});
        std::vector<std::string> entries = Entries();
        std::erase(entries, "cards.qrf");
        for (const std::string& name : entries) {
            ASSERT_TRUE(IsSaveTemporaryOf(name, m_target)) << name;
        }
        // SIGTERM with an unnamed temporary must leave nothing behind. SIGKILL cannot be held off,
        // so a named temporary may remain from those rounds.
        if (!named && sig == SIGTERM) {
            EXPECT_TRUE(entries.empty()) << "round " << round << " left " << entries.front();
        }
        // Counted and printed for information only; the count is never asserted.
        leftovers += entries.empty() ? 0 : 1;
        // Whatever a killed save left, the next save of the file clears away.
        CSafeFileWriter next;
        ASSERT_TRUE(next.Open(m_target));
        next.Abort();
        // Whatever this round left must be gone after one Open and Abort, so each round starts
        // clean.
        ASSERT_EQ(Entries(), std::vector<std::string>{"cards.qrf"}) << round;
    }
    std::printf("kills that left a temporary for the next save to remove: %d of 200\n", leftovers);
}

// The same writer is reused after a failed Open. The last check confirms that the failed Opens and
// reads left no temporary behind.
TEST_F(SafeFile, ErrorsSayWhyInWords) {
    CSafeFileWriter writer;
    EXPECT_FALSE(writer.Open((m_dir / "no such folder" / "cards.qrf").string()));
    EXPECT_NE(writer.GetError().find(std::strerror(ENOENT)), std::string::npos) << writer.GetError();

    fs::create_directory(m_dir / "folder.qrf");
    EXPECT_FALSE(writer.Open((m_dir / "folder.qrf").string()));
    // A folder in the target's place must fail Open, and the error must name the path.
    EXPECT_NE(writer.GetError().find("folder.qrf"), std::string::npos) << writer.GetError();

    std::string error;
    EXPECT_FALSE(ReadWholeFile((m_dir / "missing.qrf").string(), &error));
    EXPECT_NE(error.find(std::strerror(ENOENT)), std::string::npos) << error;
    EXPECT_FALSE(ReadWholeFile(m_dir.string(), &error));
    EXPECT_NE(error.find(std::strerror(EISDIR)), std::string::npos) << error;

    EXPECT_EQ(Entries(), std::vector<std::string>{"folder.qrf"});
}

} // namespace

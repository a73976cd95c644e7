// quorrel-cli end to end: the built program, run on small files in a temporary folder.
#include <fcntl.h>
#include <iconv.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "cardstore/cardfile.h"
#include "cardstore/cardstore.h"
#include "cardstore/categories.h"
#include "cardstore/safefile.h"
#include "clirunner.h"

namespace {

using Json = nlohmann::ordered_json;

// The leading and trailing blanks are part of the password: the Trimmed case sends it without them
// and is refused, so the program must not strip blanks.
const char kPassword[] = "  battery staple "; // the blanks belong to it

// Members follow the order of the braced lists below: category, date, the four fields, note, then
// the two flags.
struct CardTexts {
    std::string category;
    std::string date;
    std::string field1, field2, field3, field4;
    std::string note;
    int autoAccess = 0;
    int newWindow = 0;
};

// Cards in the order given, each appended to its category's array, written by the card store's writer.
std::vector<uint8_t> MakeCardFile(const std::vector<CardTexts>& cards, const std::string& password = {}) {
    // Saves the cards with the library's own writer: plain when the password is empty, otherwise
    // encrypted with it. The bytes are the reference the CLI's output files are compared against.
    // A failed save is recorded as a test failure, but whatever the sink holds is still returned.
    CCardStore store;
    for (const CardTexts& texts : cards) {
        auto card = std::make_unique<CCard>();
        card->SetCategory(texts.category);
        card->SetDate(texts.date);
        card->SetField1(texts.field1);
        card->SetField2(texts.field2);
        card->SetField3(texts.field3);
        card->SetField4(texts.field4);
        card->SetNote(texts.note);
        card->SetAutoAccess(texts.autoAccess);
        card->SetNewWindow(texts.newWindow);
        // Each card goes to the array FindCategoryIndex gives for its category text, so the file's
        // category order, not the list order, decides where it is stored.
        store.GetCategoryArray(FindCategoryIndex(texts.category)).AddCard(std::move(card));
    }
    CMemorySink sink;
    store.m_strPassword = password;
    const bool ok = password.empty() ? SavePlain(store, sink, {}) : SaveEncrypted(store, sink, {});
    EXPECT_TRUE(ok);
    return sink.m_bytes;
}

// One card as export prints it: each text under its JSON name, and the flags as numbers.
Json CardJson(const CardTexts& c) {
    Json j;
    j["category"] = c.category;
    j["date"] = c.date;
    j["field1"] = c.field1;
    j["field2"] = c.field2;
    j["field3"] = c.field3;
    j["field4"] = c.field4;
    j["note"] = c.note;
    j["autoAccess"] = c.autoAccess;
    j["newWindow"] = c.newWindow;
    return j;
}

Json CardsJson(const std::vector<CardTexts>& cards) {
    Json list = Json::array();
    for (const CardTexts& c : cards)
        list.push_back(CardJson(c));
    Json root;
    root["cards"] = list;
    return root;
}

std::string Repeat(const std::string& s, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i)
        out += s;
    return out;
}

// True whenever stat succeeds, whatever kind of file the path names.
bool Exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

// The permission bits together with setuid, setgid and sticky. If stat fails, st stays zeroed and
// 0 is returned.
unsigned Mode(const std::string& path) {
    struct stat st {};
    stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// Two cards per kind of order the file keeps: a bank card added after a login card is stored before it,
// and cards of one category keep the order they were added in.
const std::vector<CardTexts> kSampleCards = {
    {"Login Accounts", "3/4/2005", "Work", "host.example", "me", "s3cret", "first login", 0, 0},
    {"Bank Accounts", "1/2/2003", "Bank", "0042", "Me", "DE00 1234", "line 1\r\nline 2", 0, 0},
    {"Login Accounts", "", "Home", "", "root", "toor", "", 0, 0},
    {"WWW Pages", "9/9/1999", "Shop", "https://shop.example", "buyer", "pw", "", 1, 1},
};
// The same cards in the order the file stores them.
const std::vector<CardTexts> kSampleCardsInFileOrder = {kSampleCards[3], kSampleCards[1], kSampleCards[0],
                                                        kSampleCards[2]};

// Each test gets its own temporary folder; Path() names files inside it.
class CliTest : public ::testing::Test {
protected:
    CTempDir m_dir;
};

// --- export ---------------------------------------------------------------------------------------------

TEST_F(CliTest, ExportPlainFileListsCardsInFileOrder) {
    // The sample cards written plain; export must list them in the order the file stores them, not
    // the order they were added.
    const std::string file = m_dir.Path("cards.qrf");
    WriteBytes(file, MakeCardFile(kSampleCards));

    // No standard input is given, because a plain file needs no password.
    const CliResult r = RunCli({"export", file});
    EXPECT_EQ(r.nExit, 0);
    EXPECT_EQ(r.strErr, "");
    // Compared as parsed JSON, so the spacing of the output does not matter.
    EXPECT_EQ(Json::parse(r.strOut), CardsJson(kSampleCardsInFileOrder));
}

// One answer given on the password line, with the exit status and the exact standard error it must
// produce.
struct PasswordCase {
    const char* name;
    std::string input;
    int exit;
    std::string err;
};

class CliEncryptedExport : public ::testing::TestWithParam<PasswordCase> {
protected:
    CTempDir m_dir;
};

TEST_P(CliEncryptedExport, AnswersToThePasswordLine) {
    const PasswordCase& c = GetParam();
    const std::string file = m_dir.Path("cards.qre");
    WriteBytes(file, MakeCardFile(kSampleCards, kPassword));

    // --password-stdin makes the program take the password from standard input instead of a
    // terminal.
    const CliResult r = RunCli({"export", file, "--password-stdin"}, c.input);
    EXPECT_EQ(r.nExit, c.exit);
    EXPECT_EQ(r.strErr, c.err);
    // On failure nothing may reach standard output, not even part of the JSON.
    if (c.exit == 0) {
        EXPECT_EQ(Json::parse(r.strOut), CardsJson(kSampleCardsInFileOrder));
    } else {
        EXPECT_EQ(r.strOut, "");
    }
}

// Only the first line counts, and its line break ("\n" or "\r\n") is dropped; a missing break is
// accepted too. Otherwise the password must match exactly, so trimmed blanks and a changed letter
// case fail. An empty line gets two messages, and no input at all gets its own message.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliEncryptedExport,
    ::testing::Values(
        PasswordCase{"LineFeed", std::string(kPassword) + "\n", 0, ""},
        PasswordCase{"CarriageReturnLineFeed", std::string(kPassword) + "\r\n", 0, ""},
        PasswordCase{"NoLineBreak", kPassword, 0, ""},
        PasswordCase{"OnlyTheFirstLine", std::string(kPassword) + "\nmore\n", 0, ""},
        PasswordCase{"Trimmed", "battery staple\n", 1, "quorrel-cli: Password not correct,try again.\n"},
        PasswordCase{"OtherCase", "  Battery staple \n", 1, "quorrel-cli: Password not correct,try again.\n"},
        PasswordCase{
            "EmptyLine", "\n", 1,
            "quorrel-cli: You must enter a password!\nquorrel-cli: Password not correct,try again.\n"},
        PasswordCase{"NoInput", "", 1, "quorrel-cli: no password on standard input\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// Standard input holds the right password, but without --password-stdin it is not read. With no
// terminal to ask on, the program gives up and names the option in its message.
TEST_F(CliTest, ExportEncryptedWithoutTerminalOrStdinFails) {
    const std::string file = m_dir.Path("cards.qre");
    WriteBytes(file, MakeCardFile(kSampleCards, kPassword));

    const CliResult r = RunCli({"export", file}, std::string(kPassword) + "\n");
    EXPECT_EQ(r.nExit, 1);
    EXPECT_EQ(r.strOut, "");
    EXPECT_NE(r.strErr.find("no terminal"), std::string::npos) << r.strErr;
    EXPECT_NE(r.strErr.find("--password-stdin"), std::string::npos) << r.strErr;
}

// RunCliOnTerminal types each reply once its prompt text shows. strTty is what the terminal
// displayed, so the password must not appear in it.
TEST_F(CliTest, ExportAsksOnTheTerminalWithEchoOff) {
    const std::string file = m_dir.Path("cards.qre");
    WriteBytes(file, MakeCardFile(kSampleCards, kPassword));

    const CliResult r = RunCliOnTerminal({"export", file}, {{"Password for", std::string(kPassword) + "\n"}});
    EXPECT_EQ(r.nExit, 0) << r.strErr;
    EXPECT_EQ(Json::parse(r.strOut), CardsJson(kSampleCardsInFileOrder));
    EXPECT_EQ(r.strTty.find("battery"), std::string::npos) << "echoed: " << r.strTty;
}

TEST_F(CliTest, ExportDecodesWindows1252AndKeepsUtf8) {
    // Every byte above ASCII; glibc's converter is the reference for all but the five bytes the code
    // page leaves undefined, which become the control characters of the same number.
    std::string high, expected;
    // iconv serves as the reference decoder, fed one byte at a time.
    iconv_t cd = iconv_open("UTF-8", "WINDOWS-1252");
    ASSERT_NE(cd, reinterpret_cast<iconv_t>(-1));
    // There are 128 bytes, 0x80 through 0xFF. high collects the raw bytes for the note, and
    // expected collects their UTF-8 form.
    for (int b = 0x80; b <= 0xFF; ++b) {
        high += static_cast<char>(b);
        char in = static_cast<char>(b);
        // Eight bytes are more than any single character needs in UTF-8.
        char out[8];
        char* pin = &in;
        char* pout = out;
        size_t inLeft = 1, outLeft = sizeof out;
        // iconv returns (size_t)-1 for the five undefined bytes. These are expected as the
        // two-byte UTF-8 form C2 xx of the code point with the same number; for example, 0x81
        // becomes C2 81.
        if (iconv(cd, &pin, &inLeft, &pout, &outLeft) == static_cast<size_t>(-1)) {
            ASSERT_TRUE(b == 0x81 || b == 0x8D || b == 0x8F || b == 0x90 || b == 0x9D) << b;
            expected += static_cast<char>(0xC2);
            expected += static_cast<char>(b);
        } else {
            // pout - out is the number of bytes iconv wrote.
            expected.append(out, static_cast<size_t>(pout - out));
        }
    }
    iconv_close(cd);

    const std::string file = m_dir.Path("windows.qrf");
    // field1 holds Windows-1252 bytes and field2 the same name already in UTF-8, and both must
    // export as the same text. field3 is ASCII and passes through unchanged.
    CardTexts card{"Software Keys", "24.12.1998", "Z\xFCrich", "Zürich", "plain ascii", "\x80 5,-", high};
    WriteBytes(file, MakeCardFile({card}));

    const CliResult r = RunCli({"export", file});
    ASSERT_EQ(r.nExit, 0) << r.strErr;
    const Json parsed = Json::parse(r.strOut);
    // The file holds only this card.
    const Json& got = parsed["cards"][0];
    EXPECT_EQ(got["field1"], "Zürich");
    EXPECT_EQ(got["field2"], "Zürich");
    EXPECT_EQ(got["field3"], "plain ascii");
    EXPECT_EQ(got["field4"], "€ 5,-");
    EXPECT_EQ(got["note"], expected);
}

// Whether the output file is new or already existed with mode 0644, it must end up as 0600 and
// hold exactly what export prints on standard output.
TEST_F(CliTest, ExportToFileIsForTheOwnerOnly) {
    const std::string file = m_dir.Path("cards.qrf");
    WriteBytes(file, MakeCardFile(kSampleCards));
    const std::string fresh = m_dir.Path("fresh.json");
    const std::string existing = m_dir.Path("existing.json");
    WriteText(existing, "old");
    // Readable by group and others beforehand, so the check shows that the mode is changed, not
    // merely kept.
    chmod(existing.c_str(), 0644);

    // Reference output. Both spellings of the output option, including the option placed before
    // the card file, must give the same bytes.
    const std::string onStdout = RunCli({"export", file}).strOut;
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"export", file, "-o", fresh}, {"export", "--output=" + existing, file}}) {
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.nExit, 0) << r.strErr;
        EXPECT_EQ(r.strOut, "");
    }
    for (const std::string& out : {fresh, existing}) {
        const std::vector<uint8_t> bytes = ReadBytes(out);
        EXPECT_EQ(std::string(bytes.begin(), bytes.end()), onStdout) << out;
        EXPECT_EQ(Mode(out), 0600u) << out;
    }
}

TEST_F(CliTest, ExportRefusesToOverwriteTheCardFile) {
    const std::string file = m_dir.Path("cards.qrf");
    const std::vector<uint8_t> bytes = MakeCardFile(kSampleCards);
    WriteBytes(file, bytes);

    // The output names the card file through another spelling of the same path, so the program
    // must compare files, not strings; the card file keeps its bytes.
    const CliResult r = RunCli({"export", file, "-o", m_dir.Path("./cards.qrf")});
    EXPECT_EQ(r.nExit, 1);
    EXPECT_EQ(ReadBytes(file), bytes);
}

// --- import ---------------------------------------------------------------------------------------------

TEST_F(CliTest, ImportWritesWhatTheWriterWritesAndExportsItBack) {
    // Non-ASCII texts, texts at their limits, flags in both spellings, fields left out.
    std::vector<CardTexts> cards = kSampleCards;
    // Multi-byte UTF-8 goes into a field and into a note.
    cards[0].field4 = "pässwörd €100 日本 🔑";
    cards[1].note = "Überweisung – «wichtig»\n" + Repeat("n", 100);
    // A Credit Cards card whose date and field1 have 255 bytes and whose note has 65535, the
    // largest lengths import accepts.
    cards.push_back(
        {"Credit Cards", Repeat("d", 255), Repeat("1", 255), "", "", "", Repeat("n", 65535), 0, 0});
    Json input = CardsJson(cards);
    // The WWW card, whose flags are 1, gives them as JSON booleans; the home login card gives
    // false for 0.
    input["cards"][3]["autoAccess"] = true;
    input["cards"][3]["newWindow"] = true;
    input["cards"][2]["autoAccess"] = false;
    // That card had an empty date, field2 and note and a newWindow of 0, so leaving those members
    // out must give the same card.
    for (const char* key : {"date", "field2", "note", "newWindow"})
        input["cards"][2].erase(key);
    const std::string in = m_dir.Path("in.json");
    WriteText(in, input.dump());
    // File order: the WWW card, the bank card, both login cards in the order they were added, then
    // the credit card.
    const std::vector<CardTexts> inFileOrder = {cards[3], cards[1], cards[0], cards[2], cards[4]};

    const std::string plain = m_dir.Path("out.qrf");
    const CliResult made = RunCli({"import", in, plain});
    ASSERT_EQ(made.nExit, 0) << made.strErr;
    EXPECT_EQ(made.strErr, "");
    // The imported file must be byte-identical to what the library writes for the same cards, and
    // readable by the owner only.
    EXPECT_EQ(ReadBytes(plain), MakeCardFile(cards));
    EXPECT_EQ(Mode(plain), 0600u);
    const CliResult back = RunCli({"export", plain});
    EXPECT_EQ(Json::parse(back.strOut), CardsJson(inFileOrder));

    const std::string encrypted = m_dir.Path("out.qre");
    // Encrypted import takes the password with a "\r\n" ending; export then reads it back with
    // "\n".
    const CliResult madeEncrypted =
        RunCli({"import", "--encrypt", in, encrypted, "--password-stdin"}, std::string(kPassword) + "\r\n");
    ASSERT_EQ(madeEncrypted.nExit, 0) << madeEncrypted.strErr;
    // Compared byte for byte with the writer's encrypted file, so both must produce the same bytes
    // for the same cards and password.
    EXPECT_EQ(ReadBytes(encrypted), MakeCardFile(cards, kPassword));
    const CliResult backEncrypted =
        RunCli({"export", encrypted, "--password-stdin"}, std::string(kPassword) + "\n");
    EXPECT_EQ(Json::parse(backEncrypted.strOut), CardsJson(inFileOrder));
}

TEST_F(CliTest, ImportReadsStandardInput) {
    const std::string out = m_dir.Path("out.qrf");
    // "-" as the input path makes import read the JSON from standard input.
    const CliResult r = RunCli({"import", "-", out}, CardsJson(kSampleCards).dump());
    ASSERT_EQ(r.nExit, 0) << r.strErr;
    EXPECT_EQ(ReadBytes(out), MakeCardFile(kSampleCards));

    // Read a buffer at a time, it still says where it stopped.
    const CliResult bad = RunCli({"import", "-", m_dir.Path("bad.qrf")}, "{\"cards\": [\n\n  {,}]}");
    EXPECT_EQ(bad.nExit, 1);
    // rfind from position 0 can only match at the start, so the message must begin with this text.
    EXPECT_EQ(bad.strErr.rfind("quorrel-cli: standard input: malformed JSON at line 3, column 4", 0), 0u)
        << bad.strErr;
    // Path("") names the temporary folder itself; reading it fails with the system's text for a
    // directory.
    const CliResult folder = RunCli({"import", m_dir.Path(""), m_dir.Path("folder.qrf")});
    EXPECT_EQ(folder.nExit, 1);
    EXPECT_NE(folder.strErr.find("Is a directory"), std::string::npos) << folder.strErr;
}

TEST_F(CliTest, WindowsFileSurvivesExportAndImport) {
    // Decoded to UTF-8 a full field of accented letters no longer fits 255 bytes; it goes back in as the
    // bytes it came from, which read as the same text.
    const CardTexts card{"Personal Data", "", Repeat("\xE9", 255), "Z\xFCrich", "", "", "", 0, 0};
    const std::string original = m_dir.Path("windows.qrf");
    WriteBytes(original, MakeCardFile({card}));
    const std::string json = m_dir.Path("backup.json");
    // Export writes the JSON backup; the import below must turn it back into the original bytes.
    ASSERT_EQ(RunCli({"export", original, "-o", json}).nExit, 0);

    const std::string restored = m_dir.Path("restored.qrf");
    const CliResult r = RunCli({"import", json, restored});
    ASSERT_EQ(r.nExit, 0) << r.strErr;
    CCardStore store;
    // The file is read back with the library rather than the CLI, to check the stored bytes
    // themselves.
    ASSERT_TRUE(LoadPlain(store, ReadBytes(restored), {}));
    const CCard* back = store.GetCategoryArray(FindCategoryIndex("Personal Data")).GetCard(0);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->GetField1(), card.field1);
    EXPECT_EQ(back->GetField2(), card.field2); // byte for byte: still Windows-1252
    // Both files must export to the same JSON.
    EXPECT_EQ(RunCli({"export", restored}).strOut, RunCli({"export", original}).strOut);
}

// With --encrypt and a terminal, import asks for the password and then asks for it again.
TEST_F(CliTest, ImportAsksTwiceOnTheTerminal) {
    const std::string in = m_dir.Path("in.json");
    WriteText(in, CardsJson(kSampleCards).dump());
    const std::string out = m_dir.Path("out.qre");

    const CliResult same = RunCliOnTerminal({"import", in, out, "--encrypt"},
                                            {{"New password", std::string(kPassword) + "\n"},
                                             {"Repeat the password", std::string(kPassword) + "\n"}});
    ASSERT_EQ(same.nExit, 0) << same.strErr;
    EXPECT_EQ(ReadBytes(out), MakeCardFile(kSampleCards, kPassword));
    EXPECT_EQ(same.strTty.find("battery"), std::string::npos) << "echoed: " << same.strTty;

    const std::string other = m_dir.Path("other.qre");
    // The repeated answer lacks the blanks, so the two answers differ: the exit status is 1 and no
    // file is written.
    const CliResult differ =
        RunCliOnTerminal({"import", in, other, "--encrypt"}, {{"New password", std::string(kPassword) + "\n"},
                                                              {"Repeat the password", "battery staple\n"}});
    EXPECT_EQ(differ.nExit, 1);
    EXPECT_NE(differ.strErr.find("quorrel-cli: Password not correct, try again!\n"), std::string::npos)
        << differ.strErr;
    EXPECT_FALSE(Exists(other));
}

// Every part in expected must appear in standard error. options and input serve the password case.
// forbidden is text from the input that must not be echoed.
struct RefusalCase {
    const char* name;
    std::string json;
    std::vector<std::string> expected; // parts of the message
    std::vector<std::string> options = {};
    std::string input = {};
    std::string forbidden = {}; // must not show: a secret
};

class CliImportRefusal : public ::testing::TestWithParam<RefusalCase> {
protected:
    CTempDir m_dir;
};

TEST_P(CliImportRefusal, WritesNothing) {
    const RefusalCase& c = GetParam();
    const std::string in = m_dir.Path("in.json");
    WriteText(in, c.json);
    const std::string existing = m_dir.Path("existing.qrf");
    const std::vector<uint8_t> old = MakeCardFile(kSampleCards);
    WriteBytes(existing, old);

    // Each case runs twice, once onto a new path and once onto an existing card file. A refused
    // import must neither create the one nor change the other.
    for (const std::string& out : {m_dir.Path("new.qrf"), existing}) {
        std::vector<std::string> args = {"import", in, out};
        // Extra options go after the two paths.
        args.insert(args.end(), c.options.begin(), c.options.end());
        const CliResult r = RunCli(args, c.input);
        EXPECT_EQ(r.nExit, 1) << r.strErr;
        EXPECT_EQ(r.strOut, "");
        // Every message starts with the program's name.
        EXPECT_EQ(r.strErr.rfind("quorrel-cli: ", 0), 0u) << r.strErr;
        for (const std::string& part : c.expected) {
            EXPECT_NE(r.strErr.find(part), std::string::npos) << r.strErr;
        }
        if (!c.forbidden.empty()) {
            EXPECT_EQ(r.strErr.find(c.forbidden), std::string::npos) << r.strErr;
        }
    }
    EXPECT_FALSE(Exists(m_dir.Path("new.qrf")));
    EXPECT_EQ(ReadBytes(existing), old);
}

// A list whose first card is valid and whose second is a login card with the given members
// appended, so errors must name card 2. For example, OneCard(R"(, "field1": 5)") ends in
// {"category": "Login Accounts", "field1": 5}.
std::string OneCard(const std::string& members) {
    return R"({"cards": [{"category": "WWW Pages", "field1": "ok"}, {"category": "Login Accounts")" +
           members + "}]}";
}

// Categories must match exactly, case included. Length limits count UTF-8 bytes: 86 three-byte
// characters give 258. Flags must be whole numbers from 0 to 255, not text. A duplicated member
// fails without showing the second value. Malformed input fails without showing the unfinished
// text. A password of seven characters is too short.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliImportRefusal,
    ::testing::Values(
        RefusalCase{"UnknownCategory",
                    R"({"cards": [{"category": "WWW Pages"}, {"category": "login accounts"}]})",
                    {"card 2, field \"category\"", "unknown category \"login accounts\""}},
        RefusalCase{"NoCategory", R"({"cards": [{"field1": "x"}]})", {"card 1, field \"category\": missing"}},
        RefusalCase{"LongField",
                    OneCard(R"(, "field3": ")" + Repeat("a", 256) + "\""),
                    {"card 2, field \"field3\"", "256 bytes, at most 255"}},
        RefusalCase{"LongInBytes",
                    OneCard(R"(, "field2": ")" + Repeat("日", 86) + "\""),
                    {"card 2, field \"field2\"", "258 bytes"}},
        RefusalCase{
            "LongDate", OneCard(R"(, "date": ")" + Repeat("1", 256) + "\""), {"card 2, field \"date\""}},
        RefusalCase{"LongNote",
                    OneCard(R"(, "note": ")" + Repeat("n", 65536) + "\""),
                    {"card 2, field \"note\"", "65536 bytes, at most 65535"}},
        RefusalCase{"TextOfWrongType", OneCard(R"(, "field1": 5)"), {"card 2, field \"field1\"", "text"}},
        RefusalCase{"NullText", OneCard(R"(, "note": null)"), {"card 2, field \"note\""}},
        RefusalCase{"FlagOutOfRange", OneCard(R"(, "newWindow": 256)"), {"card 2, field \"newWindow\""}},
        RefusalCase{"NegativeFlag", OneCard(R"(, "newWindow": -1)"), {"card 2, field \"newWindow\""}},
        RefusalCase{"FlagAsFraction", OneCard(R"(, "autoAccess": 0.5)"), {"card 2, field \"autoAccess\""}},
        RefusalCase{"NumberTooLarge",
                    OneCard(R"(, "autoAccess": 1e400)"),
                    {"malformed JSON at line 1", "a number too large for any JSON type"}},
        RefusalCase{"DuplicateField",
                    OneCard(R"(, "field4": "a", "field4": "b")"),
                    {"card 2, field \"field4\": given twice"},
                    {},
                    {},
                    "\"b\""},
        RefusalCase{"DuplicateCards",
                    R"({"cards": [], "cards": [{"category": "WWW Pages"}]})",
                    {"\"cards\" is given twice"}},
        RefusalCase{
            "UnknownTopLevelMember", R"({"cards": [], "comment": "mine"})", {"unknown member \"comment\""}},
        RefusalCase{"NestedValue",
                    OneCard(R"(, "field1": {"a": 1})"),
                    {"card 2, field \"field1\": expected a text, found object"}},
        RefusalCase{"BadWindows1252List",
                    OneCard(R"(, "field1": "\u4e2d", "windows1252": ["field1"])"),
                    {"card 2, field \"field1\"", "Windows-1252"}},
        RefusalCase{"Windows1252ListNamesNoText",
                    OneCard(R"(, "windows1252": ["feild1"])"),
                    {"card 2, field \"windows1252\"", "feild1"}},
        RefusalCase{"FlagAsText", OneCard(R"(, "autoAccess": "1")"), {"card 2, field \"autoAccess\""}},
        RefusalCase{
            "MisspeltField", OneCard(R"(, "feild4": "secret")"), {"card 2, field \"feild4\"", "unknown"}},
        RefusalCase{"CardNotAnObject", R"({"cards": [{"category": "WWW Pages"}, "WWW Pages"]})", {"card 2"}},
        RefusalCase{"NoCardList", R"({"card": []})", {"\"cards\""}},
        RefusalCase{"Malformed",
                    "{\"cards\": [\n  {\"category\": \"WWW Pages\", \"field4\": \"hunter2",
                    {"malformed JSON at line 2"},
                    {},
                    {},
                    "hunter2"},
        RefusalCase{"ShortPassword",
                    OneCard(""),
                    {"quorrel-cli: Password to short, please use more characters!\n"},
                    {"--encrypt", "--password-stdin"},
                    "1234567\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- info -----------------------------------------------------------------------------------------------

struct InfoCase {
    // One info run: the file's bytes, the options and the standard input, then the exit status and
    // the exact standard output. err is a part of standard error, or empty when nothing may be
    // written there.
    const char* name;
    std::vector<uint8_t> file;
    std::vector<std::string> options;
    std::string input;
    int exit;
    std::string out;
    std::string err; // a part of standard error; empty: nothing there
};

std::vector<uint8_t> Bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

class CliInfo : public ::testing::TestWithParam<InfoCase> {
protected:
    CTempDir m_dir;
};

// The file name contains a blank and must still reach the program as one argument.
TEST_P(CliInfo, Reports) {
    const InfoCase& c = GetParam();
    const std::string file = m_dir.Path("card file");
    WriteBytes(file, c.file);
    std::vector<std::string> args = {"info", file};
    args.insert(args.end(), c.options.begin(), c.options.end());

    const CliResult r = RunCli(args, c.input);
    EXPECT_EQ(r.nExit, c.exit);
    EXPECT_EQ(r.strOut, c.out);
    if (c.err.empty()) {
        EXPECT_EQ(r.strErr, "");
    } else {
        EXPECT_NE(r.strErr.find(c.err), std::string::npos) << r.strErr;
    }
}

// The record is 1 + 9 bytes for the category, one length byte for each of the five empty texts,
// two bytes of note length and two flag bytes, 19 in all. After the 20 bytes before the records,
// 39 rounds up to 40.
const CardTexts kBareWwwCard = {"WWW Pages", "", "", "", "",
                                "",          "", 0,  0}; // a 19-byte record: the body is 40 bytes
// A version 1.001 file: "XYZ" for the check value, then the same record, padded to 24 bytes.
const std::string kVersion1001File = std::string("NTENCRYPTVersion1.001XYZ\x09WWW Pages", 34) +
                                     std::string(5 + 2 + 2, '\0') + std::string(2, '\0');

// Info prints the kind, version and body length, and the card count only when the cards were read,
// so an encrypted file without a password gets no count. An empty document's body is the 20
// leading bytes padded to 24. The older file's 24 bytes are 3 + 19 + 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliInfo,
    ::testing::Values(InfoCase{"EmptyDocument",
                               MakeCardFile({}),
                               {},
                               "",
                               0,
                               "kind: plain\nversion: Version1.002\nbody length: 24\ncards: 0\n",
                               ""},
                      InfoCase{"PlainWithCards",
                               MakeCardFile({kBareWwwCard}),
                               {},
                               "",
                               0,
                               "kind: plain\nversion: Version1.002\nbody length: 40\ncards: 1\n",
                               ""},
                      InfoCase{"Version1001",
                               Bytes(kVersion1001File),
                               {},
                               "",
                               0,
                               "kind: plain\nversion: Version1.001\nbody length: 24\ncards: 1\n",
                               ""},
                      InfoCase{"EncryptedUnread",
                               MakeCardFile({kBareWwwCard}, kPassword),
                               {},
                               "",
                               0,
                               "kind: encrypted\nversion: Version1.002\nbody length: 40\n",
                               ""},
                      InfoCase{"EncryptedRead",
                               MakeCardFile({kBareWwwCard}, kPassword),
                               {"--password-stdin"},
                               std::string(kPassword) + "\n",
                               0,
                               "kind: encrypted\nversion: Version1.002\nbody length: 40\ncards: 1\n",
                               ""},
                      InfoCase{"EncryptedWrongPassword",
                               MakeCardFile({kBareWwwCard}, kPassword),
                               {"--password-stdin"},
                               "wrong\n",
                               1,
                               "",
                               "quorrel-cli: Password not correct,try again.\n"},
                      InfoCase{"UnknownEncryptedVersion",
                               Bytes("ENCRYPTEDVersion9.999" + std::string(24, '\0')),
                               {"--password-stdin"},
                               std::string(kPassword) + "\n",
                               1,
                               "",
                               "unknown card file version"},
                      InfoCase{"NotACardFile",
                               Bytes("Dear diary, today"),
                               {},
                               "",
                               1,
                               "",
                               "quorrel-cli: File is not a Quorrel file!\n"},
                      InfoCase{"EmptyFile", {}, {}, "", 1, "", "empty"}),
    [](const auto& info) { return std::string(info.param.name); });

// --- damaged card files -------------------------------------------------------------------------------

enum class Damage { ChangedByte, CutEnd, UnknownCategory };

struct DamageCase {
    const char* name;
    Damage damage;
    bool encrypted;
    int read; // cards the reader gets
};

// The sample cards, damaged as the case says; for an unknown category the second login card names
// "Login accounts".
std::vector<uint8_t> DamagedFile(const DamageCase& c) {
    // Only category, field1 and field4 are set. For the unknown category, the card keeps its place
    // in the login array, but its own category text differs in case.
    CCardStore store;
    for (size_t i = 0; i < kSampleCards.size(); ++i) {
        const CardTexts& texts = kSampleCards[i];
        auto card = std::make_unique<CCard>();
        card->SetCategory(c.damage == Damage::UnknownCategory && i == 2 ? "Login accounts" : texts.category);
        card->SetField1(texts.field1);
        card->SetField4(texts.field4);
        store.GetCategoryArray(FindCategoryIndex(texts.category)).AddCard(std::move(card));
    }
    CMemorySink sink;
    store.m_strPassword = c.encrypted ? kPassword : "";
    EXPECT_TRUE(c.encrypted ? SaveEncrypted(store, sink, {}) : SavePlain(store, sink, {}));
    std::vector<uint8_t> file = sink.m_bytes;
    // XOR with 0x40 adds or removes 64 from the byte. In the plain file, the bank record's name
    // length goes from 13 to 77, so only the first card is read.
    if (c.damage == Damage::ChangedByte) {
        // The name length of the second record: the first one (the WWW card) is 10 bytes and its texts.
        file[kHeaderSize + 20 + store.GetCategoryArray(0).GetCard(0)->GetStoredSize()] ^= 0x40;
    } else if (c.damage == Damage::CutEnd) {
        // Padding is under 8 bytes, so in the plain file cutting 12 bytes reaches into the last
        // record, which leaves three cards.
        file.resize(file.size() - 12);
    }
    return file;
}

class CliDamaged : public ::testing::TestWithParam<DamageCase> {
protected:
    // Encrypted cases add --password-stdin and feed the password; plain cases run with neither.
    std::vector<std::string> WithPassword(std::vector<std::string> args) const {
        if (GetParam().encrypted)
            args.push_back("--password-stdin");
        return args;
    }
    std::string Input() const { return GetParam().encrypted ? std::string(kPassword) + "\n" : std::string(); }

    CTempDir m_dir;
};

// Exit status 3 marks a damaged file, and the message counts the cards read, using the singular
// for one.
TEST_P(CliDamaged, InfoAndExportSaySoAndExitThree) {
    const DamageCase& c = GetParam();
    const std::string file = m_dir.Path("cards");
    WriteBytes(file, DamagedFile(c));
    const std::string said = file + ": the card file is damaged; " + std::to_string(c.read) +
                             (c.read == 1 ? " card was read" : " cards were read");

    const CliResult info = RunCli(WithPassword({"info", file}), Input());
    EXPECT_EQ(info.nExit, 3);
    EXPECT_NE(info.strErr.find(said), std::string::npos) << info.strErr;
    // Info still prints the count of the cards it got.
    EXPECT_NE(info.strOut.find("cards: " + std::to_string(c.read) + "\n"), std::string::npos) << info.strOut;

    // The cards that could be read are exported all the same.
    const CliResult exported = RunCli(WithPassword({"export", file}), Input());
    EXPECT_EQ(exported.nExit, 3);
    EXPECT_NE(exported.strErr.find(said), std::string::npos) << exported.strErr;
    EXPECT_EQ(Json::parse(exported.strOut)["cards"].size(), static_cast<size_t>(c.read));
}

// A changed byte leaves 1 card. A cut end leaves 3, and so does an unknown category, since that
// card comes last in file order.
INSTANTIATE_TEST_SUITE_P(
    Files, CliDamaged,
    ::testing::Values(DamageCase{"PlainChangedByte", Damage::ChangedByte, false, 1},
                      DamageCase{"PlainCutEnd", Damage::CutEnd, false, 3},
                      DamageCase{"PlainUnknownCategory", Damage::UnknownCategory, false, 3},
                      DamageCase{"EncryptedChangedByte", Damage::ChangedByte, true, 1},
                      DamageCase{"EncryptedCutEnd", Damage::CutEnd, true, 3},
                      DamageCase{"EncryptedUnknownCategory", Damage::UnknownCategory, true, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// The extension is compared without regard to case (".QRF" counts as plain). A mismatch only
// warns: the file is still written and the exit status is 0.
TEST_F(CliTest, ImportWarnsWhenTheNameSaysTheOtherKind) {
    const std::string json = m_dir.Path("cards.json");
    WriteText(json, CardsJson(kSampleCards).dump());
    struct {
        const char* name;
        bool encrypt;
        const char* warning; // a part of standard error; null: nothing there
    } const cases[] = {
        {"clear.qre", false, "is named as an encrypted card file, but --encrypt was not given"},
        {"secret.QRF", true, "is named as a plain card file, but the cards are written encrypted"},
        {"plain.qrf", false, nullptr},
        {"secret.qre", true, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> args = {"import", json, m_dir.Path(c.name)};
        if (c.encrypt) {
            args.push_back("--encrypt");
            args.push_back("--password-stdin");
        }
        const CliResult r = RunCli(args, c.encrypt ? std::string(kPassword) + "\n" : std::string());
        EXPECT_EQ(r.nExit, 0);
        EXPECT_TRUE(Exists(m_dir.Path(c.name)));
        if (c.warning) {
            // The warning starts with the prefix and names the output path.
            EXPECT_NE(r.strErr.find(std::string("quorrel-cli: warning: ") + m_dir.Path(c.name)), std::string::npos)
                << r.strErr;
            EXPECT_NE(r.strErr.find(c.warning), std::string::npos) << r.strErr;
        } else {
            EXPECT_EQ(r.strErr, "");
        }
    }
}

// For a file that does not exist, both commands exit 1 and give its path and the system's reason.
TEST_F(CliTest, UnreadableFileGivesTheReason) {
    const std::string missing = m_dir.Path("missing.qrf");
    for (const char* command : {"info", "export"}) {
        const CliResult r = RunCli({command, missing});
        EXPECT_EQ(r.nExit, 1);
        EXPECT_NE(r.strErr.find(missing), std::string::npos) << r.strErr;
        EXPECT_NE(r.strErr.find("No such file or directory"), std::string::npos) << r.strErr;
    }
}

// --- usage ----------------------------------------------------------------------------------------------

class CliUsage : public ::testing::TestWithParam<std::vector<std::string>> {};

// Usage errors exit 2, print nothing on standard output and point to --help. A password given on
// the command line must never be repeated back.
TEST_P(CliUsage, ExitsTwoWithAHint) {
    const CliResult r = RunCli(GetParam());
    EXPECT_EQ(r.nExit, 2);
    EXPECT_EQ(r.strOut, "");
    EXPECT_EQ(r.strErr.rfind("quorrel-cli: ", 0), 0u) << r.strErr;
    EXPECT_NE(r.strErr.find("Try 'quorrel-cli --help'"), std::string::npos) << r.strErr;
    EXPECT_EQ(r.strErr.find("hunter2"), std::string::npos) << r.strErr;
}

// The cases cover missing or extra arguments and options a command does not take. They include
// --password=..., --password-stdin on import without --encrypt, JSON and password both on standard
// input, and empty paths.
INSTANTIATE_TEST_SUITE_P(
    Cases, CliUsage,
    ::testing::Values(std::vector<std::string>{}, std::vector<std::string>{"frobnicate"},
                      std::vector<std::string>{"--frobnicate"}, std::vector<std::string>{"export"},
                      std::vector<std::string>{"export", "a.qrf", "b.qrf"},
                      std::vector<std::string>{"export", "a.qrf", "--bogus"},
                      std::vector<std::string>{"export", "a.qrf", "-o"},
                      std::vector<std::string>{"export", "a.qrf", "--encrypt"},
                      std::vector<std::string>{"info", "a.qrf", "-o", "x.json"},
                      std::vector<std::string>{"info", "a.qre", "--password=hunter2"},
                      std::vector<std::string>{"import", "in.json"},
                      std::vector<std::string>{"import", "in.json", "out.qrf", "--password-stdin"},
                      std::vector<std::string>{"import", "-", "out.qre", "--encrypt", "--password-stdin"},
                      std::vector<std::string>{"import", "in.json", ""},
                      std::vector<std::string>{"import", "", "out.qrf"}));

// Each form of help exits 0 and prints the usage on standard output. --version prints the name
// joined at compile time with the QUORREL_VERSION string.
TEST(CliHelp, HelpAndVersion) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, {"-h"}, {"help"}, {"export", "--help"}}) {
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.nExit, 0) << args[0];
        EXPECT_EQ(r.strOut.rfind("Usage: quorrel-cli", 0), 0u) << r.strOut;
        EXPECT_EQ(r.strErr, "");
    }
    const CliResult r = RunCli({"--version"});
    EXPECT_EQ(r.nExit, 0);
    EXPECT_EQ(r.strOut, "quorrel-cli " QUORREL_VERSION "\n");
}

// --- hostile files --------------------------------------------------------------------------------------

TEST_F(CliTest, RefusesWhatIsNoCardFileAtOnce) {
    // A FIFO, a folder, /dev/zero and a sparse file just over the size limit must each be refused
    // before reading. Opening a FIFO with no writer would block, and /dev/zero never ends.
    const std::string fifo = m_dir.Path("fifo.qrf");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string folder = m_dir.Path("folder.qrf");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    // A sparse file one byte longer than a header and the longest body a card file can have.
    const std::string huge = m_dir.Path("huge.qre");
    WriteText(huge, "ENCRYPTEDVersion1.002");
    // truncate extends the file with a hole, so it takes almost no space on disk.
    ASSERT_EQ(truncate(huge.c_str(), static_cast<off_t>(kMaxCardFileSize + 1)), 0);

    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/dev/zero", "it is not a regular file"},
        {fifo, "it is not a regular file"},
        {folder, "Is a directory"},
        {huge, "it is larger than a card file can be"},
    };
    // Each path is tried with info, with info plus --password-stdin, and with export; every run
    // must give exactly this message.
    for (const auto& [path, reason] : cases) {
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"info", path}, {"info", path, "--password-stdin"}, {"export", path}}) {
            const auto start = std::chrono::steady_clock::now();
            // Standard input is supplied in case a command asks for a password.
            const CliResult r = RunCli(args, "password\n");
            // Twenty seconds bounds a hang or a read through the whole file; it is not a speed
            // target.
            EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20)) << path;
            EXPECT_EQ(r.nExit, 1) << path << " " << args[0];
            EXPECT_EQ(r.strOut, "");
            EXPECT_EQ(r.strErr, "quorrel-cli: Could not read \"" + path + "\": " + reason + ".\n");
        }
    }
}

TEST_F(CliTest, InfoWithoutPasswordReadsTheHeaderAlone) {
    // The longest file a card file can be, all but the header a hole: only the header is read.
    const std::string file = m_dir.Path("longest.qre");
    WriteText(file, "ENCRYPTEDVersion1.002");
    ASSERT_EQ(truncate(file.c_str(), static_cast<off_t>(kMaxCardFileSize)), 0);
    const CliResult r = RunCli({"info", file});
    EXPECT_EQ(r.nExit, 0) << r.strErr;
    // The body length is the file size less the 21-byte header, here 4294967295, the largest
    // 32-bit unsigned number.
    EXPECT_EQ(r.strOut, "kind: encrypted\nversion: Version1.002\nbody length: 4294967295\n");
}

// A plain card file of the records in the order given, as another program might have written it.
std::vector<uint8_t> PlainFileInOrder(const std::vector<CardTexts>& cards) {
    // Twenty bytes come before the records. Each text is a length byte followed by its bytes, and
    // the note has a two-byte little-endian length (300 is written as 0x2C 0x01), followed by the
    // two flag bytes.
    std::string body(20, '\x11');
    for (const CardTexts& c : cards) {
        for (const std::string* text : {&c.category, &c.date, &c.field1, &c.field2, &c.field3, &c.field4}) {
            body += static_cast<char>(text->size());
            body += *text;
        }
        body += static_cast<char>(c.note.size() & 0xFF);
        body += static_cast<char>(c.note.size() >> 8);
        body += c.note;
        body += static_cast<char>(c.autoAccess);
        body += static_cast<char>(c.newWindow);
    }
    // Padded with zeros to a multiple of 8, so a 39-byte body becomes 40.
    body.resize((body.size() + 7) / 8 * 8, '\0');
    // The 21-character plain header comes first.
    return Bytes("NTENCRYPTVersion1.002" + body);
}

TEST_F(CliTest, ExportListsMixedCategoriesInTheFilesOrder) {
    // Records in no order of categories: the export still goes category by category, each in file order.
    const std::vector<CardTexts> cards = {kSampleCards[0], kSampleCards[3], kSampleCards[2], kSampleCards[1]};
    const std::string file = m_dir.Path("mixed.qrf");
    WriteBytes(file, PlainFileInOrder(cards));
    const CliResult r = RunCli({"export", file});
    ASSERT_EQ(r.nExit, 0) << r.strErr;
    EXPECT_EQ(Json::parse(r.strOut), CardsJson(kSampleCardsInFileOrder));
    // The body length is the file size less the 21-byte header.
    EXPECT_EQ(RunCli({"info", file}).strOut, "kind: plain\nversion: Version1.002\nbody length: " +
                                                 std::to_string(ReadBytes(file).size() - 21) +
                                                 "\ncards: 4\n");
}

// Both import and export must refuse a 0444 file with the same message and leave its bytes and its
// mode as they were.
TEST_F(CliTest, RefusesToWriteOverAReadOnlyFile) {
    const std::string in = m_dir.Path("in.json");
    WriteText(in, CardsJson(kSampleCards).dump());
    const std::string card = m_dir.Path("cards.qrf");
    WriteBytes(card, MakeCardFile(kSampleCards));
    const std::string locked = m_dir.Path("locked");
    const std::vector<uint8_t> old = Bytes("keep me");
    WriteBytes(locked, old);
    ASSERT_EQ(chmod(locked.c_str(), 0444), 0);

    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"import", in, locked}, {"export", card, "-o", locked}}) {
        const CliResult r = RunCli(args);
        EXPECT_EQ(r.nExit, 1) << args[0];
        EXPECT_EQ(r.strErr, "quorrel-cli: " + locked + ": the file is read-only; it was left as it was\n");
        EXPECT_EQ(ReadBytes(locked), old);
        EXPECT_EQ(Mode(locked), 0444u);
    }
}

// The cards of a card file, every text and flag, for comparing two files card by card.
using CardRow = std::tuple<std::string, std::string, std::string, std::string, std::string, std::string,
                           std::string, int32_t, int32_t>;

// Loads a card file with the library, the callback handing over the given password. Lists the
// cards category by category in kFileCategoryOrder, each category in its stored order.
std::vector<CardRow> CardRows(const std::vector<uint8_t>& file, const std::string& password) {
    CCardStore store;
    EXPECT_TRUE(LoadCardFile(store, file, [&] { return std::optional<std::string>(password); }, {}));
    std::vector<CardRow> rows;
    for (int index : kFileCategoryOrder) {
        const CCardArray& array = store.GetCategoryArray(index);
        for (int32_t i = 0; i < array.GetCount(); ++i) {
            const CCard& c = *array.GetCard(i);
            rows.emplace_back(c.GetCategory(), c.GetDate(), c.GetField1(), c.GetField2(), c.GetField3(),
                              c.GetField4(), c.GetNote(), c.GetAutoAccess(), c.GetNewWindow());
        }
    }
    return rows;
}

// Each seed that exports with fuzzPassword is turned into JSON and imported as a plain file. The
// result must hold the same cards and export to the same JSON. A plain seed whose first 41 bytes
// (the 21-byte header and the 20 bytes before the records) the rewrite shares must come back as
// the very same file.
TEST_F(CliTest, ExportAndImportKeepEveryByteOfTheFuzzCorpus) {
    // The card file seeds of the fuzzers, among them texts in Windows-1252 and flag bytes other than 0 or 1.
    const std::filesystem::path seeds =
        std::filesystem::path(QUORREL_TEST_DATA_DIR).parent_path().parent_path().parent_path() / "fuzz" /
        "seeds";
    const std::string fuzzPassword = "fuzzpassword";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(seeds)) {
        if (!entry.is_regular_file())
            continue;
        const std::string original = entry.path().string();
        const std::vector<uint8_t> bytes = ReadBytes(original);
        // Decides which password the original is read with when its cards are compared.
        const bool encrypted = IsEncryptedFile(bytes);
        const std::string json = m_dir.Path("backup.json");
        const CliResult exported =
            RunCli({"export", original, "-o", json, "--password-stdin"}, fuzzPassword + "\n");
        if (exported.nExit != 0)
            continue; // a seed that is no card file, or one under another password
        ++files;
        const std::string restored = m_dir.Path("restored.qrf");
        const CliResult imported = RunCli({"import", json, restored});
        ASSERT_EQ(imported.nExit, 0) << original << ": " << imported.strErr;
        // The restored file is plain, so it is read without a password.
        EXPECT_EQ(CardRows(ReadBytes(restored), {}), CardRows(bytes, encrypted ? fuzzPassword : ""))
            << original;
        const std::vector<uint8_t> backup = ReadBytes(json);
        EXPECT_EQ(RunCli({"export", restored}).strOut, std::string(backup.begin(), backup.end())) << original;
        // A file as this program writes it comes back as the very same bytes.
        const std::vector<uint8_t> rewritten = ReadBytes(restored);
        // Seeds that differ in those 41 bytes are compared card by card only.
        if (!encrypted && bytes.size() >= 41 &&
            std::equal(rewritten.begin(), rewritten.begin() + 41, bytes.begin())) {
            EXPECT_EQ(rewritten, bytes) << original;
        }
    }
    // At least four seeds must have made the round trip.
    EXPECT_GE(files, 4);

    // The flags' bytes travel as numbers.
    const CliResult r = RunCli({"export", (seeds / "plain_windows_flags.qrf").string()});
    const Json parsed = Json::parse(r.strOut);
    // Flag bytes 2 and 255 come out as those numbers, and windows1252 lists the texts that were
    // decoded from Windows-1252.
    EXPECT_EQ(parsed["cards"][0]["autoAccess"], 2);
    EXPECT_EQ(parsed["cards"][0]["newWindow"], 255);
    EXPECT_EQ(parsed["cards"][0]["windows1252"], Json::parse(R"(["field1", "field3", "field4", "note"])"));
}

TEST(CliMemory, NoOtherProcessMayReadIt) {
    // Waiting for its JSON on standard input, the program is looked at from outside: a process that
    // cannot be dumped has its /proc files owned by root, so another process of its user may not read
    // its memory. Root could read anything, so as root the program runs under another user.
    int in[2];
    // O_CLOEXEC keeps both pipe ends out of the executed program; dup2 hands it the read end as
    // standard input without that flag.
    ASSERT_EQ(pipe2(in, O_CLOEXEC), 0);
    // When the test runs as root, the program runs as user 65534 instead.
    const uid_t runAs = geteuid() == 0 ? 65534 : geteuid();
    const std::string cli = std::string(QUORREL_BIN_DIR) + "/quorrel-cli";
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(in[0], STDIN_FILENO);
        // setgid must come before setuid, because after root is given up the group can no longer
        // be changed. Exit codes 126 and 127 tell a failed switch from a failed exec.
        if (runAs != geteuid() && (setgid(runAs) != 0 || setuid(runAs) != 0))
            _exit(126);
        // The output folder does not exist, so nothing can be written; the program is looked at
        // while it waits for standard input.
        execl(cli.c_str(), cli.c_str(), "import", "-", "/nonexistent/out.qrf", static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent keeps only the write end open, so the child blocks reading until that end is
    // closed.
    close(in[0]);
    const std::string environ = "/proc/" + std::to_string(pid) + "/environ";
    const std::string exe = "/proc/" + std::to_string(pid) + "/exe";
    bool hidden = false;
    // Polls up to 400 times at 25 ms each, ten seconds in all.
    for (int i = 0; i < 400 && !hidden; ++i) {
        std::error_code ec;
        struct stat st {};
        // Only once the program itself runs (not the test's copy before exec) does its owner count.
        hidden = std::filesystem::read_symlink(exe, ec).filename() == "quorrel-cli" &&
                 stat(environ.c_str(), &st) == 0 && st.st_uid == 0 && runAs != 0;
        if (!hidden)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    // Closing the write end gives the program end of input, so it finishes and can be reaped.
    close(in[1]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(hidden) << "the program's memory stays readable by its user";
    // The program must end by itself, not by a signal.
    EXPECT_TRUE(WIFEXITED(status)) << status;
}

} // namespace

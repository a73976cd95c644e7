// The document: Open with both readers and their prompt, Save through the safe writer, Encrypt On Save
// with its outcomes, the move between the two document types and the files it leaves on disk.
#include "tests/app/doc_fixture.h"

#include <sys/stat.h>

#include <QLineEdit>
#include <QMdiSubWindow>

namespace {

using doctest::Bytes;
using doctest::CDocFixture;
using doctest::EncryptionAnswer;
using doctest::EnterPassword;
using doctest::Exists;
using doctest::MakeCardFile;
using doctest::Marker;
using doctest::ReadFileBytes;
using doctest::WriteFileBytes;

// The password the encrypted fixtures are written with. A case expects it back in m_strPassword
// once the prompt has been answered with it.
constexpr char kRightPassword[] = "right password";
// Not a password but the reader's error text for a wrong one. The open cases list it among the
// expected message boxes.
constexpr char kWrongPassword[] = "Password not correct,try again.";

// The cards of a card file on disk, read with the card store's reader.
int32_t CardsInFile(const std::string& path, const std::string& password = {}) {
    // Loads the file with the store's reader and a prompt that answers the given password every
    // time it is asked. The result is -1 when loading fails, otherwise the card count over all
    // categories.
    CCardStore store;
    const Bytes bytes = ReadFileBytes(path);
    const PasswordPrompt prompt = [&password]() -> std::optional<std::string> { return password; };
    if (!LoadCardFile(store, bytes, prompt, [](const std::string&) {})) {
        return -1;
    }
    return store.GetTotalCardCount();
}

class Document : public CDocFixture {
protected:
    // A document's type is decided by the template that owns it, so a switch turns this from true
    // to false or back.
    bool IsPlainType(const CQuorrelDoc* pDoc) const {
        return pDoc->GetDocTemplate() == m_pApp->m_pPlainTemplate;
    }

    // The size check is fatal, so the index below is in range. It also proves that exactly one box
    // followed the first nFrom, and that this box offers only OK.
    void ExpectOnlyMessage(size_t nFrom, const std::string& text, const std::string& caption) {
        ASSERT_EQ(m_runner.m_messages.size(), nFrom + 1)
            << "messages: " << ::testing::PrintToString(m_runner.MessageTexts());
        const fw::MessageBoxRequest& m = m_runner.m_messages[nFrom];
        EXPECT_EQ(m.text, text);
        EXPECT_EQ(m.caption, caption);
        EXPECT_EQ(m.type & fw::MB_TYPEMASK, fw::MB_OK);
    }

    // Adds a card to category 0 and sets the modified flag, so a later Save has something to write
    // and the card rule sees a document that is not empty. No view update is sent.
    void AddCard(CQuorrelDoc* pDoc) {
        auto card = std::make_unique<CCard>();
        card->SetCategory("WWW Pages");
        card->SetField1("added");
        pDoc->GetCategoryArray(0).AddCard(std::move(card));
        pDoc->SetModifiedFlag();
    }
};

// ---- Open ---------------------------------------------------------------------------------------------

enum class FileKind { Plain, Encrypted, Empty, NotACardFile };
// With NoPrompt no handler is queued, and the test then requires that no dialog was shown at all.
enum class Answer { NoPrompt, Right, Wrong, Empty, Cancel };

// One row of the Open table. bPlainType and bDisplayedEncrypted are checked only for rows where
// bOpens says a document results.
struct OpenCase {
    const char* name;
    FileKind kind;
    const char* fileName;
    Answer answer;
    bool bOpens;
    std::vector<std::string> messages; // each a plain box captioned "Error"
    bool bPlainType;
    bool bDisplayedEncrypted;
};

class OpenFile : public Document, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenFile, GivesTheExpectedDocumentOrFailsWithTheReadersMessages) {
    const OpenCase& c = GetParam();
    const std::string path = PathOf(c.fileName);
    switch (c.kind) {
    case FileKind::Plain:
        WriteFileBytes(path, MakeCardFile());
        break;
    case FileKind::Encrypted:
        WriteFileBytes(path, MakeCardFile(kRightPassword));
        break;
    case FileKind::Empty:
        WriteFileBytes(path, {});
        break;
    case FileKind::NotACardFile:
        // Ordinary text bytes, so the file starts with neither card file marker.
        WriteFileBytes(path, Bytes{'h', 'e', 'l', 'l', 'o', ',', ' ', 'w', 'o', 'r', 'l', 'd', '\n'});
        break;
    }
    switch (c.answer) {
    case Answer::NoPrompt:
        break;
    case Answer::Right:
        m_runner.m_dialogHandlers.push_back(EnterPassword(kRightPassword));
        break;
    case Answer::Wrong:
        // Differs from kRightPassword only in letter case, so only an exact comparison refuses it.
        m_runner.m_dialogHandlers.push_back(EnterPassword("Right Password"));
        break;
    case Answer::Empty:
        m_runner.m_dialogHandlers.push_back(EnterPassword(""));
        break;
    case Answer::Cancel:
        m_runner.m_dialogHandlers.push_back(doctest::Cancel());
        break;
    }
    // Kept to prove that opening, whether it succeeds or fails, leaves the file's bytes as they
    // were.
    const Bytes before = ReadFileBytes(path);

    CQuorrelDoc* pDoc = Open(path);

    if (c.answer == Answer::NoPrompt) {
        EXPECT_TRUE(m_runner.m_dialogCaptions.empty());
    } else {
        // An encrypted file prompts exactly once, even when the answer is refused. The caption
        // holds the bare file name, not the folder.
        ASSERT_EQ(m_runner.m_dialogCaptions.size(), 1u);
        EXPECT_EQ(m_runner.m_dialogCaptions[0], std::string("Decryption Password for file: ") + c.fileName);
    }
    EXPECT_EQ(m_runner.MessageTexts(), c.messages);
    for (const fw::MessageBoxRequest& m : m_runner.m_messages) {
        EXPECT_EQ(m.caption, "Error");
        // Every error box in these rows is captioned "Error", has no owner window and offers only
        // OK.
        EXPECT_EQ(m.owner, nullptr);
        EXPECT_EQ(m.type & fw::MB_TYPEMASK, fw::MB_OK);
    }
    EXPECT_EQ(ReadFileBytes(path), before);
    if (!c.bOpens) {
        EXPECT_EQ(pDoc, nullptr);
        // A failed open must leave no document in either template and no child window in the
        // frame.
        EXPECT_EQ(OpenDocumentCount(), 0u);
        EXPECT_TRUE(m_pMain->GetMDIChildren().empty());
        return;
    }
    ASSERT_NE(pDoc, nullptr);
    EXPECT_EQ(pDoc->GetTotalCardCount(), 1);
    EXPECT_EQ(pDoc->GetPathName(), path);
    EXPECT_FALSE(pDoc->IsModified());
    EXPECT_EQ(IsPlainType(pDoc), c.bPlainType);
    EXPECT_EQ(pDoc->IsDisplayedEncrypted(), c.bDisplayedEncrypted);
    // The password is kept only when the document shows as encrypted. That includes the encrypted
    // file behind a .qrf name, which stays a plain-type document.
    EXPECT_EQ(pDoc->m_strPassword, c.bDisplayedEncrypted ? kRightPassword : "");
    Activate(pDoc);
    // Activated first, because the status bar shows the state of the active document.
    EXPECT_EQ(SaveStatusText(), c.bDisplayedEncrypted ? "(Encrypted)" : "(Not Encrypted)");
}

// In EmptyEntry, one prompt answered with nothing gives two boxes: the demand for a password, then
// the wrong-password text. A cancelled prompt and an empty file fail without any message.
INSTANTIATE_TEST_SUITE_P(
    Files, OpenFile,
    ::testing::Values(
        OpenCase{"Plain", FileKind::Plain, "cards.qrf", Answer::NoPrompt, true, {}, true, false},
        OpenCase{"Encrypted", FileKind::Encrypted, "bank.qre", Answer::Right, true, {}, false, true},
        OpenCase{"WrongPassword",
                 FileKind::Encrypted,
                 "bank.qre",
                 Answer::Wrong,
                 false,
                 {kWrongPassword},
                 false,
                 false},
        OpenCase{"EmptyEntry",
                 FileKind::Encrypted,
                 "bank.qre",
                 Answer::Empty,
                 false,
                 {"You must enter a password!", kWrongPassword},
                 false,
                 false},
        OpenCase{"CancelledPrompt", FileKind::Encrypted, "bank.qre", Answer::Cancel, false, {}, false, false},
        OpenCase{"NotACardFile",
                 FileKind::NotACardFile,
                 "notes.qrf",
                 Answer::NoPrompt,
                 false,
                 {"File is not a Quorrel file!"},
                 true,
                 false},
        OpenCase{"EmptyFile", FileKind::Empty, "empty.qrf", Answer::NoPrompt, false, {}, true, false},
        // The reader goes by the marker, the document type by the name; Open never moves a document.
        OpenCase{"EncryptedBehindAPlainName",
                 FileKind::Encrypted,
                 "bank.qrf",
                 Answer::Right,
                 true,
                 {},
                 true,
                 true}),
    [](const ::testing::TestParamInfo<OpenCase>& info) { return std::string(info.param.name); });

// ---- Encrypt On Save ------------------------------------------------------------------------------------

struct EncryptCase {
    const char* name;
    bool bStartEncrypted; // "doc.qre" under kRightPassword, else the plain "doc.qrf"
    bool bCancel;
    bool bCheck;
    const char* key;
    const char* confirm;
    const char* message; // shown by the main frame, or null
    // The expected m_bEncryptOnSave. Refused and cancelled answers keep the starting value: 0 for
    // the plain file, 1 for the encrypted one.
    int32_t flag;
    const char* password;
    // The expected type after the answer. It also picks which of the two paths the document must
    // carry.
    bool bPlainType;
    bool bModified;
};

class EncryptOnSave : public Document, public ::testing::WithParamInterface<EncryptCase> {};

TEST_P(EncryptOnSave, SetsFlagPasswordTypeAndDisplayAsTheAnswerSays) {
    const EncryptCase& c = GetParam();
    const std::string plainPath = PathOf("doc.qrf");
    const std::string encryptedPath = PathOf("doc.qre");
    if (c.bStartEncrypted) {
        WriteFileBytes(encryptedPath, MakeCardFile(kRightPassword));
        // The decryption answer is queued before Open and the encryption answer after it, matching
        // the order in which the two dialogs appear.
        m_runner.m_dialogHandlers.push_back(EnterPassword(kRightPassword));
    } else {
        WriteFileBytes(plainPath, MakeCardFile());
    }
    CQuorrelDoc* pDoc = Open(c.bStartEncrypted ? encryptedPath : plainPath);
    ASSERT_NE(pDoc, nullptr);
    m_runner.m_dialogHandlers.push_back(c.bCancel ? doctest::Cancel()
                                                  : EncryptionAnswer(c.bCheck, c.key, c.confirm));

    // Must succeed, because the command is enabled only for a document with a card, and each
    // fixture file holds one.
    ASSERT_TRUE(Send(pDoc, ID_FILE_ENCRYPTONSAVE));

    if (c.message) {
        // Encryption messages come from the main frame and carry the application name, which the
        // next line pins to "Quorrel".
        ExpectOnlyMessage(0, c.message, m_pApp->GetAppName());
        EXPECT_EQ(m_runner.m_messages[0].caption, "Quorrel");
    } else {
        EXPECT_TRUE(m_runner.m_messages.empty()) << ::testing::PrintToString(m_runner.MessageTexts());
    }
    EXPECT_EQ(pDoc->m_bEncryptOnSave, c.flag);
    EXPECT_EQ(pDoc->m_strPassword, c.password);
    EXPECT_EQ(IsPlainType(pDoc), c.bPlainType);
    EXPECT_EQ(pDoc->IsModified(), c.bModified);
    // A switch swaps the card-file extension. A plain document ends at doc.qrf, an encrypted one
    // at doc.qre.
    EXPECT_EQ(pDoc->GetPathName(), c.bPlainType ? plainPath : encryptedPath);
    const bool bShown = pDoc->IsDisplayedEncrypted();
    EXPECT_EQ(SaveStatusText(), bShown ? "(Encrypted)" : "(Not Encrypted)");
    // The encrypt button follows the same displayed state as the status text.
    EXPECT_EQ(EncryptButtonImage(), bShown ? m_pMain->GetEncryptedImage() : 3);
    // The window left behind by a switch goes without blanking the counts its replacement shows.
    EXPECT_EQ(m_pMain->m_wndStatusDialogBar.GetDlgItemText(IDC_TOTAL_COUNT), "1");
    // The document kept one window through the switch, and nothing was written or deleted yet.
    EXPECT_EQ(OpenDocumentCount(), 1u);
    EXPECT_EQ(pDoc->GetFrames().size(), 1u);
    EXPECT_EQ(m_pMain->GetMDIChildren().size(), 1u);
    // Files change only on Save, so after the command only the starting file exists.
    EXPECT_EQ(Exists(plainPath), !c.bStartEncrypted);
    EXPECT_EQ(Exists(encryptedPath), c.bStartEncrypted);
}

// "eight ch" has eight characters and passes, while "7 bytes" with seven and "short" with five are
// refused, so the rows pin the length limit on both sides. "password One" differs from its key
// only by one capital letter.
INSTANTIATE_TEST_SUITE_P(
    Answers, EncryptOnSave,
    ::testing::Values(
        EncryptCase{"PlainToEncrypted", false, false, true, "eight ch", "eight ch", nullptr, 1, "eight ch",
                    false, true},
        // A refused password leaves the document exactly as it was.
        EncryptCase{"PlainMismatch", false, false, true, "password one", "password two",
                    "Password not correct, try again!", 0, "", true, false},
        EncryptCase{"PlainTooShort", false, false, true, "7 bytes", "7 bytes",
                    "Password to short, please use more characters!", 0, "", true, false},
        EncryptCase{"PlainStaysPlain", false, false, false, "", "", nullptr, 0, "", true, true},
        EncryptCase{"EncryptedMismatch", true, false, true, "password one", "password One",
                    "Password not correct, try again!", 1, kRightPassword, false, false},
        EncryptCase{"EncryptedTooShort", true, false, true, "short", "short",
                    "Password to short, please use more characters!", 1, kRightPassword, false, false},
        EncryptCase{"EncryptedNewPassword", true, false, true, "another password", "another password",
                    nullptr, 1, "another password", false, true},
        // The password stays in memory; the next save writes a plain file.
        EncryptCase{"EncryptedToPlain", true, false, false, "", "", nullptr, 0, kRightPassword, true, true},
        EncryptCase{"Cancelled", true, true, false, "", "", nullptr, 1, kRightPassword, false, false}),
    [](const ::testing::TestParamInfo<EncryptCase>& info) { return std::string(info.param.name); });

TEST_F(Document, WhatIsNoCardFileIsRefusedAtOnceWithTheReason) {
    // A pipe would block the program on open, a device would fill its memory.
    const std::string fifo = PathOf("pipe.qrf");
    // Makes a named pipe with owner read and write. The assertion stops the test if the system
    // refuses to create it.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, std::string("/dev/zero")}) {
        // Cleared for each path, so each one is held to exactly one message of its own.
        m_runner.m_messages.clear();
        EXPECT_EQ(Open(path), nullptr) << path;
        ASSERT_EQ(m_runner.m_messages.size(), 1u) << path;
        // Searched with find, because the message may carry text around the reason.
        EXPECT_NE(
            m_runner.m_messages[0].text.find("Could not read \"" + path + "\": it is not a regular file."),
            std::string::npos)
            << m_runner.m_messages[0].text;
        EXPECT_EQ(OpenDocumentCount(), 0u);
    }
}

TEST_F(Document, EncryptionDialogStartsFromTheDocumentsState) {
    WriteFileBytes(PathOf("doc.qre"), MakeCardFile(kRightPassword));
    m_runner.m_dialogHandlers.push_back(EnterPassword(kRightPassword));
    CQuorrelDoc* pDoc = Open(PathOf("doc.qre"));
    ASSERT_NE(pDoc, nullptr);
    bool bChecked = false;
    std::string key;
    std::string confirm;
    // Records the dialog's starting state, then cancels, so the document itself is left unchanged.
    m_runner.m_dialogHandlers.push_back([&](CDialog& dlg) {
        bChecked = doctest::IsChecked(dlg, IDC_ENCRYPT_ON_SAVE);
        key = dlg.GetDlgItemText(IDC_KEY);
        confirm = dlg.GetDlgItemText(IDC_KEY_CONFIRM);
        return fw::IDCANCEL;
    });

    // The check box and both fields must start from the open document: ticked, and filled with its
    // current password.
    Send(pDoc, ID_ENCRYPT_FILE);

    EXPECT_TRUE(bChecked);
    EXPECT_EQ(key, kRightPassword);
    EXPECT_EQ(confirm, kRightPassword);
}

// ---- Files on disk across the switch -------------------------------------------------------------------

TEST_F(Document, SavedPlainFileSwitchedAndSavedLeavesOnlyTheFileOfTheNewKind) {
    const std::string plainPath = PathOf("cards.qrf");
    const std::string encryptedPath = PathOf("cards.qre");
    WriteFileBytes(plainPath, MakeCardFile());
    CQuorrelDoc* pDoc = Open(plainPath);
    ASSERT_NE(pDoc, nullptr);

    m_runner.m_dialogHandlers.push_back(EncryptionAnswer(true, "eight ch", "eight ch"));
    Send(pDoc, ID_FILE_ENCRYPTONSAVE);
    // Title and recent-file list take the new name as soon as the switch happens, before anything
    // is written.
    EXPECT_EQ(pDoc->GetTitle(), "cards.qre");
    ASSERT_FALSE(m_pApp->GetRecentFileList().empty());
    EXPECT_EQ(m_pApp->GetRecentFileList().front(), encryptedPath);
    // The first save under the new kind writes the encrypted file and removes the plain one it
    // replaces.
    ASSERT_TRUE(Send(pDoc, ID_FILE_SAVE));
    EXPECT_EQ(Marker(encryptedPath), "ENCRYPTED");
    EXPECT_EQ(CardsInFile(encryptedPath, "eight ch"), 1);
    EXPECT_FALSE(Exists(plainPath));
    EXPECT_FALSE(pDoc->IsModified());

    m_runner.m_dialogHandlers.push_back(EncryptionAnswer(false));
    Send(pDoc, ID_FILE_ENCRYPTONSAVE);
    EXPECT_EQ(pDoc->GetPathName(), plainPath);
    EXPECT_TRUE(Exists(encryptedPath)); // only the next successful save removes it
    ASSERT_TRUE(Send(pDoc, ID_FILE_SAVE));
    // The marker shows the plain writer made the file, and the reader finds the one card without a
    // password.
    EXPECT_EQ(Marker(plainPath), "NTENCRYPT");
    EXPECT_EQ(CardsInFile(plainPath), 1);
    EXPECT_FALSE(Exists(encryptedPath));
    // The whole back-and-forth runs without a single message box.
    EXPECT_TRUE(m_runner.m_messages.empty()) << ::testing::PrintToString(m_runner.MessageTexts());
}

TEST_F(Document, SwitchingThereAndBackBeforeASaveDeletesNoFile) {
    const std::string plainPath = PathOf("cards.qrf");
    const std::string otherPath = PathOf("cards.qre");
    WriteFileBytes(plainPath, MakeCardFile());
    // Another card file of the user's that happens to share the name: this document never wrote it.
    const Bytes other = MakeCardFile("its own password", "another file");
    WriteFileBytes(otherPath, other);
    CQuorrelDoc* pDoc = Open(plainPath);
    ASSERT_NE(pDoc, nullptr);

    m_runner.m_dialogHandlers.push_back(EncryptionAnswer(true, "eight ch", "eight ch"));
    Send(pDoc, ID_FILE_ENCRYPTONSAVE);
    m_runner.m_dialogHandlers.push_back(EncryptionAnswer(false));
    // Switching back before any save restores the original path.
    Send(pDoc, ID_FILE_ENCRYPTONSAVE);
    ASSERT_EQ(pDoc->GetPathName(), plainPath);
    ASSERT_TRUE(Send(pDoc, ID_FILE_SAVE));

    EXPECT_EQ(Marker(plainPath), "NTENCRYPT");
    // The .qre file was never written by this document, so the plain save must leave its bytes
    // alone.
    EXPECT_EQ(ReadFileBytes(otherPath), other);
}

TEST_F(Document, FailedWriteKeepsTheFileOnDiskAndTheStaleFileUntilASaveSucceeds) {
    const std::string plainPath = PathOf("cards.qrf");
    const std::string encryptedPath = PathOf("cards.qre");
    const Bytes plain = MakeCardFile();
    WriteFileBytes(plainPath, plain);
    CQuorrelDoc* pDoc = Open(plainPath);
    ASSERT_NE(pDoc, nullptr);
    m_runner.m_dialogHandlers.push_back(EncryptionAnswer(true, "eight ch", "eight ch"));
    Send(pDoc, ID_FILE_ENCRYPTONSAVE);

    CSafeFileWriter::SetFailAfterForTesting(30); // inside the body, as on a full disk
    Send(pDoc, ID_FILE_SAVE);
    ASSERT_EQ(m_runner.m_messages.size(), 1u) << ::testing::PrintToString(m_runner.MessageTexts());
    // rfind at position 0 tests that the message starts with this sentence.
    EXPECT_EQ(m_runner.m_messages[0].text.rfind("Cannot save the file \"" + encryptedPath + "\".", 0), 0u)
        << m_runner.m_messages[0].text;
    // Longer than the lead sentence, so the reason for the failure follows it.
    EXPECT_GT(m_runner.m_messages[0].text.size(), ("Cannot save the file \"" + encryptedPath + "\".").size());
    // The failed write leaves no partial file under the new name.
    EXPECT_FALSE(Exists(encryptedPath));
    // The old plain file is kept intact, and the document stays modified so the change is not
    // lost.
    EXPECT_EQ(ReadFileBytes(plainPath), plain);
    EXPECT_TRUE(pDoc->IsModified());

    CSafeFileWriter::SetFailAfterForTesting(std::nullopt);
    // Once the failure is lifted, the next save writes the encrypted file, and only then is the
    // stale plain file removed.
    ASSERT_TRUE(Send(pDoc, ID_FILE_SAVE));
    EXPECT_EQ(CardsInFile(encryptedPath, "eight ch"), 1);
    EXPECT_FALSE(Exists(plainPath));

    // A failure while replacing an existing file leaves that file as it was, byte for byte.
    const Bytes saved = ReadFileBytes(encryptedPath);
    // A new card makes the document modified, so this Save really rewrites the existing file.
    AddCard(pDoc);
    CSafeFileWriter::SetFailAfterForTesting(30);
    Send(pDoc, ID_FILE_SAVE);
    EXPECT_EQ(ReadFileBytes(encryptedPath), saved);
    EXPECT_TRUE(pDoc->IsModified());
    // No temporary file is left beside it.
    int nEntries = 0;
    // Counts every entry in the folder, including any temporary file a writer could leave behind.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(m_strDir)) {
        ++nEntries;
    }
    EXPECT_EQ(nEntries, 2); // the card file and the settings folder
}

// A typo in the second field or a short password, then Save: the file on disk stays of its kind, under its
// password, and the file of the other kind is never made.
struct RefusedCase {
    const char* name;
    bool bStartEncrypted;
    const char* key;
    const char* confirm;
};

class RefusedPassword : public Document, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedPassword, ThenSaveWritesTheFileOfTheSameKindUnderTheSamePassword) {
    const RefusedCase& c = GetParam();
    const std::string plainPath = PathOf("cards.qrf");
    const std::string encryptedPath = PathOf("cards.qre");
    const std::string path = c.bStartEncrypted ? encryptedPath : plainPath;
    const std::string otherPath = c.bStartEncrypted ? plainPath : encryptedPath;
    if (c.bStartEncrypted) {
        WriteFileBytes(path, MakeCardFile(kRightPassword));
        m_runner.m_dialogHandlers.push_back(EnterPassword(kRightPassword));
    } else {
        WriteFileBytes(path, MakeCardFile());
    }
    CQuorrelDoc* pDoc = Open(path);
    ASSERT_NE(pDoc, nullptr);
    // The added card gives Save a change to write and the count of 2 checked below: the fixture's
    // card plus this one.
    AddCard(pDoc);
    m_runner.m_dialogHandlers.push_back(EncryptionAnswer(true, c.key, c.confirm));
    Send(pDoc, ID_FILE_ENCRYPTONSAVE);
    // The refusal itself shows one message. A second one would mean Save had complained.
    ASSERT_EQ(m_runner.m_messages.size(), 1u);

    ASSERT_TRUE(Send(pDoc, ID_FILE_SAVE));

    EXPECT_EQ(m_runner.m_messages.size(), 1u) << ::testing::PrintToString(m_runner.MessageTexts());
    EXPECT_EQ(pDoc->GetPathName(), path);
    EXPECT_EQ(Marker(path), c.bStartEncrypted ? "ENCRYPTED" : "NTENCRYPT");
    // The encrypted file still opens with the original password, proving the refused key was never
    // taken.
    EXPECT_EQ(CardsInFile(path, c.bStartEncrypted ? kRightPassword : ""), 2);
    EXPECT_FALSE(Exists(otherPath));
    EXPECT_EQ(SaveStatusText(), c.bStartEncrypted ? "(Encrypted)" : "(Not Encrypted)");
}

INSTANTIATE_TEST_SUITE_P(
    Passwords, RefusedPassword,
    ::testing::Values(RefusedCase{"PlainMismatch", false, "password one", "password two"},
                      RefusedCase{"PlainTooShort", false, "7 bytes", "7 bytes"},
                      RefusedCase{"EncryptedMismatch", true, "password one", "password One"},
                      RefusedCase{"EncryptedTooShort", true, "short", "short"}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

TEST_F(Document, NewDocumentSwitchedToEncryptedKeepsNoPathAndSaveAsksForOne) {
    // Called directly, so the new document belongs to the plain template and has no path.
    m_pApp->OnFileNew();
    fwtest::ProcessEvents();
    ASSERT_EQ(m_pApp->m_pPlainTemplate->GetDocuments().size(), 1u);
    auto* pDoc = dynamic_cast<CQuorrelDoc*>(m_pApp->m_pPlainTemplate->GetDocuments().front());
    ASSERT_NE(pDoc, nullptr);
    AddCard(pDoc);

    m_runner.m_dialogHandlers.push_back(EncryptionAnswer(true, "eight ch", "eight ch"));
    Send(pDoc, ID_FILE_ENCRYPTONSAVE);
    EXPECT_EQ(SaveStatusText(), "(Encrypted)");
    EXPECT_FALSE(IsPlainType(pDoc));
    // With no path there is no name to rename, so the path stays empty after the switch.
    EXPECT_EQ(pDoc->GetPathName(), "");

    const std::string path = PathOf("new.qre");
    // The path the save dialog will return. Save has no path to use, so it must open that dialog.
    m_runner.m_fileAnswers.push_back(path);
    ASSERT_TRUE(Send(pDoc, ID_FILE_SAVE));
    ASSERT_EQ(m_runner.m_fileDialogs.size(), 1u);
    // The dialog's default extension follows the document's new type.
    EXPECT_EQ(m_runner.m_fileDialogs[0].defaultExtension, ".qre");
    EXPECT_EQ(Marker(path), "ENCRYPTED");
    EXPECT_EQ(CardsInFile(path, "eight ch"), 1);
    EXPECT_EQ(pDoc->GetPathName(), path);
}

TEST_F(Document, NameWithoutACardFileExtensionGetsOneAppendedAndStaysInItsFolder) {
    const std::string path = PathOf("a");
    WriteFileBytes(path, MakeCardFile());
    CQuorrelDoc* pDoc = Open(path);
    ASSERT_NE(pDoc, nullptr);
    m_runner.m_dialogHandlers.push_back(EncryptionAnswer(true, "eight ch", "eight ch"));
    Send(pDoc, ID_FILE_ENCRYPTONSAVE);
    // A name with no card-file extension gets ".qre" appended instead of having its last
    // characters replaced.
    EXPECT_EQ(pDoc->GetPathName(), path + ".qre");

    ASSERT_TRUE(Send(pDoc, ID_FILE_SAVE));
    EXPECT_EQ(CardsInFile(path + ".qre", "eight ch"), 1);
    // Cutting the last four characters would have written beside the card file's folder.
    EXPECT_FALSE(Exists(m_strDir.substr(0, m_strDir.size() - 2) + ".qre"));
}

TEST_F(Document, UncheckingOnAPlainDocumentMovesNeitherDocument) {
    WriteFileBytes(PathOf("plain.qrf"), MakeCardFile());
    WriteFileBytes(PathOf("secret.qre"), MakeCardFile(kRightPassword));
    CQuorrelDoc* pPlain = Open(PathOf("plain.qrf"));
    m_runner.m_dialogHandlers.push_back(EnterPassword(kRightPassword));
    CQuorrelDoc* pEncrypted = Open(PathOf("secret.qre"));
    ASSERT_NE(pPlain, nullptr);
    ASSERT_NE(pEncrypted, nullptr);
    // Kept to prove the other document's window objects are the same ones afterwards.
    const std::vector<CFrameWnd*> encryptedFrames = pEncrypted->GetFrames();

    m_runner.m_dialogHandlers.push_back(EncryptionAnswer(false));
    // Clearing the box on a document that is already plain must change neither it nor the
    // encrypted one.
    Send(pPlain, ID_FILE_ENCRYPTONSAVE);

    EXPECT_TRUE(IsPlainType(pPlain));
    EXPECT_FALSE(IsPlainType(pEncrypted));
    EXPECT_EQ(pPlain->GetPathName(), PathOf("plain.qrf"));
    EXPECT_EQ(pEncrypted->GetPathName(), PathOf("secret.qre"));
    EXPECT_EQ(pEncrypted->GetFrames(), encryptedFrames);
    EXPECT_EQ(m_pMain->GetMDIChildren().size(), 2u);
    // The plain document is the active one after Send, so the status bar shows its state.
    EXPECT_EQ(SaveStatusText(), "(Not Encrypted)");
}

// ---- The cards rule and the automatic save ----------------------------------------------------------------

class CardsRule : public Document, public ::testing::WithParamInterface<int> {};

TEST_P(CardsRule, EnablesTheCommandExactlyWhenTheDocumentHoldsACard) {
    m_pApp->OnFileNew();
    fwtest::ProcessEvents();
    auto* pDoc = dynamic_cast<CQuorrelDoc*>(m_pApp->m_pPlainTemplate->GetDocuments().front());
    ASSERT_NE(pDoc, nullptr);
    const int nID = GetParam();
    // NoteHandler marks the command as handled, so only the document's enable rule decides.
    // HasRuleRun proves the document did run a rule for this ID.
    auto enabled = [&] {
        CCmdUI cmdUI(nID);
        cmdUI.NoteHandler(); // the handler may live elsewhere on the route; the rule is the document's
        pDoc->OnCmdMsg(nID, &cmdUI);
        EXPECT_TRUE(cmdUI.HasRuleRun());
        return cmdUI.IsEnabled();
    };
    // A new document holds no card, so each listed command starts disabled.
    EXPECT_FALSE(enabled());
    AddCard(pDoc);
    EXPECT_TRUE(enabled());
}

// Every command here has to follow the same rule: enabled exactly when the document holds at least
// one card.
INSTANTIATE_TEST_SUITE_P(Commands, CardsRule,
                         ::testing::Values(ID_FILE_ENCRYPTONSAVE, ID_PRINT_PREVIEW, ID_ENCRYPT_FILE,
                                           ID_FIND_CARD, ID_FILE_PRINT, ID_FILE_PRINT_SETUP, ID_FILE_SAVE,
                                           ID_FILE_SAVE_AS, ID_EDIT_FIND));

TEST_F(Document, EmptyDocumentCannotBeSavedOrEncryptedFromTheMenus) {
    m_pApp->OnFileNew();
    fwtest::ProcessEvents();
    auto* pDoc = dynamic_cast<CQuorrelDoc*>(m_pApp->m_pPlainTemplate->GetDocuments().front());
    ASSERT_NE(pDoc, nullptr);
    Activate(pDoc);

    // Disabled commands are not run, so Send reports false and neither a file dialog nor any other
    // dialog appears.
    EXPECT_FALSE(Send(pDoc, ID_FILE_SAVE));
    EXPECT_FALSE(Send(pDoc, ID_ENCRYPT_FILE));
    EXPECT_TRUE(m_runner.m_fileDialogs.empty());
    EXPECT_TRUE(m_runner.m_dialogCaptions.empty());
}

struct AutoSaveCase {
    const char* stored; // null: not stored
    bool bStarts;
};

class AutoSaveTimer : public Document, public ::testing::WithParamInterface<AutoSaveCase> {};

TEST_P(AutoSaveTimer, OpenAndSaveRestartItOnlyWhenTheSettingIsExactlyOne) {
    if (GetParam().stored) {
        // Written before Open, because opening is one of the moments that decides whether the
        // timer runs.
        settings::WriteText(settings::kSectionInternet, settings::kKeyAutoSaveCheck, GetParam().stored);
    }
    const std::string path = PathOf("cards.qrf");
    WriteFileBytes(path, MakeCardFile());

    CQuorrelDoc* pDoc = Open(path);
    ASSERT_NE(pDoc, nullptr);
    // Only the exact text "1" starts the timer; its interval reads 0 whenever it is not running.
    EXPECT_EQ(m_pMain->IsAutoSaveTimerActive(), GetParam().bStarts);
    EXPECT_EQ(m_pMain->GetAutoSaveTimerInterval(), GetParam().bStarts ? 60000 : 0);

    Send(pDoc, ID_FILE_SAVE);
    // A save leaves the timer in the same state that the open put it in.
    EXPECT_EQ(m_pMain->IsAutoSaveTimerActive(), GetParam().bStarts);
}

// An unset value, "0" and "2" leave the timer off. Only "1" turns it on.
INSTANTIATE_TEST_SUITE_P(Values, AutoSaveTimer,
                         ::testing::Values(AutoSaveCase{nullptr, false}, AutoSaveCase{"0", false},
                                           AutoSaveCase{"1", true}, AutoSaveCase{"2", false}));

// ---- The extension of a switched document
// ------------------------------------------------------------------

struct ExtensionCase {
    const char* name;
    const char* path;
    const char* newExt;
    const char* result;
};

// No fixture is needed, because ChangeCardFileExtension is called on the class without a document.
class ExtensionChange : public ::testing::TestWithParam<ExtensionCase> {};

TEST_P(ExtensionChange, ReplacesOnlyTheOtherTypesExtension) {
    EXPECT_EQ(CQuorrelDoc::ChangeCardFileExtension(GetParam().path, GetParam().newExt), GetParam().result);
}

// Known card-file extensions match in any letter case and are replaced by the new one in lower
// case. Any other ending, including "qrfz", is kept and the new extension is appended.
INSTANTIATE_TEST_SUITE_P(
    Names, ExtensionChange,
    ::testing::Values(ExtensionCase{"PlainToEncrypted", "/home/u/cards.qrf", ".qre", "/home/u/cards.qre"},
                      ExtensionCase{"EncryptedToPlain", "/home/u/cards.qre", ".qrf", "/home/u/cards.qrf"},
                      ExtensionCase{"UpperCase", "/home/u/CARDS.QRF", ".qre", "/home/u/CARDS.qre"},
                      ExtensionCase{"MixedCase", "/home/u/cards.Qre", ".qrf", "/home/u/cards.qrf"},
                      ExtensionCase{"NoExtension", "/home/u/a", ".qre", "/home/u/a.qre"},
                      ExtensionCase{"OtherExtension", "/home/u/notes.txt", ".qrf", "/home/u/notes.txt.qrf"},
                      ExtensionCase{"AlreadyThere", "/home/u/cards.qre", ".qre", "/home/u/cards.qre"},
                      ExtensionCase{"LongerExtension", "/home/u/x.qrfz", ".qre", "/home/u/x.qrfz.qre"}),
    [](const ::testing::TestParamInfo<ExtensionCase>& info) { return std::string(info.param.name); });

} // namespace

// ---- Damaged card files -----------------------------------------------------------------------------------

namespace {

enum class Damage { ChangedByte, CutEnd, UnknownCategory };

struct DamageCase {
    const char* name;
    Damage damage;
    bool bEncrypted;
};

// Three login cards (one of them of a category the program does not know, for that case), saved by the
// card store's writer and then damaged as the case says.
Bytes DamagedCardFile(const DamageCase& c) {
    // All three cards go into the "Login Accounts" array whatever category each card itself
    // carries. In the UnknownCategory case the second card's category differs only in the case of
    // one letter.
    CCardStore store;
    for (const char* field1 : {"first", "second", "third"}) {
        auto card = std::make_unique<CCard>();
        card->SetCategory(c.damage == Damage::UnknownCategory && std::string(field1) == "second" ? "Login accounts"
                                                                                                   : "Login Accounts");
        card->SetField1(field1);
        card->SetField4("hunter22");
        store.FindCategoryArray("Login Accounts")->AddCard(std::move(card));
    }
    store.m_strPassword = c.bEncrypted ? kRightPassword : "";
    CMemorySink sink;
    const MessageSink quiet = [](const std::string&) {};
    // Checked without stopping, because a fatal assertion cannot be used in a function that
    // returns a value.
    EXPECT_TRUE(c.bEncrypted ? SaveEncrypted(store, sink, quiet) : SavePlain(store, sink, quiet));
    Bytes file = sink.m_bytes;
    const size_t firstRecord = 21 + 20;
    switch (c.damage) {
    case Damage::ChangedByte:
        // The length of the second record's category name.
        file[firstRecord + store.GetCategoryArray(5).GetCard(0)->GetStoredSize()] ^= 0x40;
        break;
    case Damage::CutEnd:
        // Drops the last 12 bytes, so the final record ends early.
        file.resize(file.size() - 12);
        break;
    case Damage::UnknownCategory:
        // This damage is already in the card data, so the bytes are left as written.
        break;
    }
    return file;
}

} // namespace

class DamagedFileOpen : public Document, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedFileOpen, OpensWhatItCanSaysSoAndTheFirstSaveKeepsTheOriginal) {
    const DamageCase& c = GetParam();
    const std::string path = PathOf(c.bEncrypted ? "cards.qre" : "cards.qrf");
    const Bytes damaged = DamagedCardFile(c);
    WriteFileBytes(path, damaged);
    if (c.bEncrypted) {
        m_runner.m_dialogHandlers.push_back(EnterPassword(kRightPassword));
    }

    CQuorrelDoc* pDoc = Open(path);

    ASSERT_NE(pDoc, nullptr);
    const int32_t nRead = pDoc->GetTotalCardCount();
    // Each kind of damage must cost at least one of the three cards, and the document's read
    // report has to agree with what it holds.
    EXPECT_LT(nRead, 3);
    EXPECT_EQ(pDoc->m_readReport.nCardsRead, nRead);
    ASSERT_EQ(m_runner.m_messages.size(), 1u) << ::testing::PrintToString(m_runner.MessageTexts());
    const std::string& text = m_runner.m_messages[0].text;
    const std::string name = c.bEncrypted ? "cards.qre" : "cards.qrf";
    EXPECT_EQ(text.rfind("The card file \"" + name + "\" is damaged. ", 0), 0u) << text;
    // Two wordings are possible. With nRead 0 it is "No card could be read". With nRead 1 it is
    // "Only the first 1 card ", and from 2 on the plural "cards ".
    EXPECT_NE(text.find(nRead == 0 ? std::string("No card could be read")
                                   : "Only the first " + std::to_string(nRead) + (nRead == 1 ? " card " : " cards ")),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("\"" + name + ".damaged\""), std::string::npos) << text;
    EXPECT_EQ(m_runner.m_messages[0].caption, m_pApp->GetAppName());
    EXPECT_FALSE(pDoc->IsModified());
    // Opening only announces the copy; the copy is made by the first save.
    EXPECT_FALSE(Exists(path + ".damaged"));

    AddCard(pDoc);
    ASSERT_TRUE(Send(pDoc, ID_FILE_SAVE));
    // The first save keeps the damaged bytes unchanged beside the file, then writes the cards it
    // read plus the new one.
    EXPECT_EQ(ReadFileBytes(path + ".damaged"), damaged);
    EXPECT_EQ(CardsInFile(path, c.bEncrypted ? kRightPassword : ""), nRead + 1);

    // Only the first save keeps a copy: the file is sound now.
    AddCard(pDoc);
    ASSERT_TRUE(Send(pDoc, ID_FILE_SAVE));
    // The second save finds a sound file, so it makes no further copy and leaves the first copy as
    // it was.
    EXPECT_FALSE(Exists(path + ".damaged.2"));
    EXPECT_EQ(ReadFileBytes(path + ".damaged"), damaged);
    EXPECT_EQ(m_runner.m_messages.size(), 1u) << ::testing::PrintToString(m_runner.MessageTexts());
}

INSTANTIATE_TEST_SUITE_P(
    Files, DamagedFileOpen,
    ::testing::Values(DamageCase{"PlainChangedByte", Damage::ChangedByte, false},
                      DamageCase{"PlainCutEnd", Damage::CutEnd, false},
                      DamageCase{"PlainUnknownCategory", Damage::UnknownCategory, false},
                      DamageCase{"EncryptedChangedByte", Damage::ChangedByte, true},
                      DamageCase{"EncryptedCutEnd", Damage::CutEnd, true},
                      DamageCase{"EncryptedUnknownCategory", Damage::UnknownCategory, true}),
    [](const ::testing::TestParamInfo<DamageCase>& info) { return std::string(info.param.name); });

TEST_F(Document, DamagedFileCopyNeverReplacesAnotherFile) {
    const std::string path = PathOf("cards.qrf");
    const Bytes damaged = DamagedCardFile({"", Damage::CutEnd, false});
    WriteFileBytes(path, damaged);
    const Bytes other{'m', 'i', 'n', 'e'};
    // A file of the user's already has the copy's name, so the save must choose the next free name
    // instead.
    WriteFileBytes(path + ".damaged", other);
    CQuorrelDoc* pDoc = Open(path);
    ASSERT_NE(pDoc, nullptr);

    ASSERT_TRUE(Send(pDoc, ID_FILE_SAVE));

    EXPECT_EQ(ReadFileBytes(path + ".damaged"), other);
    EXPECT_EQ(ReadFileBytes(path + ".damaged.2"), damaged);
    // The copy gets the same permission bits as the card file.
    EXPECT_EQ(std::filesystem::status(path + ".damaged.2").permissions(), std::filesystem::status(path).permissions());
}

TEST_F(Document, SoundFileOpensWithoutAWordAndKeepsNoCopy) {
    const std::string path = PathOf("cards.qrf");
    WriteFileBytes(path, MakeCardFile());
    CQuorrelDoc* pDoc = Open(path);
    ASSERT_NE(pDoc, nullptr);
    ASSERT_TRUE(Send(pDoc, ID_FILE_SAVE));
    EXPECT_TRUE(m_runner.m_messages.empty()) << ::testing::PrintToString(m_runner.MessageTexts());
    EXPECT_FALSE(Exists(path + ".damaged"));
}

TEST_F(Document, OpenDialogShowsBothKindsOfCardFileFirst) {
    m_pMain->SendCommand(ID_FILE_OPEN);
    ASSERT_EQ(m_runner.m_fileDialogs.size(), 1u);
    const auto& filters = m_runner.m_fileDialogs[0].filters;
    // The combined filter for both kinds comes first, then each kind on its own, then all files.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Card Files (*.qrf *.qre)", "*.qrf *.qre"},
        {"Not Encrypted File (*.qrf)", "*.qrf"},
        {"Encrypted File (*.qre)", "*.qre"},
        {"All Files (*.*)", "*"},
    };
    EXPECT_EQ(filters, expected);
}

TEST_F(Document, WindowTitleShowsUnsavedChanges) {
    const std::string path = PathOf("cards.qrf");
    WriteFileBytes(path, MakeCardFile());
    CQuorrelDoc* pDoc = Open(path);
    ASSERT_NE(pDoc, nullptr);
    auto* pChild = dynamic_cast<CMDIChildWnd*>(pDoc->GetFrames().front());
    ASSERT_NE(pChild, nullptr);
    // Reads the title of the MDI subwindow itself, the text shown on the child window.
    const auto title = [pChild] { return pChild->GetSubWindow()->windowTitle().toStdString(); };
    EXPECT_EQ(title(), "cards.qrf");
    m_pMain->show();
    fwtest::ProcessEvents();

    AddCard(pDoc);
    fwtest::ProcessEvents();
    // Unsaved changes add a leading "*", both on the child window and inside the main window's
    // title.
    EXPECT_EQ(title(), "*cards.qrf");
    EXPECT_NE(m_pMain->windowTitle().toStdString().find("*cards.qrf"), std::string::npos)
        << m_pMain->windowTitle().toStdString();

    ASSERT_TRUE(Send(pDoc, ID_FILE_SAVE));
    // A successful save removes the marker again.
    EXPECT_EQ(title(), "cards.qrf");
}

/*
 * Builds, for each document test, a real application object with a plain and an encrypted
 * multi-document template, a main frame, and a scripted runner that answers dialogs and records
 * message boxes and file dialogs, all inside a private profile folder. The free helpers read and
 * write raw file bytes, build card files with the card store's own writers, and make dialog
 * handlers. The runner uses its handlers in the order they were pushed, so a test queues one
 * answer for each dialog it expects before it sends the command that shows that dialog. Send
 * activates the document's window first, so the main frame routes the command to the intended
 * document.
 */
#pragma once
// The program as the document sees it, for one test: the application object with its two document types,
// the main frame, a scripted modal runner, a private settings folder and a folder for card files. The
// start-up steps that need the desktop bus are left out; everything the document calls is the real thing.
#include "app/quorrelapp.h"
#include "app/settings.h"
#include "cardstore/cardfile.h"
#include "cardstore/cardstore.h"
#include "cardstore/quorreldoc.h"
#include "cardstore/safefile.h"
#include "framework/dialog.h"
#include "framework/mdichildwnd.h"
#include "framework/modalrunner.h"
#include "framework/multidoctemplate.h"
#include "framework/profile.h"
#include "framework/restypes.h"
#include "res/resource.h"
#include "res/resources.h"
#include "tests/app/private_profile.h"
#include "tests/app/toolbar_probe.h"
#include "tests/framework/fw_test_app.h"
#include "ui/childfrm.h"
#include "ui/mainfrm.h"
#include "ui/quorrelview.h"

#include <QCheckBox>
#include <QLineEdit>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace doctest {

using Bytes = std::vector<uint8_t>;

// Reads the whole file. A file that is missing or cannot be opened gives an empty vector, because
// the stream then yields nothing.
inline Bytes ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Creates or truncates the file and writes the bytes exactly as given. An empty vector leaves a
// zero-length file.
inline void WriteFileBytes(const std::string& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline bool Exists(const std::string& path) {
    return std::filesystem::exists(path);
}

// Returns the first nine bytes as text, or the whole file when it is shorter. The tests compare it
// with "ENCRYPTED" or "NTENCRYPT" to tell which writer made a file.
inline std::string Marker(const std::string& path) {
    const Bytes bytes = ReadFileBytes(path);
    return std::string(bytes.begin(),
                       bytes.begin() + static_cast<std::ptrdiff_t>(std::min<size_t>(9, bytes.size())));
}

// A card file with one login card, written by the card store's writer; encrypted when a password is given.
inline Bytes MakeCardFile(const std::string& password = {}, const std::string& field1 = "mail login") {
    // The one card goes into the array found by the name "Login Accounts", so the resulting file
    // holds exactly one card. Field 4 is filled as well, so the card carries a value a reader
    // could lose.
    CCardStore store;
    auto card = std::make_unique<CCard>();
    card->SetCategory("Login Accounts");
    card->SetField1(field1);
    card->SetField4("hunter22");
    store.FindCategoryArray("Login Accounts")->AddCard(std::move(card));
    store.m_strPassword = password;
    CMemorySink sink;
    // Discards whatever the writer reports, so building a fixture file adds nothing to the
    // runner's message list.
    const MessageSink quiet = [](const std::string&) {};
    if (password.empty()) {
        SavePlain(store, sink, quiet);
    } else {
        SaveEncrypted(store, sink, quiet);
    }
    return sink.m_bytes;
}

inline void TypeInto(CDialog& dlg, int nID, const std::string& text) {
    // The control is looked up by ID and must be a line edit. ASSERT_NE only returns from this
    // helper on failure, so the handler that called it still ends the dialog.
    auto* pEdit = qobject_cast<QLineEdit*>(dlg.GetDlgItem(nID));
    ASSERT_NE(pEdit, nullptr);
    pEdit->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

inline bool IsChecked(CDialog& dlg, int nID) {
    auto* pBox = qobject_cast<QCheckBox*>(dlg.GetDlgItem(nID));
    // A control that is missing or is not a check box counts as unchecked.
    return pBox && pBox->isChecked();
}

// Answers the decryption prompt: the password typed and OK, or Cancel.
inline fw::CScriptedRunner::DialogHandler EnterPassword(const std::string& password) {
    // The password is captured by value, so the handler stays valid after the caller's string is
    // gone. Returning IDOK ends the prompt as the OK button would.
    return [password](CDialog& dlg) {
        TypeInto(dlg, IDC_DECRYPT_PASSWORD, password);
        return fw::IDOK;
    };
}

// Touches no field and ends the dialog as Cancel.
inline fw::CScriptedRunner::DialogHandler Cancel() {
    return [](CDialog&) { return fw::IDCANCEL; };
}

// Answers the File Encryption dialog as a user would: ticks or clears the box, types both fields, OK.
inline fw::CScriptedRunner::DialogHandler EncryptionAnswer(bool bEncrypt, const std::string& key = {},
                                                           const std::string& confirm = {}) {
    // The box is clicked only when its state differs from the wanted one, so the dialog reacts as
    // it would to a real click. With bEncrypt false, the key fields keep whatever the dialog put
    // there.
    return [=](CDialog& dlg) {
        if (IsChecked(dlg, IDC_ENCRYPT_ON_SAVE) != bEncrypt) {
            dlg.ClickButton(IDC_ENCRYPT_ON_SAVE);
        }
        if (bEncrypt) {
            TypeInto(dlg, IDC_KEY, key);
            TypeInto(dlg, IDC_KEY_CONFIRM, confirm);
        }
        return fw::IDOK;
    };
}

class CDocFixture : public ::testing::Test {
protected:
    // fwtest::App comes first, so the framework application exists before any window is made. The
    // scoped runner is installed before the app object, so every modal the app raises goes to
    // m_runner.
    void SetUp() override {
        fwtest::App();
        m_strDir = testenv::MakePrivateProfile("quorrel-doctest");
        ASSERT_FALSE(m_strDir.empty());
        m_pScope = std::make_unique<fw::CScopedRunner>(m_runner);

        m_pApp = std::make_unique<CQuorrelApp>();
        m_pApp->SetRegistryKey(settings::kRegistryKey);
        // Keeps up to four recent files; the switch tests read that list back through
        // GetRecentFileList.
        m_pApp->LoadStdProfileSettings(4);
        // Both templates make the same document, frame and view classes. Only the resource ID, and
        // so the file type each one stands for, differs.
        auto makeTemplate = [](int nIDResource) {
            return new CMultiDocTemplate(
                nIDResource, [] { return new CQuorrelDoc; }, [] { return new CChildFrame; },
                [] { return new CQuorrelView; });
        };
        m_pApp->m_pPlainTemplate = makeTemplate(IDR_PLAINTYPE);
        m_pApp->AddDocTemplate(m_pApp->m_pPlainTemplate);
        m_pApp->m_pEncryptedTemplate = makeTemplate(IDR_ENCRYPTEDTYPE);
        m_pApp->AddDocTemplate(m_pApp->m_pEncryptedTemplate);
        m_pMain = new CMainFrame;
        ASSERT_TRUE(m_pMain->LoadFrame(IDR_MAINFRAME));
        m_pApp->m_pMainWnd = m_pMain;
    }

    void TearDown() override {
        // Clears any forced write failure first, so it cannot break the closing saves or carry
        // over into the next test.
        CSafeFileWriter::SetFailAfterForTesting(std::nullopt);
        if (m_pApp) {
            // Documents close while the app and runner still exist, and pending events run before
            // the app goes. Windows torn down by the close therefore finish first, and any prompt
            // raised while closing still reaches the scripted runner.
            m_pApp->CloseAllDocuments(true);
            fwtest::ProcessEvents();
            m_pApp.reset();
        }
        fwtest::ProcessEvents();
        m_pScope.reset();
        std::error_code ec;
        // Removal reports through an error code, so a file that cannot be deleted does not throw
        // out of TearDown.
        std::filesystem::remove_all(m_strDir, ec);
    }

    std::string PathOf(const std::string& name) const { return m_strDir + "/" + name; }

    CQuorrelDoc* Open(const std::string& path) {
        CDocument* pDoc = m_pApp->OpenDocumentFile(path);
        fwtest::ProcessEvents();
        // Null when the open failed or produced a document of another class.
        return dynamic_cast<CQuorrelDoc*>(pDoc);
    }

    // A document window's command, sent the way the menu sends it.
    bool Send(CQuorrelDoc* pDoc, int nID) {
        Activate(pDoc);
        // Gives back what SendCommand reports. The tests expect false when the document's enable
        // rule turns the command off.
        const bool bRan = m_pMain->SendCommand(nID);
        fwtest::ProcessEvents();
        return bRan;
    }

    void Activate(CQuorrelDoc* pDoc) {
        // Activates each MDI child frame of the document. The tests give a document a single
        // window, so that window ends up active.
        for (CFrameWnd* pFrame : pDoc->GetFrames()) {
            if (auto* pChild = dynamic_cast<CMDIChildWnd*>(pFrame)) {
                pChild->MDIActivate();
            }
        }
        fwtest::ProcessEvents();
    }

    std::string SaveStatusText() const {
        return m_pMain->m_wndStatusDialogBar.GetDlgItemText(IDC_SAVE_STATUS_TEXT);
    }

    // The scope qualifier makes the call reach the free function of the same name, not this
    // member.
    int EncryptButtonImage() const { return ::EncryptButtonImage(*m_pMain); }

    // Sums both templates, because a switched document moves from one template's list to the
    // other's.
    size_t OpenDocumentCount() const {
        return m_pApp->m_pPlainTemplate->GetDocuments().size() +
               m_pApp->m_pEncryptedTemplate->GetDocuments().size();
    }

    std::string m_strDir;
    fw::CScriptedRunner m_runner;
    std::unique_ptr<fw::CScopedRunner> m_pScope;
    std::unique_ptr<CQuorrelApp> m_pApp;
    CMainFrame* m_pMain = nullptr;
};

} // namespace doctest

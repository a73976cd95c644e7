/*
 * Routes every modal step through a replaceable CModalRunner. GetModalRunner returns the runner
 * installed in g_pRunner or, when none is installed, the file-level CRealRunner, which shows real
 * Qt widgets. CRealRunner passes message boxes, popup menus, print and page setup dialogs to their
 * Show functions, runs a CDialog's window with exec, and builds a QFileDialog from a
 * FileDialogRequest. CScriptedRunner records each request and answers it from the front of its
 * queues through TakeFront, with a fixed fallback when a queue is empty. CScopedRunner saves
 * g_pRunner, installs another runner, and puts the saved one back when it is destroyed, so nested
 * scopes unwind in reverse order.
 */
#include "framework/modalrunner.h"

#include "framework/dialog.h"
#include "framework/messagebox.h"
#include "framework/popupmenu.h"
#include "framework/printjob.h"
#include "framework/printpreview.h"
#include "framework/textcodec.h"

#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QSortFilterProxyModel>
#include <QStringList>
#include <algorithm>

namespace fw {

namespace {

// Builds Qt's name-filter string, with one entry per filter joined by ";;". For example, ("Text",
// "*.txt") and ("All Files (*.*)", "*.*") give "Text (*.txt);;All Files (*.*)". Entry i stays
// filter i, and FileDialog relies on this when it splits the string again.
QString FilterText(const std::vector<std::pair<std::string, std::string>>& filters) {
    QStringList parts;
    for (const auto& [name, pattern] : filters) {
        QString entry = BytesToQString(name);
        // Qt reads the patterns from the parentheses of the name; add them when the name has none.
        if (!entry.contains('(')) {
            entry += QStringLiteral(" (") + BytesToQString(pattern) + QStringLiteral(")");
        }
        parts << entry;
    }
    return parts.join(QStringLiteral(";;"));
}

// Lets through folders, and files only when the user may execute them (while that filter is chosen).
class CExecutableFilesProxy : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    // Refilters only when the state actually changes, since invalidateFilter makes the view call
    // filterAcceptsRow again for every row.
    void SetActive(bool bActive) {
        if (m_bActive != bActive) {
            m_bActive = bActive;
            invalidateFilter();
        }
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        if (!m_bActive) {
            return true;
        }
        // Without a QFileSystemModel there is no file information to test, so every row passes.
        const auto* model = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (!model) {
            return true;
        }
        const QFileInfo info = model->fileInfo(model->index(row, 0, parent));
        // Folders always pass, so the user can still move into them while only executables are
        // listed.
        return info.isDir() || info.isExecutable();
    }

private:
    bool m_bActive = false;
};

class CRealRunner : public CModalRunner {
public:
    int MessageBox(const MessageBoxRequest& request) override { return ShowMessageBox(request); }

    // A dialog that already ended (for example, during OnInitDialog), or whose window is not a
    // QDialog, is not shown. Either way the result is the value EndDialog recorded.
    int RunDialog(CDialog& dialog) override {
        auto* window = qobject_cast<QDialog*>(dialog.GetWindow());
        if (window && !dialog.HasEnded()) {
            window->exec();
        }
        return dialog.GetResult();
    }

    std::optional<std::string> FileDialog(const FileDialogRequest& request) override {
        QFileDialog dialog(request.owner, BytesToQString(request.title));
        dialog.setAcceptMode(request.open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
        dialog.setFileMode(request.open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        if (!request.filters.empty()) {
            dialog.setNameFilter(FilterText(request.filters));
            // Names that carry no pattern of their own ("All Files") are shown as they are.
            const bool bBareNames =
                std::none_of(request.filters.begin(), request.filters.end(),
                             [](const auto& f) { return f.first.find('(') != std::string::npos; });
            if (bBareNames) {
                dialog.setOption(QFileDialog::HideNameFilterDetails);
            }
        }
        if (!request.okLabel.empty() || request.executableFilter >= 0) {
            // Qt's own dialog: only it takes a relabelled button and a filter on the files' permissions.
            dialog.setOption(QFileDialog::DontUseNativeDialog);
        }
        if (!request.okLabel.empty()) {
            dialog.setLabelText(QFileDialog::Accept, BytesToQString(request.okLabel));
        }
        // The cast is used only after the >= 0 test. An index at or past the end of filters leaves
        // the dialog without a proxy.
        const auto nExecutables = static_cast<size_t>(request.executableFilter);
        if (request.executableFilter >= 0 && nExecutables < request.filters.size()) {
            // The proxy is parented to the dialog, so it is destroyed with it.
            auto* proxy = new CExecutableFilesProxy(&dialog);
            dialog.setProxyModel(proxy);
            // The dialog names a filter in full or, with its details hidden, by its bare name.
            const QStringList fullNames = FilterText(request.filters).split(QStringLiteral(";;"));
            const QString full = fullNames.value(request.executableFilter);
            const QString bare = BytesToQString(request.filters[nExecutables].first);
            // Example: filter ("Programs", "*") at index 1 gives full "Programs (*)" and bare
            // "Programs". A selection matching either one turns the proxy on.
            auto isExecutables = [full, bare](const QString& f) { return f == full || f == bare; };
            // The dialog opens on the first filter (what it reports before it is shown is not reliable).
            dialog.selectNameFilter(fullNames.value(0));
            // Agrees with the first filter selected above, so the proxy is on only when the
            // executables filter is that first one.
            proxy->SetActive(request.executableFilter == 0);
            auto onFilter = [proxy, isExecutables](const QString& f) { proxy->SetActive(isExecutables(f)); };
            QObject::connect(&dialog, &QFileDialog::filterSelected, proxy, onFilter);
        }
        if (!request.initialPath.empty()) {
            // A directory opens as it is. Any other path, including one that does not exist, opens
            // its parent and preselects its file name.
            const QFileInfo info(BytesToQString(request.initialPath));
            if (info.isDir()) {
                dialog.setDirectory(info.filePath());
            } else {
                dialog.setDirectory(info.path());
                dialog.selectFile(info.fileName());
            }
        }
        // One leading dot is dropped, so ".qrf" becomes "qrf". A lone "." becomes empty, and then
        // no default suffix is set.
        std::string ext = request.defaultExtension;
        if (!ext.empty() && ext.front() == '.') {
            ext.erase(0, 1);
        }
        if (!ext.empty()) {
            dialog.setDefaultSuffix(BytesToQString(ext));
        }
        // Cancel, or an accept with nothing selected, gives nullopt. Otherwise the first selected
        // path is converted back to bytes.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return std::nullopt;
        }
        return QStringToBytes(dialog.selectedFiles().front());
    }

    int TrackPopupMenu(const PopupMenuRequest& request) override { return ShowPopupMenu(request); }
    bool PrintDialog(PrintDialogRequest& request) override { return ShowPrintDialog(request); }
    bool PageSetupDialog(PageSetupRequest& request) override { return ShowPageSetupDialog(request); }
    PreviewEnd RunPreview(CPrintPreview& preview) override { return preview.RunModal(); }
};

CRealRunner g_realRunner;
// Null means the real runner; SetModalRunner and CScopedRunner change it.
CModalRunner* g_pRunner = nullptr;

// Moves the first element into out and removes it, so each queue answers first-in, first-out. On
// an empty queue it returns false and leaves out untouched, so the caller's preset default becomes
// the answer.
template <typename T> bool TakeFront(std::vector<T>& queue, T& out) {
    if (queue.empty()) {
        return false;
    }
    out = std::move(queue.front());
    queue.erase(queue.begin());
    return true;
}

} // namespace

CModalRunner& GetModalRunner() {
    return g_pRunner ? *g_pRunner : g_realRunner;
}

void SetModalRunner(CModalRunner* runner) {
    g_pRunner = runner;
}

int MessageBox(const std::string& text, const std::string& caption, unsigned type, QWidget* owner) {
    MessageBoxRequest request;
    request.text = text;
    // An empty caption becomes "Error" before the request reaches any runner, so scripted runners
    // record it too.
    request.caption = caption.empty() ? std::string("Error") : caption;
    request.type = type;
    request.owner = owner;
    return GetModalRunner().MessageBox(request);
}

// Every request is recorded, even one answered from the queue. The fallback uses only the button
// bits: MB_YESNO | MB_ICONQUESTION is 0x24, its kind is 0x4, and the answer is IDYES. MB_OKCANCEL
// gives IDOK.
int CScriptedRunner::MessageBox(const MessageBoxRequest& request) {
    m_messages.push_back(request);
    int answer = 0;
    if (TakeFront(m_messageAnswers, answer)) {
        return answer;
    }
    const unsigned kind = request.type & MB_TYPEMASK;
    return kind == MB_YESNO || kind == MB_YESNOCANCEL ? IDYES : IDOK;
}

// The caption is recorded before any handler runs. A null handler counts as a Cancel press. A
// handler that ends the dialog itself stops the loop. If OnOK leaves the dialog open, the next
// handler gets another try. With the queue empty, OnCancel runs, and EndDialog(IDCANCEL) is forced
// when OnCancel did not end the dialog.
int CScriptedRunner::RunDialog(CDialog& dialog) {
    m_dialogCaptions.push_back(dialog.GetWindowText());
    // Like a user: each handler is one try at the dialog; a dialog that refuses OK (stays open) gets the
    // next handler, and with none left it is cancelled.
    while (!dialog.HasEnded()) {
        DialogHandler handler;
        if (!TakeFront(m_dialogHandlers, handler)) {
            dialog.OnCancel();
            if (!dialog.HasEnded()) {
                dialog.EndDialog(IDCANCEL);
            }
            break;
        }
        const int answer = handler ? handler(dialog) : IDCANCEL;
        if (dialog.HasEnded()) {
            break;
        }
        if (answer == IDOK) {
            dialog.OnOK();
        } else {
            dialog.OnCancel();
        }
    }
    return dialog.GetResult();
}

// An empty queue leaves answer as nullopt, which means Cancel; a queued nullopt also cancels.
std::optional<std::string> CScriptedRunner::FileDialog(const FileDialogRequest& request) {
    m_fileDialogs.push_back(request);
    std::optional<std::string> answer;
    TakeFront(m_fileAnswers, answer);
    return answer;
}

int CScriptedRunner::TrackPopupMenu(const PopupMenuRequest& request) {
    m_popups.push_back(request);
    int answer = 0;
    TakeFront(m_popupAnswers, answer);
    return answer;
}

// The count rises on every call. An empty queue or an empty function gives false without calling
// anything, which is the same as Cancel.
bool CScriptedRunner::PrintDialog(PrintDialogRequest& request) {
    ++m_nPrintDialogs;
    std::function<bool(PrintDialogRequest&)> handler;
    return TakeFront(m_printDialogHandlers, handler) && handler && handler(request);
}

bool CScriptedRunner::PageSetupDialog(PageSetupRequest& request) {
    ++m_nPageSetupDialogs;
    std::function<bool(PageSetupRequest&)> handler;
    return TakeFront(m_pageSetupHandlers, handler) && handler && handler(request);
}

// A missing or empty handler closes the preview without touching it.
PreviewEnd CScriptedRunner::RunPreview(CPrintPreview& preview) {
    ++m_nPreviews;
    std::function<PreviewEnd(CPrintPreview&)> handler;
    if (!TakeFront(m_previewHandlers, handler) || !handler) {
        return PreviewEnd::Closed;
    }
    return handler(preview);
}

std::vector<std::string> CScriptedRunner::MessageTexts() const {
    std::vector<std::string> texts;
    texts.reserve(m_messages.size());
    for (const MessageBoxRequest& m : m_messages) {
        texts.push_back(m.text);
    }
    return texts;
}

// Saves whatever runner was installed (possibly null) before installing this one; the destructor
// restores exactly that value.
CScopedRunner::CScopedRunner(CModalRunner& runner) : m_pPrevious(g_pRunner) {
    g_pRunner = &runner;
}

CScopedRunner::~CScopedRunner() {
    g_pRunner = m_pPrevious;
}

} // namespace fw

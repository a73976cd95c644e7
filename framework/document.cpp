/*
 * Keeps a document's views, path, title and modified flag, and manages the document's own
 * lifetime. Views attach through AddView and RemoveView, which keep each view's back pointer in
 * step with m_views. When the last view leaves an auto-delete document, OnCloseDocument destroys
 * the frames, unregisters from the template and deletes the object. Saving runs from the commands
 * or from SaveModified into DoFileSave and DoSave, which may ask for a name, call the overridable
 * OnSaveDocument and report failures. Changes to the title, the flag or the view list refresh the
 * frames' titles through UpdateFrameCounts.
 */
#include "framework/document.h"

#include "framework/afxres.h"
#include "framework/doctemplate.h"
#include "framework/framewnd.h"
#include "framework/fwcommon.h"
#include "framework/modalrunner.h"
#include "framework/view.h"
#include "framework/winapp.h"

#include <algorithm>
#include <unistd.h>

// Close, Save and Save As are handled by the document itself, so they reach it when the active
// view routes commands to its document.
CDocument::CDocument() {
    OnCommand(ID_FILE_CLOSE, [this] { OnFileClose(); });
    OnCommand(ID_FILE_SAVE, [this] { OnFileSave(); });
    OnCommand(ID_FILE_SAVE_AS, [this] { OnFileSaveAs(); });
}

CDocument::~CDocument() {
    // Views are detached by clearing their back pointer directly rather than through RemoveView,
    // so no auto-close can start from inside the destructor.
    m_bClosing = true;
    for (CView* pView : m_views) {
        pView->m_pDocument = nullptr;
    }
    m_views.clear();
    if (m_pDocTemplate != nullptr) {
        m_pDocTemplate->RemoveDocument(this);
    }
}

void CDocument::SetTitle(const std::string& strTitle) {
    m_strTitle = strTitle;
    UpdateFrameCounts();
}

void CDocument::SetPathName(const std::string& strPathName, bool bAddToMRU) {
    // The path is stored absolute and the title becomes its file-name part; an empty path is never
    // added to the recent-file list.
    m_strPathName = fw::AbsolutePath(strPathName);
    SetTitle(fw::FileNameOf(m_strPathName));
    if (bAddToMRU && !m_strPathName.empty()) {
        if (CWinApp* pApp = AfxGetApp()) {
            pApp->AddToRecentFileList(m_strPathName);
        }
    }
}

// Only the path is cleared; the title stays as it was.
void CDocument::ClearPathName() { m_strPathName.clear(); }

void CDocument::SetModifiedFlag(bool bModified) {
    // Frames are refreshed only on an actual change of the flag.
    if (m_bModified != bModified) {
        m_bModified = bModified;
        // The windows' titles show whether there are changes to save.
        UpdateFrameCounts();
    }
}

void CDocument::AddView(CView* pView) {
    if (pView == nullptr || pView->m_pDocument == this) {
        return;
    }
    // A view that belongs to another document leaves it first, which may auto-close that document
    // if this was its last view.
    if (pView->m_pDocument != nullptr) {
        pView->m_pDocument->RemoveView(pView);
    }
    m_views.push_back(pView);
    pView->m_pDocument = this;
    OnChangedViewList();
}

void CDocument::RemoveView(CView* pView) {
    auto it = std::find(m_views.begin(), m_views.end(), pView);
    if (it == m_views.end()) {
        return;
    }
    m_views.erase(it);
    pView->m_pDocument = nullptr;
    OnChangedViewList();
}

void CDocument::OnChangedViewList() {
    // m_bClosing keeps a close already under way, or the destructor, from starting another; after
    // OnCloseDocument the object is deleted, so nothing may run after it.
    if (m_views.empty() && m_bAutoDelete && !m_bClosing) {
        OnCloseDocument();
        return;
    }
    UpdateFrameCounts();
}

void CDocument::UpdateAllViews(CView* pSender, intptr_t lHint, CObject* pHint) {
    // A view may go away while the others update (a frame closed by a handler): walk a copy and skip
    // views that left in the meantime.
    const std::vector<CView*> views = m_views;
    for (CView* pView : views) {
        if (pView != pSender && std::find(m_views.begin(), m_views.end(), pView) != m_views.end()) {
            pView->OnUpdate(pSender, lHint, pHint);
        }
    }
}

bool CDocument::OnNewDocument() {
    // The base versions only reset contents and flag; derived documents do the reading and
    // writing.
    DeleteContents();
    SetModifiedFlag(false);
    return true;
}

bool CDocument::OnOpenDocument(const std::string& /*strPathName*/) {
    DeleteContents();
    SetModifiedFlag(false);
    return true;
}

bool CDocument::OnSaveDocument(const std::string& /*strPathName*/) {
    // Nothing is written here; only the flag is cleared, so a derived class must do the writing.
    SetModifiedFlag(false);
    return true;
}

void CDocument::OnCloseDocument() {
    if (m_bClosing) {
        return;
    }
    // Set before the frames go: their DestroyWindow removes the views, whose OnChangedViewList
    // would otherwise close this document again.
    m_bClosing = true;
    for (CFrameWnd* pFrame : GetFrames()) {
        pFrame->DestroyWindow();
    }
    DeleteContents();
    if (m_pDocTemplate != nullptr) {
        m_pDocTemplate->RemoveDocument(this);
    }
    // The object is gone after this line; callers must not touch it again.
    delete this;
}

void CDocument::DeleteContents() {}

bool CDocument::SaveModified() {
    // Returns true when closing may go on: unchanged, saved, or the user answered No. Cancel, or a
    // save that fails, returns false.
    if (!IsModified()) {
        return true;
    }
    // The name shown falls back from the path to the title, the template's document name, then
    // "Untitled".
    std::string strName = m_strPathName.empty() ? m_strTitle : m_strPathName;
    if (strName.empty() && m_pDocTemplate != nullptr) {
        strName = m_pDocTemplate->GetDocString(CDocTemplate::docName);
    }
    if (strName.empty()) {
        strName = "Untitled";
    }
    const int nAnswer = fw::MessageBox("Save changes to " + strName + "?", fw::AppTitle(),
                                       fw::MB_YESNOCANCEL | fw::MB_ICONEXCLAMATION, fw::MessageOwner());
    switch (nAnswer) {
    case fw::IDYES:
        return DoFileSave();
    case fw::IDNO:
        return true;
    default:
        return false;
    }
}

bool CDocument::CanCloseFrame(CFrameWnd* pFrame) {
    // Only the last frame showing the document asks to save.
    for (CFrameWnd* pOther : GetFrames()) {
        if (pOther != pFrame) {
            return true;  // another window still shows the document
        }
    }
    return SaveModified();
}

void CDocument::ResetFailure() {
    m_bFailureReported = false;
    m_strFailureReason.clear();
}

bool CDocument::DoSave(const std::string& strPathName, bool bReplace) {
    std::string strNewName = strPathName;
    // An empty path means Save As: the dialog suggests the current path, or the title plus the
    // template's extension when the title has no dot, e.g. "Report" with ".txt" gives
    // "Report.txt".
    if (strNewName.empty()) {
        fw::FileDialogRequest request;
        request.open = false;
        request.title = "Save As";
        std::string strExt;
        if (m_pDocTemplate != nullptr) {
            const auto filter = m_pDocTemplate->GetFilter();
            if (!filter.first.empty()) {
                request.filters.push_back(filter);
            }
            strExt = m_pDocTemplate->GetDocString(CDocTemplate::filterExt);
        }
        request.defaultExtension = strExt;
        if (!m_strPathName.empty()) {
            request.initialPath = m_strPathName;
        } else {
            std::string strSuggested = m_strTitle;
            if (!strExt.empty() && strSuggested.find('.') == std::string::npos) {
                strSuggested += strExt;
            }
            request.initialPath = strSuggested;
        }
        request.owner = fw::MessageOwner();
        std::optional<std::string> answer = fw::GetModalRunner().FileDialog(request);
        // Cancel or an empty answer leaves the document unsaved and untouched.
        if (!answer || answer->empty()) {
            return false;
        }
        strNewName = *answer;
    }
    strNewName = fw::AbsolutePath(strNewName);

    // Cleared first so OnSaveDocument can record a reason or report the error itself; the generic
    // report is shown only when it did not.
    ResetFailure();
    if (!OnSaveDocument(strNewName)) {
        if (!m_bFailureReported) {
            fw::ReportFileError(true, strNewName, m_strFailureReason);
        }
        ResetFailure();
        return false;
    }
    // Set directly; the titles are refreshed by SetPathName when the name is replaced.
    m_bModified = false;
    if (bReplace) {
        SetPathName(strNewName);
    }
    return true;
}

bool CDocument::DoFileSave() {
    // A read-only file is saved under another name rather than failing.
    if (m_strPathName.empty() ||
        (::access(m_strPathName.c_str(), F_OK) == 0 && ::access(m_strPathName.c_str(), W_OK) != 0)) {
        // A file that exists but cannot be written goes to Save As; a missing file is created
        // under the stored path.
        return DoSave({});
    }
    return DoSave(m_strPathName);
}

void CDocument::OnFileClose() {
    if (!SaveModified()) {
        return;
    }
    OnCloseDocument();
}

void CDocument::OnFileSave() { DoFileSave(); }

void CDocument::OnFileSaveAs() { DoSave({}); }

bool CDocument::OnCmdMsg(int nID, CCmdUI* pUpdate) { return CCmdTarget::OnCmdMsg(nID, pUpdate); }

std::vector<CFrameWnd*> CDocument::GetFrames() const {
    // Distinct frames in view order; views with no parent frame are skipped.
    std::vector<CFrameWnd*> frames;
    for (CView* pView : m_views) {
        CFrameWnd* pFrame = pView->GetParentFrame();
        if (pFrame != nullptr && std::find(frames.begin(), frames.end(), pFrame) == frames.end()) {
            frames.push_back(pFrame);
        }
    }
    return frames;
}

void CDocument::UpdateFrameCounts() {
    for (CFrameWnd* pFrame : GetFrames()) {
        pFrame->OnUpdateFrameTitle(true);
    }
}

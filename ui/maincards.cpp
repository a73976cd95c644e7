// The card, find and copy commands of the main frame: their message-map entries and handlers, and the
// category-array operations lent to the card list and the browser page capture.
#include "ui/mainfrm.h"

#include "cardstore/card.h"
#include "cardstore/quorreldoc.h"
#include "framework/clipboard.h"
#include "framework/mdichildwnd.h"
#include "framework/modalrunner.h"
#include "framework/sysservices.h"
#include "framework/winapp.h"
#include "res/resource.h"
#include "ui/carddlg.h"
#include "ui/cardtext.h"
#include "ui/findcarddlg.h"
#include "ui/quorrellistview.h"
#include "ui/quorrelview.h"

#include <QRect>
#include <QWidget>

namespace {

// Message-box title: the application's name, or the title resource string when there is no
// application object.
std::string AppTitle() {
    const CWinApp* pApp = AfxGetApp();
    return pApp ? pApp->GetAppName() : fw::LoadResString(AFX_IDS_APP_TITLE);
}

// What add, delete and edit work on: the active document window, its document and its tree, which they
// make the window's active view first.
struct CardCommandContext {
    CMDIChildWnd* pChild = nullptr;
    CQuorrelDoc* pDoc = nullptr;
    CQuorrelView* pTree = nullptr;
};

// Fills ctx in order and returns false at the first gap: no active document window, a document
// that is not a CQuorrelDoc, or a first view that is not the tree. On false, ctx may be partly
// filled. Only once all three are found does the tree become the window's active view.
bool BeginCardCommand(const CMainFrame& frame, CardCommandContext& ctx) {
    ctx.pChild = frame.MDIGetActive();
    if (!ctx.pChild) {
        return false;
    }
    ctx.pDoc = dynamic_cast<CQuorrelDoc*>(ctx.pChild->GetActiveDocument());
    ctx.pTree = ctx.pDoc ? dynamic_cast<CQuorrelView*>(ctx.pDoc->GetFirstView()) : nullptr;
    if (!ctx.pTree) {
        return false;
    }
    ctx.pChild->SetActiveView(ctx.pTree);
    return true;
}

// The active view of the active document window, or null.
CView* ActiveCardView(const CMainFrame& frame) {
    CMDIChildWnd* pChild = frame.MDIGetActive();
    return pChild ? pChild->GetActiveView() : nullptr;
}

// The clipboard steps shared by Copy Password and Copy, with their three messages.
void CopyToClipboard(CMainFrame& frame, const std::string& strText, bool bSecret) {
    CClipboard& clipboard = fw::GetClipboard();
    const std::string strTitle = AppTitle();
    // A failed open does not end the copy here.
    const bool bOpen = clipboard.Open(&frame);
    if (!bOpen) {
        // Setting the data below fails as well and says so.
        fw::MessageBox("Cannot open the Clipboard.", strTitle, fw::MB_OK, &frame);
    }
    // Asks for one more than the text's byte count; an 8-character password asks for 9.
    if (!clipboard.Allocate(strText.size() + 1)) {
        fw::MessageBox("Global Alloc Failed.", strTitle, fw::MB_OK, &frame);
        // Close only what was opened; the clipboard was never opened when bOpen is false.
        if (bOpen) {
            clipboard.Close();
        }
        return;
    }
    // bSecret is passed through as given: Copy Password passes true, Copy passes false.
    if (!clipboard.SetText(strText, bSecret)) {
        fw::MessageBox("Unable to set Clipboard data.", strTitle, fw::MB_OK, &frame);
    }
    if (bOpen) {
        clipboard.Close();
    }
}

}  // namespace

// Each pair of IDs shares one handler and the card rule, which is enabled while m_bCardActive is
// set. ID_ADD_CARD is enabled while a document window is active. ID_CARD_NEW, ID_CARD_FIRST and
// ID_CARD_LAST get no update rule here.
void CMainFrame::RegisterCardCommands() {
    const auto card = [this](CCmdUI* pCmdUI) { OnUpdateCard(pCmdUI); };
    const auto window = [this](CCmdUI* pCmdUI) { OnUpdateWindow(pCmdUI); };

    OnCommand(ID_CARD_NEW, [this] { OnCardNew(); });
    OnCommand(ID_ADD_CARD, [this] { OnCardNew(); });
    OnUpdateCommand(ID_ADD_CARD, window);
    for (const int nID : {ID_CARD_DELETE, ID_DELETE_CARD}) {
        OnCommand(nID, [this] { OnCardDelete(); });
        OnUpdateCommand(nID, card);
    }
    for (const int nID : {ID_CARD_EDIT, ID_EDIT_CARD}) {
        OnCommand(nID, [this] { OnCardEdit(); });
        OnUpdateCommand(nID, card);
    }
    OnCommand(ID_CARD_FIRST, [this] { OnCardFirst(); });
    OnCommand(ID_CARD_LAST, [this] { OnCardLast(); });
    // Enabled by the document while it holds cards; with no document window open the frame's handler
    // keeps them enabled.
    OnCommand(ID_FIND_CARD, [this] { OnFindCard(); });
    OnCommand(ID_EDIT_FIND, [this] { OnFindCard(); });
    OnCommand(ID_COPY_PASSWORD, [this] { OnCopyPassword(); });
    OnUpdateCommand(ID_COPY_PASSWORD, card);
    OnCommand(ID_EDIT_COPY, [this] { OnEditCopy(); });
    OnUpdateCommand(ID_EDIT_COPY, card);
}

// --- the category arrays ----------------------------------------------------------------------------------

void CMainFrame::AddCardToCategory(CQuorrelDoc* pDoc, const std::string& strCategory,
                                   std::unique_ptr<CCard> pCard) {
    // The category is found by comparing names with m_strCategoryName, and the first match wins.
    // With no match the loop ends, and the card is destroyed when pCard goes out of scope.
    if (!pDoc || !pCard) {
        return;
    }
    for (int i = 0; i < CATEGORY_COUNT; ++i) {
        if (m_strCategoryName[static_cast<size_t>(i)] == strCategory) {
            pDoc->GetCategoryArray(i).AddCard(std::move(pCard));
            return;
        }
    }
}

std::unique_ptr<CCard> CMainFrame::RemoveCardFromCategory(CQuorrelDoc* pDoc, const std::string& strCategory,
                                                          int nIndex) {
    if (!pDoc) {
        return nullptr;
    }
    // Ownership passes to the caller. Null comes back for no document, an unknown name, or an
    // index outside the array; for example, nIndex 3 in a category of 3 cards.
    for (int i = 0; i < CATEGORY_COUNT; ++i) {
        if (m_strCategoryName[static_cast<size_t>(i)] == strCategory) {
            CCardArray& cards = pDoc->GetCategoryArray(i);
            if (nIndex >= 0 && nIndex < cards.GetCount()) {
                return cards.RemoveCard(nIndex);
            }
            return nullptr;
        }
    }
    return nullptr;
}

// Returns ReplaceCard's own result, or false when there is no document or the name matches no
// category.
bool CMainFrame::ReplaceCardInCategory(CQuorrelDoc* pDoc, const std::string& strCategory, const CCard* pCard,
                                       int nIndex) {
    if (!pDoc) {
        return false;
    }
    for (int i = 0; i < CATEGORY_COUNT; ++i) {
        if (m_strCategoryName[static_cast<size_t>(i)] == strCategory) {
            return pDoc->GetCategoryArray(i).ReplaceCard(pCard, nIndex);
        }
    }
    return false;
}

// --- card commands ----------------------------------------------------------------------------------------

void CMainFrame::OnCardNew() {
    CardCommandContext ctx;
    if (!BeginCardCommand(*this, ctx)) {
        return;
    }
    // Without a selected node there is no category the card could go to: nothing is asked or changed.
    if (!ctx.pTree->GetTreeCtrl().GetSelectedItem()) {
        return;
    }
    // The category of the selected node, which is where the new card goes.
    const std::string strCategory = ctx.pTree->GetCurrentCategoryName();

    CCardDlg dlg(this);
    dlg.m_strCategory = strCategory;
    ctx.pDoc->GetCategoryLabels(strCategory, dlg.m_strLabel1, dlg.m_strLabel2, dlg.m_strLabel3,
                                dlg.m_strLabel4);
    // Field 2 starts with the category's address prefix, and field 4 is shown masked.
    dlg.m_strField2 = std::string(AddressPrefix(strCategory));
    dlg.m_bAttributesEnabled = OffersAttributesWhenAdding(strCategory);
    dlg.m_bMaskField4 = true;
    if (dlg.DoModal() != fw::IDOK) {
        return;
    }

    // The card is only built after OK. Category and date are set after StoreCard, so they win over
    // anything the dialog stored.
    auto pCard = std::make_unique<CCard>();
    dlg.StoreCard(*pCard);
    pCard->SetCategory(strCategory);
    pCard->SetDate(fw::GetSystemServices().GetShortDate());
    AddCardToCategory(ctx.pDoc, strCategory, std::move(pCard));

    ctx.pDoc->SetModifiedFlag();
    ctx.pDoc->UpdateAllViews(nullptr);
    // Once the views are rebuilt, the card at the frame's active card index is selected in the new
    // card's category.
    if (HTREEITEM hCategory = ctx.pTree->GetCategoryItem(strCategory)) {
        ctx.pTree->SelectNthCard(hCategory, GetActiveCardIndex());
    }
    ctx.pTree->SetFocus();
}

void CMainFrame::OnCardDelete() {
    CardCommandContext ctx;
    if (!BeginCardCommand(*this, ctx)) {
        return;
    }
    const std::string strCategory = ctx.pTree->GetCurrentCategoryName();
    // Category and index are read before the selection checks.
    const int nIndex = ctx.pTree->GetCurrentCardIndex();
    // Only the card the tree shows selected: after a category node was chosen the tree still remembers
    // its last card, which may belong to another category.
    if (!ctx.pTree->IsCardSelected() || !ctx.pTree->GetCurrentCard()) {
        return;
    }
    if (fw::MessageBox("Are you sure you want to delete this card?", "Warning",
                       fw::MB_OKCANCEL | fw::MB_ICONEXCLAMATION, this) != fw::IDOK) {
        return;
    }
    // Destroyed once the views no longer show it.
    std::unique_ptr<CCard> pRemoved = RemoveCardFromCategory(ctx.pDoc, strCategory, nIndex);
    // Views are told before the card is destroyed and the document is marked modified.
    ctx.pDoc->UpdateAllViews(nullptr);
    ctx.pDoc->SetModifiedFlag();
    pRemoved.reset();

    // The count is taken after the removal, and the category node is reselected because the
    // deleted card's node is gone.
    HTREEITEM hCategory = ctx.pTree->GetCategoryItem(strCategory);
    const int nCount = ctx.pTree->GetCategoryCardCount(hCategory, ctx.pDoc);
    if (hCategory) {
        ctx.pTree->SelectTreeItem(hCategory);
    }
    ctx.pTree->SetFocus();
    ctx.pTree->SetCardSelected(false);
    if (hCategory) {
        ctx.pTree->SetCategoryImage(hCategory, nCount);
    }
    // The card number passed is 0, since no card is selected any longer.
    UpdateCardCounts(nCount, 0, ctx.pTree->GetTotalCardCount());
}

void CMainFrame::OnCardEdit() {
    CardCommandContext ctx;
    if (!BeginCardCommand(*this, ctx)) {
        return;
    }
    CCard* pCard = ctx.pTree->GetCurrentCard();
    if (!pCard) {
        return;
    }
    // The category comes from the card rather than the tree, so it matches the array that holds it
    // at nIndex.
    const std::string strCategory = pCard->GetCategory();
    const int nIndex = ctx.pTree->GetCurrentCardIndex();

    CCardDlg dlg(this);
    dlg.LoadCard(*pCard, *ctx.pDoc);
    if (dlg.DoModal() == fw::IDOK) {
        dlg.StoreCard(*pCard);
        // pCard was changed in place by StoreCard and is passed back in as the replacement at its
        // own index.
        ReplaceCardInCategory(ctx.pDoc, strCategory, pCard, nIndex);
        ctx.pDoc->SetModifiedFlag();
        ctx.pDoc->UpdateAllViews(nullptr);
    }
    // Reselects the card whether the dialog was confirmed or cancelled, so the tree shows it again
    // after the modal dialog.
    if (HTREEITEM hCategory = ctx.pTree->GetCategoryItem(strCategory)) {
        ctx.pTree->SelectCardByIndex(hCategory, nIndex);
    }
}

void CMainFrame::OnCardFirst() {
    // Only acts when the active view is the tree; with the card list active, First and Last do
    // nothing.
    if (auto* pTree = dynamic_cast<CQuorrelView*>(ActiveCardView(*this))) {
        pTree->SelectFirstOrLastCard(false);
    }
}

void CMainFrame::OnCardLast() {
    if (auto* pTree = dynamic_cast<CQuorrelView*>(ActiveCardView(*this))) {
        pTree->SelectFirstOrLastCard(true);
    }
}

// --- find ---------------------------------------------------------------------------------------------------

void CMainFrame::OnFindCard() {
    // Only one Find dialog is kept; a second Find command while it is open does nothing.
    if (m_pFindDialog) {
        return;
    }
    auto* pDlg = new CFindCardDlg(this);
    // Stored before Create, so the frame knows the dialog during its creation; on failure the
    // pointer is cleared before the dialog is deleted.
    m_pFindDialog = pDlg;
    if (!pDlg->Create(this)) {
        m_pFindDialog = nullptr;
        delete pDlg;
        return;
    }
    if (QWidget* pWindow = pDlg->GetWindow()) {
        // Centres the dialog's whole frame, title bar included, on the main window's frame.
        QRect rect = pWindow->frameGeometry();
        rect.moveCenter(frameGeometry().center());
        pWindow->move(rect.topLeft());
    }
}

// --- clipboard ----------------------------------------------------------------------------------------------

void CMainFrame::OnCopyPassword() {
    auto* pTree = dynamic_cast<CQuorrelView*>(ActiveCardView(*this));
    // Copy Password copies field 4 of the tree's current card; without a current card nothing is
    // copied.
    const CCard* pCard = pTree ? pTree->GetCurrentCard() : nullptr;
    if (!pCard) {
        return;
    }
    CopyToClipboard(*this, pCard->GetField4(), true);
}

void CMainFrame::OnEditCopy() {
    // Copy works only from the card list; when the tree is the active view nothing happens.
    if (auto* pList = dynamic_cast<CQuorrelListView*>(ActiveCardView(*this))) {
        // Nothing to copy leaves what the user had on the clipboard, rather than an empty text over it.
        if (pList->GetCopyText().empty()) {
            return;
        }
        CopyToClipboard(*this, pList->GetCopyText(), false);
    }
}

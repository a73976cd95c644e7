/*
 * Builds and drives the tree pane of a document window. OnInitialUpdate creates the category
 * nodes. Each OnUpdate rebuilds the card nodes from the document's category arrays. Selection
 * changes become main-frame counts and card state, plus a broadcast of the selected card. Every
 * lookup resolves a category through m_hCategoryItem, so InsertCategoryItems must run before any
 * fill or lookup. Card nodes carry their array index as item data, so both the sorted display
 * order and the array order stay reachable. Typed letters reach SelectTypedCard through a callback
 * that Create installs and the destructor clears.
 */
#include "ui/quorrelview.h"

#include "cardstore/quorreldoc.h"
#include "framework/mdichildwnd.h"
#include "framework/object.h"
#include "framework/resources.h"
#include "framework/textcodec.h"
#include "framework/winapp.h"
#include "res/resource.h"
#include "ui/mainfrm.h"

#include <QApplication>
#include <algorithm>
#include <vector>

namespace {

// The tree shows at most this much of a card's first field, as the stored field holds no more.
constexpr size_t kMaxNodeText = MAX_SHORT_TEXT;

// Index of "WWW Pages", the category selected first and counted on activation.
constexpr int kFirstCategory = 0;

}  // namespace

CQuorrelView::CQuorrelView() { RegisterPrintCommands(); }

CQuorrelView::~CQuorrelView() {
    // The callback captures this, so it is cleared first: once destruction has begun, the tree
    // control can no longer call into this view.
    GetTreeCtrl().m_onKeyboardSearch = nullptr;
    // The tree control outlives this part of the object; it must not draw with the image list any more.
    GetTreeCtrl().SetImageList(nullptr);
    // Another document window that is active by now (the one that replaced this one when the document
    // changed type, or the next one after a close) has shown its own counts: they stay.
    if (CMainFrame* pFrame = GetMainFrame()) {
        CMDIChildWnd* pActive = pFrame->MDIGetActive();
        // The counts are zeroed only when no window is active or this view's own frame is still
        // the active one.
        if (!pActive || pActive == m_pOwnFrame) {
            pFrame->UpdateCardCounts(0, 0, 0);
        }
        // With the last document window gone, no card command stays enabled and no "(Encrypted)" stays
        // shown for a document that is not open.
        bool bOthers = false;
        for (CMDIChildWnd* pChild : pFrame->GetMDIChildren()) {
            // A child window that is already being destroyed does not count as another open
            // document window.
            bOthers = bOthers || (pChild != m_pOwnFrame && !pChild->IsDestroyed());
        }
        if (!bOthers) {
            pFrame->SetCardActive(false);
            pFrame->ShowSaveStatus(false);
            // Image 3 is the one ShowDocumentStatus gives an unencrypted document, so this puts
            // the Encrypt button back to that look.
            pFrame->SetToolbarButtonImage(3, ID_ENCRYPT_FILE, 3);
        }
    }
}

bool CQuorrelView::Create(QWidget* pParent, CCreateContext* pContext) {
    if (!CTreeView::Create(pParent, pContext)) {
        return false;
    }
    // The list is emptied before the three icons are added. The members then hold the indices that
    // Add returns rather than relying on their initial values 0, 1 and 2.
    m_imageList.RemoveAll();
    m_nClosedImage = m_imageList.Add(fw::LoadIcon(IDI_CATEGORY_CLOSED));
    m_nOpenImage = m_imageList.Add(fw::LoadIcon(IDI_CATEGORY_OPEN));
    m_nCardImage = m_imageList.Add(fw::LoadIcon(IDI_CARD));
    GetTreeCtrl().SetImageList(&m_imageList);
    // The lambda captures this, which is why the destructor resets m_onKeyboardSearch before
    // anything else.
    GetTreeCtrl().m_onKeyboardSearch = [this](const QString& strTyped) { return SelectTypedCard(strTyped); };
    return true;
}

CQuorrelDoc* CQuorrelView::GetDocument() const { return dynamic_cast<CQuorrelDoc*>(CView::GetDocument()); }

CMainFrame* CQuorrelView::GetFrame() const { return GetMainFrame(); }

// --- filling ----------------------------------------------------------------------------------------------

void CQuorrelView::InsertCategoryItems() {
    CTreeCtrl& tree = GetTreeCtrl();
    tree.DeleteAllItems();
    // All handles are reset before the nodes are inserted, so a category absent from
    // kTreeCategoryOrder stays null. GetCategoryNode and FillCategory then skip it.
    m_hCategoryItem.fill(nullptr);
    const CMainFrame* pFrame = GetFrame();
    for (int nCategory : kTreeCategoryOrder) {
        const auto i = static_cast<size_t>(nCategory);
        // Names come from the main frame when there is one, otherwise from kCategories.
        // GetCategoryItem follows the same rule, so a lookup by name matches the text inserted
        // here.
        const std::string strName = pFrame ? pFrame->m_strCategoryName[i] : std::string(kCategories[i].name);
        HTREEITEM hItem = tree.InsertItem(strName, m_nClosedImage, m_nClosedImage, TVI_ROOT, TVI_LAST);
        // A category node's item data is 0, the same as a first card's. A node is therefore told
        // apart as a category by having no parent, never by its data.
        tree.SetItemData(hItem, 0);
        m_hCategoryItem[i] = hItem;
    }
}

void CQuorrelView::OnInitialUpdate() {
    GetTreeCtrl().setAccessibleName(QStringLiteral("Categories")); // what screen readers call it
    m_pOwnFrame = GetParentFrame();
    InsertCategoryItems();
    // The first selection has no previous node: the selection handler leaves it alone.
    SelectTreeItem(m_hCategoryItem[kFirstCategory]);
    if (CMainFrame* pFrame = GetFrame()) {
        // The first category's count, card index 0 and the document total, the same three values
        // ShowDocumentStatus reports.
        pFrame->UpdateCardCounts(GetCategoryCardCount(m_hCategoryItem[kFirstCategory], GetDocument()), 0,
                                 GetTotalCardCount());
    }
    // The base call comes after the category nodes and the first selection exist, so anything it
    // triggers finds them.
    CTreeView::OnInitialUpdate();
}

// Sender and hints are ignored: every update drops all card nodes and rebuilds them from the
// arrays.
void CQuorrelView::OnUpdate(CView* /*pSender*/, intptr_t /*lHint*/, CObject* /*pHint*/) {
    if (!GetDocument()) {
        return;
    }
    CTreeCtrl& tree = GetTreeCtrl();
    for (HTREEITEM hItem : m_hCategoryItem) {
        if (hItem) {
            // Only children are deleted, so the category handles stored in m_hCategoryItem stay
            // valid across updates.
            tree.DeleteChildItems(hItem);
        }
    }
    for (int nCategory = 0; nCategory < CATEGORY_COUNT; ++nCategory) {
        FillCategory(nCategory);
    }
}

void CQuorrelView::FillCategory(int nCategory) {
    HTREEITEM hCategory = GetCategoryNode(nCategory);
    CQuorrelDoc* pDoc = GetDocument();
    if (!hCategory || !pDoc) {
        return;
    }
    const CCardArray& cards = pDoc->GetCategoryArray(nCategory);
    std::vector<TreeItemInfo> items;
    items.reserve(static_cast<size_t>(cards.GetCount()));
    // A null entry is skipped but i still advances, so a node's item data stays its array
    // position. For example, the array [A, null, B] yields nodes with data 0 and 2.
    for (int32_t i = 0; i < cards.GetCount(); ++i) {
        CCard* pCard = cards.GetCard(i);
        if (!pCard) {
            continue;
        }
        items.push_back({fw::TruncateUtf8(pCard->GetField1(), kMaxNodeText), m_nCardImage, m_nCardImage, i});
        // The card records its own array position, matching the item data of its node.
        pCard->SetIndex(i);
    }
    if (!items.empty()) {
        // InsertSortedChildren orders the nodes by text, so display order can differ from array
        // order. The item data keeps the link back to the array.
        GetTreeCtrl().InsertSortedChildren(hCategory, items);
    }
}

// --- notifications ---------------------------------------------------------------------------------------

void CQuorrelView::OnSelChanged(HTREEITEM hOld, HTREEITEM hNew) {
    // The first selection, made in OnInitialUpdate, has no previous node and is left alone; that
    // caller reports the counts itself.
    if (!hOld) {
        return;
    }
    CTreeCtrl& tree = GetTreeCtrl();
    CQuorrelDoc* pDoc = GetDocument();
    CMainFrame* pFrame = GetFrame();
    // A node without a parent is a category (or nothing): the other views get a plain update
    // without a card, and card commands are disabled.
    HTREEITEM hParent = hNew ? tree.GetParentItem(hNew) : nullptr;
    if (!hParent) {
        if (pFrame) {
            pFrame->UpdateCardCounts(GetCategoryCardCount(hNew, pDoc), 0, GetTotalCardCount());
        }
        if (pDoc) {
            pDoc->UpdateAllViews(this, 0, nullptr);
        }
        if (pFrame) {
            pFrame->SetCardActive(false);
        }
        return;
    }
    // The item data is the card's index in its category array, not its position in the tree.
    const int nIndex = static_cast<int>(tree.GetItemData(hNew));
    if (pFrame) {
        pFrame->UpdateCardCounts(GetCategoryCardCount(hParent, pDoc), nIndex, GetTotalCardCount());
    }
    // The parent's text serves as the category name from which the four field labels are looked
    // up.
    ShowCard(hParent, nIndex, tree.GetItemText(hParent));
    if (pFrame) {
        pFrame->SetActiveCardIndex(nIndex);
    }
    m_nCurrentCard = nIndex;
    m_bCardSelected = true;
    if (pFrame) {
        pFrame->SetCardActive(true);
    }
}

void CQuorrelView::ShowCard(HTREEITEM hCategory, int nIndex, const std::string& strCategory) {
    CQuorrelDoc* pDoc = GetDocument();
    if (!pDoc) {
        return;
    }
    // The card is fetched by array index; a handle that is not a category node gives null, and
    // then nothing is broadcast.
    CCard* pCard = hCategory ? GetCardAt(hCategory, nIndex, pDoc) : nullptr;
    std::string strLabel1, strLabel2, strLabel3, strLabel4;
    pDoc->GetCategoryLabels(strCategory, strLabel1, strLabel2, strLabel3, strLabel4);
    // The labels live on the stack only for the duration of the synchronous broadcast, which
    // passes them by address as the hint object.
    CStringArray labels({strLabel1, strLabel2, strLabel3, strLabel4});
    if (pCard) {
        // The tree itself is the sender whatever view has the focus: its own broadcast must never refill
        // it, or the node just selected would be gone.
        pDoc->UpdateAllViews(this, reinterpret_cast<intptr_t>(pCard), &labels);
    }
}

void CQuorrelView::OnItemExpanding(HTREEITEM hItem, int nImage, bool /*bExpanding*/) {
    // The image as the notification found it decides, so a node switches once per notification.
    if (nImage == m_nClosedImage) {
        // Card nodes carry m_nCardImage, match neither branch and keep their icon.
        GetTreeCtrl().SetItemImage(hItem, m_nOpenImage, m_nOpenImage);
    } else if (nImage == m_nOpenImage) {
        GetTreeCtrl().SetItemImage(hItem, m_nClosedImage, m_nClosedImage);
    }
}

void CQuorrelView::OnDblClk(HTREEITEM /*hItem*/) {
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM hSelected = tree.GetSelectedItem();
    // Only a card node, one with a parent, opens the editor. A double-click on a category or on no
    // selection does nothing here.
    if (!hSelected || !tree.GetParentItem(hSelected)) {
        return;
    }
    // The handler itself, not the command: the frame's card state may still describe another window's
    // tree, and this node is a card.
    if (CMainFrame* pFrame = GetFrame()) {
        pFrame->OnCardEdit();
    }
}

void CQuorrelView::OnRClick(HTREEITEM /*hItem*/) {}

void CQuorrelView::OnActivateView(bool bActivate, CView* pActivateView, CView* pDeactiveView) {
    if (bActivate) {
        // The status is refreshed before the base class handles activation.
        ShowDocumentStatus();
    }
    CTreeView::OnActivateView(bActivate, pActivateView, pDeactiveView);
}

void CQuorrelView::ShowDocumentStatus() {
    CMainFrame* pFrame = GetFrame();
    CQuorrelDoc* pDoc = GetDocument();
    if (!pFrame || !pDoc) {
        return;
    }
    const bool bEncrypted = pDoc->IsDisplayedEncrypted();
    pFrame->ShowSaveStatus(bEncrypted);
    // An encrypted document gets the frame's encrypted image, any other gets image 3, the same one
    // the destructor restores.
    pFrame->SetToolbarButtonImage(3, ID_ENCRYPT_FILE, bEncrypted ? pFrame->GetEncryptedImage() : 3);
    // The first category is found by its display name, so it resolves the same way
    // InsertCategoryItems named it. A name that matches nothing gives a null handle and a count of
    // 0.
    HTREEITEM hFirst = GetCategoryItem(pFrame->m_strCategoryName[kFirstCategory]);
    pFrame->UpdateCardCounts(GetCategoryCardCount(hFirst, pDoc), 0, GetTotalCardCount());
}

// --- lookups ---------------------------------------------------------------------------------------------

HTREEITEM CQuorrelView::GetCategoryNode(int nCategory) const {
    // An index outside 0..CATEGORY_COUNT-1 gives null, which FillCategory treats as nothing to
    // fill.
    return nCategory >= 0 && nCategory < CATEGORY_COUNT ? m_hCategoryItem[static_cast<size_t>(nCategory)]
                                                        : nullptr;
}

int CQuorrelView::CategoryIndexOf(HTREEITEM hItem) const {
    if (!hItem) {
        return -1;
    }
    // This is a linear search over the stored handles. A card node gives -1, which makes
    // GetCategoryCardCount return 0 and GetCardAt return null.
    for (int i = 0; i < CATEGORY_COUNT; ++i) {
        if (m_hCategoryItem[static_cast<size_t>(i)] == hItem) {
            return i;
        }
    }
    return -1;
}

HTREEITEM CQuorrelView::GetCategoryItem(const std::string& strName) const {
    const CMainFrame* pFrame = GetFrame();
    for (int i = 0; i < CATEGORY_COUNT; ++i) {
        const auto n = static_cast<size_t>(i);
        // This uses the same name source as InsertCategoryItems, compared exactly.
        const std::string_view name = pFrame ? std::string_view(pFrame->m_strCategoryName[n]) : kCategories[n].name;
        if (name == strName) {
            return m_hCategoryItem[n];
        }
    }
    return nullptr;
}

int CQuorrelView::GetCategoryCardCount(HTREEITEM hItem, const CQuorrelDoc* pDoc) const {
    const int nCategory = CategoryIndexOf(hItem);
    if (nCategory < 0 || !pDoc) {
        return 0;
    }
    return pDoc->GetCategoryArray(nCategory).GetCount();
}

CCard* CQuorrelView::GetCardAt(HTREEITEM hItem, int nIndex, const CQuorrelDoc* pDoc) const {
    const int nCategory = CategoryIndexOf(hItem);
    if (nCategory < 0 || !pDoc) {
        return nullptr;
    }
    return pDoc->GetCategoryArray(nCategory).GetCard(nIndex);
}

int CQuorrelView::GetTotalCardCount() const {
    const CQuorrelDoc* pDoc = GetDocument();
    if (!pDoc) {
        return 0;
    }
    int nTotal = 0;
    for (int i = 0; i < CATEGORY_COUNT; ++i) {
        // All CATEGORY_COUNT arrays are summed, whether or not their category appears in the tree.
        nTotal += pDoc->GetCategoryArray(i).GetCount();
    }
    return nTotal;
}

void CQuorrelView::GetCurrentCategoryName(std::string& strName) const {
    const CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM hSelected = tree.GetSelectedItem();
    if (!hSelected) {
        strName.clear();
        return;
    }
    HTREEITEM hParent = tree.GetParentItem(hSelected);
    // A selected category node gives its own text; a selected card gives its parent's text.
    strName = tree.GetItemText(hParent ? hParent : hSelected);
}

std::string CQuorrelView::GetCurrentCategoryName() const {
    std::string strName;
    GetCurrentCategoryName(strName);
    return strName;
}

CCard* CQuorrelView::GetCurrentCard() const {
    const CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM hSelected = tree.GetSelectedItem();
    HTREEITEM hParent = hSelected ? tree.GetParentItem(hSelected) : nullptr;
    // This reads m_nCurrentCard, which OnSelChanged stores, rather than the selected node's item
    // data. The two agree after every card selection that passed through OnSelChanged.
    return hParent ? GetCardAt(hParent, m_nCurrentCard, GetDocument()) : nullptr;
}

// --- selection -------------------------------------------------------------------------------------------

bool CQuorrelView::SelectTypedCard(const QString& strTyped) {
    // A key pressed within the keyboard input interval since the previous one extends the buffer;
    // otherwise the typed text starts a new search.
    const bool bContinued = m_typedTimer.isValid() && !m_strTyped.isEmpty() &&
                            m_typedTimer.elapsed() <= QApplication::keyboardInputInterval();
    m_typedTimer.start();
    m_strTyped = bContinued ? m_strTyped + strTyped : strTyped;
    if (m_strTyped.isEmpty()) {
        return false;
    }
    // A letter typed again steps to the next card that starts with it; more letters narrow the search
    // from the card in view.
    QString strKey = m_strTyped;
    // A fresh search steps past the card in view, while a continued one starts at it. So "ab" can
    // stay on the card that "a" already found.
    bool bStep = !bContinued;
    // A buffer of one repeated letter, such as "aaa", searches for just "a" and steps, cycling
    // through the cards that start with it.
    if (strKey.size() > 1 && strKey.count(strKey.front()) == strKey.size()) {
        strKey = strKey.left(1);
        bStep = true;
    }
    QTreeWidget& tree = GetTreeCtrl();
    std::vector<QTreeWidgetItem*> cards;
    // Card nodes of every category are gathered in display order, including those under collapsed
    // categories.
    for (int i = 0; i < tree.topLevelItemCount(); ++i) {
        QTreeWidgetItem* pCategory = tree.topLevelItem(i);
        for (int j = 0; j < pCategory->childCount(); ++j) {
            cards.push_back(pCategory->child(j));
        }
    }
    if (cards.empty()) {
        return false;
    }
    const auto current = std::find(cards.begin(), cards.end(), tree.currentItem());
    // When the current item is not a card node (a category, or nothing), the search starts at the
    // first card and does not step.
    size_t nStart = current == cards.end() ? 0 : static_cast<size_t>(current - cards.begin());
    if (bStep && current != cards.end()) {
        ++nStart;
    }
    for (size_t n = 0; n < cards.size(); ++n) {
        // The search wraps around. With 5 cards, the current one at 3 and a step, it checks 4, 0,
        // 1, 2 and finally 3 itself.
        QTreeWidgetItem* pItem = cards[(nStart + n) % cards.size()];
        if (pItem->text(0).startsWith(strKey, Qt::CaseInsensitive)) {
            SelectTreeItem(CTreeCtrl::HandleFromItem(pItem));
            return true;
        }
    }
    return false;
}

void CQuorrelView::SelectTreeItem(HTREEITEM hItem) { GetTreeCtrl().SelectItem(hItem); }

void CQuorrelView::SelectNthCard(HTREEITEM hCategory, int n) {
    if (!hCategory) {
        return;
    }
    CTreeCtrl& tree = GetTreeCtrl();
    // The category is expanded so that the selected child is visible.
    tree.Expand(hCategory, TVE_EXPAND);
    HTREEITEM hChild = tree.GetChildItem(hCategory);
    if (!hChild) {
        return;
    }
    // A position past the end selects the last card rather than nothing.
    for (int i = 0; i < n; ++i) {
        HTREEITEM hNext = tree.GetNextSiblingItem(hChild);
        if (!hNext) {
            break;
        }
        hChild = hNext;
    }
    tree.SelectItem(hChild);
}

void CQuorrelView::SelectCardByIndex(HTREEITEM hCategory, int nIndex) {
    if (!hCategory) {
        return;
    }
    CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM hChild = tree.GetChildItem(hCategory);
    if (!hChild) {
        tree.SelectItem(hCategory);
        return;
    }
    for (; hChild; hChild = tree.GetNextSiblingItem(hChild)) {
        // This matches item data, which is the array index, not the position among siblings.
        if (tree.GetItemData(hChild) == nIndex) {
            tree.SelectItem(hChild);
            return;
        }
    }
    // When no child carries nIndex, the selection is cleared rather than left on a stale node.
    tree.SelectItem(nullptr);
}

void CQuorrelView::SelectFirstOrLastCard(bool bLast) {
    const CTreeCtrl& tree = GetTreeCtrl();
    HTREEITEM hSelected = tree.GetSelectedItem();
    if (!hSelected) {
        return;
    }
    HTREEITEM hParent = tree.GetParentItem(hSelected);
    HTREEITEM hCategory = hParent ? hParent : hSelected;
    // The array count serves as a display position. If null entries leave fewer nodes than the
    // count, SelectNthCard's clamping still reaches the last node.
    const int nCount = GetCategoryCardCount(hCategory, GetDocument());
    if (nCount > 0) {
        SelectNthCard(hCategory, bLast ? nCount - 1 : 0);
    }
}

void CQuorrelView::SetCategoryImage(HTREEITEM hCategory, int nCount) {
    if (!hCategory || nCount < 0) {
        return;
    }
    // A count of 0 gives the closed folder; the negative case returned above leaves the image
    // unchanged.
    const int nImage = nCount > 0 ? m_nOpenImage : m_nClosedImage;
    GetTreeCtrl().SetItemImage(hCategory, nImage, nImage);
}

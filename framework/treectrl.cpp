/*
 * Wraps QTreeWidget in the classic tree-control interface: a HTREEITEM is the QTreeWidgetItem
 * pointer itself, while TVI_ROOT, TVI_FIRST, TVI_LAST and TVI_SORT map to no item. Column 0 of
 * each item keeps its original text bytes, both image indexes, an item data value and an
 * expanded-once flag in user roles. Selection changes, expansion, right clicks, double clicks and
 * type-ahead go to optional callbacks. A one-entry row cache makes walking siblings with
 * GetChildItem and GetNextSiblingItem cheap. It is checked on every use and dropped whenever items
 * are inserted or deleted.
 */
#include "framework/treectrl.h"

#include "framework/imagelist.h"
#include "framework/textcodec.h"

#include <QHeaderView>
#include <QMouseEvent>
#include <algorithm>
#include <numeric>
#include <optional>
#include <string>

namespace {

// Item roles: the original bytes of the text, the images, the item data, and whether the item was ever
// expanded (programmatic expansion notifies only the first time).
constexpr int RoleBytes = Qt::UserRole;
constexpr int RoleImage = Qt::UserRole + 1;
constexpr int RoleSelImage = Qt::UserRole + 2;
constexpr int RoleData = Qt::UserRole + 3;
constexpr int RoleExpandedOnce = Qt::UserRole + 4;

// Case-insensitive order used by every sorted insertion; a result of 0 keeps the existing child
// first.
int CompareTexts(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive); }

// The sort key of a text that is all ASCII: its letters in lower case, which orders such texts exactly as
// CompareTexts does (ASCII letters fold to lower case, no other ASCII character folds). Empty optional for
// any other text, which is compared with CompareTexts. A refill sorts thousands of texts; comparing keys
// costs a fraction of Qt's folding compare.
std::optional<std::string> AsciiSortKey(const std::string& strText) {
    std::string key(strText);
    for (char& c : key) {
        // One byte of 0x80 or above sends the whole text to CompareTexts: Beta gives beta, while a
        // text holding any UTF-8 sequence gives nullopt.
        if (static_cast<unsigned char>(c) >= 0x80) {
            return std::nullopt;
        }
        if (c >= 'A' && c <= 'Z') {
            c = static_cast<char>(c - 'A' + 'a');
        }
    }
    return key;
}

}  // namespace

CTreeCtrl::CTreeCtrl(QWidget* pParent) : QTreeWidget(pParent) {
    // One column with a hidden header. The context menu is off because the right button is
    // reported through m_onRClick instead.
    setColumnCount(1);
    setHeaderHidden(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    setRootIsDecorated(true);
    setExpandsOnDoubleClick(true);
    setContextMenuPolicy(Qt::PreventContextMenu);
    // pPrevious and pCurrent may each be null, for instance on the first selection, and then reach
    // m_onSelChanged as null handles.
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* pCurrent, QTreeWidgetItem* pPrevious) {
                if (pCurrent != nullptr) {
                    // Keep the selection on the current item, as the classic control has one caret.
                    pCurrent->setSelected(true);
                }
                if (m_onSelChanged) {
                    m_onSelChanged(HandleFromItem(pPrevious), HandleFromItem(pCurrent));
                }
            });
    connect(this, &QTreeWidget::itemExpanded, this,
            [this](QTreeWidgetItem* pItem) { OnExpandedOrCollapsed(pItem, true); });
    connect(this, &QTreeWidget::itemCollapsed, this,
            [this](QTreeWidgetItem* pItem) { OnExpandedOrCollapsed(pItem, false); });
}

CTreeCtrl::~CTreeCtrl() {
    // No notifications while the items go.
    m_onSelChanged = nullptr;
    m_onItemExpanding = nullptr;
    // The QTreeWidget destructor, which deletes the items, runs after this body, so blocking
    // signals here keeps the handlers from running during it.
    blockSignals(true);
}

// Any other value is cast back without a check, so every caller tests IsOwnItem before touching
// the item.
QTreeWidgetItem* CTreeCtrl::ItemFromHandle(HTREEITEM hItem) {
    if (hItem == nullptr || hItem == TVI_ROOT || hItem == TVI_FIRST || hItem == TVI_LAST || hItem == TVI_SORT) {
        return nullptr;
    }
    return reinterpret_cast<QTreeWidgetItem*>(hItem);
}

HTREEITEM CTreeCtrl::HandleFromItem(QTreeWidgetItem* pItem) { return reinterpret_cast<HTREEITEM>(pItem); }

// Rejects null and items that belong to another tree or to none.
bool CTreeCtrl::IsOwnItem(QTreeWidgetItem* pItem) const { return pItem != nullptr && pItem->treeWidget() == this; }

QTreeWidgetItem* CTreeCtrl::MakeItem(const std::string& strText, int nImage, int nSelectedImage,
                                     intptr_t nData) const {
    auto* pItem = new QTreeWidgetItem;
    pItem->setText(0, fw::BytesToQString(strText));
    // The bytes are kept next to the displayed text, so GetItemText returns exactly what was given
    // rather than the shown text converted back.
    pItem->setData(0, RoleBytes, QByteArray(strText.data(), static_cast<qsizetype>(strText.size())));
    pItem->setData(0, RoleImage, nImage);
    pItem->setData(0, RoleSelImage, nSelectedImage);
    pItem->setData(0, RoleData, static_cast<qlonglong>(nData));
    // Without an image list no icon is set here; SetImageList sets the icons later.
    ApplyIcon(pItem);
    return pItem;
}

void CTreeCtrl::ApplyIcon(QTreeWidgetItem* pItem) const {
    // Only the normal image index is drawn; the selected image is stored and returned by
    // GetItemImage but not shown.
    if (m_pImageList != nullptr) {
        pItem->setIcon(0, m_pImageList->GetIcon(pItem->data(0, RoleImage).toInt()));
    }
}

int CTreeCtrl::RowOf(QTreeWidgetItem* pItem) const {
    QTreeWidgetItem* pParent = pItem->parent();
    const auto childAt = [&](int nRow) {
        return pParent ? pParent->child(nRow) : topLevelItem(nRow);
    };
    // A hit needs the cached item still at the cached row, so a stale entry is never returned.
    // Otherwise indexOfChild searches the siblings and the result is cached. During a walk, each
    // GetNextSiblingItem primes the entry for the next call, so the walk avoids a search at every
    // step.
    if (m_pRowCacheItem == pItem && m_nRowCache >= 0 && childAt(m_nRowCache) == pItem) {
        return m_nRowCache;
    }
    const int nRow = pParent ? pParent->indexOfChild(pItem) : indexOfTopLevelItem(pItem);
    m_pRowCacheItem = pItem;
    m_nRowCache = nRow;
    return nRow;
}

HTREEITEM CTreeCtrl::InsertItem(const std::string& strText, int nImage, int nSelectedImage, HTREEITEM hParent,
                                HTREEITEM hInsertAfter) {
    // A null or TVI_ROOT parent means top level; a parent from another tree fails with nullptr.
    QTreeWidgetItem* pParent = ItemFromHandle(hParent);
    if (pParent != nullptr && !IsOwnItem(pParent)) {
        return nullptr;
    }
    const int nCount = pParent ? pParent->childCount() : topLevelItemCount();
    const auto childAt = [&](int nRow) { return pParent ? pParent->child(nRow) : topLevelItem(nRow); };

    int nPos = nCount;
    if (hInsertAfter == TVI_FIRST) {
        nPos = 0;
    } else if (hInsertAfter == TVI_SORT) {
        // After the last child that does not sort after the new text: equal texts keep their order.
        const QString strNew = fw::BytesToQString(strText);
        // Upper-bound binary search, which needs the children already in sorted order. Example:
        // with children a, B, c and new text b, B compares equal, so the search moves past it and
        // b goes in at row 2, after B.
        int nLow = 0;
        int nHigh = nCount;
        while (nLow < nHigh) {
            const int nMid = nLow + (nHigh - nLow) / 2;
            if (CompareTexts(childAt(nMid)->text(0), strNew) <= 0) {
                nLow = nMid + 1;
            } else {
                nHigh = nMid;
            }
        }
        nPos = nLow;
    } else if (hInsertAfter != TVI_LAST && hInsertAfter != nullptr) {
        QTreeWidgetItem* pAfter = ItemFromHandle(hInsertAfter);
        if (pAfter == nullptr || !IsOwnItem(pAfter) || pAfter->parent() != pParent) {
            return nullptr;
        }
        nPos = RowOf(pAfter) + 1;
    }

    // Items made here start with item data 0.
    QTreeWidgetItem* pItem = MakeItem(strText, nImage, nSelectedImage, 0);
    if (pParent != nullptr) {
        pParent->insertChild(nPos, pItem);
    } else {
        insertTopLevelItem(nPos, pItem);
    }
    // Rows after the insertion point have moved, so the cached row is dropped.
    m_pRowCacheItem = nullptr;
    return HandleFromItem(pItem);
}

std::vector<HTREEITEM> CTreeCtrl::InsertSortedChildren(HTREEITEM hParent, const std::vector<TreeItemInfo>& items) {
    // Handles come back in the order of items, not in sorted order. A parent from another tree
    // gives all null handles and inserts nothing.
    std::vector<HTREEITEM> handles(items.size(), nullptr);
    QTreeWidgetItem* pParent = ItemFromHandle(hParent);
    if ((pParent != nullptr && !IsOwnItem(pParent)) || items.empty()) {
        return handles;
    }
    std::vector<QTreeWidgetItem*> made(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        made[i] = MakeItem(items[i].strText, items[i].nImage, items[i].nSelectedImage, items[i].nData);
        handles[i] = HandleFromItem(made[i]);
    }
    // Stable sort of the new items, then one merge with the children already there: each new item goes
    // after the existing children that do not sort after it.
    std::vector<size_t> order(items.size());
    std::iota(order.begin(), order.end(), size_t{0});
    std::vector<QString> texts(items.size());
    std::vector<std::optional<std::string>> keys(items.size());
    for (size_t i = 0; i < items.size(); ++i) {
        texts[i] = made[i]->text(0);
        keys[i] = AsciiSortKey(items[i].strText);
    }
    // Two ASCII keys compare as bytes, which orders them as CompareTexts would; any other pair
    // uses CompareTexts.
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        if (keys[a] && keys[b]) {
            return *keys[a] < *keys[b];
        }
        return CompareTexts(texts[a], texts[b]) < 0;
    });

    const int nExisting = pParent ? pParent->childCount() : topLevelItemCount();
    const auto childAt = [&](int nRow) { return pParent ? pParent->child(nRow) : topLevelItem(nRow); };
    // Runs of new items by the existing row they go before, inserted from the last run to the first so
    // earlier positions stay valid.
    std::vector<std::pair<int, QList<QTreeWidgetItem*>>> runs;
    int nRow = 0;
    for (size_t k : order) {
        // nRow only moves forward because the new items are already sorted. Example: with existing
        // b, d and new c, a, e, a gets row 0, c row 1 and e row 2; inserting e, then c, then a
        // yields a, b, c, d, e. An existing child equal to a new one stays before it.
        while (nRow < nExisting && CompareTexts(childAt(nRow)->text(0), texts[k]) <= 0) {
            ++nRow;
        }
        if (runs.empty() || runs.back().first != nRow) {
            runs.emplace_back(nRow, QList<QTreeWidgetItem*>());
        }
        runs.back().second.append(made[k]);
    }
    // Inserting a later run first leaves the rows of the earlier runs unchanged.
    for (auto it = runs.rbegin(); it != runs.rend(); ++it) {
        if (pParent != nullptr) {
            pParent->insertChildren(it->first, it->second);
        } else {
            insertTopLevelItems(it->first, it->second);
        }
    }
    m_pRowCacheItem = nullptr;
    return handles;
}

bool CTreeCtrl::DeleteItem(HTREEITEM hItem) {
    // TVI_ROOT clears the whole tree and always succeeds.
    if (hItem == TVI_ROOT) {
        DeleteAllItems();
        return true;
    }
    QTreeWidgetItem* pItem = ItemFromHandle(hItem);
    if (!IsOwnItem(pItem)) {
        return false;
    }
    m_pRowCacheItem = nullptr;
    // Deleting the item also deletes its children; handles to any of them must not be used
    // afterwards.
    delete pItem;
    return true;
}

void CTreeCtrl::DeleteAllItems() {
    m_pRowCacheItem = nullptr;
    // Nothing is left to select, so no selection change is reported for the items going.
    const QSignalBlocker blocker(this);
    clear();
}

// The item itself stays; only its children are detached and deleted.
void CTreeCtrl::DeleteChildItems(HTREEITEM hItem) {
    QTreeWidgetItem* pItem = ItemFromHandle(hItem);
    if (!IsOwnItem(pItem)) {
        return;
    }
    m_pRowCacheItem = nullptr;
    const QList<QTreeWidgetItem*> children = pItem->takeChildren();
    qDeleteAll(children);
}

// Null for an empty tree.
HTREEITEM CTreeCtrl::GetRootItem() const { return HandleFromItem(topLevelItem(0)); }

HTREEITEM CTreeCtrl::GetChildItem(HTREEITEM hItem) const {
    // A null or TVI_ROOT handle asks for the first top-level item.
    if (hItem == nullptr || hItem == TVI_ROOT) {
        return GetRootItem();
    }
    QTreeWidgetItem* pItem = ItemFromHandle(hItem);
    if (!IsOwnItem(pItem) || pItem->childCount() == 0) {
        return nullptr;
    }
    // Primes the row cache with row 0, so the GetNextSiblingItem that usually follows needs no
    // search.
    m_pRowCacheItem = pItem->child(0);
    m_nRowCache = 0;
    return HandleFromItem(pItem->child(0));
}

HTREEITEM CTreeCtrl::GetNextSiblingItem(HTREEITEM hItem) const {
    QTreeWidgetItem* pItem = ItemFromHandle(hItem);
    if (!IsOwnItem(pItem)) {
        return nullptr;
    }
    QTreeWidgetItem* pParent = pItem->parent();
    const int nRow = RowOf(pItem) + 1;
    // child and topLevelItem return null past the last row, which ends a sibling walk. The cache
    // is only updated for an item that was found.
    QTreeWidgetItem* pNext = pParent ? pParent->child(nRow) : topLevelItem(nRow);
    if (pNext != nullptr) {
        m_pRowCacheItem = pNext;
        m_nRowCache = nRow;
    }
    return HandleFromItem(pNext);
}

HTREEITEM CTreeCtrl::GetPrevSiblingItem(HTREEITEM hItem) const {
    QTreeWidgetItem* pItem = ItemFromHandle(hItem);
    if (!IsOwnItem(pItem)) {
        return nullptr;
    }
    QTreeWidgetItem* pParent = pItem->parent();
    const int nRow = RowOf(pItem) - 1;
    // The first child has no previous sibling.
    if (nRow < 0) {
        return nullptr;
    }
    QTreeWidgetItem* pPrev = pParent ? pParent->child(nRow) : topLevelItem(nRow);
    m_pRowCacheItem = pPrev;
    m_nRowCache = nRow;
    return HandleFromItem(pPrev);
}

HTREEITEM CTreeCtrl::GetParentItem(HTREEITEM hItem) const {
    QTreeWidgetItem* pItem = ItemFromHandle(hItem);
    // A top-level item has no parent item, so its parent handle is null.
    return IsOwnItem(pItem) ? HandleFromItem(pItem->parent()) : nullptr;
}

// The current item, which the selection follows; null when there is none.
HTREEITEM CTreeCtrl::GetSelectedItem() const { return HandleFromItem(currentItem()); }

bool CTreeCtrl::ItemHasChildren(HTREEITEM hItem) const { return GetChildCount(hItem) > 0; }

int CTreeCtrl::GetChildCount(HTREEITEM hItem) const {
    // A null or TVI_ROOT handle counts the top-level items, and a foreign handle counts 0.
    if (hItem == nullptr || hItem == TVI_ROOT) {
        return topLevelItemCount();
    }
    QTreeWidgetItem* pItem = ItemFromHandle(hItem);
    return IsOwnItem(pItem) ? pItem->childCount() : 0;
}

int CTreeCtrl::GetCount() const {
    // Counts every item at every depth with an explicit stack rather than recursion.
    int nCount = 0;
    std::vector<QTreeWidgetItem*> stack;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        stack.push_back(topLevelItem(i));
    }
    while (!stack.empty()) {
        QTreeWidgetItem* pItem = stack.back();
        stack.pop_back();
        ++nCount;
        for (int i = 0; i < pItem->childCount(); ++i) {
            stack.push_back(pItem->child(i));
        }
    }
    return nCount;
}

std::string CTreeCtrl::GetItemText(HTREEITEM hItem) const {
    QTreeWidgetItem* pItem = ItemFromHandle(hItem);
    if (!IsOwnItem(pItem)) {
        return {};
    }
    const QByteArray bytes = pItem->data(0, RoleBytes).toByteArray();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

bool CTreeCtrl::SetItemText(HTREEITEM hItem, const std::string& strText) {
    QTreeWidgetItem* pItem = ItemFromHandle(hItem);
    if (!IsOwnItem(pItem)) {
        return false;
    }
    // The item keeps its row even in a sorted tree; nothing is re-sorted.
    pItem->setText(0, fw::BytesToQString(strText));
    pItem->setData(0, RoleBytes, QByteArray(strText.data(), static_cast<qsizetype>(strText.size())));
    return true;
}

bool CTreeCtrl::GetItemImage(HTREEITEM hItem, int& nImage, int& nSelectedImage) const {
    QTreeWidgetItem* pItem = ItemFromHandle(hItem);
    if (!IsOwnItem(pItem)) {
        return false;
    }
    // On failure nImage and nSelectedImage are left as they were.
    nImage = pItem->data(0, RoleImage).toInt();
    nSelectedImage = pItem->data(0, RoleSelImage).toInt();
    return true;
}

bool CTreeCtrl::SetItemImage(HTREEITEM hItem, int nImage, int nSelectedImage) {
    QTreeWidgetItem* pItem = ItemFromHandle(hItem);
    if (!IsOwnItem(pItem)) {
        return false;
    }
    pItem->setData(0, RoleImage, nImage);
    pItem->setData(0, RoleSelImage, nSelectedImage);
    ApplyIcon(pItem);
    return true;
}

intptr_t CTreeCtrl::GetItemData(HTREEITEM hItem) const {
    QTreeWidgetItem* pItem = ItemFromHandle(hItem);
    // A foreign handle gives 0, the same as stored data of 0.
    return IsOwnItem(pItem) ? static_cast<intptr_t>(pItem->data(0, RoleData).toLongLong()) : 0;
}

bool CTreeCtrl::SetItemData(HTREEITEM hItem, intptr_t nData) {
    QTreeWidgetItem* pItem = ItemFromHandle(hItem);
    if (!IsOwnItem(pItem)) {
        return false;
    }
    pItem->setData(0, RoleData, static_cast<qlonglong>(nData));
    return true;
}

bool CTreeCtrl::IsExpanded(HTREEITEM hItem) const {
    QTreeWidgetItem* pItem = ItemFromHandle(hItem);
    return IsOwnItem(pItem) && pItem->isExpanded();
}

bool CTreeCtrl::SelectItem(HTREEITEM hItem) {
    // A null handle clears both the current item and the selection, and always succeeds.
    if (hItem == nullptr) {
        setCurrentItem(nullptr);
        clearSelection();
        return true;
    }
    QTreeWidgetItem* pItem = ItemFromHandle(hItem);
    if (!IsOwnItem(pItem)) {
        return false;
    }
    setCurrentItem(pItem);
    scrollToItem(pItem);  // opens collapsed parents, as the user would see them open
    return true;
}

bool CTreeCtrl::Expand(HTREEITEM hItem, unsigned nCode) {
    QTreeWidgetItem* pItem = ItemFromHandle(hItem);
    // Items without children never expand, and an unknown code fails.
    if (!IsOwnItem(pItem) || pItem->childCount() == 0) {
        return false;
    }
    bool bExpand = pItem->isExpanded();
    switch (nCode) {
    case TVE_EXPAND:
        bExpand = true;
        break;
    case TVE_COLLAPSE:
        bExpand = false;
        break;
    case TVE_TOGGLE:
        bExpand = !bExpand;
        break;
    default:
        return false;
    }
    // Already in the requested state: the call returns true and sends no notification.
    if (bExpand == pItem->isExpanded()) {
        return true;
    }
    // Once an item has been expanded, later expansion or collapse through Expand is silent; user
    // clicks and the first programmatic expansion reach m_onItemExpanding. The counter is raised
    // around setExpanded because its signals arrive during that call.
    const bool bSilent = pItem->data(0, RoleExpandedOnce).toBool();
    if (bSilent) {
        ++m_nSilentExpand;
    }
    pItem->setExpanded(bExpand);
    if (bSilent) {
        --m_nSilentExpand;
    }
    return true;
}

bool CTreeCtrl::EnsureVisible(HTREEITEM hItem) {
    QTreeWidgetItem* pItem = ItemFromHandle(hItem);
    if (!IsOwnItem(pItem)) {
        return false;
    }
    scrollToItem(pItem);
    return true;
}

void CTreeCtrl::SetImageList(const CImageList* pImageList) {
    m_pImageList = pImageList;
    // Refreshes the icons of all existing items; a null list leaves their icons as they are.
    std::vector<QTreeWidgetItem*> stack;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        stack.push_back(topLevelItem(i));
    }
    while (!stack.empty()) {
        QTreeWidgetItem* pItem = stack.back();
        stack.pop_back();
        ApplyIcon(pItem);
        for (int i = 0; i < pItem->childCount(); ++i) {
            stack.push_back(pItem->child(i));
        }
    }
}

void CTreeCtrl::OnExpandedOrCollapsed(QTreeWidgetItem* pItem, bool bExpanded) {
    if (bExpanded) {
        // Set on every expansion, silent or not, so after any expansion, by the user or by Expand,
        // Expand no longer notifies for this item.
        pItem->setData(0, RoleExpandedOnce, true);
    }
    if (m_nSilentExpand > 0 || !m_onItemExpanding) {
        return;
    }
    // The handler sees the image as it was when the notification started.
    const int nImage = pItem->data(0, RoleImage).toInt();
    m_onItemExpanding(HandleFromItem(pItem), nImage, bExpanded);
}

void CTreeCtrl::mousePressEvent(QMouseEvent* pEvent) {
    // The right button only reports where it was pressed: the selection and the open state stay.
    if (pEvent->button() == Qt::RightButton) {
        pEvent->accept();
        if (m_onRClick) {
            // itemAt gives null over empty space, so the handler gets a null handle there.
            m_onRClick(HandleFromItem(itemAt(pEvent->position().toPoint())));
        }
        return;
    }
    QTreeWidget::mousePressEvent(pEvent);
}

void CTreeCtrl::mouseDoubleClickEvent(QMouseEvent* pEvent) {
    // Only the left button double-clicks; other buttons are swallowed.
    if (pEvent->button() != Qt::LeftButton) {
        pEvent->accept();
        return;
    }
    // The hit is taken before the base handler, which may expand or collapse the item and move
    // rows under the pointer.
    QTreeWidgetItem* pHit = itemAt(pEvent->position().toPoint());
    QTreeWidget::mouseDoubleClickEvent(pEvent);
    if (m_onDblClk) {
        m_onDblClk(HandleFromItem(pHit));
    }
}

void CTreeCtrl::mouseReleaseEvent(QMouseEvent* pEvent) {
    // The release of the right button is swallowed like its press.
    if (pEvent->button() == Qt::RightButton) {
        pEvent->accept();
        return;
    }
    QTreeWidget::mouseReleaseEvent(pEvent);
}

void CTreeCtrl::keyboardSearch(const QString& strSearch) {
    // A handler returning true consumes the typed text; otherwise Qt's type-ahead search runs.
    if (m_onKeyboardSearch && m_onKeyboardSearch(strSearch)) {
        return;
    }
    QTreeWidget::keyboardSearch(strSearch);
}

/*
 * CListCtrl makes a QTreeWidget a flat, single-selection table whose top-level items are the rows.
 * Each cell and heading keeps the caller's bytes under Qt::UserRole beside the shown QString, and
 * the getters return those bytes rather than the shown text. The mouse and key handlers turn
 * clicks, Return, Menu and Shift+F10 into calls of the owner's two row-index callbacks.
 * m_textColor is applied to the rows present when it is set and again to each cell that InsertItem
 * or SetItemText fills.
 */
#include "framework/listctrl.h"

#include "framework/textcodec.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>

namespace {
// The original bytes of each cell, so texts come back exactly as they went in.
constexpr int RoleBytes = Qt::UserRole;

// The size is passed, so embedded zero bytes are kept.
QByteArray ToByteArray(const std::string& str) { return QByteArray(str.data(), static_cast<qsizetype>(str.size())); }
}  // namespace

CListCtrl::CListCtrl(QWidget* pParent) : QTreeWidget(pParent) {
    setColumnCount(0);
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSortingEnabled(false);
    // No context menu event is raised; a right click reaches the owner through m_onRClick in
    // mousePressEvent.
    setContextMenuPolicy(Qt::PreventContextMenu);
    header()->setSectionsClickable(false);
    header()->setSectionsMovable(false);
    header()->setStretchLastSection(false);
}

CListCtrl::~CListCtrl() {
    m_onDblClk = nullptr;
    m_onRClick = nullptr;
}

int CListCtrl::InsertColumn(int nCol, const std::string& strHeading, int nFormat, int nWidth) {
    const int nCount = columnCount();
    // nCol equal to the count appends; a larger or negative index fails with -1.
    if (nCol < 0 || nCol > nCount) {
        return -1;
    }
    QTreeWidgetItem* pHeader = headerItem();
    // Shift the later headings one place right.
    setColumnCount(nCount + 1);
    // Going from the last column down reads each source before it is overwritten. E.g. three
    // columns, insert at 1: the count becomes 4, column 3 takes 2, column 2 takes 1, then column 1
    // gets the new heading.
    for (int c = nCount; c > nCol; --c) {
        pHeader->setText(c, pHeader->text(c - 1));
        pHeader->setData(c, RoleBytes, pHeader->data(c - 1, RoleBytes));
        pHeader->setTextAlignment(c, Qt::Alignment(pHeader->textAlignment(c - 1)));
        for (int r = 0; r < topLevelItemCount(); ++r) {
            QTreeWidgetItem* pItem = topLevelItem(r);
            pItem->setText(c, pItem->text(c - 1));
            pItem->setData(c, RoleBytes, pItem->data(c - 1, RoleBytes));
        }
    }
    pHeader->setText(nCol, fw::BytesToQString(strHeading));
    pHeader->setData(nCol, RoleBytes, ToByteArray(strHeading));
    Qt::Alignment align = Qt::AlignLeft;
    if (nFormat == LVCFMT_RIGHT) {
        align = Qt::AlignRight;
    } else if (nFormat == LVCFMT_CENTER) {
        align = Qt::AlignHCenter;
    }
    pHeader->setTextAlignment(nCol, align | Qt::AlignVCenter);
    // Column nCol still holds a copy of the old column after the shift, so each row's cell is
    // emptied.
    for (int r = 0; r < topLevelItemCount(); ++r) {
        topLevelItem(r)->setText(nCol, QString());
        topLevelItem(r)->setData(nCol, RoleBytes, QByteArray());
    }
    // A negative width leaves the header's default section size.
    if (nWidth >= 0) {
        header()->resizeSection(nCol, nWidth);
    }
    return nCol;
}

int CListCtrl::GetColumnCount() const { return columnCount(); }

std::string CListCtrl::GetColumnHeading(int nCol) const {
    if (nCol < 0 || nCol >= columnCount()) {
        return {};
    }
    // The stored bytes, not the shown text; a heading not set through InsertColumn reads as empty.
    const QByteArray bytes = headerItem()->data(nCol, RoleBytes).toByteArray();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

int CListCtrl::GetColumnWidth(int nCol) const {
    return nCol >= 0 && nCol < columnCount() ? header()->sectionSize(nCol) : 0;
}

bool CListCtrl::SetColumnWidth(int nCol, int nWidth) {
    if (nCol < 0 || nCol >= columnCount()) {
        return false;
    }
    // The size hint is clamped at 0 since it can be negative.
    header()->resizeSection(nCol, nWidth == LVSCW_AUTOSIZE ? std::max(0, sizeHintForColumn(nCol)) : nWidth);
    return true;
}

int CListCtrl::InsertItem(int nItem, const std::string& strText) {
    const int nCount = topLevelItemCount();
    // A negative or too large index appends, e.g. with 5 rows, -1 or 9 gives row 5.
    const int nRow = nItem < 0 || nItem > nCount ? nCount : nItem;
    auto* pItem = new QTreeWidgetItem;
    // No ItemIsEditable, so cells cannot be edited in place.
    pItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    pItem->setText(0, fw::BytesToQString(strText));
    pItem->setData(0, RoleBytes, ToByteArray(strText));
    if (m_textColor.isValid()) {
        // With no columns inserted yet, column 0 is still coloured.
        for (int c = 0; c < std::max(1, columnCount()); ++c) {
            pItem->setForeground(c, m_textColor);
        }
    }
    insertTopLevelItem(nRow, pItem);
    return nRow;
}

bool CListCtrl::SetItemText(int nItem, int nSubItem, const std::string& strText) {
    QTreeWidgetItem* pItem = topLevelItem(nItem);
    // Column 0 is accepted even before any column exists, matching InsertItem.
    if (pItem == nullptr || nSubItem < 0 || nSubItem >= std::max(1, columnCount())) {
        return false;
    }
    pItem->setText(nSubItem, fw::BytesToQString(strText));
    pItem->setData(nSubItem, RoleBytes, ToByteArray(strText));
    if (m_textColor.isValid()) {
        pItem->setForeground(nSubItem, m_textColor);
    }
    return true;
}

std::string CListCtrl::GetItemText(int nItem, int nSubItem) const {
    QTreeWidgetItem* pItem = topLevelItem(nItem);
    if (pItem == nullptr || nSubItem < 0) {
        return {};
    }
    // A column past the last has no data, so an empty string comes back.
    const QByteArray bytes = pItem->data(nSubItem, RoleBytes).toByteArray();
    return std::string(bytes.constData(), static_cast<size_t>(bytes.size()));
}

bool CListCtrl::DeleteItem(int nItem) {
    QTreeWidgetItem* pItem = topLevelItem(nItem);
    if (pItem == nullptr) {
        return false;
    }
    // Deleting the item takes it out of the tree; later rows move up one index.
    delete pItem;
    return true;
}

// Rows go; columns and headings stay.
void CListCtrl::DeleteAllItems() { clear(); }

int CListCtrl::GetItemCount() const { return topLevelItemCount(); }

int CListCtrl::GetSelectedItem() const {
    const QList<QTreeWidgetItem*> selected = selectedItems();
    // Single selection, so the first selected item is the only one.
    return selected.isEmpty() ? -1 : indexOfTopLevelItem(selected.front());
}

void CListCtrl::SelectItem(int nItem) {
    QTreeWidgetItem* pItem = topLevelItem(nItem);
    if (pItem == nullptr) {
        // An invalid index clears the selection rather than failing.
        clearSelection();
        return;
    }
    // In single selection mode setting the current item also selects it.
    setCurrentItem(pItem);
}

void CListCtrl::SetTextColor(const QColor& color) {
    // Kept so InsertItem and SetItemText colour later cells as well.
    m_textColor = color;
    for (int r = 0; r < topLevelItemCount(); ++r) {
        for (int c = 0; c < std::max(1, columnCount()); ++c) {
            topLevelItem(r)->setForeground(c, color);
        }
    }
}

bool CListCtrl::GetItemPosition(int nItem, QPoint& point) const {
    QTreeWidgetItem* pItem = topLevelItem(nItem);
    if (pItem == nullptr) {
        return false;
    }
    // visualItemRect is in viewport pixels; the client is the whole control.
    point = viewport()->mapTo(this, visualItemRect(pItem).topLeft());
    return true;
}

QPoint CListCtrl::ClientToScreen(const QPoint& point) const { return mapToGlobal(point); }

int CListCtrl::HitTest(const QPoint& point) const {
    // itemAt wants viewport pixels, so the client point is mapped back first.
    QTreeWidgetItem* pItem = itemAt(viewport()->mapFrom(this, point));
    return pItem ? indexOfTopLevelItem(pItem) : -1;
}

void CListCtrl::mousePressEvent(QMouseEvent* pEvent) {
    // The base handler runs first, so any selection change from the press is done before the
    // callback.
    QTreeWidget::mousePressEvent(pEvent);
    if (pEvent->button() == Qt::RightButton && m_onRClick) {
        // The event's position is already in viewport pixels, so it goes to itemAt unmapped,
        // unlike HitTest.
        QTreeWidgetItem* pItem = itemAt(pEvent->position().toPoint());
        m_onRClick(pItem ? indexOfTopLevelItem(pItem) : -1);
    }
}

void CListCtrl::mouseDoubleClickEvent(QMouseEvent* pEvent) {
    QTreeWidget::mouseDoubleClickEvent(pEvent);
    // Only a left double click notifies; empty space reports -1.
    if (pEvent->button() == Qt::LeftButton && m_onDblClk) {
        QTreeWidgetItem* pItem = itemAt(pEvent->position().toPoint());
        m_onDblClk(pItem ? indexOfTopLevelItem(pItem) : -1);
    }
}

void CListCtrl::keyPressEvent(QKeyEvent* pEvent) {
    const int nKey = pEvent->key();
    // The keypad flag is dropped so keypad Enter counts as Enter with no modifier.
    const auto mods = pEvent->modifiers() & ~Qt::KeypadModifier;
    std::function<void(int)>* pNotify = nullptr;
    if ((nKey == Qt::Key_Return || nKey == Qt::Key_Enter) && mods == Qt::NoModifier) {
        pNotify = &m_onDblClk;
    } else if ((nKey == Qt::Key_Menu && mods == Qt::NoModifier) ||
               (nKey == Qt::Key_F10 && mods == Qt::ShiftModifier)) {
        pNotify = &m_onRClick;
    }
    // Other keys, or a key whose callback is unset, keep the default handling such as arrow
    // movement.
    if (pNotify == nullptr || !*pNotify) {
        QTreeWidget::keyPressEvent(pEvent);
        return;
    }
    pEvent->accept();
    QTreeWidgetItem* pItem = currentItem();
    (*pNotify)(pItem != nullptr && pItem->isSelected() ? indexOfTopLevelItem(pItem) : -1);
}

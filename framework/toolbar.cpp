/*
 * Builds a frame window's toolbar from a template of command IDs, where 0 marks a separator, and
 * from a list of SVG pictures drawn at the template's image size. LoadToolBar fills m_items and
 * m_images, then Rebuild turns each item into a QAction or separator. SetupButton gives each
 * button its icon, tips and check state from the command's resource string. Triggering a button
 * sends its command ID to the frame. Rendered pictures are shared through a program-wide cache
 * keyed by path, size and device pixel ratio.
 */
#include "framework/toolbar.h"

#include "framework/framewnd.h"
#include "framework/fwcommon.h"
#include "framework/restypes.h"
#include "framework/textcodec.h"

#include <QAction>
#include <QGuiApplication>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <QToolButton>
#include <map>

namespace {

// Dynamic property carrying the command ID on each action. The triggered handler reads it at the
// time of the click, so SetButtonInfo can change an ID without reconnecting.
constexpr const char* PropCommand = "fwCommand";

// Each picture is drawn once per size for the whole program.
std::map<std::pair<std::string, int>, QIcon>& ImageCache() {
    // Entries are never removed, including null icons for files that could not be drawn, so a bad
    // file is tried once per size.
    static std::map<std::pair<std::string, int>, QIcon> s_cache;
    return s_cache;
}

}  // namespace

CToolBar::CToolBar(QWidget* pParent) : QToolBar(pParent) {
    // The button Qt adds when the window is too narrow for every button opens a menu of the rest.
    if (auto* pMore = findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button"))) {
        // The lookup is by Qt's internal object name; when no such child exists nothing is named.
        pMore->setAccessibleName(QStringLiteral("More Buttons"));
    }
}

CToolBar::~CToolBar() = default;

// A null frame returns false and leaves the toolbar unchanged.
bool CToolBar::Create(CFrameWnd* pParentWnd, unsigned nStyle, int nID) {
    if (pParentWnd == nullptr) {
        return false;
    }
    m_pFrame = pParentWnd;
    m_nBarID = nID;
    m_nBarStyle = nStyle;
    // Qt uses the object name to save and restore toolbar positions, so each bar ID gives a
    // distinct name.
    setObjectName(QStringLiteral("ToolBar%1").arg(nID));
    setFloatable(false);
    // The masked alignment must equal one side exactly; no bits or several bits place the bar at
    // the top.
    Qt::ToolBarArea area = Qt::TopToolBarArea;
    if ((nStyle & CBRS_ALIGN_ANY) == CBRS_ALIGN_BOTTOM) {
        area = Qt::BottomToolBarArea;
    } else if ((nStyle & CBRS_ALIGN_ANY) == CBRS_ALIGN_LEFT) {
        area = Qt::LeftToolBarArea;
    } else if ((nStyle & CBRS_ALIGN_ANY) == CBRS_ALIGN_RIGHT) {
        area = Qt::RightToolBarArea;
    }
    pParentWnd->addToolBar(area, this);
    return true;
}

// The control style is ignored.
bool CToolBar::CreateEx(CFrameWnd* pParentWnd, unsigned /*nCtrlStyle*/, unsigned nStyle, int nID) {
    return Create(pParentWnd, nStyle, nID);
}

void CToolBar::EnableDocking(unsigned nDockStyle) {
    Qt::ToolBarAreas areas;
    if (nDockStyle & CBRS_ALIGN_TOP) {
        areas |= Qt::TopToolBarArea;
    }
    if (nDockStyle & CBRS_ALIGN_BOTTOM) {
        areas |= Qt::BottomToolBarArea;
    }
    if (nDockStyle & CBRS_ALIGN_LEFT) {
        areas |= Qt::LeftToolBarArea;
    }
    if (nDockStyle & CBRS_ALIGN_RIGHT) {
        areas |= Qt::RightToolBarArea;
    }
    // With no side allowed, the bar stays at the top and cannot be moved.
    setAllowedAreas(areas == Qt::ToolBarAreas() ? Qt::TopToolBarArea : areas);
    setMovable(areas != Qt::ToolBarAreas());
}

QIcon CToolBar::RenderImage(const std::string& strPath) const {
    const qreal dpr = qApp != nullptr ? qApp->devicePixelRatio() : 1.0;
    // One integer holds size and ratio: 16 by 15 at ratio 1.5 gives 16*1000 + 15 + 150*1000000 =
    // 150016015. Keys stay distinct while width and height are below 1000.
    const auto key = std::make_pair(strPath, m_nImageWidth * 1000 + m_nImageHeight + static_cast<int>(dpr * 100) * 1000000);
    auto& cache = ImageCache();
    if (auto it = cache.find(key); it != cache.end()) {
        return it->second;
    }
    QSvgRenderer renderer(QString::fromStdString(strPath));
    QIcon icon;
    if (renderer.isValid()) {
        // The pixmap is sized in device pixels and then tagged with the ratio, so it shows at the
        // logical size. The painter's scope ends before the pixmap is used.
        QPixmap pixmap(QSize(m_nImageWidth, m_nImageHeight) * dpr);
        pixmap.fill(Qt::transparent);
        {
            QPainter painter(&pixmap);
            renderer.render(&painter);
        }
        pixmap.setDevicePixelRatio(dpr);
        icon = QIcon(pixmap);
    }
    cache.emplace(key, icon);
    return icon;
}

bool CToolBar::LoadToolBar(int nIDResource) {
    const fw::ToolbarTemplate* pTemplate = fw::FindToolbarTemplate(nIDResource);
    if (pTemplate == nullptr) {
        return false;
    }
    m_nImageWidth = pTemplate->imageWidth;
    m_nImageHeight = pTemplate->imageHeight;
    setIconSize(QSize(m_nImageWidth, m_nImageHeight));
    // Images are cleared first, so a template without a picture list leaves every button without
    // an icon.
    m_images.clear();
    if (const fw::ToolbarImages* pImages = fw::FindToolbarImages(nIDResource)) {
        // A picture that cannot be read leaves its button without an image rather than the program
        // without a toolbar.
        for (const std::string& strPath : pImages->paths) {
            m_images.push_back(RenderImage(strPath));
        }
    }
    m_items.clear();
    // Only buttons count toward image indexes: buttons {10, 0, 11} get images 0 and 1, and the
    // separator gets none. An index past the pictures loaded shows no icon.
    int nImage = 0;
    for (int nID : pTemplate->buttons) {
        Item item;
        item.nID = nID;
        if (nID == 0) {
            item.nStyle = TBBS_SEPARATOR;
        } else {
            item.nImage = nImage++;
        }
        m_items.push_back(item);
    }
    Rebuild();
    return true;
}

// Expects item.pAction to be set and already added by Rebuild, so widgetForAction finds the
// button.
void CToolBar::SetupButton(Item& item) {
    if (item.nStyle & TBBS_SEPARATOR) {
        return;
    }
    QAction* pAction = item.pAction;
    pAction->setProperty(PropCommand, item.nID);
    pAction->setIcon(item.nImage >= 0 && item.nImage < GetImageCount() ? m_images[static_cast<size_t>(item.nImage)]
                                                                       : QIcon());
    const std::string strResource = fw::LoadResString(item.nID);
    pAction->setToolTip(fw::BytesToQString(fw::TipPart(strResource)));
    pAction->setStatusTip(fw::BytesToQString(fw::PromptPart(strResource)));
    pAction->setCheckable((item.nStyle & TBBS_CHECKBOX) != 0);
    // The button shows a picture only: screen readers say its tool tip.
    if (QWidget* pButton = widgetForAction(pAction)) {
        QString strName = pAction->toolTip().trimmed();
        pButton->setAccessibleName(strName.isEmpty() ? pAction->statusTip().trimmed() : strName);
    }
}

// Every action is removed, but only those parented to the toolbar are deleted. The item action
// pointers, and any QAction returned earlier by GetItemAction, are replaced and must not be used
// afterwards.
void CToolBar::Rebuild() {
    for (QAction* pAction : actions()) {
        removeAction(pAction);
        if (pAction->parent() == this) {
            delete pAction;
        }
    }
    for (Item& item : m_items) {
        if (item.nStyle & TBBS_SEPARATOR) {
            item.pAction = addSeparator();
            continue;
        }
        item.pAction = new QAction(this);
        QAction* pAction = item.pAction;
        connect(pAction, &QAction::triggered, this, [this, pAction] {
            const int nID = pAction->property(PropCommand).toInt();
            // A missing frame or an ID of 0 or below sends nothing.
            if (m_pFrame != nullptr && nID > 0) {
                m_pFrame->SendCommand(nID);
            }
        });
        // Added before SetupButton, so the button widget exists when the accessible name is set.
        addAction(pAction);
        SetupButton(item);
    }
}

int CToolBar::GetItemID(int nIndex) const {
    if (nIndex < 0 || nIndex >= GetButtonCount()) {
        return -1;
    }
    const Item& item = m_items[static_cast<size_t>(nIndex)];
    // A separator reports ID 0 whatever ID it stores; an index out of range gives -1.
    return (item.nStyle & TBBS_SEPARATOR) ? 0 : item.nID;
}

int CToolBar::CommandToIndex(int nID) const {
    // Linear scan where the first match wins, so with duplicate IDs the later buttons are never
    // found.
    for (int i = 0; i < GetButtonCount(); ++i) {
        if (GetItemID(i) == nID) {
            return i;
        }
    }
    return -1;
}

void CToolBar::GetButtonInfo(int nIndex, int& nID, unsigned& nStyle, int& nImage) const {
    // An index out of range reads as a separator with no image.
    if (nIndex < 0 || nIndex >= GetButtonCount()) {
        nID = 0;
        nStyle = TBBS_SEPARATOR;
        nImage = -1;
        return;
    }
    const Item& item = m_items[static_cast<size_t>(nIndex)];
    nID = item.nID;
    nStyle = item.nStyle;
    nImage = item.nImage;
}

QAction* CToolBar::GetItemAction(int nIndex) const {
    return nIndex >= 0 && nIndex < GetButtonCount() ? m_items[static_cast<size_t>(nIndex)].pAction : nullptr;
}

void CToolBar::SetButtonInfo(int nIndex, int nID, unsigned nStyle, int nImage) {
    if (nIndex < 0 || nIndex >= GetButtonCount()) {
        return;
    }
    Item& item = m_items[static_cast<size_t>(nIndex)];
    const bool bWasSeparator = (item.nStyle & TBBS_SEPARATOR) != 0;
    const bool bSeparator = (nStyle & TBBS_SEPARATOR) != 0;
    item.nID = nID;
    item.nStyle = nStyle;
    item.nImage = bSeparator ? -1 : nImage;
    // A change between separator and button rebuilds every action. Otherwise only this button is
    // refreshed and the frame is asked for an idle update.
    if (bWasSeparator != bSeparator) {
        Rebuild();
        return;
    }
    SetupButton(item);
    if (m_pFrame != nullptr) {
        m_pFrame->RequestIdleUpdate();
    }
}

// Drawn at the current image size, so a call after LoadToolBar gives template-sized pictures.
// Returns the new index for SetButtonInfo, or -1 with nothing added when the file cannot be drawn.
int CToolBar::AddImage(const std::string& strPath) {
    const QIcon icon = RenderImage(strPath);
    if (icon.isNull()) {
        return -1;
    }
    m_images.push_back(icon);
    return GetImageCount() - 1;
}

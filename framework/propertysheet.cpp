/*
 * Builds a modal window holding only OK and Cancel, then adds a tab widget with one fixed-size
 * container per page when the window is initialised. LoadTemplate sizes the window in dialog units
 * from the largest page template, and OnInitDialog sizes the containers in pixels the same way.
 * SetActivePage is the single path for switching, used by tab clicks and callers alike: it asks
 * the old page to let go, creates the new one into its container and refills it. DoModal destroys
 * the page windows afterwards, so the sheet can run again.
 */
#include "framework/propertysheet.h"

#include "framework/modalrunner.h"
#include "framework/propertypage.h"
#include "framework/restypes.h"
#include "framework/textcodec.h"

#include <QPushButton>
#include <QTabWidget>
#include <algorithm>

namespace {

// Margins and buttons in dialog units, as property sheets have always been laid out.
constexpr int kMargin = 7;
constexpr int kButtonWidth = 50;
constexpr int kButtonHeight = 14;
constexpr int kButtonGap = 6;

// The room of one tab: as large as the largest page, whatever the page inside it asks for.
class CPageArea : public QWidget {
public:
    CPageArea(QWidget* parent, QSize size) : QWidget(parent), m_size(size) {}
    // Reporting the size through both hints makes the tab widget's own hint, which LayOut uses,
    // cover the largest page even before that page has a window.
    QSize sizeHint() const override { return m_size; }
    QSize minimumSizeHint() const override { return m_size; }

private:
    QSize m_size;
};

} // namespace

CPropertySheet::CPropertySheet(int nIDCaption, QWidget* parent, int nSelectPage)
    : CPropertySheet(fw::LoadResString(nIDCaption), parent, nSelectPage) {}

CPropertySheet::CPropertySheet(const std::string& strCaption, QWidget* parent, int nSelectPage)
    : CDialog(0, parent), m_nStartPage(nSelectPage) {
    // Id 0 and zero size until LoadTemplate fills in the size and the controls from the pages.
    m_template.id = 0;
    m_template.caption = strCaption;
    m_template.cx = 0;
    m_template.cy = 0;
}

// The pages of a derived sheet are gone by now; each let go of its window as it went.
CPropertySheet::~CPropertySheet() = default;

void CPropertySheet::AddPage(CPropertyPage* pPage) {
    // Null is ignored; the same page added twice gets two tabs.
    if (pPage) {
        m_pages.push_back(pPage);
    }
}

CPropertyPage* CPropertySheet::GetPage(int nPage) const {
    // An index out of range, including -1 for no active page, gives null.
    return nPage >= 0 && nPage < GetPageCount() ? m_pages[static_cast<size_t>(nPage)] : nullptr;
}

const fw::DialogTemplate* CPropertySheet::LoadTemplate() {
    // The window holds only OK and Cancel; the tabs are added when it is initialised, sized to the
    // largest page.
    int cx = 0;
    int cy = 0;
    for (CPropertyPage* pPage : m_pages) {
        if (const fw::DialogTemplate* page = fw::FindDialogTemplate(pPage->GetTemplateId())) {
            cx = std::max(cx, page->cx);
            cy = std::max(cy, page->cy);
        }
    }
    // Example: pages of 200x150 and 180x170 give cx 200+14 = 214 and cy 170+21+14 = 205, that is a
    // margin at each side, and margins above the tabs, between tabs and buttons, and below the
    // buttons.
    m_template.cx = cx + 2 * kMargin;
    m_template.cy = cy + 3 * kMargin + kButtonHeight;
    // Both buttons sit at 0,0 here; LayOut moves them in pixels once the tab widget's real size is
    // known.
    m_template.controls = {
        {fw::CtlKind::DefButton, fw::IDOK, "OK", 0, 0, kButtonWidth, kButtonHeight, fw::WS_TABSTOP, 0},
        {fw::CtlKind::Button, fw::IDCANCEL, "Cancel", 0, 0, kButtonWidth, kButtonHeight, fw::WS_TABSTOP, 0},
    };
    return &m_template;
}

bool CPropertySheet::OnInitDialog() {
    CDialog::OnInitDialog();
    QWidget* window = GetWindow();
    m_pTabs = new QTabWidget(window);
    // Cleared because DoModal may run again, and each run builds a new tab widget.
    m_containers.clear();
    QSize pageSize(0, 0);
    for (CPropertyPage* pPage : m_pages) {
        if (const fw::DialogTemplate* page = fw::FindDialogTemplate(pPage->GetTemplateId())) {
            const CDialogUnits& du = GetDialogUnits();
            // Converted with this dialog's units, so every container gets the pixel size of the
            // largest page.
            pageSize = pageSize.expandedTo(QSize(du.ToPixelsX(page->cx), du.ToPixelsY(page->cy)));
        }
    }
    for (CPropertyPage* pPage : m_pages) {
        auto* container = new CPageArea(m_pTabs, pageSize);
        m_containers.push_back(container);
        m_pTabs->addTab(container, fw::BytesToQString(pPage->GetTitle()));
    }
    // A tab click reaches SetActivePage through this signal; while SetActivePage itself changes
    // the current index, m_bSwitching keeps the signal from re-entering it.
    QObject::connect(m_pTabs, &QTabWidget::currentChanged, m_pTabs, [this](int nIndex) {
        if (!m_bSwitching) {
            SetActivePage(nIndex);
        }
    });
    LayOut();
    // Reset so that SetActivePage does not find the start page already active and skip creating
    // it.
    m_nActive = -1;
    // A start page out of range falls back to the first; for example, 5 with three pages gives 0.
    const int nStart = m_nStartPage >= 0 && m_nStartPage < GetPageCount() ? m_nStartPage : 0;
    SetActivePage(nStart);
    // Tab reaches the page's controls first, then the buttons.
    QWidget::setTabOrder(m_pTabs, GetDlgItem(fw::IDOK));
    QWidget::setTabOrder(GetDlgItem(fw::IDOK), GetDlgItem(fw::IDCANCEL));
    return true;
}

void CPropertySheet::LayOut() {
    const CDialogUnits& du = GetDialogUnits();
    const int mx = du.ToPixelsX(kMargin);
    const int my = du.ToPixelsY(kMargin);
    m_pTabs->adjustSize();
    const QSize tabs = m_pTabs->sizeHint();
    m_pTabs->setGeometry(mx, my, tabs.width(), tabs.height());
    const int bw = du.ToPixelsX(kButtonWidth);
    const int bh = du.ToPixelsY(kButtonHeight);
    const int gap = du.ToPixelsX(kButtonGap);
    // The window is the tabs plus a margin on each side; the buttons sit one margin below the
    // tabs, Cancel at the right margin.
    const int width = tabs.width() + 2 * mx;
    const int buttonsTop = my + tabs.height() + my;
    const int right = width - mx;
    if (QWidget* cancel = GetDlgItem(fw::IDCANCEL)) {
        cancel->setGeometry(right - bw, buttonsTop, bw, bh);
    }
    if (QWidget* ok = GetDlgItem(fw::IDOK)) {
        // Example: with right 500, bw 75 and gap 9, OK spans 341 to 416 and Cancel spans 425 to
        // 500.
        ok->setGeometry(right - 2 * bw - gap, buttonsTop, bw, bh);
    }
    SetWindowSize(width, buttonsTop + bh + my);
}

bool CPropertySheet::SetActivePage(int nPage) {
    CPropertyPage* pNew = GetPage(nPage);
    if (!pNew || !m_pTabs) {
        return false;
    }
    if (nPage == m_nActive) {
        return true;
    }
    m_bSwitching = true;
    // Only a page with a window runs its exchange; on refusal the old index is restored, because a
    // tab click has already moved the tab widget.
    if (CPropertyPage* pOld = GetActivePage(); pOld && pOld->IsCreated() && !pOld->OnKillActive()) {
        m_pTabs->setCurrentIndex(m_nActive); // the page in front stays
        m_bSwitching = false;
        return false;
    }
    // Set before Create, so GetActivePage already gives the new page during its OnInitDialog and
    // OnSetActive.
    m_nActive = nPage;
    m_pTabs->setCurrentIndex(nPage);
    if (!pNew->IsCreated()) {
        // Set again for a page recreated after an earlier DoModal destroyed its window, so its
        // first OnSetActive does not refill what OnInitDialog just filled.
        pNew->m_bFirstSetActive = true;
        pNew->Create(m_containers[static_cast<size_t>(nPage)]);
    }
    pNew->OnSetActive();
    m_bSwitching = false;
    return true;
}

std::vector<std::string> CPropertySheet::GetTabTitles() const {
    std::vector<std::string> titles;
    if (m_pTabs) {
        for (int i = 0; i < m_pTabs->count(); ++i) {
            titles.push_back(fw::QStringToBytes(m_pTabs->tabText(i)));
        }
    }
    return titles;
}

int CPropertySheet::DoModal() {
    // After the modal loop the page windows are destroyed and the tab pointer is dropped, so a
    // later DoModal rebuilds everything from the start.
    const int nResult = CDialog::DoModal();
    for (CPropertyPage* pPage : m_pages) {
        pPage->DestroyWindow();
    }
    m_containers.clear();
    m_pTabs = nullptr;
    m_nActive = -1;
    return nResult;
}

void CPropertySheet::OnOK() {
    // OK is refused while the front page's exchange fails; the other created pages already ran
    // theirs when they were left.
    if (CPropertyPage* pActive = GetActivePage();
        pActive && pActive->IsCreated() && !pActive->OnKillActive()) {
        return;
    }
    for (CPropertyPage* pPage : m_pages) {
        if (pPage->IsCreated()) {
            pPage->OnOK();
        }
    }
    EndDialog(fw::IDOK);
}

void CPropertySheet::OnCancel() {
    // Cancel runs no exchange; the members keep what the last page switch stored in them.
    for (CPropertyPage* pPage : m_pages) {
        if (pPage->IsCreated()) {
            pPage->OnCancel();
        }
    }
    EndDialog(fw::IDCANCEL);
}

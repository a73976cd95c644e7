#pragma once
// A property sheet: tabs of pages over OK and Cancel, run modally like any dialog (through the modal
// runner, so tests script it). Tabs come in the order the pages are added; a page is created when it is
// first shown. Leaving a page runs its data exchange; OK runs the front page's, then tells every created
// page; pages never shown are left untouched.
#include "framework/dialog.h"

#include <string>
#include <vector>

class CPropertyPage;
class QTabWidget;

class CPropertySheet : public CDialog {
public:
    // The caption from the string table; no parent means the program's active window owns it.
    explicit CPropertySheet(int nIDCaption, QWidget* parent = nullptr, int nSelectPage = 0);
    explicit CPropertySheet(const std::string& strCaption, QWidget* parent = nullptr, int nSelectPage = 0);
    ~CPropertySheet() override;

    // The sheet does not own its pages (they are usually members of a derived sheet).
    void AddPage(CPropertyPage* pPage);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage* GetPage(int nPage) const;
    CPropertyPage* GetActivePage() const { return GetPage(m_nActive); }
    int GetActiveIndex() const { return m_nActive; }
    // Brings a page to the front as a click on its tab does; false when the page in front refuses to go.
    bool SetActivePage(int nPage);
    // Titles of the tabs as shown, in order.
    std::vector<std::string> GetTabTitles() const;
    void SetTitle(const std::string& strTitle) { SetWindowText(strTitle); }

    int DoModal();
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

protected:
    const fw::DialogTemplate* LoadTemplate() override;

private:
    void LayOut();

    fw::DialogTemplate m_template;
    std::vector<CPropertyPage*> m_pages;
    std::vector<QWidget*> m_containers;
    QTabWidget* m_pTabs = nullptr;
    int m_nStartPage;
    int m_nActive = -1;
    bool m_bSwitching = false;
};

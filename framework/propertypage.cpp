/*
 * Ties a page's tab title to its template caption and its data exchange to the sheet's page
 * switching.
 */
#include "framework/propertypage.h"

#include "framework/restypes.h"

CPropertyPage::CPropertyPage(int templateId) : CDialog(templateId) {}

std::string CPropertyPage::GetTitle() const {
    const fw::DialogTemplate* tmpl = fw::FindDialogTemplate(GetTemplateId());
    // A page whose template id is not in the resource set gets an empty title.
    return tmpl ? tmpl->caption : std::string();
}

bool CPropertyPage::OnSetActive() {
    if (m_bFirstSetActive) {
        m_bFirstSetActive = false;
    } else {
        UpdateData(false);
    }
    return true;
}

bool CPropertyPage::OnKillActive() {
    return UpdateData(true);
}

void CPropertyPage::OnOK() {}

void CPropertyPage::OnCancel() {}

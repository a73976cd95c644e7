/*
 * Builds the Preferences sheet from its four member pages in tab order and sets its title after
 * the base setup.
 */
#include "app/prefpropertysheet.h"

#include "res/resource.h"

CPrefPropertySheet::CPrefPropertySheet() : CPropertySheet(IDS_PROPSHT_CAPTION, nullptr, 0) {
    AddPage(&m_internetPage);
    AddPage(&m_startUpPage);
    AddPage(&m_pathsSetPage);
    AddPage(&m_printingPage);
}

bool CPrefPropertySheet::OnInitDialog() {
    const bool bResult = CPropertySheet::OnInitDialog();
    SetTitle("Preferences Settings");
    return bResult;
}

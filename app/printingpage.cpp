/*
 * Binds the two Printing check boxes to their integer flags by data exchange.
 */
#include "app/printingpage.h"

#include "res/resource.h"

CPrintingPage::CPrintingPage() : CPropertyPage(IDD_PRINTING_PAGE) {}

void CPrintingPage::DoDataExchange(CDataExchange* pDX) {
    DDX_Check(pDX, IDC_PRINT_NOTES, m_bPrintNotes);
    DDX_Check(pDX, IDC_PRINT_ATM, m_bPrintAtm);
}

#pragma once
// The Preferences sheet: its four pages, in tab order "General Settings", "At Start Up",
// "Paths Settings", "Printing". It lives for one run of the Preferences command.
#include "app/internetpage.h"
#include "app/pathssetpage.h"
#include "app/printingpage.h"
#include "app/startuppage.h"
#include "framework/propertysheet.h"

class CPrefPropertySheet : public CPropertySheet {
public:
    CPrefPropertySheet();

    CInternetPage m_internetPage;
    CStartUpPage m_startUpPage;
    CPathsSetPage m_pathsSetPage;
    CPrintingPage m_printingPage;

    bool OnInitDialog() override;
};

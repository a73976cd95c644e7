#pragma once
// "At Start Up": which helper programs start with Quorrel, and whether the recent files reopen.
#include "framework/propertypage.h"

#include <cstdint>

class CStartUpPage : public CPropertyPage {
public:
    CStartUpPage();

    int32_t m_bLaunchEmail = 0;
    int32_t m_bLaunchFtp = 0;
    int32_t m_bLaunchNews = 0;
    int32_t m_bLaunchTelnet = 0;
    int32_t m_bLaunchWebBrowser = 0;
    int32_t m_bOpenRecentFiles = 0;

    void DoDataExchange(CDataExchange* pDX) override;
};

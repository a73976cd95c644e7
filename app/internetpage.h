#pragma once
// "General Settings": the browser to drive and automatic save. The minutes field takes any text; its
// up-down control offers 0 to 30 and is enabled, with the field, only while automatic save is ticked.
#include "framework/propertypage.h"
#include "framework/spinbuttonctrl.h"

#include <cstdint>
#include <string>

class CInternetPage : public CPropertyPage {
public:
    CInternetPage();

    CSpinButtonCtrl m_spinAutoSave;
    int32_t m_nBrowserChoice = 1; // 0 Netscape Navigator, 1 Microsoft Internet Explorer
    int32_t m_bAutoSave = 0;
    std::string m_strAutoSaveMinutes;

    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnAutoSaveCheck();

private:
    void EnableAutoSaveControls();
};

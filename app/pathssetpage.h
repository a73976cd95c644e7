#pragma once
// "Paths Settings": the paths of the two browsers and the helper programs, free text each. The radio
// buttons only choose the field that "Find Path..." fills from a file dialog.
#include "framework/propertypage.h"

#include <string>

class CPathsSetPage : public CPropertyPage {
public:
    CPathsSetPage();

    std::string m_strExplorerPath;
    std::string m_strMailPath;
    std::string m_strNetscapePath;
    std::string m_strNewsPath;
    std::string m_strHelpPath;
    std::string m_strFtpPath;
    std::string m_strTelnetPath;

    void DoDataExchange(CDataExchange* pDX) override;
    bool OnInitDialog() override;
    void OnFindPath();
};

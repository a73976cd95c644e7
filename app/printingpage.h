#pragma once
// "Printing": whether the printout carries the notes and the ATM / PIN codes.
#include "framework/propertypage.h"

#include <cstdint>

class CPrintingPage : public CPropertyPage {
public:
    CPrintingPage();

    int32_t m_bPrintNotes = 0;
    int32_t m_bPrintAtm = 0;

    void DoDataExchange(CDataExchange* pDX) override;
};

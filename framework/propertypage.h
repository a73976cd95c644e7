#pragma once
// One page of a property sheet: a dialog made from a child template, whose caption is the title of its
// tab. The sheet creates it the first time it is shown; a page never shown has no window and runs no data
// exchange, so its members keep what they were filled with.
#include "framework/dialog.h"

#include <string>

class CPropertySheet;

class CPropertyPage : public CDialog {
public:
    explicit CPropertyPage(int templateId);

    // The tab's title: the template's caption.
    std::string GetTitle() const;
    bool IsCreated() const { return GetWindow() != nullptr; }

    // Coming to the front: every time but the first (OnInitDialog did it) the controls are refilled.
    virtual bool OnSetActive();
    // Leaving it (another tab, or OK): the controls go into the members; false keeps the page in front.
    virtual bool OnKillActive();
    // The sheet was confirmed or cancelled; the data exchange has already run. Nothing by default.
    void OnOK() override;
    void OnCancel() override;

private:
    friend class CPropertySheet;
    bool m_bFirstSetActive = true;
};

// The browser commands of the main frame: Launch WWW and the toolbar's browser button, Load Web Page,
// Get Web Page, Online Documentation and Home Page, with the wait for a browser that had to be started.
#include "ui/mainfrm.h"

#include "app/settings.h"
#include "cardstore/card.h"
#include "cardstore/quorreldoc.h"
#include "framework/mdichildwnd.h"
#include "framework/modalrunner.h"
#include "framework/sysservices.h"
#include "internet/browsercontrol.h"
#include "internet/ddelayer.h"
#include "internet/ddeobject.h"
#include "internet/messagedlg.h"
#include "res/resource.h"
#include "ui/carddlg.h"
#include "ui/quorrelview.h"

#include <memory>

namespace {

constexpr uint32_t kBrowserWaitMs = 3000;

// The browser did not answer: say so, start it, and give it time. The message stays up (and the main
// window disabled) until the command ends with the returned window.
std::unique_ptr<CMessageDlg> WaitForStartedBrowser(CMainFrame& frame, const char* pszSecondText) {
    auto pMessage = std::make_unique<CMessageDlg>();
    pMessage->Create();
    pMessage->SetText("Could not connect to the browser, browser is not running.");
    fw::GetSystemServices().Sleep(kBrowserWaitMs);
    frame.StartBrowser();
    pMessage->SetText(pszSecondText);
    fw::GetSystemServices().Sleep(kBrowserWaitMs);
    return pMessage;
}

constexpr char kLaunching[] = "Launching browser...";

// Online Documentation and Home Page: a fixed address in the window used last.
void OpenFixedAddress(CMainFrame& frame, const std::string& strAddress) {
    const std::string strService = browser::ServiceName(browser::ReadBrowserChoice(), false);
    std::unique_ptr<CMessageDlg> pMessage;
    {
        CDDEObject dde(strService);
        if (!dde.IsServerAvailable(DDE_OPENURL)) {
            pMessage = WaitForStartedBrowser(frame, kLaunching);
        }
        if (strService == "Netscape") {
            dde.Activate(browser::kLastWindow, 0);
        }
        dde.OpenURL(strAddress, "", browser::kLastWindow, 0, "", "", dde.GetServiceName());
    }
}

} // namespace

void CMainFrame::RegisterBrowserCommands() {
    OnCommand(ID_LAUNCH_WWW, [this] { OnLaunchWWW(); });
    OnCommand(ID_LAUNCH_BROWSER, [this] { OnLaunchWWW(); });
    for (const int nID : {ID_LOAD_WEB_PAGE, ID_TB_LOAD_WEB_PAGE}) {
        OnCommand(nID, [this] { OnLoadWebPage(); });
    }
    for (const int nID : {ID_GET_WEB_PAGE, ID_TB_GET_WEB_PAGE}) {
        OnCommand(nID, [this] { OnGetWebPage(); });
    }
    OnCommand(ID_ONLINE_DOCUMENTATION, [this] { OnOnlineDocumentation(); });
    OnCommand(ID_HOME_PAGE, [this] { OnHomePage(); });
}

void CMainFrame::StartBrowser() {
    const int32_t nChoice = browser::ReadBrowserChoice();
    const std::string& strPath = nChoice == 0 ? m_strNetscapePath : m_strExplorerPath;
    fw::CSystemServices& services = fw::GetSystemServices();
    // The stored path is a command line, resolved as the classic platform did; the bridge starts what it
    // names and speaks for it under the browser's service name.
    const std::optional<fw::ProcessLaunch> browserLaunch = services.ResolveProgram(strPath);
    bool bStarted = false;
    if (browserLaunch) {
        fw::ProcessLaunch bridge{browser::BridgeProgram(),
                                 {"--service", nChoice == 0 ? "Netscape" : "IExplore", browserLaunch->program}};
        bridge.arguments.insert(bridge.arguments.end(), browserLaunch->arguments.begin(),
                                browserLaunch->arguments.end());
        bStarted = services.StartProcess(bridge);
    }
    if (!bStarted) {
        fw::MessageBox(nChoice == 0 ? "Could not start Netscape Navigator,application not found,please install."
                                    : "Could not start Microsoft Explorer,application not found,please install.",
                       "Error", fw::MB_OK, this);
    }
}

void CMainFrame::OnLaunchWWW() {
    StartBrowser();
}

void CMainFrame::OnLoadWebPage() {
    CMDIChildWnd* pChild = MDIGetActive();
    auto* pDoc = pChild ? dynamic_cast<CQuorrelDoc*>(pChild->GetActiveDocument()) : nullptr;
    auto* pTree = pDoc ? dynamic_cast<CQuorrelView*>(pDoc->GetFirstView()) : nullptr;
    const CCard* pCard = pTree ? pTree->GetCurrentCard() : nullptr;
    if (!pCard || pCard->GetField2().empty()) {
        return;
    }
    std::string strAddress = pCard->GetField2();
    const int32_t nChoice = browser::ReadBrowserChoice();
    if (pCard->GetAutoAccess() == 1) {
        strAddress = browser::AutoAccessAddress(strAddress, pCard->GetField3(), pCard->GetField4());
    }
    const std::string strService = browser::ServiceName(nChoice, false);
    const uint32_t dwWindow = pCard->GetNewWindow() == 1 ? browser::kNewWindow : browser::kLastWindow;

    std::unique_ptr<CMessageDlg> pMessage;
    {
        CDDEObject dde(strService);
        if (!dde.IsServerAvailable(DDE_OPENURL)) {
            pMessage = WaitForStartedBrowser(*this, kLaunching);
            dde.Activate(dwWindow, 0);
        } else if (strService == "Netscape") {
            dde.Activate(dwWindow, 0);
        }
        dde.OpenURL(strAddress, "", dwWindow, 0, "", "", dde.GetServiceName());
    }
    // The address with the password in it does not outlive the command.
    std::fill(strAddress.begin(), strAddress.end(), '\0');
}

void CMainFrame::OnGetWebPage() {
    CMDIChildWnd* pChild = MDIGetActive();
    if (!pChild) {
        return;
    }
    const std::string strService = browser::ServiceName(browser::ReadBrowserChoice(), true);
    std::string strAddress;
    std::string strTitle;
    std::unique_ptr<CMessageDlg> pMessage;
    {
        CDDEObject dde(strService);
        if (!dde.IsServerAvailable(DDE_OPENURL)) {
            pMessage = WaitForStartedBrowser(*this, "Launching browser..., try again after browser has started...");
            dde.Activate(browser::kLastWindow, 0);
        } else {
            dde.GetWindowInfo(browser::kLastWindow, strAddress, strTitle);
        }
    }
    auto* pDoc = dynamic_cast<CQuorrelDoc*>(pChild->GetActiveDocument());
    auto* pTree = pDoc ? dynamic_cast<CQuorrelView*>(pDoc->GetFirstView()) : nullptr;
    if (!pTree) {
        return;
    }
    pChild->SetActiveView(pTree);
    pTree->SetFocus();
    const std::string strCategory = pTree->GetCurrentCategoryName();

    CCardDlg dlg(this);
    pDoc->GetCategoryLabels(strCategory, dlg.m_strLabel1, dlg.m_strLabel2, dlg.m_strLabel3, dlg.m_strLabel4);
    const bool bWithAttributes =
        strCategory == "WWW Pages" || strCategory == "Password Manager" || strCategory == "FTP Servers";
    if (!bWithAttributes && strCategory != "Software Keys") {
        MessageBox("This command is not supported for this category.");
        return;
    }
    dlg.m_strCategory = strCategory;
    dlg.m_strField1 = strTitle;
    // A browser that hands back an address with a user and password in it does not get them into the card.
    dlg.m_strField2 = browser::WithoutUserInfo(strAddress);
    dlg.m_bAttributesEnabled = bWithAttributes;
    if (strAddress.empty() && strTitle.empty()) {
        return;
    }
    if (dlg.DoModal() != fw::IDOK) {
        return;
    }
    auto pCard = std::make_unique<CCard>();
    dlg.StoreCard(*pCard);
    pCard->SetCategory(strCategory);
    pCard->SetDate(fw::GetSystemServices().GetShortDate());
    AddCardToCategory(pDoc, strCategory, std::move(pCard));
    // A new card is a change to save, as after New Card.
    pDoc->SetModifiedFlag();
    pDoc->UpdateAllViews(nullptr);
}

void CMainFrame::OnOnlineDocumentation() {
    OpenFixedAddress(*this, browser::GuideAddress());
}

void CMainFrame::OnHomePage() {
    OpenFixedAddress(*this, browser::HomePageAddress());
}

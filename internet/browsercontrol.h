#pragma once
// What the browser commands of the main frame share: the browser's service name, the address built for
// automatic access, and the places of the guide, the home page and the browser bridge shipped with the
// program. The commands themselves are CMainFrame handlers (browsercmds.cpp).
#include <cstdint>
#include <string>

namespace browser {

constexpr uint32_t kLastWindow = 0xFFFFFFFFu; // the browser's most recently active window
constexpr uint32_t kNewWindow = 0;

// "Choose Web Browser", read with its default (1) at the moment of use.
int32_t ReadBrowserChoice();

// The service of the chosen browser: "Netscape" for 0; "IExplore" in Get Web Page, "Iexplore" elsewhere.
std::string ServiceName(int32_t nChoice, bool bGetWebPage);

// The card's address with its user ID and password placed right after the address's own "scheme://",
// percent-encoded as URI user information, so that any scheme works and no character of a password can
// end the user information early and send the browser to another host. Credentials already in the
// address give way to the card's. An address without "scheme://" is returned unchanged.
std::string AutoAccessAddress(const std::string& strAddress, const std::string& strUser,
                              const std::string& strPassword);

// The address without any user information (user:password@) after its "scheme://".
std::string WithoutUserInfo(const std::string& strAddress);

// The file address of the user guide (a PDF) and of the home page shipped with the program: in
// ../share/quorrel beside the program's binary.
std::string GuideAddress();
std::string HomePageAddress();

// The browser bridge beside the program's binary.
std::string BridgeProgram();

} // namespace browser

#include "internet/browsercontrol.h"

#include "app/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QUrl>

namespace browser {

// Read from the settings on every call and never cached, so a changed choice applies at the next
// command.
int32_t ReadBrowserChoice() {
    return static_cast<int32_t>(
        settings::ReadInt(settings::kSectionInternet, settings::kKeyChooseWebBrowser, settings::kBrowserExplorer));
}

// Any choice other than 0 gets an Explorer name; the two spellings differ only in case.
std::string ServiceName(int32_t nChoice, bool bGetWebPage) {
    if (nChoice == 0) {
        return "Netscape";
    }
    return bGetWebPage ? "IExplore" : "Iexplore";
}

namespace {

// A scheme starts with a letter; later characters may also be digits, '+', '-' or '.'.
bool IsSchemeChar(char c, bool bFirst) {
    const bool bLetter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return bLetter || (!bFirst && ((c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'));
}

// Only unreserved characters pass through; every other byte, ':' and '@' included, becomes %XX of
// its unsigned value, e.g. "p@ss" gives "p%40ss".
std::string EncodeUserInfo(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto b = static_cast<unsigned char>(c);
        if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '-' || b == '.' ||
            b == '_' || b == '~') {
            out += c;
        } else {
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 0xF];
        }
    }
    return out;
}

// The path is cleaned of its "..", then made a fully encoded file URL, so a space in it becomes
// %20.
std::string SharedFile(const char* name) {
    const QString path =
        QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../share/quorrel/" + QString::fromLatin1(name));
    return QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded).toStdString();
}

} // namespace

namespace {

// Where the part after "scheme://" begins, or npos when the address does not start with a scheme.
size_t AuthorityStart(const std::string& strAddress) {
    const size_t nSchemeEnd = strAddress.find("://");
    // A "://" at position 0 means an empty scheme, which is refused.
    if (nSchemeEnd == std::string::npos || nSchemeEnd == 0) {
        return std::string::npos;
    }
    for (size_t i = 0; i < nSchemeEnd; ++i) {
        if (!IsSchemeChar(strAddress[i], i == 0)) {
            return std::string::npos;
        }
    }
    return nSchemeEnd + 3;
}

// The part after "scheme://" without its user information.
std::string HostAndRest(const std::string& strAddress, size_t nHost) {
    std::string strRest = strAddress.substr(nHost);
    // User information ends at the last '@' before the first '/', '?' or '#', so an '@' in the
    // path is kept: "u:p@host/x@y" gives "host/x@y".
    const size_t nAt = strRest.substr(0, strRest.find_first_of("/?#")).rfind('@');
    if (nAt != std::string::npos) {
        strRest.erase(0, nAt + 1);
    }
    return strRest;
}

} // namespace

std::string WithoutUserInfo(const std::string& strAddress) {
    const size_t nHost = AuthorityStart(strAddress);
    return nHost == std::string::npos ? strAddress : strAddress.substr(0, nHost) + HostAndRest(strAddress, nHost);
}

std::string AutoAccessAddress(const std::string& strAddress, const std::string& strUser,
                              const std::string& strPassword) {
    const size_t nHost = AuthorityStart(strAddress);
    if (nHost == std::string::npos) {
        return strAddress;
    }
    const std::string strRest = HostAndRest(strAddress, nHost);
    return strAddress.substr(0, nHost) + EncodeUserInfo(strUser) + ":" + EncodeUserInfo(strPassword) + "@" + strRest;
}

std::string GuideAddress() {
    return SharedFile("quorrel-guide.pdf");
}

std::string HomePageAddress() {
    return SharedFile("home.html");
}

std::string BridgeProgram() {
    return (QCoreApplication::applicationDirPath() + "/quorrel-browser").toStdString();
}

} // namespace browser

/*
 * Chooses and builds the browser driver from the program's file name, and makes the private
 * profile folders those browsers run in, refusing any folder that is a symlink or owned by another
 * user.
 */
#include "tools/bridge/driver.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFileInfo>
#include <cerrno>
#include <cstdlib>

#include "tools/bridge/chromiumdriver.h"
#include "tools/bridge/firefoxdriver.h"
#include "tools/bridge/programdriver.h"

namespace bridge {

// Matches by prefix of the lower-cased file name only, so "/opt/x/Google-Chrome-Stable" gives
// "google-chrome-stable" and counts as Chromium.
BrowserKind KindOfBrowser(const std::string& program) {
    const std::string name = QFileInfo(QString::fromStdString(program)).fileName().toLower().toStdString();
    for (const char* chromium : {"chromium", "chrome", "google-chrome", "brave", "microsoft-edge", "msedge"}) {
        if (name.rfind(chromium, 0) == 0) {
            return BrowserKind::Chromium;
        }
    }
    if (name.rfind("firefox", 0) == 0) {
        return BrowserKind::Firefox;
    }
    return BrowserKind::Other;
}

namespace {

bool MakePrivateFolder(const std::string& path) {
    // An existing folder is accepted here; the lstat below then rejects symlinks, non-folders and
    // folders owned by another user.
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
        return false;
    }
    // A folder left open by an older run is closed again: the profile holds the user's sessions.
    return (st.st_mode & 077) == 0 || ::chmod(path.c_str(), 0700) == 0;
}

} // namespace

std::string ProfileFolder(const std::string& name) {
    std::string base;
    // Only absolute values are used. With HOME=/home/u the base is /home/u/.local/share.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && xdg[0] == '/') {
        base = xdg;
    } else if (const char* home = std::getenv("HOME"); home && home[0] == '/') {
        base = std::string(home) + "/.local/share";
    } else {
        return {};
    }
    // The parents may be shared folders; only ours is made private.
    std::string partial;
    // Starting at 1 skips the leading slash; each prefix such as /home, /home/u is created 0755
    // and failures are ignored, since the checks below decide.
    for (size_t i = 1; i <= base.size(); ++i) {
        if (i == base.size() || base[i] == '/') {
            partial = base.substr(0, i);
            ::mkdir(partial.c_str(), 0755);
        }
    }
    const std::string quorrel = base + "/quorrel";
    const std::string folder = quorrel + "/" + name;
    if (!MakePrivateFolder(quorrel) || !MakePrivateFolder(folder)) {
        return {};
    }
    return folder;
}

std::unique_ptr<CBrowserDriver> MakeDriver(const std::string& program, const QStringList& arguments) {
    switch (KindOfBrowser(program)) {
    case BrowserKind::Chromium:
        return std::make_unique<CChromiumDriver>(program, arguments);
    case BrowserKind::Firefox:
        return std::make_unique<CFirefoxDriver>(program, arguments);
    case BrowserKind::Other:
        break;
    }
    // Any program that is neither Chromium nor Firefox is driven by CProgramDriver.
    return std::make_unique<CProgramDriver>(program, arguments, false);
}

} // namespace bridge

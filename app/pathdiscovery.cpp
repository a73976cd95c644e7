/*
 * Records the first start in the settings and looks up browsers by name in the PATH folders. The
 * main frame's DiscoverApplicationPaths stores the first Chromium-family hit and the first Firefox
 * hit as the Explorer and Netscape paths, and warns when both are missing.
 */
#include "app/pathdiscovery.h"

#include "app/settings.h"
#include "framework/modalrunner.h"
#include "ui/mainfrm.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace pathdiscovery {

bool IsFirstStart() {
    return !settings::ReadFlag(kSectionSettings, kKeyFirstStartDone);
}

void MarkFirstStartDone() {
    settings::WriteInt(kSectionSettings, kKeyFirstStartDone, 1);
}

const std::vector<std::string>& ChromiumNames() {
    static const std::vector<std::string> names{"chromium", "google-chrome-stable", "google-chrome",
                                                "brave-browser", "microsoft-edge-stable"};
    return names;
}

const std::vector<std::string>& FirefoxNames() {
    static const std::vector<std::string> names{"firefox-esr", "firefox"};
    return names;
}

std::string FindProgramOnPath(const std::vector<std::string>& names) {
    const char* pPath = std::getenv("PATH");
    // An unset PATH acts like an empty one: it yields a single empty entry, which is skipped, so
    // the result is empty.
    const std::string strPath = pPath ? pPath : "";
    for (const std::string& name : names) {
        size_t begin = 0;
        // For PATH "/usr/bin:/bin" the folders are /usr/bin, then /bin. After that, begin is 14,
        // past the size of 13, and the loop ends.
        while (begin <= strPath.size()) {
            size_t end = strPath.find(':', begin);
            if (end == std::string::npos) {
                end = strPath.size();
            }
            const std::string folder = strPath.substr(begin, end - begin);
            begin = end + 1;
            // An empty or relative entry would name whatever folder the program was started in.
            if (folder.empty() || folder[0] != '/') {
                continue;
            }
            // Adds a slash only when the folder lacks one, so "/usr/bin" and "/usr/bin/" both give
            // "/usr/bin/firefox".
            const std::string candidate = folder + (folder.back() == '/' ? "" : "/") + name;
            struct stat st {};
            // Only a regular file this user may execute counts; a folder, or a file of that name
            // that cannot be executed, is passed over.
            if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0) {
                return candidate;
            }
        }
    }
    return {};
}

} // namespace pathdiscovery

void CMainFrame::DiscoverApplicationPaths() {
    using namespace settings;
    // The copies start empty; the stored help reader path is left as it is.
    m_strExplorerPath.clear();
    m_strNetscapePath.clear();
    m_strHelpProgPath.clear();

    m_strExplorerPath = pathdiscovery::FindProgramOnPath(pathdiscovery::ChromiumNames());
    m_strNetscapePath = pathdiscovery::FindProgramOnPath(pathdiscovery::FirefoxNames());
    if (m_strExplorerPath.empty() && m_strNetscapePath.empty()) {
        fw::MessageBox("No Webrowsers installed, please install.", "Error", fw::MB_OK, this);
    }
    // Empty results are written too, replacing any browser paths stored earlier.
    WriteText(kSectionInternet, kKeyExplorerPath, m_strExplorerPath);
    WriteText(kSectionInternet, kKeyNetscapePath, m_strNetscapePath);
}

/*
 * Helpers shared by the framework's windows: the program's title and owner window for message
 * boxes, a file error box, path normalising, the last path component, a check that a path can be
 * opened for reading, and splitting a resource string into a prompt and a tip. ReportFileError
 * uses AppTitle and MessageOwner, so its box carries the program's name and sits over the main
 * window.
 */
#include "framework/fwcommon.h"

#include "framework/framewnd.h"
#include "framework/modalrunner.h"
#include "framework/winapp.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace fw {

std::string AppTitle() {
    CWinApp* pApp = AfxGetApp();
    return pApp ? pApp->GetAppName() : std::string();
}

QWidget* MessageOwner() { return AfxGetMainWnd(); }

void ReportFileError(bool bSave, const std::string& strPath, const std::string& strReason) {
    // The reason follows after a blank line and gets a final full stop if it lacks one, e.g. "No
    // such file or directory" ends as "No such file or directory.".
    std::string strText = (bSave ? "Cannot save the file \"" : "Cannot open the file \"") + strPath + "\".";
    if (!strReason.empty()) {
        strText += "\n\n" + strReason;
        if (strText.back() != '.') {
            strText += '.';
        }
    }
    MessageBox(strText, AppTitle(), MB_OK | MB_ICONEXCLAMATION, MessageOwner());
}

std::string AbsolutePath(const std::string& strPath) {
    if (strPath.empty()) {
        return strPath;
    }
    std::error_code ec;
    std::filesystem::path path = std::filesystem::absolute(std::filesystem::path(strPath), ec);
    // When absolute fails, the path as given is normalised instead.
    if (ec) {
        path = std::filesystem::path(strPath);
    }
    std::string strResult = path.lexically_normal().string();
    // A trailing separator names the same place; keep "/" itself.
    while (strResult.size() > 1 && strResult.back() == '/') {
        strResult.pop_back();
    }
    return strResult;
}

std::string FileNameOf(const std::string& strPath) {
    const size_t nSlash = strPath.find_last_of('/');
    // A path ending in '/' yields an empty name; a path with no slash is returned whole.
    return nSlash == std::string::npos ? strPath : strPath.substr(nSlash + 1);
}

std::string ReadProblem(const std::string& strPath) {
    // Not blocking: opening a pipe would wait for a writer for ever.
    const int fd = ::open(strPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        // Empty means the path opens for reading and is not a directory; otherwise this is the
        // system's error text. Nothing is read.
        return std::strerror(errno);
    }
    struct stat st {};
    // A directory opens read-only without error, so fstat is what rejects it.
    const bool bDir = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
    ::close(fd);
    return bDir ? std::strerror(EISDIR) : std::string();
}

std::string PromptPart(const std::string& strResource) {
    // Only the first newline splits, e.g. "Open\nOpens a file" gives "Open" here and "Opens a
    // file" from TipPart; with no newline the tip is empty.
    const size_t nBreak = strResource.find('\n');
    return nBreak == std::string::npos ? strResource : strResource.substr(0, nBreak);
}

std::string TipPart(const std::string& strResource) {
    const size_t nBreak = strResource.find('\n');
    return nBreak == std::string::npos ? std::string() : strResource.substr(nBreak + 1);
}

}  // namespace fw

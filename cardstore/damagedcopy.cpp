#include "cardstore/damagedcopy.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kMaxNames = 100;

std::string Reason(int nError) {
    return std::strerror(nError);
}

bool WriteAll(int fd, const char* data, size_t len) {
    while (len > 0) {
        const ssize_t n = ::write(fd, data, len);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += n;
        len -= static_cast<size_t>(n);
    }
    return true;
}

// Copies what is left of `from` into `to`, then flushes it to disk.
bool CopyBytes(int from, int to) {
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const ssize_t n = ::read(from, buffer.data(), buffer.size());
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (n == 0) {
            break;
        }
        if (!WriteAll(to, buffer.data(), static_cast<size_t>(n))) {
            return false;
        }
    }
    return ::fsync(to) == 0;
}

} // namespace

bool KeepDamagedCopy(const std::string& strPath, std::string& strCopyPath, std::string& strError) {
    strCopyPath.clear();
    strError.clear();
    const int from = ::open(strPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (from < 0) {
        if (errno == ENOENT) {
            return true;
        }
        strError = Reason(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(from, &st) != 0) {
        strError = Reason(errno);
        ::close(from);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        strError = "Not a regular file.";
        ::close(from);
        return false;
    }
    const mode_t mode = st.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO);
    int to = -1;
    std::string strName;
    for (int n = 1; n <= kMaxNames && to < 0; ++n) {
        // Built in steps: GCC 12 takes the one-expression form for an overlapping copy and warns.
        strName = strPath;
        strName += ".damaged";
        if (n > 1) {
            strName += '.';
            strName += std::to_string(n);
        }
        // O_EXCL: a name that is taken, by a file or a link, is never written through.
        to = ::open(strName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, mode);
        if (to < 0 && errno != EEXIST) {
            strError = Reason(errno);
            ::close(from);
            return false;
        }
    }
    if (to < 0) {
        strError = "Every name for a copy of the damaged file is taken.";
        ::close(from);
        return false;
    }
    // The umask may have taken bits the original has; the copy gets exactly the original's.
    const bool bCopied = ::fchmod(to, mode) == 0 && CopyBytes(from, to);
    const int nError = errno;
    ::close(from);
    if (::close(to) != 0 || !bCopied) {
        strError = Reason(bCopied ? errno : nError);
        ::unlink(strName.c_str());
        return false;
    }
    strCopyPath = strName;
    return true;
}

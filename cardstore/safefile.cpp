#include "cardstore/safefile.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::optional<uint64_t> s_failAfter;
bool s_namedTemporary = false;

constexpr size_t kSuffixDigits = 12;
constexpr char kTempEnding[] = ".tmp";
// As the kernel allows, so a loop of links ends in an error rather than forever.
constexpr int kMaxLinkHops = 40;

std::string Quoted(const std::string& path) {
    return "\"" + path + "\"";
}

std::string Reason(int error) {
    return std::strerror(error);
}

// The folder part of a path, as the temporary file's home.
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A save through a symbolic link writes the file it points to and keeps the link, also when that file
// does not exist yet. Links are followed one at a time, a relative one from its own folder.
std::string ResolveLink(const std::string& path) {
    std::string current = path;
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            return current;
        }
        std::string target(PATH_MAX, '\0');
        const ssize_t n = ::readlink(current.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<size_t>(n) >= target.size()) {
            return current;
        }
        target.resize(static_cast<size_t>(n));
        current = target.front() == '/' ? target : FolderOf(current) + "/" + target;
    }
    return current;
}

std::string UniqueSuffix() {
    static std::mt19937_64 generator{std::random_device{}()};
    static const char kHex[] = "0123456789abcdef";
    uint64_t value = generator();
    std::string suffix;
    for (size_t i = 0; i < kSuffixDigits; ++i) {
        suffix += kHex[value & 0xF];
        value >>= 4;
    }
    return suffix;
}

std::string TemporaryName(const std::string& target) {
    return FolderOf(target) + "/." + BaseNameOf(target) + "." + UniqueSuffix() + kTempEnding;
}

bool WriteAll(int fd, const uint8_t* data, size_t len, int& error) {
    while (len > 0) {
        const ssize_t n = ::write(fd, data, len);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            error = errno;
            return false;
        }
        data += n;
        len -= static_cast<size_t>(n);
    }
    return true;
}

// Removes the temporaries that earlier saves of `target` left behind when they were killed. A writer
// holds a lock on its temporary until it is done, so a file whose lock can be had belongs to no live
// save. Only our own regular files go.
void RemoveLeftovers(const std::string& target) {
    const std::string folder = FolderOf(target);
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) {
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (!IsSaveTemporaryOf(name, target)) {
            continue;
        }
        const std::string path = folder + "/" + name;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        struct stat held {};
        struct stat named {};
        if (::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_uid == ::geteuid() &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &named) == 0 &&
            named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
            ::unlink(path.c_str());
        }
        ::close(fd);
    }
    ::closedir(dir);
}

// Keeps catchable signals away while a temporary has a name, so an interrupted save leaves none behind;
// only SIGKILL (or a crash) can strike there, and the next save of the file clears up after it.
class CSignalsHeld {
public:
    CSignalsHeld() {
        sigset_t all;
        sigfillset(&all);
        m_bHeld = ::pthread_sigmask(SIG_BLOCK, &all, &m_saved) == 0;
    }
    ~CSignalsHeld() {
        if (m_bHeld) {
            ::pthread_sigmask(SIG_SETMASK, &m_saved, nullptr);
        }
    }
    CSignalsHeld(const CSignalsHeld&) = delete;
    CSignalsHeld& operator=(const CSignalsHeld&) = delete;

private:
    sigset_t m_saved{};
    bool m_bHeld = false;
};

// Gives an unnamed temporary the name `name`; false with errno set.
bool LinkTemporary(int fd, const std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

} // namespace

bool IsSaveTemporaryOf(const std::string& name, const std::string& path) {
    // Built in steps: GCC 12 takes the one-expression form for an overlapping copy and warns.
    std::string prefix = ".";
    prefix += BaseNameOf(path);
    prefix += '.';
    const size_t ending = sizeof(kTempEnding) - 1;
    if (name.size() != prefix.size() + kSuffixDigits + ending ||
        name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - ending, ending, kTempEnding) != 0) {
        return false;
    }
    for (size_t i = prefix.size(); i < prefix.size() + kSuffixDigits; ++i) {
        const char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

CSafeFileWriter::~CSafeFileWriter() {
    Abort();
}

void CSafeFileWriter::SetFailAfterForTesting(std::optional<uint64_t> bytes) {
    s_failAfter = bytes;
}

void CSafeFileWriter::SetNamedTemporaryForTesting(bool named) {
    s_namedTemporary = named;
}

bool CSafeFileWriter::Open(const std::string& path) {
    Abort();
    m_strError.clear();
    m_nWritten = 0;
    m_bFailed = false;
    m_strPath = ResolveLink(path);

    struct stat st {};
    mode_t mode = S_IRUSR | S_IWUSR;
    bool bExists = false;
    if (::stat(m_strPath.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) {
            m_strError = "Could not save " + Quoted(path) + ": it is not a regular file.";
            return false;
        }
        mode = st.st_mode & 07777;
        bExists = true;
    } else if (errno != ENOENT) {
        m_strError = "Could not save " + Quoted(path) + ": " + Reason(errno) + ".";
        return false;
    }

    const std::string folder = FolderOf(m_strPath);
    RemoveLeftovers(m_strPath);
    // An unnamed temporary is given its name through /proc; without it, it is named from the start.
    if (!s_namedTemporary && ::access("/proc/self/fd", F_OK) == 0) {
        m_fd = ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (m_fd >= 0) {
            m_bUnnamed = true;
        } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            m_strError =
                "Could not create a file in the folder " + Quoted(folder) + ": " + Reason(errno) + ".";
            return false;
        }
    }
    if (m_fd < 0 && !OpenNamedTemporary(folder)) {
        return false;
    }
    // Tells a later save that this temporary is not a leftover while it has a name.
    ::flock(m_fd, LOCK_EX | LOCK_NB);
    // The replacement belongs to whoever owned the file, so a shared group keeps its access. Only root
    // may give a file away; a member of the group may still keep the group.
    if (bExists && (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) &&
        ::fchown(m_fd, st.st_uid, st.st_gid) != 0 && ::fchown(m_fd, static_cast<uid_t>(-1), st.st_gid) != 0) {
        // The system allows neither: the file becomes ours, as any editor's would.
    }
    // Explicitly, after the owner (a change of owner clears the set-id bits), so neither the umask nor the
    // creation mode decides who may read the card file.
    if (::fchmod(m_fd, mode) != 0) {
        m_strError = "Could not set the permissions of " + Quoted(path) + ": " + Reason(errno) + ".";
        Abort();
        return false;
    }
    return true;
}

bool CSafeFileWriter::OpenNamedTemporary(const std::string& folder) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = TemporaryName(m_strPath);
        const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
        if (fd >= 0) {
            m_fd = fd;
            m_strTempPath = candidate;
            return true;
        }
        if (errno != EEXIST) {
            m_strError =
                "Could not create a file in the folder " + Quoted(folder) + ": " + Reason(errno) + ".";
            return false;
        }
    }
    m_strError = "Could not create a file in the folder " + Quoted(folder) + ": " + Reason(EEXIST) + ".";
    return false;
}

bool CSafeFileWriter::Write(const uint8_t* data, size_t len) {
    if (m_fd < 0 || m_bFailed) {
        return false;
    }
    size_t allowed = len;
    if (s_failAfter) {
        const uint64_t left = *s_failAfter > m_nWritten ? *s_failAfter - m_nWritten : 0;
        allowed = left < len ? static_cast<size_t>(left) : len;
    }
    int error = 0;
    if (!WriteAll(m_fd, data, allowed, error)) {
        m_bFailed = true;
        m_strError = "Could not write " + Quoted(m_strPath) + ": " + Reason(error) + ".";
        return false;
    }
    m_nWritten += allowed;
    if (allowed < len) {
        // As if the disk had filled up.
        m_bFailed = true;
        m_strError = "Could not write " + Quoted(m_strPath) + ": " + Reason(ENOSPC) + ".";
        return false;
    }
    return true;
}

bool CSafeFileWriter::Commit() {
    if (m_fd < 0) {
        if (m_strError.empty()) {
            m_strError = "Could not save: no file is being written.";
        }
        return false;
    }
    if (m_bFailed) {
        Abort();
        return false;
    }
    if (::fsync(m_fd) != 0) {
        m_strError = "Could not write " + Quoted(m_strPath) + ": " + Reason(errno) + ".";
        Abort();
        return false;
    }
    {
        CSignalsHeld held;
        bool bInPlace = false;
        if (m_bUnnamed) {
            // A new file takes its name at once: there is no moment at which it has a second one.
            struct stat st {};
            if (::lstat(m_strPath.c_str(), &st) != 0 && errno == ENOENT) {
                bInPlace = LinkTemporary(m_fd, m_strPath);
                if (!bInPlace && errno != EEXIST) {
                    m_strError = "Could not save " + Quoted(m_strPath) + ": " + Reason(errno) + ".";
                    Abort();
                    return false;
                }
            }
            for (int attempt = 0; !bInPlace && m_strTempPath.empty() && attempt < 100; ++attempt) {
                const std::string candidate = TemporaryName(m_strPath);
                if (LinkTemporary(m_fd, candidate)) {
                    m_strTempPath = candidate;
                } else if (errno != EEXIST) {
                    m_strError = "Could not save " + Quoted(m_strPath) + ": " + Reason(errno) + ".";
                    Abort();
                    return false;
                }
            }
            if (!bInPlace && m_strTempPath.empty()) {
                m_strError = "Could not save " + Quoted(m_strPath) + ": " + Reason(EEXIST) + ".";
                Abort();
                return false;
            }
        }
        if (!bInPlace && ::rename(m_strTempPath.c_str(), m_strPath.c_str()) != 0) {
            m_strError = "Could not replace " + Quoted(m_strPath) + ": " + Reason(errno) + ".";
            Abort();
            return false;
        }
        m_strTempPath.clear();
    }
    // The bytes were flushed before the file had its name, so a late error here changes nothing on disk.
    ::close(m_fd);
    m_fd = -1;
    m_bUnnamed = false;
    // Makes the rename itself durable. The new file is in place by now, so a folder that cannot be
    // synced (some file systems refuse) does not turn the save into a failure.
    const int dir = ::open(FolderOf(m_strPath).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

void CSafeFileWriter::Abort() {
    // Unlinked first, so the name goes while the lock still tells other saves it is in use.
    if (!m_strTempPath.empty()) {
        ::unlink(m_strTempPath.c_str());
        m_strTempPath.clear();
    }
    if (m_fd >= 0) {
        ::close(m_fd); // an unnamed temporary vanishes with its last descriptor
        m_fd = -1;
    }
    m_bUnnamed = false;
}

namespace {

constexpr char kTooLong[] = "it is larger than a card file can be";

void SetReadError(std::string* error, const std::string& path, const std::string& why) {
    if (error != nullptr) {
        *error = "Could not read " + Quoted(path) + ": " + why + ".";
    }
}

// Opens for reading and looks at what was opened; -1 (with the reason) for a folder, and for a card file
// anything but a regular file no longer than a card file can be.
int OpenForReading(const std::string& path, bool bCardFile, uint64_t& size, std::string* error) {
    // Not blocking on open: a pipe without a writer would wait here for ever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | (bCardFile ? O_NONBLOCK : 0));
    if (fd < 0) {
        SetReadError(error, path, Reason(errno));
        return -1;
    }
    struct stat st {};
    std::string why;
    if (::fstat(fd, &st) != 0) {
        why = Reason(errno);
    } else if (S_ISDIR(st.st_mode)) {
        why = Reason(EISDIR);
    } else if (bCardFile && !S_ISREG(st.st_mode)) {
        why = "it is not a regular file";
    } else if (bCardFile && static_cast<uint64_t>(st.st_size) > kMaxCardFileSize) {
        why = kTooLong;
    }
    if (!why.empty()) {
        ::close(fd);
        SetReadError(error, path, why);
        return -1;
    }
    size = S_ISREG(st.st_mode) ? static_cast<uint64_t>(st.st_size) : 0;
    return fd;
}

std::optional<std::vector<uint8_t>> ReadFile(const std::string& path, std::string* error, bool bCardFile) {
    uint64_t size = 0;
    const int fd = OpenForReading(path, bCardFile, size, error);
    if (fd < 0) {
        return std::nullopt;
    }
    const uint64_t limit = bCardFile ? kMaxCardFileSize : UINT64_MAX;
    // Read straight into the result; the size is only a hint, the file may change while it is read.
    std::vector<uint8_t> bytes(size > 0 ? static_cast<size_t>(size) + 1 : 65536);
    size_t filled = 0;
    for (;;) {
        if (filled == bytes.size()) {
            if (filled > limit) {
                break;
            }
            bytes.resize(bytes.size() * 2);
        }
        const ssize_t n = ::read(fd, bytes.data() + filled, bytes.size() - filled);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int code = errno;
            ::close(fd);
            SetReadError(error, path, Reason(code));
            return std::nullopt;
        }
        if (n == 0) {
            break;
        }
        filled += static_cast<size_t>(n);
    }
    ::close(fd);
    if (filled > limit) {
        SetReadError(error, path, kTooLong); // it grew while it was read
        return std::nullopt;
    }
    bytes.resize(filled);
    return bytes;
}

} // namespace

int OpenCardFile(const std::string& path, uint64_t& size, std::string* error) {
    return OpenForReading(path, true, size, error);
}

std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path, std::string* error) {
    return ReadFile(path, error, false);
}

std::optional<std::vector<uint8_t>> ReadCardFileBytes(const std::string& path, std::string* error) {
    return ReadFile(path, error, true);
}

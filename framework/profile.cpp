/*
 * Keeps the application's settings in an INI-style text file under the user's configuration
 * folder, through one CProfile per process. SetLocation or SetFilePath picks the file and empties
 * the cache. Every read or write first calls Refresh, which re-reads and parses the file only when
 * its device, inode, size or modification time changed. Parse keeps comments and blank lines in
 * place among the values, so Serialize writes the file back as it was apart from the changes.
 * Writes edit the parsed sections and go out through Persist, which swaps in a new file; a file
 * that fails to parse is renamed aside first.
 */
#include "framework/profile.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// XDG_CONFIG_HOME is used only when absolute; otherwise HOME, and failing that the password
// database, gives the home folder. An empty result means there is nowhere to keep settings.
std::string ConfigHome() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && xdg[0] == '/') {
        return xdg;
    }
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
        const passwd* pw = getpwuid(getuid());
        home = pw ? pw->pw_dir : nullptr;
    }
    return home ? std::string(home) + "/.config" : std::string();
}

// mkdir -p, new folders private to the user.
bool MakeDirectories(const std::string& dir) {
    // Creates each prefix that ends before a slash, then the whole path. Example: /a/b tries /a,
    // then /a/b, and the loop ends once find returns npos. EEXIST is accepted at every step, so
    // the final stat checks that the path really is a directory and not a file.
    std::string path;
    size_t pos = 0;
    while (pos != std::string::npos) {
        pos = dir.find('/', pos + 1);
        path = dir.substr(0, pos);
        if (path.empty()) {
            continue;
        }
        if (mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
            return false;
        }
    }
    struct stat st {};
    return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool WriteAll(int fd, const std::string& data) {
    size_t done = 0;
    while (done < data.size()) {
        // Loops because write may take only part of the buffer; EINTR retries the same remainder,
        // and any other error gives up.
        const ssize_t n = write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string DirectoryOf(const std::string& path) {
    // Example: /a/b.ini gives /a, /x gives /, and a bare name gives the current folder.
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// Values are stored as they are, except those holding a line break (or that would read back as an
// escaped value): those go in double quotes with \\, \n, \r and \" escaped.
bool NeedsQuotes(const std::string& v) {
    return v.find_first_of("\r\n") != std::string::npos ||
           (v.size() >= 2 && v.front() == '"' && v.back() == '"');
}

// Example: x, a line break, then y is written inside double quotes as x, backslash, n, y; a value
// that is just two double quotes becomes two escaped quotes inside new quotes, so DecodeValue
// returns it unchanged.
std::string EncodeValue(const std::string& v) {
    if (!NeedsQuotes(v)) {
        return v;
    }
    std::string out = "\"";
    for (const char c : v) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '"':
            out += "\\\"";
            break;
        default:
            out += c;
        }
    }
    return out + "\"";
}

std::string DecodeValue(const std::string& v) {
    if (!(v.size() >= 2 && v.front() == '"' && v.back() == '"')) {
        return v;
    }
    std::string out;
    for (size_t i = 1; i + 1 < v.size(); ++i) {
        // An escape counts only when the backslash is not the last character before the closing
        // quote. An unknown escape keeps its backslash, and the next character is taken on its
        // own.
        if (v[i] == '\\' && i + 2 < v.size()) {
            const char n = v[i + 1];
            if (n == '\\' || n == '"' || n == 'n' || n == 'r') {
                out += n == 'n' ? '\n' : n == 'r' ? '\r' : n;
                ++i;
                continue;
            }
        }
        out += v[i];
    }
    return out;
}

// Accepts decimal digits with optional spaces or tabs around them, with no sign and no inner
// spaces. The 64-bit total is checked after each digit, so 4294967296 fails instead of wrapping,
// and a blank text fails too.
bool ParseUInt32(const std::string& text, uint32_t& value) {
    const size_t b = text.find_first_not_of(" \t");
    if (b == std::string::npos) {
        return false;
    }
    const size_t e = text.find_last_not_of(" \t");
    uint64_t v = 0;
    for (size_t i = b; i <= e; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return false;
        }
        v = v * 10 + static_cast<uint64_t>(text[i] - '0');
        if (v > UINT32_MAX) {
            return false;
        }
    }
    value = static_cast<uint32_t>(v);
    return true;
}

bool IsCommentOrBlank(const std::string& line) {
    const size_t b = line.find_first_not_of(" \t");
    return b == std::string::npos || line[b] == ';' || line[b] == '#';
}

} // namespace

CProfile& CProfile::Instance() {
    // Function-local static, built on first use and shared by every caller.
    static CProfile profile;
    return profile;
}

void CProfile::SetLocation(const std::string& registryKey, const std::string& appName) {
    std::string path = ConfigHome();
    // No configuration folder or no application name leaves the path empty, and every write then
    // fails.
    if (path.empty() || appName.empty()) {
        SetFilePath({});
        return;
    }
    // Each part of the registry key between backslashes or slashes becomes a folder; empty parts,
    // . and .. are dropped, so the path stays under the configuration folder. Example: key
    // Vendor\Suite/.. and app a/b give CONFIG/Vendor/Suite/a_b.ini.
    size_t start = 0;
    // The <= lets the last part, which has no separator after it, be read; start then passes the
    // end and the loop stops.
    while (start <= registryKey.size()) {
        size_t end = registryKey.find_first_of("\\/", start);
        if (end == std::string::npos) {
            end = registryKey.size();
        }
        const std::string part = registryKey.substr(start, end - start);
        if (!part.empty() && part != "." && part != "..") {
            path += "/" + part;
        }
        start = end + 1;
    }
    std::string name = appName;
    // A slash in the application name becomes an underscore, so the name stays a single file in
    // that folder.
    for (char& c : name) {
        if (c == '/') {
            c = '_';
        }
    }
    SetFilePath(path + "/" + name + ".ini");
}

void CProfile::SetFilePath(const std::string& path) {
    m_strPath = path;
    // Forgets the cached file identity and contents, so the next Refresh reads the new file.
    m_bStatValid = false;
    m_state = State::NoFile;
    m_leading.clear();
    m_sections.clear();
}

namespace {
constexpr size_t kMaxFileSize = 1024 * 1024;
} // namespace

void CProfile::Refresh() {
    struct stat st {};
    if (m_strPath.empty() || stat(m_strPath.c_str(), &st) != 0) {
        // An empty path, or one with no file or folder behind it, counts as no file; other stat
        // errors such as EACCES make it unreadable, and writes are then refused.
        const bool missing = m_strPath.empty() || errno == ENOENT || errno == ENOTDIR;
        m_state = missing ? State::NoFile : State::Unreadable;
        m_bStatValid = false;
        m_leading.clear();
        m_sections.clear();
        return;
    }
    // Same device, inode, size and nanosecond modification time: the parsed contents are kept and
    // nothing is read.
    if (m_bStatValid && st.st_dev == m_dev && st.st_ino == m_ino && st.st_size == m_size &&
        st.st_mtim.tv_sec == m_mtime.tv_sec && st.st_mtim.tv_nsec == m_mtime.tv_nsec) {
        return;
    }
    // Contents are dropped before re-reading, so each failure below leaves no stale values.
    m_leading.clear();
    m_sections.clear();
    m_bStatValid = false;
    // Anything but a regular file is left alone: opening a pipe would wait for a writer, a device could
    // feed bytes for ever.
    if (!S_ISREG(st.st_mode)) {
        m_state = State::Unreadable;
        return;
    }
    // O_NONBLOCK keeps open from waiting if the path became a FIFO since the stat, and the fstat
    // below checks that the opened file is still regular.
    const int fd = open(m_strPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        m_state = errno == ENOENT ? State::NoFile : State::Unreadable;
        return;
    }
    std::string text;
    // This fstat also supplies the identity recorded at the end, so that identity is the one of
    // the file actually read.
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    bool tooLarge = false;
    char buf[8192];
    while (ok) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            ok = false;
        } else if (n == 0) {
            break;
        } else {
            text.append(buf, static_cast<size_t>(n));
            // Reading stops as soon as more than kMaxFileSize bytes have arrived.
            if (text.size() > kMaxFileSize) {
                tooLarge = true;
                break;
            }
        }
    }
    close(fd);
    if (!ok) {
        m_state = State::Unreadable;
        return;
    }
    // Far more than the program ever writes: no settings file of ours, so it is set aside like a damaged one.
    m_state = !tooLarge && Parse(text) ? State::Loaded : State::Damaged;
    // A failed parse may have filled part of the sections, so they are cleared.
    if (m_state == State::Damaged) {
        m_leading.clear();
        m_sections.clear();
    }
    // The identity is recorded even for a damaged file, so it is not read again until it changes.
    m_dev = st.st_dev;
    m_ino = st.st_ino;
    m_size = st.st_size;
    m_mtime = st.st_mtim;
    m_bStatValid = true;
}

// Adds to m_leading and m_sections without clearing them, so callers clear first. Any line that is
// not blank, a comment, a [name] header or key=value inside a section fails the whole text.
bool CProfile::Parse(const std::string& text) {
    Section* current = nullptr;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(pos, end - pos);
        pos = end + 1;
        // CRLF lines are read as plain LF lines, and Serialize writes LF only.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        if (IsCommentOrBlank(line)) {
            Entry comment;
            comment.bValue = false;
            comment.strValue = line;
            // Comments and blanks before the first header go to m_leading; later ones join their
            // section as entries with bValue false, keeping their place among the values.
            if (current) {
                current->entries.push_back(comment);
            } else {
                m_leading.push_back(line);
            }
            continue;
        }
        if (line.front() == '[') {
            // A header needs a non-empty name, so [] and [x both fail.
            if (line.size() < 3 || line.back() != ']') {
                return false;
            }
            const std::string name = line.substr(1, line.size() - 2);
            current = nullptr;
            // A repeated header continues the earlier section of that name, so each name appears
            // only once in m_sections.
            for (Section& s : m_sections) {
                if (s.strName == name) {
                    current = &s;
                }
            }
            if (!current) {
                m_sections.push_back(Section{name, {}});
                current = &m_sections.back();
            }
            continue;
        }
        const size_t eq = line.find('=');
        // The key is everything before the first =, untrimmed; the value after it may hold further
        // = signs.
        if (!current || eq == std::string::npos || eq == 0) {
            return false;
        }
        current->entries.push_back(Entry{true, line.substr(0, eq), DecodeValue(line.substr(eq + 1))});
    }
    return true;
}

// Each section is written with its header even when it has no entries; every line, the last
// included, ends in a line break.
std::string CProfile::Serialize() const {
    std::string out;
    for (const std::string& line : m_leading) {
        out += line + "\n";
    }
    for (const Section& s : m_sections) {
        out += "[" + s.strName + "]\n";
        for (const Entry& e : s.entries) {
            out += e.bValue ? e.strKey + "=" + EncodeValue(e.strValue) + "\n" : e.strValue + "\n";
        }
    }
    return out;
}

bool CProfile::ValidName(const std::string& name, bool bSection) {
    // Neither kind of name may hold a line break or NUL, either of which would split it across
    // lines in the file.
    if (name.empty() || name.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) {
        return false;
    }
    if (bSection) {
        return true;
    }
    // A key must read back as a key: not a comment, a section or part of its own value.
    return name.find('=') == std::string::npos && name.front() != '[' && !IsCommentOrBlank(name);
}

// Returns the first value with that key, so among duplicate keys the first one wins.
const std::string* CProfile::Find(const std::string& section, const std::string& key) const {
    for (const Section& s : m_sections) {
        if (s.strName != section) {
            continue;
        }
        for (const Entry& e : s.entries) {
            if (e.bValue && e.strKey == key) {
                return &e.strValue;
            }
        }
    }
    return nullptr;
}

bool CProfile::Persist() {
    // The folder is made first; folders it creates are private to the user.
    const std::string dir = DirectoryOf(m_strPath);
    if (!MakeDirectories(dir)) {
        m_bStatValid = false;
        return false;
    }
    mode_t mode = 0600;
    struct stat st {};
    if (stat(m_strPath.c_str(), &st) == 0) {
        // A replaced file keeps the permission bits of the one it replaces; a new file gets 0600.
        mode = st.st_mode & 07777;
    }
    std::string tmp = m_strPath + ".XXXXXX";
    // mkstemp makes a unique file beside the target, so the rename below stays in one folder and
    // replaces the old file in one step; readers see either the old or the new contents.
    const int fd = mkstemp(tmp.data());
    if (fd < 0) {
        m_bStatValid = false;
        return false;
    }
    bool ok = fchmod(fd, mode) == 0 && WriteAll(fd, Serialize()) && fsync(fd) == 0;
    // close runs even after a failed write, and a failing close also fails the save.
    ok = close(fd) == 0 && ok;
    ok = ok && rename(tmp.c_str(), m_strPath.c_str()) == 0;
    if (!ok) {
        unlink(tmp.c_str());
        m_bStatValid = false; // the next access reads what the disk really holds
        return false;
    }
    // Syncing the folder makes the rename itself durable; the file is already in place, so
    // failures here are ignored.
    const int dfd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
    }
    m_state = State::Loaded;
    // Recording the new file's identity lets the next Refresh keep the contents just written; if
    // this stat fails, the next Refresh reads the file again.
    m_bStatValid = false;
    if (stat(m_strPath.c_str(), &st) == 0) {
        m_dev = st.st_dev;
        m_ino = st.st_ino;
        m_size = st.st_size;
        m_mtime = st.st_mtim;
        m_bStatValid = true;
    }
    return true;
}

uint32_t CProfile::GetProfileInt(const std::string& section, const std::string& key, uint32_t def) {
    Refresh();
    const std::string* v = Find(section, key);
    uint32_t value = 0;
    // A value that is not a plain unsigned decimal, such as -1 or 12a, gives def, the same as a
    // missing key.
    return v && ParseUInt32(*v, value) ? value : def;
}

std::string CProfile::GetProfileString(const std::string& section, const std::string& key,
                                       const std::string& def) {
    Refresh();
    const std::string* v = Find(section, key);
    // An empty stored value comes back empty, not as def.
    return v ? *v : def;
}

bool CProfile::WriteProfileInt(const std::string& section, const std::string& key, uint32_t value) {
    return WriteProfileString(section, key, std::to_string(value));
}

bool CProfile::WriteProfileString(const std::string& section, const std::string& key,
                                  const std::string& value) {
    // Names that would not read back as written are refused before the file is touched.
    if (m_strPath.empty() || !ValidName(section, true) || !ValidName(key, false)) {
        return false;
    }
    Refresh();
    if (m_state == State::Unreadable) {
        return false; // what is there may be fine; we cannot know, so it stays as it is
    }
    if (m_state == State::Damaged) {
        // Keep the damaged bytes for the user under a name of their own, never over an earlier one.
        const std::string aside = m_strPath + ".damaged";
        // RENAME_NOREPLACE fails when an earlier .damaged file exists. Only when the flag itself
        // is unsupported is a plain rename tried, and only if nothing is at the aside path; any
        // other failure keeps the damaged file and writes nothing.
        if (renameat2(AT_FDCWD, m_strPath.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) != 0) {
            const bool unsupported = errno == EINVAL || errno == ENOSYS;
            struct stat st {};
            if (!unsupported || lstat(aside.c_str(), &st) == 0 ||
                rename(m_strPath.c_str(), aside.c_str()) != 0) {
                return false;
            }
        }
        // Refresh already emptied the sections for the damaged file, so the new file holds only
        // this value.
        m_state = State::NoFile;
        m_bStatValid = false;
    }
    Section* target = nullptr;
    for (Section& s : m_sections) {
        if (s.strName == section) {
            target = &s;
            break;
        }
    }
    if (!target) {
        m_sections.push_back(Section{section, {}});
        target = &m_sections.back();
    }
    bool found = false;
    for (Entry& e : target->entries) {
        if (e.bValue && e.strKey == key) {
            e.strValue = value;
            found = true;
            break;
        }
    }
    if (!found) {
        // After the section's last value, ahead of the comments and blank lines that close it.
        auto it = target->entries.end();
        // Example: for entries b=1, ;note, c=2, a blank line and ;end, the new key goes right
        // after c=2.
        while (it != target->entries.begin() && !(it - 1)->bValue) {
            --it;
        }
        target->entries.insert(it, Entry{true, key, value});
    }
    // If Persist fails, the file keeps its old contents; the cached identity is cleared, so the
    // next Refresh reloads from disk and drops this change.
    return Persist();
}

bool CProfile::DeleteProfileValue(const std::string& section, const std::string& key) {
    if (m_strPath.empty()) {
        return false;
    }
    Refresh();
    if (m_state == State::Unreadable) {
        return false;
    }
    // With no file, or a damaged one, there is nothing to delete, and a damaged file is left as it
    // is.
    if (m_state != State::Loaded) {
        return true;
    }
    bool changed = false;
    for (Section& s : m_sections) {
        if (s.strName != section) {
            continue;
        }
        // Removes every value with this key, duplicates included.
        for (auto it = s.entries.begin(); it != s.entries.end();) {
            if (it->bValue && it->strKey == key) {
                it = s.entries.erase(it);
                changed = true;
            } else {
                ++it;
            }
        }
    }
    // The file is rewritten only when something was removed.
    return !changed || Persist();
}

bool CProfile::DeleteProfileSection(const std::string& section) {
    if (m_strPath.empty()) {
        return false;
    }
    Refresh();
    if (m_state == State::Unreadable) {
        return false;
    }
    if (m_state != State::Loaded) {
        return true;
    }
    const size_t before = m_sections.size();
    // The section's comments and blank lines go with it.
    std::erase_if(m_sections, [&](const Section& s) { return s.strName == section; });
    return m_sections.size() == before || Persist();
}

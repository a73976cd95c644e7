/*
 * Drives a browser program by starting one child process per address through posix_spawnp. A
 * half-second timer reaps the children that have exited and emits finished once none is left. When
 * m_bFirefox is set, every start gets --profile with the folder made in Start, and OpenUrl adds
 * --new-window or --new-tab; other programs get the address alone. Window ids are fixed here: the
 * only window is 1, and Activate and GetWindowInfo answer without asking the program.
 */
#include "tools/bridge/programdriver.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace bridge {

namespace {
// Window ids for a browser the bridge cannot see into: one window, the one it started.
constexpr uint32_t kOnlyWindow = 1;
} // namespace

CProgramDriver::CProgramDriver(std::string program, QStringList arguments, bool isFirefox)
    : m_program(std::move(program)), m_arguments(std::move(arguments)), m_bFirefox(isFirefox) {
    connect(&m_reaper, &QTimer::timeout, this, [this] { Reap(); });
}

CProgramDriver::~CProgramDriver() {
    // WNOHANG collects only children that have already exited; children that are still running are
    // left running and are not waited for.
    for (const pid_t pid : m_children) {
        ::waitpid(pid, nullptr, WNOHANG);
    }
}

bool CProgramDriver::Spawn(const std::vector<std::string>& extra, const std::vector<std::string>& leading) {
    // Argument order: the program, then --profile and its folder (m_bFirefox only), then the
    // leading arguments (PrepareStart's, on the first start only), then the configured arguments,
    // then this call's extras such as --new-tab and the address.
    std::vector<std::string> args = {m_program};
    if (m_bFirefox) {
        args.insert(args.end(), {"--profile", m_profile});
    }
    args.insert(args.end(), leading.begin(), leading.end());
    for (const QString& a : m_arguments) {
        args.push_back(a.toStdString());
    }
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    for (std::string& a : args) {
        // argv points into the strings in args, which stay alive until posix_spawnp has returned.
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    pid_t pid = -1;
    // posix_spawnp looks the program up on PATH, and the child gets this process's environment. A
    // failed spawn adds nothing to m_children.
    if (::posix_spawnp(&pid, m_program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) {
        return false;
    }
    m_children.insert(pid);
    return true;
}

void CProgramDriver::Reap() {
    for (auto it = m_children.begin(); it != m_children.end();) {
        // waitpid returns 0 while the child still runs, and that child is kept. A returned pid
        // (exited) or -1 (error) removes the child from the set.
        it = ::waitpid(*it, nullptr, WNOHANG) == 0 ? std::next(it) : m_children.erase(it);
    }
    // Started copies hand their address to the first and end; the browser is gone when none is left.
    if (m_children.empty()) {
        m_reaper.stop();
        emit finished();
    }
}

bool CProgramDriver::Start() {
    if (m_bFirefox) {
        // When no profile folder can be made, Start fails before anything is spawned and the
        // reaper never starts.
        m_profile = ProfileFolder("firefox-profile");
        if (m_profile.empty()) {
            return false;
        }
    }
    std::vector<std::string> first;
    if (!PrepareStart(first) || !Spawn({}, first)) {
        return false;
    }
    m_reaper.start(500);
    // ready is emitted from the event loop once Start has returned, so a caller that connects to
    // it right after Start still receives it.
    QTimer::singleShot(0, this, [this] { emit ready(); });
    return true;
}

void CProgramDriver::OpenUrl(const std::string& address, uint32_t windowId, LoadEvents events) {
    std::vector<std::string> extra;
    if (m_bFirefox) {
        // Every window id except kNewWindow, a real window number included, opens a tab.
        extra.push_back(windowId == kNewWindow ? "--new-window" : "--new-tab");
    }
    extra.push_back(address);
    const bool ok = Spawn(extra);
    if (ok && events.started) {
        events.started(kOnlyWindow);
    }
    // loaded is called unconditionally, with 0 when the spawn failed, so callers must set it.
    // started is called only after a successful spawn, and only when it is set.
    events.loaded(ok ? kOnlyWindow : 0);
}

void CProgramDriver::Activate(uint32_t windowId, std::function<void(uint32_t)> done) {
    done(windowId == kLastWindow || windowId == kOnlyWindow ? kOnlyWindow : 0);
}

void CProgramDriver::GetWindowInfo(std::function<void(std::string, std::string)> done) {
    done({}, {});
}

void CProgramDriver::Close() {
    // SIGTERM is only sent here; Reap collects the children as they end and emits finished when
    // the set is empty.
    for (const pid_t pid : m_children) {
        ::kill(pid, SIGTERM);
    }
}

} // namespace bridge

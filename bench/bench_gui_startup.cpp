// Start-up of the desktop program, as the user pays it: a fresh process of the real executable each
// time (Qt's platform plugin, fonts and the program's pictures load anew), from the start of the process
// until it has shown and painted its main window, processed its event queue once and ended
// (--quit-when-shown). The end of the process is included, so the figure is an upper bound.
//
// Runs under the offscreen platform unless QT_QPA_PLATFORM says otherwise, e.g. under a virtual X server:
//   QT_QPA_PLATFORM=xcb xvfb-run -a bench_gui_startup
// Without a desktop bus the program would refuse to start: the benchmark then runs itself inside a private
// one (dbus-run-session). The settings folder is a private temporary one.
#include "bench/bench_gui_env.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

constexpr double kTargetMs = 300;
constexpr int kTimeoutMs = 20000;

std::string g_strProgram;

// The quorrel executable beside this benchmark.
std::string ProgramPath() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (self.parent_path() / "quorrel").string();
}

// Runs the program once and adds its wall and processor time to the samples; false when it failed or hung.
bool StartOnce(guibench::Samples& samples, std::string& strError) {
    char arg0[] = "quorrel";
    char arg1[] = "--quit-when-shown";
    char* argv[] = {arg0, arg1, nullptr};
    const auto start = guibench::Clock::now();
    // Qt's notes about the offscreen platform are noise here; a failure is told by the exit status.
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = ::posix_spawn(&pid, g_strProgram.c_str(), &actions, nullptr, argv, environ);
    ::posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        strError = "cannot start " + g_strProgram + ": " + std::strerror(rc);
        return false;
    }
    // A program that never shows its window (a message box waiting on the offscreen platform) is ended.
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd >= 0) {
        pollfd pfd{fd, POLLIN, 0};
        if (::poll(&pfd, 1, kTimeoutMs) == 0) {
            ::kill(pid, SIGKILL);
            strError = "the program did not end within the time-out";
        }
        ::close(fd);
    }
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    const double dMs = guibench::MsSince(start);
    if (!strError.empty()) {
        return false;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        strError = "the program ended with status " + std::to_string(status) + "; run " + g_strProgram +
                   " --quit-when-shown to see why";
        return false;
    }
    const auto msOf = [](const timeval& tv) {
        return static_cast<double>(tv.tv_sec) * 1e3 + static_cast<double>(tv.tv_usec) / 1e3;
    };
    samples.wall.push_back(dMs);
    samples.cpu.push_back(msOf(usage.ru_utime) + msOf(usage.ru_stime));
    return true;
}

void BM_StartupToShownWindow(benchmark::State& state) {
    guibench::Samples samples;
    for (auto _ : state) {
        std::string strError;
        if (!StartOnce(samples, strError)) {
            state.SkipWithError(strError.c_str());
            break;
        }
        state.SetIterationTime(samples.wall.back() / 1000.0);
    }
    guibench::Report(state, std::string("start-up to shown window (") + std::getenv("QT_QPA_PLATFORM") + ")",
                     kTargetMs, samples);
}
BENCHMARK(BM_StartupToShownWindow)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

}  // namespace

int main(int argc, char** argv) {
    if (!guibench::RunInsideASessionBus(argc, argv))
        return 1;

    std::string pattern = "/tmp/quorrel-startbench-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        return 1;
    }
    ::setenv("XDG_CONFIG_HOME", pattern.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    g_strProgram = ProgramPath();

    // The first start for this user writes the settings folder; every later start is the common case.
    guibench::Samples first;
    std::string strError;
    if (!StartOnce(first, strError)) {
        std::fprintf(stderr, "%s\n", strError.c_str());
    }
    const int rc = guibench::RunAll(argc, argv);
    std::error_code ec;
    std::filesystem::remove_all(pattern, ec);
    return rc;
}

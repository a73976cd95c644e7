// quorrel-browser: the browser's side of Quorrel's browser conversation. It starts a real browser,
// takes the browser's service name on the session bus once the browser answers, and turns the verbs
// into the browser's own remote control. It leaves the bus and ends when the browser ends.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QSocketNotifier>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/bridge/driver.h"
#include "tools/bridge/service.h"

#ifndef QUORREL_VERSION
// The version shown by --version when the build defines none of its own.
#define QUORREL_VERSION "1.1"
#endif

namespace {

// Printed to standard output with the help text, and to standard error on a usage error.
constexpr char kUsage[] = "Usage: quorrel-browser --service NAME BROWSER [BROWSER-ARGUMENT...]\n"
                          "       quorrel-browser --help | --version\n";

constexpr char kHelp[] =
    "\n"
    "Quorrel starts this program to open web pages in a real browser. It starts BROWSER, and once the\n"
    "browser answers it takes the service NAME (\"Netscape\" or \"IExplore\") on the session bus: the bus\n"
    "name org.quorrel.dde.NAME in lower case, object /dde, interface org.quorrel.Dde1. There it answers\n"
    "  WWW_OpenURL        open an address: window 0 a new window, 4294967295 a new tab in the window\n"
    "                     used last; the progress service named in the request hears BeginProgress,\n"
    "                     SetProgressRange, MakingProgress, EndProgress and URLEcho as the page loads,\n"
    "                     and the window id is the reply once the last of them is answered;\n"
    "  WWW_Activate       bring a window to the front; the reply is its id;\n"
    "  WWW_GetWindowInfo  the address and title of the tab used last, with any user:password@ removed.\n"
    "\n"
    "Chromium, Google Chrome, Brave and Edge are driven through their DevTools protocol over\n"
    "--remote-debugging-pipe (descriptors 3 and 4; no TCP port, so no other user can drive them), in a\n"
    "profile of Quorrel's own under $XDG_DATA_HOME/quorrel/ (mode 0700), since a browser already running\n"
    "on your own profile would take the start over. --no-sandbox is added only when running as root.\n"
    "Firefox runs in its own profile there and opens addresses with --new-window or --new-tab; the tab\n"
    "used last is read back and brought to the front through its remote debugging server, started on a\n"
    "UNIX socket in a private folder (mode 0700) under $XDG_RUNTIME_DIR, never on a TCP port. Any other\n"
    "program is started with the address as its argument; WWW_GetWindowInfo answers empty.\n"
    "\n"
    "The program leaves the bus and ends when the browser ends; SIGTERM closes the browser.\n"
    "Exit status: 0 when the browser ended, 1 when it could not be started or the name is taken,\n"
    "2 for a usage error.\n";

// The self-pipe that carries a signal into the event loop: the handler writes to end 1, the
// notifier in main reads end 0.
int g_signalPipe[2] = {-1, -1};

// Writes one byte and nothing else, since a signal handler may do little more; the byte's value is
// never looked at and a failed write is ignored.
void OnSignal(int) {
    const char c = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[1], &c, 1);
}

} // namespace

int main(int argc, char** argv) {
    std::string service;
    int first = 1;
    // Options stop at the first argument that is not one of these, which is taken as the browser
    // program; everything after it goes to the browser.
    for (; first < argc; ++first) {
        const std::string arg = argv[first];
        if (arg == "--help" || arg == "-h") {
            std::fputs(kUsage, stdout);
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (arg == "--version") {
            std::printf("quorrel-browser %s\n", QUORREL_VERSION);
            return 0;
        }
        // "--service" takes the next argument only if there is one; a trailing "--service" falls
        // to the break below and is then refused because it starts with '-'.
        if (arg == "--service" && first + 1 < argc) {
            service = argv[++first];
        } else if (arg.rfind("--service=", 0) == 0) {
            // 10 is the length of "--service=", so "--service=Netscape" gives "Netscape".
            service = arg.substr(10);
        } else if (arg == "--") {
            ++first;
            break;
        } else {
            break;
        }
    }
    // Refused: no service name, no browser program, or a program that starts with '-' (an unknown
    // option lands here too).
    if (service.empty() || first >= argc || argv[first][0] == '-') {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const std::string program = argv[first];

    // Made only after parsing, so --help, --version and usage errors return without starting Qt.
    QCoreApplication app(argc, argv);
    QStringList browserArgs;
    for (int i = first + 1; i < argc; ++i) {
        browserArgs << QString::fromLocal8Bit(argv[i]);
    }
    // Checked before any browser is started, so a missing bus ends with status 1 and nothing left
    // running.
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "quorrel-browser: no session bus: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    // O_CLOEXEC keeps the pipe out of any program started by exec, such as the browser.
    if (::pipe2(g_signalPipe, O_CLOEXEC) != 0) {
        return 1;
    }
    // No flags are set: each handler only writes to the pipe, and Close is called later from the
    // event loop.
    struct sigaction sa {};
    sa.sa_handler = OnSignal;
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);
    ::sigaction(SIGHUP, &sa, nullptr);

    // The driver is declared before the service, so it is destroyed after the service that holds
    // its pointer.
    auto driver = bridge::MakeDriver(program, browserArgs);
    bridge::CBridgeService dde(bus, service, driver.get());
    int status = 0;
    bool published = false;
    // A failed Publish closes the browser; its finished signal then ends the program with the
    // status 1 set here.
    QObject::connect(driver.get(), &bridge::CBrowserDriver::ready, &app, [&] {
        published = dde.Publish();
        if (!published) {
            std::fprintf(stderr, "quorrel-browser: the service %s cannot be taken on the bus\n", service.c_str());
            status = 1;
            driver->Close();
        }
    });
    // Browser ended before ready: status 0 becomes 1; publish failed: status is already 1;
    // otherwise the name is left and status stays 0.
    QObject::connect(driver.get(), &bridge::CBrowserDriver::finished, &app, [&] {
        if (published) {
            dde.Withdraw();
        } else if (status == 0) {
            status = 1; // the browser ended before it ever answered
        }
        app.exit(status);
    });
    // Reading the byte clears the pipe so the notifier does not fire again; Close then leads to
    // finished and the exit.
    QSocketNotifier signalNotifier(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&signalNotifier, &QSocketNotifier::activated, &app, [&] {
        char c;
        [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[0], &c, 1);
        driver->Close();
    });
    // The browser is started only after every connection is made, so no ready or finished signal
    // can be missed.
    if (!driver->Start()) {
        std::fprintf(stderr, "quorrel-browser: cannot start %s\n", program.c_str());
        return 1;
    }
    return app.exec();
}

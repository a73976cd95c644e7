/*
 * Starts processes, sleeps and answers the date and processor architecture for the program, all
 * reached through GetSystemServices. That function returns the replacement installed by
 * SetSystemServices when there is one, and the static real instance otherwise. StartCommandLine
 * and ResolveProgram both run ResolveCommandLine with the virtual IsProgram, so a subclass's
 * IsProgram decides how a line resolves and its Launch decides what starting means.
 * CFakeSystemServices overrides both to record launches instead of starting them.
 */
#include "framework/sysservices.h"

#include "framework/textcodec.h"

#include <QDate>
#include <QFileInfo>
#include <QLocale>
#include <QCoreApplication>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <QStandardPaths>
#include <QStringList>
#include <QSysInfo>
#include <QThread>

namespace fw {

namespace {

// Used whenever no replacement is installed; the pointer below stays null until SetSystemServices
// is given one.
CSystemServices g_realServices;
CSystemServices* g_pServices = nullptr;

// Splits at blanks; double quotes group and are dropped.
std::vector<std::string> SplitArguments(const std::string& text) {
    // any marks that a token has begun, so a pair of empty quotes still yields an argument: a "b
    // c" "" gives a, b c and an empty string. An unclosed quote runs to the end of the text.
    std::vector<std::string> args;
    std::string current;
    bool inQuotes = false, any = false;
    for (const char c : text) {
        if (c == '"') {
            inQuotes = !inQuotes;
            any = true;
        } else if ((c == ' ' || c == '\t') && !inQuotes) {
            if (any) {
                args.push_back(current);
                current.clear();
                any = false;
            }
        } else {
            current += c;
            any = true;
        }
    }
    if (any) {
        args.push_back(current);
    }
    return args;
}

} // namespace

// isProgram is called once per candidate in order, so the first accepted prefix wins even when a
// longer one is also a program.
std::optional<ProcessLaunch> ResolveCommandLine(const std::string& commandLine,
                                                const std::function<bool(const std::string&)>& isProgram) {
    // Leading blanks are skipped; an empty or all-blank line resolves to nothing.
    const size_t start = commandLine.find_first_not_of(" \t");
    if (start == std::string::npos) {
        return std::nullopt;
    }
    const std::string line = commandLine.substr(start);
    // An unclosed quote makes the rest of the line the program. Empty quotes or a rejected path
    // give nullopt without trying unquoted prefixes.
    if (line.front() == '"') {
        const size_t close = line.find('"', 1);
        const std::string program =
            line.substr(1, close == std::string::npos ? std::string::npos : close - 1);
        if (program.empty() || !isProgram(program)) {
            return std::nullopt;
        }
        const std::string rest = close == std::string::npos ? std::string() : line.substr(close + 1);
        return ProcessLaunch{program, SplitArguments(rest)};
    }
    // Each blank ends a candidate path; the whole line is the last candidate.
    for (size_t pos = 0;; ++pos) {
        // When no blank is left, pos is npos and substr gives the whole line. Prefixes ending in a
        // blank come from runs of blanks and are skipped. Example: /opt/my app/run -x tries
        // /opt/my, then /opt/my app/run, which, if accepted, gets the arguments ["-x"].
        pos = line.find_first_of(" \t", pos);
        const std::string candidate = line.substr(0, pos);
        if (!candidate.empty() && candidate.back() != ' ' && candidate.back() != '\t' &&
            isProgram(candidate)) {
            // Only the one blank after the program is cut; SplitArguments drops any further
            // blanks.
            const std::string rest = pos == std::string::npos ? std::string() : line.substr(pos + 1);
            return ProcessLaunch{candidate, SplitArguments(rest)};
        }
        if (pos == std::string::npos) {
            return std::nullopt;
        }
    }
}

bool CSystemServices::StartCommandLine(const std::string& commandLine) {
    const auto launch =
        ResolveCommandLine(commandLine, [this](const std::string& c) { return IsProgram(c); });
    return launch && Launch(*launch);
}

bool CSystemServices::StartApplication(const std::string& path) {
    if (path.empty()) {
        return false;
    }
    // Exactly this file: a name without a directory is not looked up in PATH.
    std::string exact = path;
    // A bare name is taken from the current directory.
    if (exact.find('/') == std::string::npos) {
        exact = "./" + exact;
    }
    const QFileInfo info(BytesToQString(exact));
    if (!info.isFile() || !info.isExecutable()) {
        return false;
    }
    // The absolute path always holds a slash, so Launch does no PATH search for it.
    return Launch(ProcessLaunch{QStringToBytes(info.absoluteFilePath()), {}});
}

std::string CSystemServices::GetShortDate() {
    const QString text = QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
    return TruncateUtf8(QStringToBytes(text), 31);
}

void CSystemServices::Sleep(uint32_t milliseconds) {
    // Without an application object there is no event loop to run, so the thread simply blocks.
    if (QCoreApplication::instance() == nullptr) {
        QThread::msleep(milliseconds);
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(milliseconds), &loop, &QEventLoop::quit);
    // The timer's context is the loop, so its timeout quits exec; user input stays queued until
    // then.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
}

std::optional<ProcessLaunch> CSystemServices::ResolveProgram(const std::string& commandLine) {
    return ResolveCommandLine(commandLine, [this](const std::string& candidate) { return IsProgram(candidate); });
}

ProcessorArch CSystemServices::GetProcessorArchitecture() {
    return ArchitectureFromName(QSysInfo::currentCpuArchitecture().toStdString());
}

bool CSystemServices::IsProgram(const std::string& candidate) {
    const QString name = BytesToQString(candidate);
    if (candidate.find('/') == std::string::npos) {
        return !QStandardPaths::findExecutable(name).isEmpty();
    }
    const QFileInfo info(name);
    return info.isFile() && info.isExecutable();
}

bool CSystemServices::Launch(const ProcessLaunch& launch) {
    QStringList args;
    for (const std::string& a : launch.arguments) {
        args << BytesToQString(a);
    }
    QString program = BytesToQString(launch.program);
    // A bare program name is looked up in PATH here too; when none is found the result is false
    // and nothing is started.
    if (launch.program.find('/') == std::string::npos) {
        const QString found = QStandardPaths::findExecutable(program);
        if (found.isEmpty()) {
            return false;
        }
        program = found;
    }
    return QProcess::startDetached(program, args);
}

bool CFakeSystemServices::Launch(const ProcessLaunch& launch) {
    // m_bLaunchFails lets a test see a failed start, and nothing is recorded.
    if (m_bLaunchFails) {
        return false;
    }
    m_launches.push_back(launch);
    return true;
}

ProcessorArch ArchitectureFromName(const std::string& name) {
    if (name == "i386" || name == "i486" || name == "i586" || name == "i686" || name == "x86") {
        return ProcessorArch::X86;
    }
    if (name == "x86_64" || name == "amd64") {
        return ProcessorArch::X86_64;
    }
    // Any name beginning with armv is 32-bit, so armv7 gives Arm. arm64 does not begin with armv
    // and reaches the next test, and unknown names such as riscv64 give Other.
    if (name == "arm" || name.rfind("armv", 0) == 0) {
        return ProcessorArch::Arm;
    }
    if (name == "arm64" || name == "aarch64") {
        return ProcessorArch::Arm64;
    }
    return ProcessorArch::Other;
}

CSystemServices& GetSystemServices() {
    return g_pServices ? *g_pServices : g_realServices;
}

void SetSystemServices(CSystemServices* services) {
    g_pServices = services;
}

} // namespace fw

#pragma once
// The test peer (dde_test_peer, see its source for the command line) as a child process of a test. While
// the test waits for the peer, this process keeps serving its own bus calls, as the program does.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QThread>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace peertest {

inline QString PeerProgram() {
    return QStringLiteral(QUORREL_BIN_DIR "/dde_test_peer");
}

// A service name no other test program of the session uses.
inline std::string UniqueService(const std::string& stem) {
    static int s_nNext = 0;
    return stem + "P" + std::to_string(::getpid()) + "N" + std::to_string(++s_nNext);
}

// Serves this process's events until the condition holds or the time is up.
template <class Condition>
bool ServeUntil(Condition condition, int nTimeoutMs = 30000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > nTimeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

inline QStringList ToArgs(const std::vector<std::string>& args) {
    QStringList list;
    for (const std::string& a : args) {
        list << QString::fromStdString(a);
    }
    return list;
}

// A peer in server mode: holds a service and logs what reaches it.
class CPeerProcess {
public:
    CPeerProcess() {
        static int s_nNext = 0;
        m_strLog = "/tmp/dde-peer-" + std::to_string(::getpid()) + "-" + std::to_string(++s_nNext) + ".log";
        std::remove(m_strLog.c_str());
    }
    ~CPeerProcess() {
        Kill();
        std::remove(m_strLog.c_str());
    }
    CPeerProcess(const CPeerProcess&) = delete;
    CPeerProcess& operator=(const CPeerProcess&) = delete;

    // Starts the peer holding the service, with more options; true once it says "ready".
    bool Start(const std::string& service, const std::vector<std::string>& options = {}) {
        std::vector<std::string> args{"--service", service, "--log", m_strLog};
        args.insert(args.end(), options.begin(), options.end());
        m_process.start(PeerProgram(), ToArgs(args));
        if (!m_process.waitForStarted(10000)) {
            return false;
        }
        return ServeUntil([this] {
            m_process.waitForReadyRead(1);
            m_strOut += m_process.readAllStandardOutput().toStdString();
            return m_strOut.find("ready\n") != std::string::npos || m_process.state() == QProcess::NotRunning;
        }) && m_process.state() == QProcess::Running;
    }

    void Kill() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished(5000);
        }
    }

    // Waits (serving events) until the peer has ended by itself; its exit status, or -1.
    int WaitForExit(int nTimeoutMs = 10000) {
        ServeUntil([this] { return m_process.state() == QProcess::NotRunning || m_process.waitForFinished(1); },
                   nTimeoutMs);
        return m_process.state() == QProcess::NotRunning ? m_process.exitCode() : -1;
    }

    // The log so far, one event per line.
    std::vector<std::string> Log() const {
        std::vector<std::string> lines;
        std::ifstream in(m_strLog);
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    // Waits (serving events) until the log has at least n lines.
    std::vector<std::string> WaitForLog(size_t n, int nTimeoutMs = 30000) const {
        std::vector<std::string> lines;
        ServeUntil([&] { return (lines = Log()).size() >= n; }, nTimeoutMs);
        return lines;
    }

    QProcess& Process() { return m_process; }

private:
    QProcess m_process;
    std::string m_strLog;
    std::string m_strOut;
};

// Runs the peer in client mode with these operations; its output lines. This process is served while
// the peer runs, so the peer can call it.
inline std::vector<std::string> RunClient(const std::vector<std::string>& ops, int nTimeoutMs = 30000) {
    QProcess process;
    std::vector<std::string> args{"--client"};
    args.insert(args.end(), ops.begin(), ops.end());
    process.start(PeerProgram(), ToArgs(args));
    process.waitForStarted(10000);
    ServeUntil([&] { return process.state() == QProcess::NotRunning || process.waitForFinished(1); }, nTimeoutMs);
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished(5000);
    }
    std::vector<std::string> lines;
    const QList<QByteArray> out = process.readAllStandardOutput().split('\n');
    for (const QByteArray& line : out) {
        if (!line.isEmpty()) {
            lines.push_back(line.toStdString());
        }
    }
    return lines;
}

} // namespace peertest

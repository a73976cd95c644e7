#pragma once
// Starts quorrel-browser for a test with a private data folder and waits until it owns its service name.
#include <signal.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "framework/ddetransport.h"
#include "tests/bridge/bus_client.h"

inline std::string FindChromium() {
    for (const char* name : {"chromium", "chromium-browser", "google-chrome-stable", "google-chrome"}) {
        const QString path = QStandardPaths::findExecutable(name);
        if (!path.isEmpty()) {
            return path.toStdString();
        }
    }
    return {};
}

// Headless, so that the tests need no display.
inline QStringList HeadlessChromium(const std::string& chromium) {
    return {QString::fromStdString(chromium), "--headless=new", "--disable-gpu", "--disable-dev-shm-usage"};
}

inline bool ServiceOnBus(const std::string& service) {
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(
        QString::fromStdString(fw::DdeServiceToBusName(service)));
}

class CBridgeProcess {
public:
    CBridgeProcess(const std::string& service, const QStringList& browserCommand) : m_service(service) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", m_data.path() + "/data");
        m_process.setProcessEnvironment(env);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(QUORREL_BIN_DIR "/quorrel-browser"),
                        QStringList{"--service", QString::fromStdString(service)} + browserCommand);
    }
    ~CBridgeProcess() { Stop(); }
    // Until the browser answers and the bridge has taken its name (a cold browser under a sanitizer is slow).
    bool WaitReady() {
        return WaitUntil([this] { return ServiceOnBus(m_service) || m_process.state() == QProcess::NotRunning; },
                         60000) &&
               ServiceOnBus(m_service);
    }
    // SIGTERM, as a session ending would: the browser is closed and the bridge ends. Its exit code or -1.
    int Stop() {
        if (m_process.state() == QProcess::NotRunning) {
            return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
        }
        ::kill(static_cast<pid_t>(m_process.processId()), SIGTERM);
        if (!m_process.waitForFinished(20000)) {
            m_process.kill();
            m_process.waitForFinished();
            return -1;
        }
        return m_process.exitStatus() == QProcess::NormalExit ? m_process.exitCode() : -1;
    }
    std::string DataFolder() const { return m_data.path().toStdString() + "/data"; }
    QProcess& Process() { return m_process; }

private:
    std::string m_service;
    QTemporaryDir m_data;
    QProcess m_process;
};

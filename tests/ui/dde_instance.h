#pragma once
// The program's conversation instance for the ui tests, made once per test program (start-up makes it in
// the real program). Its callback is the program's own, with a record of the topics of the requests and
// pokes it served, so a test can see what a browser told this program.
#include "framework/ddetransport.h"
#include "internet/ddelayer.h"

#include "framework/sysservices.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QElapsedTimer>
#include <QString>
#include <csignal>
#include <functional>
#include <string>
#include <vector>

namespace cardstest {

inline std::vector<std::string>& ServedTopics() {
    static std::vector<std::string> s_topics;
    return s_topics;
}

inline bool EnsureDdeInstance() {
    if (g_nDdeInstance != 0) {
        return true;
    }
    return fw::DdeInitialize(&g_nDdeInstance, [](unsigned type, unsigned format, fw::HCONV hConv, fw::HSZ hsz1,
                                                 fw::HSZ hsz2, fw::HDDEDATA hData, uintptr_t d1, uintptr_t d2) {
        if (type == fw::XTYP_REQUEST || type == fw::XTYP_POKE) {
            ServedTopics().push_back(fw::DdeQueryString(g_nDdeInstance, hsz1));
        }
        return DdeCallback(type, format, hConv, hsz1, hsz2, hData, d1, d2);
    });
}

// Serves events until `done` or the time-out; what `done` says at the end.
inline bool Serve(const std::function<bool()>& done, int nTimeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < nTimeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return done();
}

inline bool ServiceOnBus(const QString& strBusName) {
    return QDBusConnection::sessionBus().interface()->isServiceRegistered(strBusName);
}

// Ends the bridge that owns the name, if any (it closes its browser on SIGTERM); false when it stays.
inline bool EndBridge(const QString& strBusName, int nTimeoutMs) {
    const QDBusReply<uint> pid = QDBusConnection::sessionBus().interface()->servicePid(strBusName);
    if (!pid.isValid() || pid.value() == 0) {
        return true;
    }
    ::kill(static_cast<pid_t>(pid.value()), SIGTERM);
    return Serve([&] { return !ServiceOnBus(strBusName); }, nTimeoutMs);
}

// The real services, but a wait after a process was started also lasts until the browser's bridge is on the
// bus (at most a minute): a browser starting on a loaded machine may need longer than the program's waits,
// and these tests are about what happens once it answers, not about how fast it starts.
class CWaitForBridgeServices : public fw::CSystemServices {
public:
    explicit CWaitForBridgeServices(QString strBusName) : m_strBusName(std::move(strBusName)) {}
    void Sleep(uint32_t milliseconds) override {
        fw::CSystemServices::Sleep(milliseconds);
        if (!m_bStarted) {
            return;
        }
        Serve([this] { return ServiceOnBus(m_strBusName); }, 60000);
    }

protected:
    bool Launch(const fw::ProcessLaunch& launch) override {
        const bool bStarted = fw::CSystemServices::Launch(launch);
        m_bStarted = m_bStarted || bStarted;
        return bStarted;
    }

private:
    QString m_strBusName;
    bool m_bStarted = false;
};

} // namespace cardstest

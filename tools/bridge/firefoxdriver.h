#pragma once
// Firefox in a profile of Quorrel's own: addresses go to it with --new-window or --new-tab (which its
// running instance takes over), and the tab used last is read back through its remote debugging server,
// listening on a UNIX socket in a private folder made for this run (never a TCP port, so no other local
// user can drive it). Packets on that socket are JSON texts, each preceded by its length in bytes and ":".
#include <QJsonObject>
#include <QSocketNotifier>
#include <QTimer>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tools/bridge/programdriver.h"

namespace bridge {

// One connection to Firefox's debugging server; requests are sent one at a time, each answered by the
// next packet from the actor asked that is not an event.
class CFirefoxRemote : public QObject {
    Q_OBJECT
public:
    using Reply = std::function<void(const QJsonObject& packet, bool ok)>;
    ~CFirefoxRemote() override;
    bool Open(const std::string& socketPath);
    void Request(const QJsonObject& packet, Reply reply);

private:
    void OnReadable();
    void OnPacket(const QJsonObject& packet);
    void SendNext();
    void Fail();

    int m_fd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QByteArray m_pending;
    bool m_bGreeted = false;
    bool m_bFailed = false;
    std::deque<std::pair<QJsonObject, Reply>> m_queue;
    QString m_waitingFor; // the actor whose answer is awaited; empty when none
    QTimer m_timeout;
};

class CFirefoxDriver : public CProgramDriver {
    Q_OBJECT
public:
    CFirefoxDriver(std::string program, QStringList arguments);
    ~CFirefoxDriver() override;

    void Activate(uint32_t windowId, std::function<void(uint32_t)> done) override;
    void GetWindowInfo(std::function<void(std::string, std::string)> done) override;

    // The preferences written to the profile's user.js: the debugging server allowed, no prompt.
    static std::string UserPreferences();

protected:
    bool PrepareStart(std::vector<std::string>& firstArguments) override;

private:
    // The tab used last (the selected one in the window used last) and its page's target, or empty
    // objects; the connection (null when none could be made) is the caller's to delete.
    void LastTab(std::function<void(CFirefoxRemote*, QJsonObject tab, QJsonObject frame)> done);

    std::string m_socketFolder;
    std::string m_socketPath;
};

} // namespace bridge

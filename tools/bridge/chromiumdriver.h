#pragma once
// Drives a Chromium-family browser through its DevTools protocol over --remote-debugging-pipe: JSON
// messages ended by a zero byte, written to the browser's descriptor 3 and read from its descriptor 4.
// No TCP port is opened, so no other local user can drive the browser.
#include <QJsonObject>
#include <QSocketNotifier>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tools/bridge/driver.h"

namespace bridge {

class CChromiumDriver : public CBrowserDriver {
    Q_OBJECT
public:
    CChromiumDriver(std::string program, QStringList arguments);
    ~CChromiumDriver() override;

    bool Start() override;
    void OpenUrl(const std::string& address, uint32_t windowId, LoadEvents events) override;
    void Activate(uint32_t windowId, std::function<void(uint32_t)> done) override;
    void GetWindowInfo(std::function<void(std::string, std::string)> done) override;
    void Close() override;

    // The command line the browser is started with (for --help and tests).
    static std::vector<std::string> BrowserArguments(const std::string& profile, const QStringList& extra,
                                                     bool asRoot);

private:
    using Reply = std::function<void(const QJsonObject& result, bool ok)>;
    void Send(const QString& method, const QJsonObject& params, Reply reply, const QString& session = {});
    void OnReadable();
    void OnMessage(const QJsonObject& message);
    void Gone();
    void Navigate(const QString& targetId, const std::string& address, LoadEvents events);
    void WindowOf(const QString& targetId, std::function<void(uint32_t)> done);
    void PageTargets(std::function<void(std::vector<QJsonObject>)> done);
    void NoteUsed(const QString& targetId) { m_lastTarget = targetId; }

    std::string m_program;
    QStringList m_arguments;
    pid_t m_pid = -1;
    int m_writeFd = -1;
    int m_readFd = -1;
    std::unique_ptr<QSocketNotifier> m_notifier;
    QByteArray m_pending;
    int m_nextId = 1;
    std::map<int, Reply> m_replies;
    // Page loads waited for, by DevTools session.
    std::map<QString, std::function<void()>> m_loadWaits;
    std::map<QString, QString> m_mainFrames; // session -> its page's main frame
    // The tab used last in each window, and overall: what Activate and GetWindowInfo take.
    std::map<uint32_t, QString> m_windowTargets;
    QString m_lastTarget;
    bool m_bGone = false;
};

} // namespace bridge

#pragma once
// The browser's side of the conversation on the session bus: the object /dde, interface
// org.quorrel.Dde1, under the bus name of the browser's service. It answers WWW_OpenURL, WWW_Activate
// and WWW_GetWindowInfo through a browser driver and calls the caller's progress service while a page
// loads. Requests are answered later (delayed replies), so the bridge keeps serving while it waits.
#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QObject>
#include <functional>
#include <map>
#include <string>

#include "tools/bridge/driver.h"

namespace bridge {

class CBridgeService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.quorrel.Dde1")
public:
    CBridgeService(QDBusConnection bus, std::string service, CBrowserDriver* driver);
    // Takes the service's bus name and publishes /dde; false when the name is taken or the bus refuses.
    bool Publish();
    void Withdraw();

public slots:
    uint Connect(const QString& service, const QString& topic);
    QByteArray Request(uint conversation, const QByteArray& item);
    bool Poke(uint conversation, const QByteArray& item, const QByteArray& data);
    void Disconnect(uint conversation);

private:
    enum class Verb { OpenUrl, Activate, GetWindowInfo };
    struct Conversation {
        Verb verb;
        QString client;
    };
    void Reply(const QDBusMessage& call, const std::string& data);
    // A conversation number that is not the caller's is answered with the protocol's NoConversation error.
    bool IsCallersConversation(uint conversation);
    void OpenUrl(const QDBusMessage& call, const std::string& item);

    QDBusConnection m_bus;
    std::string m_service;
    CBrowserDriver* m_driver;
    std::map<uint, Conversation> m_conversations;
    uint m_nextConversation = 1;
    QDBusServiceWatcher m_clients;
};

// Calls verbs on another program's service, one after the other, each once its answer is in: the
// progress calls of a page load. A service that is not there makes every call a quiet no-op.
class CProgressCaller : public QObject {
    Q_OBJECT
public:
    CProgressCaller(QDBusConnection bus, std::string service, QObject* parent);
    // A request; the answer's bytes go to then (empty when none came).
    void Request(const std::string& topic, const std::string& item, std::function<void(QByteArray)> then = {});
    void Poke(const std::string& topic, const std::string& item);
    // Runs once every call queued before it has been answered.
    void Then(std::function<void()> step);

private:
    void Next();
    void Call(const std::string& topic, std::function<void(uint conversation, std::function<void()> done)> body);

    QDBusConnection m_bus;
    std::string m_service;
    QString m_busName;
    std::vector<std::function<void(std::function<void()>)>> m_queue;
    bool m_bRunning = false;
};

} // namespace bridge

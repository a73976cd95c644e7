#pragma once
// The caller's side of the browser conversation for the bridge's tests: a verb as Connect, Request,
// Disconnect on one connection, waited for in an event loop so that this process keeps serving its own
// progress service meanwhile; and that progress service, recording what it is told.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <string>
#include <vector>

#include "framework/ddetransport.h"

inline QDBusMessage WaitFor(const QDBusMessage& call, int timeoutMs = 60000) {
    QDBusPendingCallWatcher watcher(QDBusConnection::sessionBus().asyncCall(call, timeoutMs));
    QEventLoop loop;
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
    if (!watcher.isFinished()) {
        loop.exec();
    }
    return watcher.reply();
}

inline QDBusMessage DdeCall(const std::string& service, const char* method, const QVariantList& args) {
    QDBusMessage call = QDBusMessage::createMethodCall(QString::fromStdString(fw::DdeServiceToBusName(service)),
                                                      "/dde", "org.quorrel.Dde1", method);
    call.setArguments(args);
    return call;
}

// Connect (0 when refused).
inline uint ConnectTo(const std::string& service, const std::string& topic) {
    const QDBusMessage reply = WaitFor(DdeCall(
        service, "Connect", {QString::fromStdString(service), QString::fromStdString(topic)}));
    return reply.type() == QDBusMessage::ReplyMessage ? reply.arguments().value(0).toUInt() : 0;
}

// One verb: connect, request with the item, disconnect. The reply's bytes (empty: none or refused).
inline std::string Verb(const std::string& service, const std::string& topic, const std::string& item) {
    const uint conversation = ConnectTo(service, topic);
    if (conversation == 0) {
        return {};
    }
    const QDBusMessage reply = WaitFor(
        DdeCall(service, "Request", {conversation, QByteArray(item.data(), static_cast<qsizetype>(item.size()))}));
    WaitFor(DdeCall(service, "Disconnect", {conversation}));
    return reply.arguments().value(0).toByteArray().toStdString();
}

inline uint32_t AsNumber(const std::string& data) {
    if (data.size() != 4) {
        return 0;
    }
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) {
        v = (v << 8) | static_cast<uint8_t>(data[i]);
    }
    return v;
}

// Waits in the event loop until done() holds or the time is up.
template <class Pred> bool WaitUntil(Pred done, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QTimer timer;
        QEventLoop loop;
        QTimer::singleShot(20, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return true;
}

// A progress service as Quorrel offers it: accepts any topic, records every request and poke in order.
class CProgressRecorder : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.quorrel.Dde1")
public:
    explicit CProgressRecorder(std::string service) : m_service(std::move(service)) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.registerObject("/dde", this, QDBusConnection::ExportAllSlots);
        bus.registerService(QString::fromStdString(fw::DdeServiceToBusName(m_service)));
    }
    ~CProgressRecorder() override {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterService(QString::fromStdString(fw::DdeServiceToBusName(m_service)));
        bus.unregisterObject("/dde");
    }
    struct Call {
        std::string topic;
        std::string item;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> m_calls;
    std::vector<std::string> Topics() const {
        std::vector<std::string> topics;
        for (const Call& c : m_calls) {
            topics.push_back(c.topic);
        }
        return topics;
    }

public slots:
    uint Connect(const QString& service, const QString& topic) {
        if (service.toStdString() != m_service) {
            return 0;
        }
        m_topics[++m_next] = topic.toStdString();
        return m_next;
    }
    QByteArray Request(uint conversation, const QByteArray& item) {
        m_calls.push_back({m_topics[conversation], item.toStdString()});
        if (m_topics[conversation] == "WWW_BeginProgress") {
            return QByteArray("\x07\x00\x00\x00", 4); // transaction 7
        }
        return m_topics[conversation] == "WWW_MakingProgress" ? QByteArray("\x00\x00", 2) : QByteArray();
    }
    bool Poke(uint conversation, const QByteArray& item, const QByteArray&) {
        m_calls.push_back({m_topics[conversation], item.toStdString()});
        return true;
    }
    void Disconnect(uint conversation) { m_topics.erase(conversation); }

private:
    std::string m_service;
    std::map<uint, std::string> m_topics;
    uint m_next = 0;
};

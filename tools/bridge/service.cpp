/*
 * Serves the WWW_ verbs on the session bus. Connect opens a numbered conversation, bound to a
 * topic and to the calling bus client. Request dispatches on that topic to the browser driver and
 * answers later, through a copy of the incoming D-Bus message. Disconnect ends the conversation. A
 * service watcher drops every conversation of a client that leaves the bus. For WWW_OpenURL with a
 * progress service named, a CProgressCaller runs the caller-side progress verbs strictly one after
 * another, each in a short conversation of its own, and the OpenURL reply goes out only after the
 * last of them.
 */
#include "tools/bridge/service.h"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include "framework/ddetransport.h"
#include "tools/bridge/items.h"

namespace bridge {

namespace {

constexpr char kPath[] = "/dde";
constexpr char kInterface[] = "org.quorrel.Dde1";
// A progress call the caller does not answer must not hold the page's reply for long.
constexpr int kProgressTimeoutMs = 10000;

// The array is built from the data pointer and the size, so embedded zero bytes are kept, such as
// the terminator that GetWindowInfo's reply ends with.
QByteArray Bytes(const std::string& s) {
    return QByteArray(s.data(), static_cast<qsizetype>(s.size()));
}

} // namespace

CBridgeService::CBridgeService(QDBusConnection bus, std::string service, CBrowserDriver* driver)
    : m_bus(std::move(bus)), m_service(std::move(service)), m_driver(driver) {
    // The watcher reports only unregistration; Connect adds each D-Bus client to it when it opens
    // a conversation.
    m_clients.setConnection(m_bus);
    m_clients.setWatchMode(QDBusServiceWatcher::WatchForUnregistration);
    // A client that leaves the bus leaves its conversations behind; they end with it.
    connect(&m_clients, &QDBusServiceWatcher::serviceUnregistered, this, [this](const QString& client) {
        for (auto it = m_conversations.begin(); it != m_conversations.end();) {
            // Every conversation of the departed client is erased, whichever verb it was opened
            // for.
            it = it->second.client == client ? m_conversations.erase(it) : std::next(it);
        }
        m_clients.removeWatchedService(client);
    });
}

bool CBridgeService::Publish() {
    const QString name = QString::fromStdString(fw::DdeServiceToBusName(m_service));
    // The object is registered before the name. If the name cannot be taken, the object is
    // unregistered again, so a failed Publish leaves nothing on the bus.
    if (name.isEmpty() || !m_bus.registerObject(kPath, this, QDBusConnection::ExportAllSlots)) {
        return false;
    }
    if (!m_bus.registerService(name)) {
        m_bus.unregisterObject(kPath);
        return false;
    }
    return true;
}

void CBridgeService::Withdraw() {
    m_bus.unregisterService(QString::fromStdString(fw::DdeServiceToBusName(m_service)));
    m_bus.unregisterObject(kPath);
}

uint CBridgeService::Connect(const QString& service, const QString& topic) {
    // The service name is compared without regard to case. A wrong service or an unknown topic
    // returns 0, which CProgressCaller also treats as "no conversation".
    if (service.compare(QString::fromStdString(m_service), Qt::CaseInsensitive) != 0) {
        return 0;
    }
    Verb verb;
    if (topic.compare("WWW_OpenURL", Qt::CaseInsensitive) == 0) {
        verb = Verb::OpenUrl;
    } else if (topic.compare("WWW_Activate", Qt::CaseInsensitive) == 0) {
        verb = Verb::Activate;
    } else if (topic.compare("WWW_GetWindowInfo", Qt::CaseInsensitive) == 0) {
        verb = Verb::GetWindowInfo;
    } else {
        return 0;
    }
    // Numbers start at 1 and only ever grow, so 0 never names a conversation.
    const uint id = m_nextConversation++;
    // A call that did not come over D-Bus records an empty client. That client is never watched,
    // and IsCallersConversation lets any local call use its conversation.
    const QString client = calledFromDBus() ? message().service() : QString();
    m_conversations[id] = Conversation{verb, client};
    if (!client.isEmpty()) {
        m_clients.addWatchedService(client);
    }
    return id;
}

void CBridgeService::Reply(const QDBusMessage& call, const std::string& data) {
    m_bus.send(call.createReply(QVariant::fromValue(Bytes(data))));
}

bool CBridgeService::IsCallersConversation(uint conversation) {
    const auto it = m_conversations.find(conversation);
    // Over D-Bus, the conversation must have been opened by the same sender name. A local call may
    // use any conversation that exists.
    if (it != m_conversations.end() && (!calledFromDBus() || it->second.client == message().service())) {
        return true;
    }
    if (calledFromDBus()) {
        // Only a D-Bus caller gets the error reply; a local caller just sees false.
        sendErrorReply("org.quorrel.Dde1.Error.NoConversation", "no such conversation of this caller");
    }
    return false;
}

QByteArray CBridgeService::Request(uint conversation, const QByteArray& itemBytes) {
    // The error reply has already been sent at this point, so the empty return value is not what
    // the caller receives.
    if (!IsCallersConversation(conversation)) {
        return {};
    }
    const auto it = m_conversations.find(conversation);
    const std::string item = itemBytes.toStdString();
    // With a delayed reply, Qt does not answer with the empty return value. Each branch below must
    // send exactly one reply through Reply(call, ...), which may happen after the event loop has
    // run.
    setDelayedReply(true);
    // message() is only valid during this call, so a copy is taken for the callbacks that answer
    // later.
    const QDBusMessage call = message();
    switch (it->second.verb) {
    case Verb::OpenUrl:
        OpenUrl(call, item);
        break;
    case Verb::Activate: {
        const auto fields = ParseItem(item);
        // ParseItem always returns at least one field, so at(0) exists. A missing window number
        // reads as 0.
        m_driver->Activate(FieldToNumber(fields.at(0)), [this, call](uint32_t window) {
            Reply(call, NumberReply(window));
        });
        break;
    }
    case Verb::GetWindowInfo:
        m_driver->GetWindowInfo([this, call](std::string address, std::string title) {
            // Both texts empty means the driver knows no page, and the reply then has no bytes.
            // Otherwise the reply is two quoted texts separated by a comma, followed by one zero
            // byte.
            if (address.empty() && title.empty()) {
                Reply(call, {});
            } else {
                Reply(call, QuoteText(address) + "," + QuoteText(title) + std::string(1, '\0'));
            }
        });
        break;
    }
    return {};
}

void CBridgeService::OpenUrl(const QDBusMessage& call, const std::string& item) {
    // "QCS,QCS,DW,DW,QCS,QCS,CS": address, file, window, flags, form data, type, progress service.
    const auto fields = ParseItem(item);
    // Fields past the end read as missing, so an item holding only an address still works.
    auto field = [&fields](size_t i) { return i < fields.size() ? fields[i] : std::nullopt; };
    const std::string address = field(0).value_or("");
    const uint32_t window = FieldToNumber(field(2));
    const std::string progressService = field(6).value_or("");
    // Without an address the answer is window 0 at once, and the driver is never called.
    if (address.empty()) {
        Reply(call, NumberReply(0));
        return;
    }
    // Progress goes to the caller's service in order; the reply waits for the last of it.
    auto* progress = progressService.empty() ? nullptr : new CProgressCaller(m_bus, progressService, this);
    // Shared because started and loaded are separate callbacks that run at different times.
    // transaction holds the number WWW_BeginProgress answers with, and stays 0 until that answer
    // arrives.
    auto transaction = std::make_shared<uint32_t>(0);
    auto started = std::make_shared<bool>(false);
    const std::string shown = StripUserInfo(address);
    LoadEvents events;
    events.started = [progress, transaction, started, shown](uint32_t windowId) {
        *started = true;
        if (!progress) {
            return;
        }
        progress->Request("WWW_BeginProgress", std::to_string(windowId) + "," + QuoteText("Loading " + shown),
                          [transaction](QByteArray answer) {
                              // Only an answer of exactly 4 bytes is taken, read little-endian as
                              // NumberReply writes it. Any other answer, an empty one included,
                              // keeps transaction at 0.
                              if (answer.size() == 4) {
                                  uint32_t v = 0;
                                  for (int i = 3; i >= 0; --i) {
                                      v = (v << 8) | static_cast<uint8_t>(answer[i]);
                                  }
                                  *transaction = v;
                              }
                          });
        // This step is queued behind the BeginProgress request, so *transaction is read only after
        // its answer has arrived or the request has failed.
        progress->Then([progress, transaction] {
            progress->Poke("WWW_SetProgressRange", std::to_string(*transaction) + ",100");
        });
    };
    events.loaded = [this, call, progress, transaction, started, shown](uint32_t windowId) {
        // Without a progress service, or when the driver never reported a start (as when spawning
        // failed), the reply is sent at once and no progress verb is called.
        if (!progress || !*started) {
            Reply(call, NumberReply(windowId));
            if (progress) {
                progress->deleteLater();
            }
            return;
        }
        // Queued behind BeginProgress and SetProgressRange, so the id is read after they finish,
        // even when loaded fires right after started.
        progress->Then([=, this] {
            const std::string id = std::to_string(*transaction);
            progress->Request("WWW_MakingProgress", id + "," + QuoteText("Done") + ",100");
            progress->Poke("WWW_EndProgress", id);
            // The URL echo item is the shown address, the type text/html, the window number, and
            // an empty last field.
            progress->Poke("WWW_URLEcho",
                           QuoteText(shown) + "," + QuoteText("text/html") + "," + std::to_string(windowId) + ",");
            // The OpenURL reply waits until every progress call queued above has been answered or
            // has hit its 10-second timeout. Only then is the caller object deleted.
            progress->Then([this, call, progress, windowId] {
                Reply(call, NumberReply(windowId));
                progress->deleteLater();
            });
        });
    };
    // The driver may call started and loaded before this call returns, so everything they use must
    // be set up beforehand.
    m_driver->OpenUrl(address, window, events);
}

bool CBridgeService::Poke(uint conversation, const QByteArray&, const QByteArray&) {
    // Called only for the error reply it sends on a foreign or unknown conversation; every poke is
    // refused either way.
    IsCallersConversation(conversation);
    return false; // the browser's side takes no pokes
}

void CBridgeService::Disconnect(uint conversation) {
    // Only the caller that owns a conversation, or a local caller, can end it.
    if (IsCallersConversation(conversation)) {
        m_conversations.erase(conversation);
    }
}

// The bus name is worked out once. When it is empty, every queued call finishes at once without
// touching the bus.
CProgressCaller::CProgressCaller(QDBusConnection bus, std::string service, QObject* parent)
    : QObject(parent), m_bus(std::move(bus)), m_service(std::move(service)),
      m_busName(QString::fromStdString(fw::DdeServiceToBusName(m_service))) {}

void CProgressCaller::Then(std::function<void()> step) {
    // A step is wrapped as a queue item that runs it and then moves straight on to the next item.
    m_queue.push_back([step = std::move(step)](std::function<void()> done) {
        step();
        done();
    });
    // When nothing is running, the queue starts at once, so a Then on an idle caller runs its step
    // inside this call.
    if (!m_bRunning) {
        Next();
    }
}

void CProgressCaller::Next() {
    if (m_queue.empty()) {
        m_bRunning = false;
        return;
    }
    m_bRunning = true;
    // The item is taken off the queue before it runs, because running it may queue more items and
    // call Next again.
    auto step = std::move(m_queue.front());
    m_queue.erase(m_queue.begin());
    // Next continues through the done callback. Items that finish synchronously (Then steps, or
    // calls without a bus name) therefore run back to back in one call chain.
    step([this] { Next(); });
}

void CProgressCaller::Call(const std::string& topic,
                           std::function<void(uint conversation, std::function<void()> done)> body) {
    m_queue.push_back([this, topic, body = std::move(body)](std::function<void()> done) {
        if (m_busName.isEmpty()) {
            done();
            return;
        }
        // Each verb gets a conversation of its own: Connect, then the body's call, then
        // Disconnect, all sent to the /dde object of the progress service.
        QDBusMessage connect = QDBusMessage::createMethodCall(m_busName, kPath, kInterface, "Connect");
        connect << QString::fromStdString(m_service) << QString::fromStdString(topic);
        auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(connect, kProgressTimeoutMs), this);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this,
                         [this, body, done](QDBusPendingCallWatcher* w) {
                             w->deleteLater();
                             const QDBusPendingReply<uint> reply = *w;
                             // An error, a timeout or a conversation of 0 skips the body and the
                             // Disconnect; the queue simply moves on.
                             const uint conversation = reply.isValid() ? reply.value() : 0;
                             if (conversation == 0) {
                                 done();
                                 return;
                             }
                             body(conversation, [this, conversation, done] {
                                 QDBusMessage bye =
                                     QDBusMessage::createMethodCall(m_busName, kPath, kInterface, "Disconnect");
                                 bye << conversation;
                                 // Disconnect is sent without waiting for its answer, and the
                                 // queue moves on at once.
                                 m_bus.send(bye);
                                 done();
                             });
                         });
    });
    if (!m_bRunning) {
        Next();
    }
}

void CProgressCaller::Request(const std::string& topic, const std::string& item, std::function<void(QByteArray)> then) {
    Call(topic, [this, item, then](uint conversation, std::function<void()> done) {
        QDBusMessage request = QDBusMessage::createMethodCall(m_busName, kPath, kInterface, "Request");
        request << conversation << Bytes(item);
        auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(request, kProgressTimeoutMs), this);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this,
                         [then, done](QDBusPendingCallWatcher* w) {
                             w->deleteLater();
                             const QDBusPendingReply<QByteArray> reply = *w;
                             if (then) {
                                 // A failed or timed-out request hands an empty array to then;
                                 // BeginProgress's handler ignores it because the size is not 4.
                                 then(reply.isValid() ? reply.value() : QByteArray());
                             }
                             done();
                         });
    });
}

void CProgressCaller::Poke(const std::string& topic, const std::string& item) {
    Call(topic, [this, item](uint conversation, std::function<void()> done) {
        QDBusMessage poke = QDBusMessage::createMethodCall(m_busName, kPath, kInterface, "Poke");
        // The item is sent with an empty data array, matching the three arguments of the Poke
        // slot.
        poke << conversation << Bytes(item) << QByteArray();
        auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(poke, kProgressTimeoutMs), this);
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, this, [done](QDBusPendingCallWatcher* w) {
            // The poke's answer is ignored. Only its arrival, or its timeout, lets the queue
            // continue.
            w->deleteLater();
            done();
        });
    });
}

} // namespace bridge

#include "tools/bridge/firefoxdriver.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "tools/bridge/items.h"

namespace bridge {

namespace {

// Window ids for Firefox: its windows are not told apart, the one it started stands for all of them.
constexpr uint32_t kOnlyWindow = 1;
// A browser that stops answering must not hold the verb past the caller's own wait.
constexpr int kRequestTimeoutMs = 5000;
// A larger length prefix is no packet this bridge asks for.
constexpr qsizetype kMaxPacket = 64 * 1024 * 1024;

} // namespace

CFirefoxRemote::~CFirefoxRemote() {
    m_notifier.reset();
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

bool CFirefoxRemote::Open(const std::string& socketPath) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socketPath.empty() || socketPath.size() >= sizeof address.sun_path) {
        return false;
    }
    std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
    m_fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0 || ::connect(m_fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        return false;
    }
    m_notifier = std::make_unique<QSocketNotifier>(m_fd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { OnReadable(); });
    m_timeout.setSingleShot(true);
    connect(&m_timeout, &QTimer::timeout, this, [this] { Fail(); });
    m_timeout.start(kRequestTimeoutMs); // for the greeting
    return true;
}

void CFirefoxRemote::Request(const QJsonObject& packet, Reply reply) {
    m_queue.emplace_back(packet, std::move(reply));
    SendNext();
}

void CFirefoxRemote::SendNext() {
    if (m_bFailed) {
        auto queue = std::move(m_queue);
        m_queue.clear();
        for (auto& [packet, reply] : queue) {
            QTimer::singleShot(0, this, [reply = std::move(reply)] { reply({}, false); });
        }
        return;
    }
    if (!m_bGreeted || !m_waitingFor.isEmpty() || m_queue.empty()) {
        return;
    }
    const QByteArray json = QJsonDocument(m_queue.front().first).toJson(QJsonDocument::Compact);
    const QByteArray bytes = QByteArray::number(json.size()) + ':' + json;
    m_waitingFor = m_queue.front().first["to"].toString();
    m_timeout.start(kRequestTimeoutMs);
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::send(m_fd, p, static_cast<size_t>(left), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            Fail();
            return;
        }
        p += n;
        left -= n;
    }
}

void CFirefoxRemote::Fail() {
    if (m_bFailed) {
        return;
    }
    m_bFailed = true;
    m_timeout.stop();
    m_notifier.reset();
    m_waitingFor.clear();
    SendNext(); // everyone waiting hears "no answer"
}

void CFirefoxRemote::OnReadable() {
    char buffer[65536];
    const ssize_t n = ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
        return;
    }
    if (n <= 0) {
        Fail(); // the browser closed the connection
        return;
    }
    m_pending.append(buffer, n);
    while (!m_bFailed) {
        const qsizetype colon = m_pending.indexOf(':');
        if (colon < 0) {
            if (m_pending.size() > 20) {
                Fail(); // no length prefix is that long
            }
            return;
        }
        bool isNumber = false;
        const qsizetype length = m_pending.left(colon).toLongLong(&isNumber);
        if (!isNumber || length < 0 || length > kMaxPacket) {
            Fail(); // not a packet this bridge understands (bulk data is never asked for)
            return;
        }
        if (m_pending.size() < colon + 1 + length) {
            return;
        }
        const QJsonDocument doc = QJsonDocument::fromJson(m_pending.mid(colon + 1, length));
        m_pending.remove(0, colon + 1 + length);
        if (doc.isObject()) {
            OnPacket(doc.object());
        }
    }
}

void CFirefoxRemote::OnPacket(const QJsonObject& packet) {
    if (!m_bGreeted) {
        // The root actor speaks first.
        m_bGreeted = packet["from"].toString() == "root";
        m_timeout.stop();
        SendNext();
        return;
    }
    // Events carry a type; answers (and errors) to the request sent come from the actor asked.
    if (m_waitingFor.isEmpty() || packet["from"].toString() != m_waitingFor ||
        (packet.contains("type") && !packet.contains("error"))) {
        return;
    }
    m_timeout.stop();
    m_waitingFor.clear();
    Reply reply = std::move(m_queue.front().second);
    m_queue.pop_front();
    reply(packet, !packet.contains("error"));
    SendNext();
}

CFirefoxDriver::CFirefoxDriver(std::string program, QStringList arguments)
    : CProgramDriver(std::move(program), std::move(arguments), true) {}

CFirefoxDriver::~CFirefoxDriver() {
    if (!m_socketPath.empty()) {
        ::unlink(m_socketPath.c_str());
    }
    if (!m_socketFolder.empty()) {
        ::rmdir(m_socketFolder.c_str());
    }
}

std::string CFirefoxDriver::UserPreferences() {
    // Firefox starts the debugging server only with both of the first two; no prompt, since nobody but
    // this user can reach the socket.
    return "// Written by quorrel-browser at each start: its debugging server, on a private socket.\n"
           "user_pref(\"devtools.debugger.remote-enabled\", true);\n"
           "user_pref(\"devtools.chrome.enabled\", true);\n"
           "user_pref(\"devtools.debugger.prompt-connection\", false);\n"
           "user_pref(\"browser.shell.checkDefaultBrowser\", false);\n";
}

bool CFirefoxDriver::PrepareStart(std::vector<std::string>& firstArguments) {
    const std::string prefsPath = Profile() + "/user.js";
    if (FILE* prefs = std::fopen(prefsPath.c_str(), "we")) {
        const std::string text = UserPreferences();
        const bool written = std::fwrite(text.data(), 1, text.size(), prefs) == text.size();
        if (std::fclose(prefs) != 0 || !written) {
            return true; // Firefox still opens addresses; only the read-back is lost
        }
    } else {
        return true;
    }
    // A fresh folder only this user can enter: the socket inside it is then theirs alone.
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string pattern = (runtime && runtime[0] == '/' ? std::string(runtime) : std::string("/tmp")) +
                          "/quorrel-firefox-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        return true;
    }
    m_socketFolder = pattern;
    m_socketPath = m_socketFolder + "/debugger.socket";
    if (m_socketPath.size() >= sizeof(sockaddr_un::sun_path)) {
        ::rmdir(m_socketFolder.c_str());
        m_socketFolder.clear();
        m_socketPath.clear();
        return true;
    }
    firstArguments = {"--start-debugger-server", m_socketPath};
    return true;
}

void CFirefoxDriver::LastTab(std::function<void(CFirefoxRemote*, QJsonObject, QJsonObject)> done) {
    auto* remote = new CFirefoxRemote;
    remote->setParent(this);
    if (!remote->Open(m_socketPath)) {
        delete remote;
        done(nullptr, {}, {});
        return;
    }
    remote->Request({{"to", "root"}, {"type", "listTabs"}}, [remote, done = std::move(done)](
                                                                const QJsonObject& answer, bool ok) {
        const QJsonArray tabs = answer["tabs"].toArray();
        // Firefox marks the selected tab of the window used last.
        QJsonObject chosen = ok && !tabs.isEmpty() ? tabs.last().toObject() : QJsonObject();
        for (const QJsonValue& tab : tabs) {
            if (tab.toObject()["selected"].toBool()) {
                chosen = tab.toObject();
            }
        }
        if (chosen.isEmpty()) {
            done(remote, {}, {});
            return;
        }
        // The tab's page: its own title (the tab's falls back to the address) and its address
        // as the address bar shows it (the tab's is an error page's own when loading failed).
        remote->Request({{"to", chosen["actor"]}, {"type", "getTarget"}},
                        [remote, done, chosen](const QJsonObject& target, bool targetOk) {
                            done(remote, chosen, targetOk ? target["frame"].toObject() : QJsonObject());
                        });
    });
}

void CFirefoxDriver::Activate(uint32_t windowId, std::function<void(uint32_t)> done) {
    if (windowId != kLastWindow && windowId != kOnlyWindow) {
        done(0);
        return;
    }
    LastTab([done = std::move(done)](CFirefoxRemote* remote, const QJsonObject&, const QJsonObject& frame) {
        if (!remote) {
            done(kOnlyWindow); // no debugging server: the window is still there, only not raised
            return;
        }
        if (frame["actor"].toString().isEmpty()) {
            remote->deleteLater();
            done(kOnlyWindow);
            return;
        }
        remote->Request({{"to", frame["actor"]}, {"type", "focus"}},
                        [remote, done](const QJsonObject&, bool) {
                            remote->deleteLater();
                            done(kOnlyWindow);
                        });
    });
}

void CFirefoxDriver::GetWindowInfo(std::function<void(std::string, std::string)> done) {
    LastTab(
        [done = std::move(done)](CFirefoxRemote* remote, const QJsonObject& tab, const QJsonObject& frame) {
            if (remote) {
                remote->deleteLater();
            }
            if (tab.isEmpty()) {
                done({}, {});
                return;
            }
            const QJsonObject& page = frame.contains("url") ? frame : tab;
            done(StripUserInfo(page["url"].toString().toStdString()), page["title"].toString().toStdString());
        });
}

} // namespace bridge

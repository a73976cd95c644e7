/*
 * Runs a browser as a child process and drives it through its remote debugging pipe: requests go
 * to the child's descriptor 3 and answers and events come back on 4, each a JSON object ended by a
 * NUL byte. Send numbers every request and keeps its reply callback in m_replies. OnReadable
 * gathers bytes, splits them at the NULs and hands each object to OnMessage, which runs the
 * matching reply or ends a page-load wait held in m_loadWaits by session. OpenUrl, Navigate,
 * Activate and GetWindowInfo are chains of such callbacks: list the page targets, attach for a
 * session, act, detach. Gone, reached on a failed write or end of file, answers every pending
 * reply with failure, ends the browser's process group and emits finished; m_lastTarget and
 * m_windowTargets steer which tab and window later calls reuse.
 */
#include "tools/bridge/chromiumdriver.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <cerrno>

#include "tools/bridge/items.h"

// Declared for posix_spawnp, which passes the bridge's own environment to the browser.
extern char** environ;

namespace bridge {

namespace {

// A page load that never ends must still end the verb before the caller's own wait (60 s) runs out.
constexpr int kLoadTimeoutMs = 25000;

// Pages that hold nothing of the user's; OpenUrl loads into such a tab rather than opening
// another.
bool IsBlankPage(const QString& url) {
    return url.isEmpty() || url == "about:blank" || url.startsWith("chrome://newtab") ||
           url.startsWith("chrome://new-tab-page");
}

} // namespace

// Only stores the program and the extra arguments; nothing runs until Start.
CChromiumDriver::CChromiumDriver(std::string program, QStringList arguments)
    : m_program(std::move(program)), m_arguments(std::move(arguments)) {}

CChromiumDriver::~CChromiumDriver() {
    // The notifier goes first, so no read can be signalled on a descriptor that is closed next.
    m_notifier.reset();
    if (m_writeFd >= 0) {
        ::close(m_writeFd);
    }
    if (m_readFd >= 0) {
        ::close(m_readFd);
    }
    // If the browser still runs, its whole process group is killed and the child reaped; after
    // Gone that has been done already.
    if (m_pid > 0 && !m_bGone) {
        ::kill(-m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, 0);
    }
}

// Fixed switches come first, --no-sandbox only for root, then the caller's extra ones, and
// about:blank last as the start page. Without root and with one extra switch the list holds 10
// entries. Start puts the program in front as argv[0].
std::vector<std::string> CChromiumDriver::BrowserArguments(const std::string& profile, const QStringList& extra,
                                                           bool asRoot) {
    std::vector<std::string> args = {
        "--remote-debugging-pipe",
        "--user-data-dir=" + profile,
        // Nothing the user did not ask for goes out on the network, so a closed network stays quiet.
        "--no-first-run",
        "--no-default-browser-check",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--disable-quic",
    };
    if (asRoot) {
        args.push_back("--no-sandbox"); // the browser refuses to start as root without it
    }
    for (const QString& a : extra) {
        args.push_back(a.toStdString());
    }
    args.push_back("about:blank");
    return args;
}

bool CChromiumDriver::Start() {
    // An empty folder name means no profile folder could be had, so nothing is started.
    const std::string profile = ProfileFolder("chromium-profile");
    if (profile.empty()) {
        return false;
    }
    int toBrowser[2];
    int fromBrowser[2];
    // Close-on-exec keeps the bridge's ends out of the child. The child gets only the copies
    // placed on 3 and 4, and a descriptor made by dup2 does not keep that flag.
    if (::pipe2(toBrowser, O_CLOEXEC) != 0) {
        return false;
    }
    if (::pipe2(fromBrowser, O_CLOEXEC) != 0) {
        ::close(toBrowser[0]);
        ::close(toBrowser[1]);
        return false;
    }
    // Move the child's ends clear of 3 and 4 so that placing them there cannot overwrite each other.
    const int childIn = ::fcntl(toBrowser[0], F_DUPFD_CLOEXEC, 10);
    const int childOut = ::fcntl(fromBrowser[1], F_DUPFD_CLOEXEC, 10);
    ::close(toBrowser[0]);
    ::close(fromBrowser[1]);
    // The bridge keeps the write end towards the browser and the read end from it.
    m_writeFd = toBrowser[1];
    m_readFd = fromBrowser[0];

    std::vector<std::string> args = BrowserArguments(profile, m_arguments, ::geteuid() == 0);
    args.insert(args.begin(), m_program);
    // These pointers point into args, which has to live until posix_spawnp returns.
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, childIn, 3);
    posix_spawn_file_actions_adddup2(&actions, childOut, 4);
    // The browser's own chatter (bus, GPU, updates) is not the user's business; the bridge says what matters.
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    // Its own process group, so that stopping the bridge can end the browser's helpers too.
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    // Group 0 makes the child the leader of a new group whose id is its pid, so kill(-m_pid)
    // reaches its helpers too.
    posix_spawnattr_setpgroup(&attr, 0);
    // After the spawn the parent closes its copies of the child's ends. Once the browser exits
    // nothing else holds the pipe open, and the read sees end of file.
    const int rc = ::posix_spawnp(&m_pid, m_program.c_str(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    ::close(childIn);
    ::close(childOut);
    if (rc != 0) {
        // m_pid -1 keeps the destructor and Gone from signalling a process that never started.
        m_pid = -1;
        return false;
    }
    ::fcntl(m_readFd, F_SETFL, ::fcntl(m_readFd, F_GETFL) | O_NONBLOCK);
    // The read end has just been made non-blocking, so OnReadable can read until EAGAIN without
    // stalling the event loop.
    m_notifier = std::make_unique<QSocketNotifier>(m_readFd, QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, [this] { OnReadable(); });
    // The first round trip: ready is emitted only once the browser answers, and a failed answer
    // closes it.
    Send("Browser.getVersion", {}, [this](const QJsonObject&, bool ok) {
        if (ok) {
            emit ready();
        } else {
            Close();
        }
    });
    return true;
}

void CChromiumDriver::Send(const QString& method, const QJsonObject& params, Reply reply, const QString& session) {
    // When the browser is gone or never started, the failure is posted for a later turn of the
    // event loop, so the caller's reply never runs before Send has returned.
    if (m_bGone || m_writeFd < 0) {
        if (reply) {
            QTimer::singleShot(0, this, [reply] { reply({}, false); });
        }
        return;
    }
    // Each message takes the next id; OnMessage finds the reply by it.
    const int id = m_nextId++;
    QJsonObject message{{"id", id}, {"method", method}, {"params", params}};
    if (!session.isEmpty()) {
        message["sessionId"] = session;
    }
    QByteArray bytes = QJsonDocument(message).toJson(QJsonDocument::Compact);
    // The NUL ends the message on the pipe; OnReadable splits at it.
    bytes.append('\0');
    if (reply) {
        // Stored before the write, so that if the write fails, Gone answers this reply too.
        m_replies[id] = std::move(reply);
    }
    const char* p = bytes.constData();
    qsizetype left = bytes.size();
    // A write may take only part of the bytes; the loop goes on from where it stopped and retries
    // after a signal.
    while (left > 0) {
        const ssize_t n = ::write(m_writeFd, p, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // An error, or a write of nothing, means the pipe is broken.
        if (n <= 0) {
            Gone();
            return;
        }
        p += n;
        left -= n;
    }
}

void CChromiumDriver::OnReadable() {
    char buffer[65536];
    while (true) {
        // Reads until the pipe is empty; 0 bytes means end of file, and any error other than a
        // signal or an empty pipe ends the driver as well.
        const ssize_t n = ::read(m_readFd, buffer, sizeof buffer);
        if (n > 0) {
            m_pending.append(buffer, n);
            continue;
        }
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        }
        Gone(); // end of file: the browser has gone
        return;
    }
    qsizetype end;
    // Each NUL ends a message, and a tail without one waits in m_pending for the next read. With
    // "A\0B" pending, A is handled and "B" kept.
    while ((end = m_pending.indexOf('\0')) >= 0) {
        const QByteArray one = m_pending.left(end);
        m_pending.remove(0, end + 1);
        const QJsonDocument doc = QJsonDocument::fromJson(one);
        // Text that does not parse to an object is dropped.
        if (doc.isObject()) {
            OnMessage(doc.object());
        }
        // A callback may have ended the driver; the remaining messages are then not handled.
        if (m_bGone) {
            return;
        }
    }
}

void CChromiumDriver::OnMessage(const QJsonObject& message) {
    // A message with an id answers a request; one without is an event.
    if (message.contains("id")) {
        const auto it = m_replies.find(message["id"].toInt());
        if (it == m_replies.end()) {
            return;
        }
        // The reply is moved out and erased before the call, so the callback may Send again
        // without the map changing under the entry being run. An id with no stored reply, as for a
        // request sent with a null reply, is ignored.
        Reply reply = std::move(it->second);
        m_replies.erase(it);
        // ok is false exactly when the message carries an error.
        reply(message["result"].toObject(), !message.contains("error"));
        return;
    }
    const QString method = message["method"].toString();
    // The main frame's id is its target's; a page that fails never fires its load event but stops loading.
    if (method == "Page.loadEventFired" ||
        (method == "Page.frameStoppedLoading" && !message["params"].toObject()["frameId"].toString().isEmpty() &&
         m_mainFrames.count(message["sessionId"].toString()) &&
         m_mainFrames[message["sessionId"].toString()] == message["params"].toObject()["frameId"].toString())) {
        // A load ends the wait of the session the event came on. A frame that stops loading counts
        // only if it is the main frame recorded for that session, so a subframe stopping does not.
        const auto it = m_loadWaits.find(message["sessionId"].toString());
        if (it != m_loadWaits.end()) {
            auto done = std::move(it->second);
            m_loadWaits.erase(it);
            done();
        }
    }
}

void CChromiumDriver::Gone() {
    // Runs once, however many paths lead here.
    if (m_bGone) {
        return;
    }
    m_bGone = true;
    m_notifier.reset();
    // Everyone still waiting hears "no answer" before the bridge goes.
    auto replies = std::move(m_replies);
    m_replies.clear();
    for (auto& [id, reply] : replies) {
        reply({}, false);
    }
    auto waits = std::move(m_loadWaits);
    m_loadWaits.clear();
    // Each wait's finish runs with no load, so its caller still hears loaded.
    for (auto& [session, done] : waits) {
        done();
    }
    // The loop gives the browser up to 50 × 20 ms = 1 s to exit before the group is killed; the
    // last waitpid reaps without blocking.
    if (m_pid > 0) {
        // The pipe closes as the browser exits; give it a moment before its helpers are ended.
        for (int i = 0; i < 50 && ::waitpid(m_pid, nullptr, WNOHANG) == 0; ++i) {
            ::usleep(20000);
        }
        ::kill(-m_pid, SIGKILL);
        ::waitpid(m_pid, nullptr, WNOHANG);
    }
    emit finished();
}

// Asks the browser to close. If the driver is not gone five seconds later, the group is killed;
// the pipe then ends and Gone follows.
void CChromiumDriver::Close() {
    if (m_bGone) {
        return;
    }
    Send("Browser.close", {}, nullptr);
    QTimer::singleShot(5000, this, [this] {
        if (!m_bGone && m_pid > 0) {
            ::kill(-m_pid, SIGKILL);
        }
    });
}

// Keeps only page targets and leaves out developer-tools pages. On failure the result is empty, so
// done gets an empty list.
void CChromiumDriver::PageTargets(std::function<void(std::vector<QJsonObject>)> done) {
    Send("Target.getTargets", {}, [done = std::move(done)](const QJsonObject& result, bool) {
        std::vector<QJsonObject> pages;
        for (const QJsonValue& v : result["targetInfos"].toArray()) {
            const QJsonObject info = v.toObject();
            if (info["type"].toString() == "page" && !info["url"].toString().startsWith("devtools://")) {
                pages.push_back(info);
            }
        }
        done(std::move(pages));
    });
}

void CChromiumDriver::WindowOf(const QString& targetId, std::function<void(uint32_t)> done) {
    Send("Browser.getWindowForTarget", {{"targetId", targetId}},
         [done = std::move(done)](const QJsonObject& result, bool ok) {
             // 0 stands for "no window" when the lookup fails.
             done(ok ? static_cast<uint32_t>(result["windowId"].toInteger()) : 0);
         });
}

// kNewWindow opens a new window; otherwise the page used last, or else the first page, decides. No
// page at all opens a new window, a blank page is navigated in place, and any other page gets a
// new tab in its window. If creating a target fails, loaded(0) is called and started is not.
void CChromiumDriver::OpenUrl(const std::string& address, uint32_t windowId, LoadEvents events) {
    auto inNewTarget = [this, address, events](bool newWindow) {
        QJsonObject params{{"url", "about:blank"}};
        if (newWindow) {
            params["newWindow"] = true;
        }
        Send("Target.createTarget", params, [this, address, events](const QJsonObject& result, bool ok) {
            if (!ok) {
                events.loaded(0);
                return;
            }
            Navigate(result["targetId"].toString(), address, events);
        });
    };
    if (windowId == kNewWindow) {
        inNewTarget(true);
        return;
    }
    PageTargets([this, address, events, inNewTarget](std::vector<QJsonObject> pages) {
        // Points into pages, which lives for the rest of this callback.
        const QJsonObject* last = nullptr;
        for (const QJsonObject& page : pages) {
            if (page["targetId"].toString() == m_lastTarget) {
                last = &page;
            }
        }
        if (!last && !pages.empty()) {
            last = &pages.front();
        }
        if (!last) {
            inNewTarget(true); // the user closed every window
        } else if (IsBlankPage((*last)["url"].toString())) {
            Navigate((*last)["targetId"].toString(), address, events); // the start page is used, not kept
        } else {
            inNewTarget(false); // a new tab opens in the window used last
        }
    });
}

// Attaches with a flattened session, finds the target's window, enables page events, then
// navigates. started(window) and loaded(window) are each reported once; finish detaches, brings
// the tab forward and records it as that window's target. A failed attach calls loaded(0).
void CChromiumDriver::Navigate(const QString& targetId, const std::string& address, LoadEvents events) {
    NoteUsed(targetId);
    Send("Target.attachToTarget", {{"targetId", targetId}, {"flatten", true}},
         [this, targetId, address, events](const QJsonObject& result, bool ok) {
             if (!ok) {
                 events.loaded(0);
                 return;
             }
             const QString session = result["sessionId"].toString();
             WindowOf(targetId, [this, targetId, address, events, session](uint32_t window) {
                 // Started, then loaded, each once, whatever order the browser's messages come in.
                 auto state = std::make_shared<int>(0); // 1: started told, 2: finished
                 // state is shared by every copy of start and finish. A late load event, or the
                 // timeout after finish, therefore does nothing.
                 auto start = [events, window, state] {
                     if (*state == 0) {
                         *state = 1;
                         if (events.started) {
                             events.started(window);
                         }
                     }
                 };
                 auto finish = [this, targetId, session, events, window, state, start] {
                     if (*state == 2) {
                         return;
                     }
                     start();
                     *state = 2;
                     m_loadWaits.erase(session);
                     m_mainFrames.erase(session);
                     m_windowTargets[window] = targetId;
                     Send("Target.detachFromTarget", {{"sessionId", session}}, nullptr);
                     Send("Target.activateTarget", {{"targetId", targetId}}, nullptr);
                     events.loaded(window);
                 };
                 // Page events flow only once the enabling is answered; navigating earlier could miss the load.
                 Send(
                     "Page.enable", {},
                     [this, targetId, address, session, start, finish](const QJsonObject&, bool) {
                         // The wait and the main frame are registered before navigating, so a load
                         // that ends quickly is still caught.
                         m_loadWaits[session] = finish;
                         m_mainFrames[session] = targetId;
                         Send(
                             "Page.navigate", {{"url", QString::fromStdString(address)}},
                             [start, finish](const QJsonObject& nav, bool navOk) {
                                 start();
                                 // A failed navigation, or one with an error text, will never fire
                                 // a load event, so it finishes now.
                                 if (!navOk || !nav["errorText"].toString().isEmpty()) {
                                     finish(); // nothing will load
                                 }
                             },
                             session);
                     },
                     session);
                 // The timeout runs from the moment the window is known and ends the wait if no
                 // load event comes. With this as context, it is dropped if the driver is
                 // destroyed.
                 QTimer::singleShot(kLoadTimeoutMs, this, finish);
             });
         });
}

// Finds every page's window, then brings one page forward and gives its window to done. done gets
// 0 if there are no pages or no page in the window asked for.
void CChromiumDriver::Activate(uint32_t windowId, std::function<void(uint32_t)> done) {
    PageTargets([this, windowId, done = std::move(done)](std::vector<QJsonObject> pages) {
        if (pages.empty()) {
            done(0);
            return;
        }
        // Each page's window, then the one asked for (or the page used last) comes to the front.
        auto windows = std::make_shared<std::vector<uint32_t>>(pages.size(), 0);
        // Counts the answers still to come; the last one to arrive makes the choice.
        auto left = std::make_shared<size_t>(pages.size());
        for (size_t i = 0; i < pages.size(); ++i) {
            WindowOf(pages[i]["targetId"].toString(), [=, this](uint32_t window) {
                (*windows)[i] = window;
                if (--*left != 0) {
                    return;
                }
                size_t chosen = pages.size();
                const QString lastInWindow = m_windowTargets.count(windowId) ? m_windowTargets[windowId] : QString();
                for (size_t j = 0; j < pages.size(); ++j) {
                    const QString id = pages[j]["targetId"].toString();
                    // kLastWindow chooses the page used last, or failing that the first page. For
                    // a given window, the first page in it is chosen, then replaced by the page
                    // remembered for that window. With pages A and B in window 7 and B remembered,
                    // A is taken first and then B.
                    if (windowId == kLastWindow ? id == m_lastTarget
                                                : ((*windows)[j] == windowId &&
                                                   (chosen == pages.size() || id == lastInWindow))) {
                        chosen = j;
                    }
                }
                if (chosen == pages.size()) {
                    if (windowId != kLastWindow) {
                        done(0); // no such window
                        return;
                    }
                    chosen = 0;
                }
                const QString target = pages[chosen]["targetId"].toString();
                NoteUsed(target);
                // The chosen page becomes the one remembered for its window.
                m_windowTargets[(*windows)[chosen]] = target;
                Send("Target.activateTarget", {{"targetId", target}}, nullptr);
                done((*windows)[chosen]);
            });
        }
    });
}

// Asks each page for its focus, visibility and title, then gives done the address and title of the
// best page. With no pages, done gets two empty strings.
void CChromiumDriver::GetWindowInfo(std::function<void(std::string, std::string)> done) {
    PageTargets([this, done = std::move(done)](std::vector<QJsonObject> pages) {
        if (pages.empty()) {
            done({}, {});
            return;
        }
        // The tab with the keyboard focus wins; then a tab in view; the page opened last breaks ties.
        auto scores = std::make_shared<std::vector<int>>(pages.size(), 0);
        // The page's own title: the target's falls back to the address when the page has none.
        auto titles = std::make_shared<std::vector<std::string>>(pages.size());
        auto left = std::make_shared<size_t>(pages.size());
        // Each page scores its value × 2, plus 1 if it was used last, so focus (2) or being in
        // view (1) outweighs being used last. A focused page in view scores 6; a page in view that
        // was used last scores 3. On equal scores the earlier page stays.
        auto decide = [=, this] {
            size_t best = 0;
            for (size_t j = 0; j < pages.size(); ++j) {
                const int score = (*scores)[j] * 2 + (pages[j]["targetId"].toString() == m_lastTarget ? 1 : 0);
                const int bestScore =
                    (*scores)[best] * 2 + (pages[best]["targetId"].toString() == m_lastTarget ? 1 : 0);
                if (score > bestScore) {
                    best = j;
                }
            }
            // The address goes through StripUserInfo before it is handed out.
            done(StripUserInfo(pages[best]["url"].toString().toStdString()), (*titles)[best]);
        };
        for (size_t i = 0; i < pages.size(); ++i) {
            Send("Target.attachToTarget", {{"targetId", pages[i]["targetId"].toString()}, {"flatten", true}},
                 [=, this](const QJsonObject& attached, bool ok) {
                     const QString session = attached["sessionId"].toString();
                     // A page that cannot be attached keeps score 0 and an empty title, but still
                     // counts down.
                     if (!ok) {
                         if (--*left == 0) {
                             decide();
                         }
                         return;
                     }
                     Send(
                         "Runtime.evaluate",
                         {{"expression", "[(document.hasFocus() ? 2 : 0) + (document.visibilityState == 'visible' ? 1 : 0), "
                                         "document.title]"},
                          {"returnByValue", true}},
                         [=, this](const QJsonObject& eval, bool) {
                             // If evaluation fails the array is empty, and at() out of range gives
                             // an undefined value, so the score becomes 0 and the title empty.
                             const QJsonArray value = eval["result"].toObject()["value"].toArray();
                             (*scores)[i] = value.at(0).toInt();
                             (*titles)[i] = value.at(1).toString().toStdString();
                             Send("Target.detachFromTarget", {{"sessionId", session}}, nullptr);
                             if (--*left == 0) {
                                 decide();
                             }
                         },
                         session);
                 });
        }
    });
}

} // namespace bridge

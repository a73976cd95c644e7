#pragma once
// What the bridge asks of a browser, whichever its remote control: start it, open an address, bring a
// window to the front, tell the page the user used last. Answers come back through callbacks on the
// bridge's event loop; finished() says the browser is gone.
#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>

namespace bridge {

constexpr uint32_t kLastWindow = 0xFFFFFFFFu; // the window the user used last
constexpr uint32_t kNewWindow = 0;

// What happens while a page loads, for the progress calls of the verbs.
struct LoadEvents {
    std::function<void(uint32_t windowId)> started;        // the browser took the address
    std::function<void(uint32_t windowId)> loaded;         // the page is in; the window holding it
};

class CBrowserDriver : public QObject {
    Q_OBJECT
public:
    ~CBrowserDriver() override = default;
    // Starts the browser; ready() is emitted once it answers, finished() if it never does.
    virtual bool Start() = 0;
    virtual void OpenUrl(const std::string& address, uint32_t windowId, LoadEvents events) = 0;
    virtual void Activate(uint32_t windowId, std::function<void(uint32_t)> done) = 0;
    // Address and title of the tab the user used last; empty when the browser cannot tell.
    virtual void GetWindowInfo(std::function<void(std::string address, std::string title)> done) = 0;
    // Ends the browser (the bridge is asked to stop).
    virtual void Close() = 0;

signals:
    void ready();
    void finished();
};

enum class BrowserKind { Chromium, Firefox, Other };
BrowserKind KindOfBrowser(const std::string& program);

// The folder of Quorrel's own browser profiles under $XDG_DATA_HOME/quorrel (made 0700); empty on failure.
std::string ProfileFolder(const std::string& name);

std::unique_ptr<CBrowserDriver> MakeDriver(const std::string& program, const QStringList& arguments);

} // namespace bridge

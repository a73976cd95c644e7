#pragma once
// A browser without a remote control the bridge speaks: started with the address as its argument.
// Firefox gets a profile of Quorrel's own and --new-window or --new-tab, which its running instance
// takes over. The bridge cannot see its pages, so the page the user used last is unknown (empty).
#include <QTimer>
#include <set>
#include <string>

#include "tools/bridge/driver.h"

namespace bridge {

class CProgramDriver : public CBrowserDriver {
    Q_OBJECT
public:
    CProgramDriver(std::string program, QStringList arguments, bool isFirefox);
    ~CProgramDriver() override;

    bool Start() override;
    void OpenUrl(const std::string& address, uint32_t windowId, LoadEvents events) override;
    void Activate(uint32_t windowId, std::function<void(uint32_t)> done) override;
    void GetWindowInfo(std::function<void(std::string, std::string)> done) override;
    void Close() override;

private:
    bool Spawn(const std::vector<std::string>& extra);
    void Reap();

    std::string m_program;
    QStringList m_arguments;
    bool m_bFirefox;
    std::string m_profile;
    std::set<pid_t> m_children;
    QTimer m_reaper;
};

} // namespace bridge

#pragma once
// A browser without a remote control the bridge speaks: started with the address as its argument.
// Firefox gets a profile of Quorrel's own and --new-window or --new-tab, which its running instance
// takes over (CFirefoxDriver adds reading its pages back). For any other program the page the user used
// last is unknown (empty).
#include <QTimer>
#include <set>
#include <string>
#include <vector>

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

protected:
    // Called once the profile is made, before the first start: what that start adds before the
    // program's own arguments.
    virtual bool PrepareStart(std::vector<std::string>& /*firstArguments*/) { return true; }
    const std::string& Profile() const { return m_profile; }

private:
    bool Spawn(const std::vector<std::string>& extra, const std::vector<std::string>& leading = {});
    void Reap();

    std::string m_program;
    QStringList m_arguments;
    bool m_bFirefox;
    std::string m_profile;
    std::set<pid_t> m_children;
    QTimer m_reaper;
};

} // namespace bridge

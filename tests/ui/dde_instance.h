#pragma once
// The program's conversation instance for the ui tests, made once per test program (start-up makes it in
// the real program). Its callback is the program's own, with a record of the topics of the requests and
// pokes it served, so a test can see what a browser told this program.
#include "framework/ddetransport.h"
#include "internet/ddelayer.h"

#include <string>
#include <vector>

namespace cardstest {

inline std::vector<std::string>& ServedTopics() {
    static std::vector<std::string> s_topics;
    return s_topics;
}

inline bool EnsureDdeInstance() {
    if (g_nDdeInstance != 0) {
        return true;
    }
    return fw::DdeInitialize(&g_nDdeInstance, [](unsigned type, unsigned format, fw::HCONV hConv, fw::HSZ hsz1,
                                                 fw::HSZ hsz2, fw::HDDEDATA hData, uintptr_t d1, uintptr_t d2) {
        if (type == fw::XTYP_REQUEST || type == fw::XTYP_POKE) {
            ServedTopics().push_back(fw::DdeQueryString(g_nDdeInstance, hsz1));
        }
        return DdeCallback(type, format, hConv, hsz1, hsz2, hData, d1, d2);
    });
}

} // namespace cardstest

// dde_test_peer: a program on the session bus that plays the browser (or any peer) for the tests of the
// browser conversation. It speaks the protocol through the framework's transport and knows the verbs'
// texts by itself, so the program's encoding is checked against an independent reading.
//
// Server mode (plays the browser):
//   dde_test_peer --service NAME [--log FILE] [--refuse] [--progress]
//                 [--reply TOPIC=TEXT] [--reply-dw TOPIC=N] [--reply-hex TOPIC=HEX]
//                 [--hang TOPIC] [--die TOPIC]
//   --service NAME      holds the service NAME (e.g. Netscape, IExplore) and accepts connects on any topic
//   --log FILE          appends one line per event, flushed at once:
//                         connect SERVICE TOPIC | request TOPIC ITEM | poke TOPIC ITEM | disconnect TOPIC
//                         progress TOPIC REPLY-HEX (a reply the progress service gave, "none" for no data)
//                       ITEM is the item text exactly ("-" for no item); a newline in it is written as \n
//   --refuse            refuses every connect
//   --progress          on WWW_OpenURL, before answering, calls back the progress service named by the
//                       item's seventh field: request WWW_BeginProgress "1,\"Loading\"", poke
//                       WWW_SetProgressRange "1,100", request WWW_MakingProgress "1,\"Half\",50",
//                       request WWW_QueryViewer "\"http://x/\",\"text/plain\"", poke WWW_EndProgress "1"
//   --reply TOPIC=TEXT  answers requests on TOPIC with TEXT and its terminating zero
//   --reply-dw TOPIC=N  answers with the 4-byte little-endian number N
//   --reply-hex TOPIC=H answers with these bytes (hex pairs; empty: no data)
//   --hang TOPIC        never answers a request on TOPIC (the process sleeps until it is killed)
//   --die TOPIC         ends at once (exit status 3) on a request on TOPIC, without answering
//   Without a reply of their own, WWW_Activate and WWW_OpenURL answer the number 1 and WWW_GetWindowInfo
//   "\"http://example.test/\",\"Example\""; every other topic gives no data.
//   Prints "ready" on standard output once the service is held, then serves until killed.
//
// Client mode (plays a browser calling the program):
//   dde_test_peer --client [--timeout MS] OP...
//   connect SERVICE TOPIC   prints "connected" or "refused"
//   request ITEM            prints "data HEX" or "none ERROR" (ERROR: the last error code in hex)
//   poke ITEM DATA          prints "ack" or "nack ERROR"
//   disconnect              ends the conversation, prints "disconnected"
//   Ends with status 0 after the last operation (2 for a bad command line).
#include "framework/ddetransport.h"

#include <QCoreApplication>
#include <QThread>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

struct Options {
    std::string service;
    std::string log;
    bool bRefuse = false;
    bool bProgress = false;
    std::map<std::string, std::string> replies; // topic -> raw reply bytes
    std::set<std::string> hang;
    std::set<std::string> die;
};

Options g_opts;
uint32_t g_inst = 0;
// Topic of each conversation served.
std::map<fw::HCONV, std::string> g_topics;

std::string Hex(const uint8_t* p, size_t n) {
    static const char kHex[] = "0123456789abcdef";
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        s += kHex[p[i] >> 4];
        s += kHex[p[i] & 0xF];
    }
    return s;
}

std::string FromHex(const std::string& hex) {
    std::string s;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        s += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return s;
}

std::string Dw(uint32_t n) {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) {
        s[static_cast<size_t>(i)] = static_cast<char>((n >> (8 * i)) & 0xFF);
    }
    return s;
}

void Log(const std::string& line) {
    if (g_opts.log.empty()) {
        return;
    }
    std::string escaped;
    for (char c : line) {
        escaped += c == '\n' ? std::string("\\n") : std::string(1, c);
    }
    std::ofstream out(g_opts.log, std::ios::app);
    out << escaped << '\n';
}

std::string Text(fw::HSZ hsz) {
    return fw::DdeQueryString(g_inst, hsz);
}

std::string ItemText(fw::HSZ hsz) {
    return hsz ? Text(hsz) : std::string("-");
}

// The n-th comma-separated field (from 1), quotes kept, as the verbs' items are laid out.
std::string Field(const std::string& text, int n) {
    size_t i = 0;
    for (int k = 1; i <= text.size(); ++k) {
        size_t end = i;
        if (end < text.size() && text[end] == '"') {
            ++end;
            while (end < text.size() && !(text[end] == '"' && text[end - 1] != '\\')) {
                ++end;
            }
        }
        end = text.find(',', end);
        if (end == std::string::npos) {
            end = text.size();
        }
        if (k == n) {
            return text.substr(i, end - i);
        }
        i = end + 1;
    }
    return {};
}

void CallRequest(fw::HCONV hConv, const std::string& topic, const std::string& item) {
    const fw::HSZ hszItem = fw::DdeCreateStringHandle(g_inst, item);
    const fw::HDDEDATA hData =
        fw::DdeClientTransaction(nullptr, 0, hConv, hszItem, fw::CF_TEXT, fw::XTYP_REQUEST, 60000, nullptr);
    size_t cb = 0;
    const uint8_t* p = hData ? fw::DdeAccessData(hData, &cb) : nullptr;
    Log("progress " + topic + " " + (p ? Hex(p, cb) : std::string("none")));
    if (hData) {
        fw::DdeFreeDataHandle(hData);
    }
    fw::DdeFreeStringHandle(g_inst, hszItem);
}

void CallPoke(fw::HCONV hConv, const std::string& topic, const std::string& item) {
    const fw::HSZ hszItem = fw::DdeCreateStringHandle(g_inst, item);
    const fw::HDDEDATA ack =
        fw::DdeClientTransaction("", 1, hConv, hszItem, fw::CF_TEXT, fw::XTYP_POKE, 60000, nullptr);
    Log("progress " + topic + " " + (ack ? "ack" : "nack"));
    fw::DdeFreeStringHandle(g_inst, hszItem);
}

// One conversation per verb, as a browser reports its progress.
void CallBack(const std::string& service, const std::string& topic, bool bPoke, const std::string& item) {
    const fw::HSZ hszService = fw::DdeCreateStringHandle(g_inst, service);
    const fw::HSZ hszTopic = fw::DdeCreateStringHandle(g_inst, topic);
    const fw::HCONV hConv = fw::DdeConnect(g_inst, hszService, hszTopic);
    if (!hConv) {
        Log("progress " + topic + " refused");
    } else {
        if (bPoke) {
            CallPoke(hConv, topic, item);
        } else {
            CallRequest(hConv, topic, item);
        }
        fw::DdeDisconnect(hConv);
    }
    fw::DdeFreeStringHandle(g_inst, hszTopic);
    fw::DdeFreeStringHandle(g_inst, hszService);
}

void ReportProgress(const std::string& service) {
    CallBack(service, "WWW_BeginProgress", false, "1,\"Loading\"");
    CallBack(service, "WWW_SetProgressRange", true, "1,100");
    CallBack(service, "WWW_MakingProgress", false, "1,\"Half\",50");
    CallBack(service, "WWW_QueryViewer", false, "\"http://x/\",\"text/plain\"");
    CallBack(service, "WWW_EndProgress", true, "1");
}

fw::HDDEDATA Reply(const std::string& bytes) {
    if (bytes.empty()) {
        return 0;
    }
    return fw::DdeCreateDataHandle(g_inst, bytes.data(), bytes.size(), 0, fw::CF_TEXT);
}

fw::HDDEDATA Serve(unsigned type, fw::HCONV hConv, fw::HSZ hsz1, fw::HSZ hsz2) {
    switch (type) {
    case fw::XTYP_CONNECT:
        Log("connect " + Text(hsz2) + " " + Text(hsz1));
        return g_opts.bRefuse ? 0 : 1;
    case fw::XTYP_CONNECT_CONFIRM:
        g_topics[hConv] = Text(hsz1);
        return 0;
    case fw::XTYP_DISCONNECT:
        Log("disconnect " + g_topics[hConv]);
        g_topics.erase(hConv);
        return 0;
    case fw::XTYP_POKE:
        Log("poke " + Text(hsz1) + " " + ItemText(hsz2));
        return fw::DDE_FACK;
    case fw::XTYP_REQUEST: {
        const std::string topic = Text(hsz1);
        const std::string item = ItemText(hsz2);
        Log("request " + topic + " " + item);
        if (g_opts.die.count(topic)) {
            std::_Exit(3);
        }
        if (g_opts.hang.count(topic)) {
            for (;;) {
                QThread::sleep(60);
            }
        }
        if (g_opts.bProgress && topic == "WWW_OpenURL") {
            ReportProgress(Field(item, 7));
        }
        const auto it = g_opts.replies.find(topic);
        if (it != g_opts.replies.end()) {
            return Reply(it->second);
        }
        if (topic == "WWW_Activate" || topic == "WWW_OpenURL") {
            return Reply(Dw(1));
        }
        if (topic == "WWW_GetWindowInfo") {
            return Reply(std::string("\"http://example.test/\",\"Example\"") + '\0');
        }
        return 0;
    }
    default:
        return 0;
    }
}

int Usage() {
    std::fputs("usage: dde_test_peer --service NAME [options] | --client OP... (see the source)\n", stderr);
    return 2;
}

bool SplitTopic(const std::string& arg, std::string& topic, std::string& value) {
    const size_t eq = arg.find('=');
    if (eq == std::string::npos) {
        return false;
    }
    topic = arg.substr(0, eq);
    value = arg.substr(eq + 1);
    return true;
}

int RunClient(const std::vector<std::string>& ops, uint32_t timeout) {
    fw::HCONV hConv = 0;
    for (size_t i = 0; i < ops.size(); ++i) {
        const std::string& op = ops[i];
        if (op == "connect" && i + 2 < ops.size()) {
            const fw::HSZ hszService = fw::DdeCreateStringHandle(g_inst, ops[i + 1]);
            const fw::HSZ hszTopic = fw::DdeCreateStringHandle(g_inst, ops[i + 2]);
            hConv = fw::DdeConnect(g_inst, hszService, hszTopic);
            std::printf("%s\n", hConv ? "connected" : "refused");
            fw::DdeFreeStringHandle(g_inst, hszService);
            fw::DdeFreeStringHandle(g_inst, hszTopic);
            i += 2;
        } else if (op == "request" && i + 1 < ops.size()) {
            const fw::HSZ hszItem = fw::DdeCreateStringHandle(g_inst, ops[i + 1]);
            const fw::HDDEDATA hData =
                fw::DdeClientTransaction(nullptr, 0, hConv, hszItem, fw::CF_TEXT, fw::XTYP_REQUEST, timeout, nullptr);
            size_t cb = 0;
            const uint8_t* p = hData ? fw::DdeAccessData(hData, &cb) : nullptr;
            if (p) {
                std::printf("data %s\n", Hex(p, cb).c_str());
                fw::DdeFreeDataHandle(hData);
            } else {
                std::printf("none %x\n", fw::DdeGetLastError(g_inst));
            }
            fw::DdeFreeStringHandle(g_inst, hszItem);
            i += 1;
        } else if (op == "poke" && i + 2 < ops.size()) {
            const fw::HSZ hszItem = fw::DdeCreateStringHandle(g_inst, ops[i + 1]);
            const std::string& data = ops[i + 2];
            const fw::HDDEDATA ack = fw::DdeClientTransaction(data.c_str(), data.size() + 1, hConv, hszItem,
                                                              fw::CF_TEXT, fw::XTYP_POKE, timeout, nullptr);
            if (ack) {
                std::printf("ack\n");
            } else {
                std::printf("nack %x\n", fw::DdeGetLastError(g_inst));
            }
            fw::DdeFreeStringHandle(g_inst, hszItem);
            i += 2;
        } else if (op == "disconnect") {
            fw::DdeDisconnect(hConv);
            hConv = 0;
            std::printf("disconnected\n");
        } else {
            return Usage();
        }
        std::fflush(stdout);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    std::vector<std::string> args(argv + 1, argv + argc);
    bool bClient = false;
    uint32_t timeout = 60000;
    std::vector<std::string> ops;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool bHasValue = i + 1 < args.size();
        std::string topic;
        std::string value;
        if (bClient) {
            if (a == "--timeout" && bHasValue) {
                timeout = static_cast<uint32_t>(std::stoul(args[++i]));
            } else {
                ops.push_back(a);
            }
        } else if (a == "--client") {
            bClient = true;
        } else if (a == "--service" && bHasValue) {
            g_opts.service = args[++i];
        } else if (a == "--log" && bHasValue) {
            g_opts.log = args[++i];
        } else if (a == "--refuse") {
            g_opts.bRefuse = true;
        } else if (a == "--progress") {
            g_opts.bProgress = true;
        } else if (a == "--reply" && bHasValue && SplitTopic(args[++i], topic, value)) {
            g_opts.replies[topic] = value + '\0';
        } else if (a == "--reply-dw" && bHasValue && SplitTopic(args[++i], topic, value)) {
            g_opts.replies[topic] = Dw(static_cast<uint32_t>(std::stoul(value)));
        } else if (a == "--reply-hex" && bHasValue && SplitTopic(args[++i], topic, value)) {
            g_opts.replies[topic] = FromHex(value);
        } else if (a == "--hang" && bHasValue) {
            g_opts.hang.insert(args[++i]);
        } else if (a == "--die" && bHasValue) {
            g_opts.die.insert(args[++i]);
        } else {
            return Usage();
        }
    }
    if (!bClient && g_opts.service.empty()) {
        return Usage();
    }
    if (!fw::DdeInitialize(&g_inst, [](unsigned type, unsigned, fw::HCONV hConv, fw::HSZ hsz1, fw::HSZ hsz2,
                                       fw::HDDEDATA, uintptr_t, uintptr_t) { return Serve(type, hConv, hsz1, hsz2); })) {
        std::fputs("dde_test_peer: no session bus\n", stderr);
        return 1;
    }
    if (bClient) {
        return RunClient(ops, timeout);
    }
    const fw::HSZ hszService = fw::DdeCreateStringHandle(g_inst, g_opts.service);
    if (!fw::DdeNameService(g_inst, hszService, fw::DNS_REGISTER)) {
        std::fprintf(stderr, "dde_test_peer: cannot hold %s\n", g_opts.service.c_str());
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return QCoreApplication::exec();
}

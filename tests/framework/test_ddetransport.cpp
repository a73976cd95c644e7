// The browser conversation transport over a real private session bus, against the test peer in its own
// process.
#include "framework/ddetransport.h"
#include "tests/framework/fw_test_app.h"
#include "tests/internet/peer/peer_process.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using peertest::CPeerProcess;

// Each test opens its own transport instance, whose callback hands connects, requests, pokes and
// disconnects for the services it registers to Serve, which records them in m_events. Connect,
// Request and Register wrap the string handles each call needs and free them once the call
// returns. A second program, started by CPeerProcess or RunClient, plays the other side. Tests
// check two things: the error codes this side reads from DdeGetLastError, and the log of what the
// other side saw. When the other side calls back into this instance, the test waits with
// ServeUntil until m_events holds the expected number of lines.
class DdeTransportBusTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The shared test application is set up before the transport instance is opened.
        fwtest::App();
        // The callback passes only the transaction type, the conversation and the two string
        // handles on to Serve; the data handle and the two extra values are dropped.
        ASSERT_TRUE(fw::DdeInitialize(&m_inst, [this](unsigned type, unsigned, fw::HCONV hConv, fw::HSZ hsz1,
                                                      fw::HSZ hsz2, fw::HDDEDATA, uintptr_t, uintptr_t) {
            return Serve(type, hConv, hsz1, hsz2);
        }));
    }
    // Pairs with DdeInitialize in SetUp, so every test starts with a fresh instance in m_inst and
    // a fresh list of events.
    void TearDown() override { fw::DdeUninitialize(m_inst); }

    // This instance's own service: accepts everything, answers requests with "ok", records events.
    fw::HDDEDATA Serve(unsigned type, fw::HCONV, fw::HSZ hsz1, fw::HSZ hsz2) {
        // Events are stored as readable lines so tests can compare m_events with an expected list.
        // For a connect, hsz2 is printed before hsz1, which gives "connect <service> <topic>".
        switch (type) {
        case fw::XTYP_CONNECT:
            m_events.push_back("connect " + fw::DdeQueryString(m_inst, hsz2) + " " + fw::DdeQueryString(m_inst, hsz1));
            // Returning nonzero accepts every connect, whatever service and topic are asked for.
            return 1;
        case fw::XTYP_REQUEST:
            m_events.push_back("request " + fw::DdeQueryString(m_inst, hsz1) + " " + fw::DdeQueryString(m_inst, hsz2));
            // The length 3 covers the two letters and the terminating zero of the literal, so the
            // other side receives three bytes.
            return fw::DdeCreateDataHandle(m_inst, "ok", 3, 0, fw::CF_TEXT);
        case fw::XTYP_POKE:
            m_events.push_back("poke " + fw::DdeQueryString(m_inst, hsz1));
            // DDE_FACK marks the poke as accepted; the other side logs this as an acknowledgement.
            return fw::DDE_FACK;
        case fw::XTYP_DISCONNECT:
            m_events.push_back("disconnect");
            // The disconnect line carries no topic, unlike the other side's log, which names one.
            return 0;
        default:
            return 0;
        }
    }

    // Returns 0 when no conversation could be made, leaving the reason for DdeGetLastError.
    fw::HCONV Connect(const std::string& service, const std::string& topic) {
        const fw::HSZ hszService = fw::DdeCreateStringHandle(m_inst, service);
        const fw::HSZ hszTopic = fw::DdeCreateStringHandle(m_inst, topic);
        const fw::HCONV hConv = fw::DdeConnect(m_inst, hszService, hszTopic);
        // Both string handles are freed right after DdeConnect returns, so an open conversation
        // does not rely on the caller keeping them.
        fw::DdeFreeStringHandle(m_inst, hszService);
        fw::DdeFreeStringHandle(m_inst, hszTopic);
        return hConv;
    }

    // The reply's bytes, or "<none>".
    std::string Request(fw::HCONV hConv, const std::string& item, uint32_t timeout = 60000) {
        const fw::HSZ hszItem = fw::DdeCreateStringHandle(m_inst, item);
        const fw::HDDEDATA hData =
            fw::DdeClientTransaction(nullptr, 0, hConv, hszItem, fw::CF_TEXT, fw::XTYP_REQUEST, timeout, nullptr);
        if (hszItem) {
            fw::DdeFreeStringHandle(m_inst, hszItem);
        }
        // A zero data handle means no reply: the peer did not process the item, timed out or died.
        // Callers tell these apart afterwards with DdeGetLastError.
        if (!hData) {
            return "<none>";
        }
        size_t cb = 0;
        const uint8_t* p = fw::DdeAccessData(hData, &cb);
        // Copies exactly cb bytes, embedded zeros included, so a reply such as "1.0" keeps its
        // terminating zero.
        std::string bytes(reinterpret_cast<const char*>(p), cb);
        // A failure to release or free is recorded as a test failure, but the bytes are still
        // returned.
        EXPECT_TRUE(fw::DdeUnaccessData(hData));
        EXPECT_TRUE(fw::DdeFreeDataHandle(hData));
        return bytes;
    }

    // DNS_REGISTER puts the service name under this instance, so other programs that connect to it
    // reach Serve; the string handle is freed straight after.
    bool Register(const std::string& service) {
        const fw::HSZ hsz = fw::DdeCreateStringHandle(m_inst, service);
        const bool bOk = fw::DdeNameService(m_inst, hsz, fw::DNS_REGISTER);
        fw::DdeFreeStringHandle(m_inst, hsz);
        return bOk;
    }

    // Stays 0 until DdeInitialize fills it in SetUp.
    uint32_t m_inst = 0;
    // Filled by Serve in the order the callbacks arrive; tests wait on its size before comparing.
    std::vector<std::string> m_events;
};

TEST_F(DdeTransportBusTest, StringHandlesHoldUpTo255CharactersAndCompareWithoutCase) {
    const fw::HSZ h255 = fw::DdeCreateStringHandle(m_inst, std::string(255, 'a'));
    EXPECT_NE(h255, 0u);
    EXPECT_EQ(fw::DdeQueryString(m_inst, h255), std::string(255, 'a'));
    EXPECT_EQ(fw::DdeGetLastError(m_inst), fw::DMLERR_NO_ERROR);
    // 256 characters is one past the 255 that fit: creation returns 0 and sets
    // DMLERR_INVALIDPARAMETER.
    EXPECT_EQ(fw::DdeCreateStringHandle(m_inst, std::string(256, 'a')), 0u);
    EXPECT_EQ(fw::DdeGetLastError(m_inst), fw::DMLERR_INVALIDPARAMETER);
    EXPECT_EQ(fw::DdeGetLastError(m_inst), fw::DMLERR_NO_ERROR) << "reading clears it";

    const fw::HSZ a = fw::DdeCreateStringHandle(m_inst, "WWW_OpenURL");
    const fw::HSZ b = fw::DdeCreateStringHandle(m_inst, "WWW_OpenURL");
    const fw::HSZ c = fw::DdeCreateStringHandle(m_inst, "www_openurl");
    // The same text gives the same handle. A text that differs only in case gets its own handle
    // and keeps its own case, yet DdeCmpStringHandles reports the two as equal.
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_EQ(fw::DdeQueryString(m_inst, c), "www_openurl");
    EXPECT_EQ(fw::DdeCmpStringHandles(a, c), 0);
    EXPECT_NE(fw::DdeCmpStringHandles(a, h255), 0);
    // Counted: the text lives until its last handle is freed.
    EXPECT_TRUE(fw::DdeFreeStringHandle(m_inst, a));
    EXPECT_EQ(fw::DdeQueryString(m_inst, b), "WWW_OpenURL");
    EXPECT_TRUE(fw::DdeFreeStringHandle(m_inst, b));
    // After the last free the handle no longer resolves: the query gives an empty string, and a
    // further free fails with DMLERR_INVALIDPARAMETER.
    EXPECT_EQ(fw::DdeQueryString(m_inst, b), "");
    EXPECT_FALSE(fw::DdeFreeStringHandle(m_inst, b));
    EXPECT_EQ(fw::DdeGetLastError(m_inst), fw::DMLERR_INVALIDPARAMETER);
    fw::DdeFreeStringHandle(m_inst, c);
    fw::DdeFreeStringHandle(m_inst, h255);
}

TEST_F(DdeTransportBusTest, DataHandlesCopyTheirBytesUntilFreed) {
    // The trailing zeros show that the handle copies the given length, 4, and does not stop at the
    // first zero.
    const char bytes[] = {'\x2A', 0, 0, 0};
    const fw::HDDEDATA h = fw::DdeCreateDataHandle(m_inst, bytes, 4, 0, fw::CF_TEXT);
    ASSERT_NE(h, 0u);
    size_t cb = 0;
    const uint8_t* p = fw::DdeAccessData(h, &cb);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(cb, 4u);
    EXPECT_EQ(p[0], 0x2A);
    EXPECT_TRUE(fw::DdeUnaccessData(h));
    EXPECT_TRUE(fw::DdeFreeDataHandle(h));
    // Once freed, the handle is dead: access returns null and a second free fails.
    EXPECT_EQ(fw::DdeAccessData(h, &cb), nullptr);
    EXPECT_FALSE(fw::DdeFreeDataHandle(h));
    EXPECT_EQ(fw::DdeGetLastError(m_inst), fw::DMLERR_INVALIDPARAMETER);
}

TEST_F(DdeTransportBusTest, ConnectToAServiceNobodyHoldsFails) {
    EXPECT_EQ(Connect(peertest::UniqueService("Nobody"), "WWW_OpenURL"), 0u);
    EXPECT_EQ(fw::DdeGetLastError(m_inst), fw::DMLERR_NO_CONV_ESTABLISHED);
}

TEST_F(DdeTransportBusTest, RequestsAndPokesReachThePeerWhateverTheCaseOfTheServiceName) {
    CPeerProcess peer;
    const std::string service = peertest::UniqueService("Browser");
    // The peer is started to answer requests on the WWW_Version topic with 1.0.
    ASSERT_TRUE(peer.Start(service, {"--reply", "WWW_Version=1.0"}));

    // A lowercased copy of the service name must still reach the peer. The peer's log shows the
    // folded name just as the caller gave it.
    std::string folded = service;
    for (char& ch : folded) {
        ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    }
    const fw::HCONV hConv = Connect(folded, "WWW_Version");
    ASSERT_NE(hConv, 0u);
    // The reply includes its terminating zero, hence the appended '\0'.
    EXPECT_EQ(Request(hConv, "0,0"), std::string("1.0") + '\0');
    const fw::HSZ hszItem = fw::DdeCreateStringHandle(m_inst, "4");
    // The poke sends "x" with length 2, which takes in its zero. A nonzero result means the peer
    // acknowledged it.
    EXPECT_NE(fw::DdeClientTransaction("x", 2, hConv, hszItem, fw::CF_TEXT, fw::XTYP_POKE, 60000, nullptr), 0u);
    fw::DdeFreeStringHandle(m_inst, hszItem);
    // A request without an item.
    EXPECT_EQ(Request(hConv, ""), std::string("1.0") + '\0');
    EXPECT_TRUE(fw::DdeDisconnect(hConv));

    // A topic the peer does not answer: no data, as a server that did not process it.
    const fw::HCONV hOther = Connect(service, "WWW_Exit");
    ASSERT_NE(hOther, 0u);
    EXPECT_EQ(Request(hOther, "1"), "<none>");
    EXPECT_EQ(fw::DdeGetLastError(m_inst), fw::DMLERR_NOTPROCESSED);
    fw::DdeDisconnect(hOther);

    // Eight log lines are expected. The empty item shows up as "-", and the second connect carries
    // the service name in its original case.
    EXPECT_EQ(peer.WaitForLog(8), (std::vector<std::string>{
                                      "connect " + folded + " WWW_Version",
                                      "request WWW_Version 0,0",
                                      "poke WWW_Version 4",
                                      "request WWW_Version -",
                                      "disconnect WWW_Version",
                                      "connect " + service + " WWW_Exit",
                                      "request WWW_Exit 1",
                                      "disconnect WWW_Exit",
                                  }));
}

TEST_F(DdeTransportBusTest, ARefusedConnectGivesNoConversation) {
    CPeerProcess peer;
    const std::string service = peertest::UniqueService("Refuser");
    // With --refuse the peer turns the connect down, so no conversation handle comes back.
    ASSERT_TRUE(peer.Start(service, {"--refuse"}));
    EXPECT_EQ(Connect(service, "WWW_OpenURL"), 0u);
    EXPECT_EQ(fw::DdeGetLastError(m_inst), fw::DMLERR_NO_CONV_ESTABLISHED);
}

TEST_F(DdeTransportBusTest, ARequestThatIsNotAnsweredTimesOut) {
    CPeerProcess peer;
    const std::string service = peertest::UniqueService("Hanger");
    ASSERT_TRUE(peer.Start(service, {"--hang", "WWW_OpenURL"}));
    const fw::HCONV hConv = Connect(service, "WWW_OpenURL");
    ASSERT_NE(hConv, 0u);
    // The timeout is 300 ms instead of the default 60000, so the test does not wait a full minute
    // for a reply the peer never sends.
    EXPECT_EQ(Request(hConv, "\"x\"", 300), "<none>");
    EXPECT_EQ(fw::DdeGetLastError(m_inst), fw::DMLERR_DATAACKTIMEOUT);
    fw::DdeDisconnect(hConv);
}

TEST_F(DdeTransportBusTest, APeerThatDiesMidRequestIsReportedAsGone) {
    CPeerProcess peer;
    const std::string service = peertest::UniqueService("Dier");
    ASSERT_TRUE(peer.Start(service, {"--die", "WWW_OpenURL"}));
    const fw::HCONV hConv = Connect(service, "WWW_OpenURL");
    ASSERT_NE(hConv, 0u);
    EXPECT_EQ(Request(hConv, "\"x\""), "<none>");
    EXPECT_EQ(fw::DdeGetLastError(m_inst), fw::DMLERR_SERVER_DIED);
    // A second request on the same dead conversation fails the same way, and disconnecting it
    // still succeeds.
    EXPECT_EQ(Request(hConv, "\"x\""), "<none>");
    EXPECT_EQ(fw::DdeGetLastError(m_inst), fw::DMLERR_SERVER_DIED);
    EXPECT_TRUE(fw::DdeDisconnect(hConv));
    // The peer's exit status confirms the failures came from it ending, not from a timeout.
    EXPECT_EQ(peer.WaitForExit(), 3);
}

TEST_F(DdeTransportBusTest, OwnServicesAreServedWhileARequestWaits) {
    const std::string own = peertest::UniqueService("Own");
    // The own service is registered before the request, so the peer can call back into it while
    // that request is still pending.
    ASSERT_TRUE(Register(own));
    CPeerProcess peer;
    const std::string service = peertest::UniqueService("Progress");
    ASSERT_TRUE(peer.Start(service, {"--progress"}));
    const fw::HCONV hConv = Connect(service, "WWW_OpenURL");
    ASSERT_NE(hConv, 0u);
    // The item ends with the own service name, and every callback the peer makes below goes to
    // that name. The reply is four bytes with 1 in the first.
    EXPECT_EQ(Request(hConv, "\"http://a/\",,4294967295,0,,," + own), std::string("\x01\0\0\0", 4));
    fw::DdeDisconnect(hConv);
    // Each callback of the peer came in during the wait: connect, then its request or poke, then its end.
    const std::vector<std::string> expected{
        "connect " + own + " WWW_BeginProgress",    "request WWW_BeginProgress 1,\"Loading\"", "disconnect",
        "connect " + own + " WWW_SetProgressRange", "poke WWW_SetProgressRange",               "disconnect",
        "connect " + own + " WWW_MakingProgress",   "request WWW_MakingProgress 1,\"Half\",50", "disconnect",
        "connect " + own + " WWW_QueryViewer",      "request WWW_QueryViewer \"http://x/\",\"text/plain\"",
        "disconnect",
        "connect " + own + " WWW_EndProgress",      "poke WWW_EndProgress",                    "disconnect"};
    // Loops until all fifteen events, five calls of three lines each, have arrived, then checks
    // their order and text.
    peertest::ServeUntil([&] { return m_events.size() >= expected.size(); });
    EXPECT_EQ(m_events, expected);
    // The peer saw the replies.
    const std::vector<std::string> log = peer.WaitForLog(7);
    ASSERT_GE(log.size(), 7u);
    EXPECT_EQ(log[2], "progress WWW_BeginProgress 6f6b00");
    EXPECT_EQ(log[3], "progress WWW_SetProgressRange ack");
}

TEST_F(DdeTransportBusTest, AClientThatLeavesTheBusLosesItsConversations) {
    const std::string own = peertest::UniqueService("Left");
    ASSERT_TRUE(Register(own));
    // The client connects to the own service, requests item 1, prints what it got and ends,
    // without asking to disconnect.
    const std::vector<std::string> out = peertest::RunClient({"connect", own, "WWW_Alert", "request", "1"});
    EXPECT_EQ(out, (std::vector<std::string>{"connected", "data 6f6b00"}));
    // A disconnect still arrives, because the client leaving the bus ends its conversation.
    peertest::ServeUntil([&] { return m_events.size() >= 3; });
    EXPECT_EQ(m_events, (std::vector<std::string>{"connect " + own + " WWW_Alert", "request WWW_Alert 1",
                                                  "disconnect"}));
}

TEST_F(DdeTransportBusTest, ASecondHolderOfATakenNameQueuesAndTakesItOver) {
    CPeerProcess peer;
    const std::string service = peertest::UniqueService("Quorrel");
    ASSERT_TRUE(peer.Start(service));
    ASSERT_TRUE(Register(service)) << "a taken name is queued for, not refused";
    peer.Kill();
    // Once the first holder is gone, callers reach this program.
    ASSERT_TRUE(peertest::ServeUntil([&] {
        return peertest::RunClient({"connect", service, "WWW_Alert", "disconnect"}) ==
               std::vector<std::string>{"connected", "disconnected"};
    }));
    // Recorded events show that the connects reached this instance's Serve, not the killed peer.
    EXPECT_FALSE(m_events.empty());
}

} // namespace

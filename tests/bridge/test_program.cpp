// The bridge with a program it has no remote control for: started with the address as its argument.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "tests/bridge/bridge_process.h"
#include "tools/bridge/items.h"

namespace {

void EnsureApp() {
    static int argc = 1;
    static char name[] = "bridge_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        new QCoreApplication(argc, argv);
    }
}

TEST(BridgeProgram, StartsItWithTheAddressAndEndsWhenItEnds) {
    EnsureApp();
    QTemporaryDir dir;
    const QString log = dir.path() + "/started";
    const QString script = dir.path() + "/viewer";
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // Each start writes its arguments; the first start stays until told to end.
        f.write(("#!/bin/sh\necho \"[$*]\" >> '" + log + "'\n[ $# -eq 0 ] && exec sleep 30\nexit 0\n").toUtf8());
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    CBridgeProcess bridge("ViewerTest", {script});
    ASSERT_TRUE(bridge.WaitReady());
    const std::string item = bridge::QuoteText("http://example.invalid/a b") + ",,4294967295,0,,,";
    EXPECT_EQ(AsNumber(Verb("ViewerTest", "WWW_OpenURL", item)), 1u);
    EXPECT_EQ(Verb("ViewerTest", "WWW_GetWindowInfo", "4294967295"), ""); // it cannot tell
    EXPECT_EQ(AsNumber(Verb("ViewerTest", "WWW_Activate", "4294967295,0")), 1u);
    WaitUntil([&] { return QFile(log).size() > 3 && QFile(log).exists(); }, 5000);
    QFile f(log);
    ASSERT_TRUE(WaitUntil(
        [&] {
            f.open(QIODevice::ReadOnly);
            const bool both = f.readAll().count('\n') >= 2;
            f.close();
            return both;
        },
        5000));
    f.open(QIODevice::ReadOnly);
    EXPECT_EQ(f.readAll(), QByteArray("[]\n[http://example.invalid/a b]\n"));
    EXPECT_EQ(bridge.Stop(), 0);
    EXPECT_FALSE(ServiceOnBus("ViewerTest"));
}

} // namespace

namespace {

std::string RunBridge(const QStringList& args, int* pExit) {
    EnsureApp();
    QProcess p;
    p.start(QStringLiteral(QUORREL_BIN_DIR "/quorrel-browser"), args);
    p.waitForFinished(20000);
    *pExit = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return (p.readAllStandardOutput() + p.readAllStandardError()).toStdString();
}

TEST(BridgeProgram, HelpTellsHowItWorksAndBadUseIsAnError) {
    int rc = -1;
    const std::string help = RunBridge({"--help"}, &rc);
    EXPECT_EQ(rc, 0);
    for (const char* said : {"org.quorrel.dde.", "org.quorrel.Dde1", "WWW_OpenURL", "WWW_Activate",
                             "WWW_GetWindowInfo", "--remote-debugging-pipe", "0700", "--no-sandbox", "Firefox",
                             "ends when the browser ends"}) {
        EXPECT_NE(help.find(said), std::string::npos) << said;
    }
    EXPECT_NE(RunBridge({"--service", "X"}, &rc).find("Usage:"), std::string::npos);
    EXPECT_EQ(rc, 2);
    RunBridge({"--service", "NoSuchBrowserTest", "/nonexistent/browser"}, &rc);
    EXPECT_EQ(rc, 1);
}

TEST(BridgeProgram, LeavesTheBusWhenTheBrowserEnds) {
    EnsureApp();
    QTemporaryDir dir;
    const QString script = dir.path() + "/short-lived";
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\nsleep 2\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    CBridgeProcess bridge("ShortLivedTest", {script});
    ASSERT_TRUE(bridge.WaitReady());
    ASSERT_TRUE(WaitUntil([&] { return bridge.Process().state() == QProcess::NotRunning; }, 15000));
    EXPECT_EQ(bridge.Process().exitCode(), 0);
    EXPECT_FALSE(ServiceOnBus("ShortLivedTest"));
}

} // namespace

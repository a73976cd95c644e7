// Files opened from the desktop: a second `quorrel --open FILE` hands FILE to the Quorrel already running
// and ends, on a session bus of the test's own so no other test's program answers.
#include "app/openrequest.h"
#include "app/pathdiscovery.h"
#include "app/settings.h"
#include "tests/app/frame_fixture.h"
#include "tests/app/private_profile.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <filesystem>
#include <gtest/gtest.h>

namespace {

// Polls the condition about every 20 ms until it holds, and returns false only once more than
// nTimeoutMs have passed with it still false. A condition that already holds returns true without
// sleeping. The thread sleeps between tries, so nothing here runs the caller's Qt event loop.
bool WaitFor(const std::function<bool()>& condition, int nTimeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > nTimeoutMs) {
            return false;
        }
        QThread::msleep(20);
    }
    return true;
}

// Each test gets its own dbus-daemon, a private profile folder and an environment that every
// Quorrel it starts inherits. SetUp must finish before StartQuorrel or Bus are used, because both
// rely on m_address and m_env.
class OpenRequestTest : public ::testing::Test {
protected:
    void SetUp() override {
        fwtest::App();
        m_strDir = testenv::MakePrivateProfile("quorrel-opentest");
        ASSERT_FALSE(m_strDir.empty());
        // Not a first start: no browser search and no message box on the way.
        pathdiscovery::MarkFirstStartDone();

        // --nofork keeps the daemon as this QProcess's own child, so TearDown can kill it.
        // --print-address=1 makes it write its bus address to standard output as one line.
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        ASSERT_TRUE(m_daemon.waitForStarted(10000));
        // Waits up to 10 s for that first line, which readLine then takes as the address.
        ASSERT_TRUE(WaitFor([this] { return m_daemon.waitForReadyRead(10) || m_daemon.canReadLine(); }, 10000));
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        ASSERT_FALSE(m_address.isEmpty());

        // The bus address points the started programs at this daemon. The offscreen platform lets
        // them run without a display. XDG_CONFIG_HOME keeps their settings inside the private
        // folder.
        m_env = QProcessEnvironment::systemEnvironment();
        m_env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        m_env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        m_env.insert(QStringLiteral("XDG_CONFIG_HOME"), QString::fromStdString(m_strDir + "/config"));
    }

    void TearDown() override {
        // Only the first Quorrel and the daemon are stopped here; the hand-off process is local to
        // the test.
        for (QProcess* p : {&m_first, &m_daemon}) {
            if (p->state() != QProcess::NotRunning) {
                p->kill();
                p->waitForFinished(10000);
            }
        }
        // Qt hands back an existing connection of the same name, so without this the next test's
        // Bus() would keep talking to this test's killed daemon.
        QDBusConnection::disconnectFromBus(QStringLiteral("quorrel-opentest"));
        std::error_code ec;
        std::filesystem::remove_all(m_strDir, ec);
    }

    QDBusConnection Bus() { return QDBusConnection::connectToBus(m_address, QStringLiteral("quorrel-opentest")); }

    void StartQuorrel(QProcess& process, const QStringList& args) {
        process.setProcessEnvironment(m_env);
        process.setWorkingDirectory(QString::fromStdString(m_strDir));
        process.start(QStringLiteral(QUORREL_BIN_DIR "/quorrel"), args);
        ASSERT_TRUE(process.waitForStarted(10000));
    }

    // Asks whichever Quorrel owns the bus name for its open files, blocking up to 5 s. A reply
    // with no arguments gives an empty list.
    QStringList OpenDocuments() {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QString::fromLatin1(openrequest::kBusName), QString::fromLatin1(openrequest::kObjectPath),
            QString::fromLatin1(openrequest::kInterface), QStringLiteral("OpenDocuments"));
        const QDBusMessage reply = Bus().call(call, QDBus::Block, 5000);
        return reply.arguments().isEmpty() ? QStringList() : reply.arguments().constFirst().toStringList();
    }

    std::string m_strDir;
    QProcess m_daemon;
    QProcess m_first;
    QString m_address;
    QProcessEnvironment m_env;
};

TEST_F(OpenRequestTest, ASecondQuorrelHandsItsFileToTheRunningOneAndEnds) {
    const std::string first = m_strDir + "/first.qrf";
    const std::string second = m_strDir + "/second.qrf";
    frametest::WritePlainCardFile(first);
    frametest::WritePlainCardFile(second);

    // No Quorrel runs yet: this one opens its file itself and stays.
    StartQuorrel(m_first, {QStringLiteral("--open"), QString::fromStdString(first)});
    ASSERT_TRUE(WaitFor([this] { return OpenDocuments().contains(QString::fromStdString(m_strDir + "/first.qrf")); }, 60000))
        << m_first.readAllStandardError().toStdString();

    // A name relative to where the second one was started.
    QProcess handOff;
    // StartQuorrel sets the working directory to m_strDir, so "second.qrf" names the file written
    // above.
    StartQuorrel(handOff, {QStringLiteral("--open"), QStringLiteral("second.qrf")});
    ASSERT_TRUE(handOff.waitForFinished(60000));
    EXPECT_EQ(handOff.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(handOff.exitCode(), 0) << handOff.readAllStandardError().toStdString();

    // The running Quorrel reports the file by its full path, and it must still be running
    // afterwards.
    EXPECT_TRUE(WaitFor([&] { return OpenDocuments().contains(QString::fromStdString(second)); }, 30000));
    EXPECT_EQ(m_first.state(), QProcess::Running);
}

} // namespace

// The real wait of the system services: it lasts as long as asked while timers (and with them painting
// and bus calls) go on being served.
#include "framework/sysservices.h"
#include "tests/framework/fw_test_app.h"

#include <QElapsedTimer>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(SystemServicesSleep, ServesTimersWhileItWaits) {
    fwtest::App();
    fw::CSystemServices services;
    bool bFired = false;
    QTimer::singleShot(30, [&] { bFired = true; });
    QElapsedTimer timer;
    timer.start();
    services.Sleep(200);
    EXPECT_GE(timer.elapsed(), 195);
    EXPECT_TRUE(bFired);
}

} // namespace

/*
 * Runs the first boot tick of a new DravikInterface and checks the step and the messages with
 * which a start fails. Each test prepares the settings files in its own folder, or leaves them
 * out, and then calls boot(), so the files must be complete before that call.
 */
#include "apps/custif/dravikinterface.h"
#include "tests/custif/customerbackend.h"
#include "tests/support/testdatadir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

using BootStep = DravikInterface::BootStep;

namespace {

class CustIfBootTest : public ::testing::Test {
  protected:
    void configure() { ASSERT_TRUE(writeOneMixerSettings(dir.localDir(), dir.dataDir())); }
    // The interface lives for one tick; the result is returned by value and outlives it.
    DravikInterface::BootResult boot() {
        DravikInterface logic(dir.localDir());
        return logic.bootTick();
    }
    TestDataDir dir;
};

const QStringList connectFailed{QString::fromUtf16(DravikInterface::connectFailed)};

} // namespace

TEST_F(CustIfBootTest, ConfigurationErrorEndsBeforeConnecting) {
    const auto result = boot();
    EXPECT_EQ(result.step, BootStep::ConfigError);
    EXPECT_EQ(result.messages.last(), QString::fromUtf16(custifconfig::programEnds));
}

TEST_F(CustIfBootTest, MissingOracleDriverTakesTheConnectionErrorPath) {
    configure(); // no DravikIF.ini: Oracle's driver, which this machine does not have
    const auto result = boot();
    EXPECT_EQ(result.step, BootStep::ConnectError);
    EXPECT_EQ(result.messages, connectFailed);
}

TEST_F(CustIfBootTest, RefusedLoginTakesTheConnectionErrorPath) {
    CustomerBackend backend(CustomerBackend::Kind::PostgreSql);
    ConnectionSettings settings = backend.settings();
    // Driver, host and database still point at the running test server, so the login is what
    // fails.
    settings.user = QStringLiteral("nosuchuser");
    writeConnectionIni(dir.localDir(), settings);
    configure();
    const auto result = boot();
    EXPECT_EQ(result.step, BootStep::ConnectError);
    EXPECT_EQ(result.messages, connectFailed);
}

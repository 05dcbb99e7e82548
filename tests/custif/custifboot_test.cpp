#include "apps/custif/dravikinterface.h"
#include "shared/services/inidocument.h"
#include "tests/custif/customerbackend.h"
#include "tests/support/testdatadir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

using BootStep = DravikInterface::BootStep;

namespace {

class CustIfBootTest : public ::testing::Test {
  protected:
    void configure() {
        ASSERT_TRUE(IniDocument::update(dir.localDir() + "ZV2X.ini", [&](IniDocument& ini) {
            ini.writeInteger("modul0", "mischeranz", 1);
            ini.writeString("modul0", "mischer0", "M1");
            ini.writeString("modul0", "outdatenbank", "DVK_OUT");
            ini.writeString("modul0", "indatenbank", "DVK_IN");
            ini.writeString("Directorys", "Datafolder", dir.dataDir());
        }));
    }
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
    settings.user = QStringLiteral("nosuchuser");
    writeConnectionIni(dir.localDir(), settings);
    configure();
    const auto result = boot();
    EXPECT_EQ(result.step, BootStep::ConnectError);
    EXPECT_EQ(result.messages, connectFailed);
}

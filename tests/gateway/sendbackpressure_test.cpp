#include "tests/gateway/sendrig.h"
#include "tests/support/testdatadir.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

using namespace std::chrono_literals;

namespace {

constexpr int burst = 2000;

std::vector<int> numbersUpTo(int n) {
    std::vector<int> numbers(size_t(n), 0);
    for (int k = 0; k < n; ++k)
        numbers[size_t(k)] = k;
    return numbers;
}

void processFor(std::chrono::milliseconds span) {
    SendRig::processUntil([] { return false; }, span);
}

class SendBackPressure : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (QCoreApplication::instance() == nullptr) {
            static int argc = 1;
            static char name[] = "gateway_sendline_tests";
            static char* argv[] = {name, nullptr};
            static QCoreApplication app(argc, argv);
        }
    }

    void SetUp() override { ASSERT_TRUE(rig.start()); }

    TestDataDir data;
    SendRig rig{data.dataDir(), 2};
};

// The far end stops reading for longer than a line's old deadline of two seconds: the line is
// held in the middle of a telegram, and the rest waits in the port's queue and backlog.
TEST_F(SendBackPressure, ABurstToALineThatStopsReadingArrivesWholeOnceAndInOrder) {
    rig.plant.setReading(0, false);
    std::vector<std::pair<uint8_t, int>> telegrams;
    for (int k = 0; k < burst; ++k)
        telegrams.emplace_back(1, k);
    ASSERT_TRUE(rig.queueTelegrams(telegrams));

    processFor(3s);
    ASSERT_GT(rig.heldBack(0), 0u) << "the line was never held";
    ASSERT_EQ(rig.path->failedCount(), 0u) << "a telegram of the held line was given up";
    rig.plant.setReading(0, true);

    EXPECT_TRUE(rig.processUntil([&] { return rig.arrivedOn(0).size() >= size_t(burst); }, 60s));
    processFor(300ms);
    EXPECT_EQ(rig.arrivedOn(0), numbersUpTo(burst));
    EXPECT_EQ(rig.path->sentCount(), uint32_t(burst));
    EXPECT_EQ(rig.path->failedCount(), 0u);
    EXPECT_EQ(rig.heldBack(0), 0u);
}

// One line is held for the whole test: the other line's telegrams, queued in between, all
// arrive meanwhile; and the held line's telegrams are all still there when it reads again.
TEST_F(SendBackPressure, AHeldLineDelaysNoTelegramOfTheOtherLine) {
    rig.plant.setReading(0, false);
    std::vector<std::pair<uint8_t, int>> telegrams;
    for (int k = 0; k < burst; ++k) {
        telegrams.emplace_back(1, k);
        telegrams.emplace_back(2, k);
    }
    ASSERT_TRUE(rig.queueTelegrams(telegrams));

    EXPECT_TRUE(rig.processUntil([&] { return rig.arrivedOn(1).size() >= size_t(burst); }, 60s));
    processFor(300ms);
    EXPECT_EQ(rig.arrivedOn(1), numbersUpTo(burst));
    EXPECT_GT(rig.heldBack(0), 0u) << "the held line was not held";
    EXPECT_EQ(rig.path->failedCount(), 0u);

    rig.plant.setReading(0, true);
    EXPECT_TRUE(rig.processUntil([&] { return rig.arrivedOn(0).size() >= size_t(burst); }, 60s));
    processFor(300ms);
    EXPECT_EQ(rig.arrivedOn(0), numbersUpTo(burst));
    EXPECT_EQ(rig.path->sentCount(), uint32_t(2 * burst));
    EXPECT_EQ(rig.path->failedCount(), 0u);
}

} // namespace

#include "shared/link/zonerules.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <tuple>

namespace {

struct Zone {
    int zone;
    int port;
    int cc;
};

properties table(std::initializer_list<Zone> zones) {
    properties settings;
    for (const Zone& z : zones) {
        settings.com[z.zone] = ComPort{uint8_t(z.port)};
        settings.cc[z.zone] = uint8_t(z.cc);
    }
    return settings;
}

TEST(Checkzones, ZonesSharingAPortTakeTheCentralControlOfTheirHighestZone) {
    properties settings = table({{3, 2, 7}, {5, 2, 9}, {8, 4, 0}});
    EXPECT_TRUE(checkzones(settings));
    EXPECT_EQ(settings.cc[3], 9);
    EXPECT_EQ(settings.cc[5], 9);
    EXPECT_EQ(settings.cc[8], 4); // alone on port 4 without a number: the port's number
}

TEST(Checkzones, HighestZoneWithoutCentralControlGivesThePortNumberToAll) {
    properties settings = table({{3, 2, 7}, {5, 2, 0}});
    EXPECT_TRUE(checkzones(settings));
    EXPECT_EQ(settings.cc[3], 2);
    EXPECT_EQ(settings.cc[5], 2);
}

TEST(Checkzones, OneCentralControlOnTwoPortsIsRefused) {
    properties settings = table({{1, 1, 4}, {2, 2, 4}});
    EXPECT_FALSE(checkzones(settings));
    EXPECT_EQ(settings.cc[1], 4);
    EXPECT_EQ(settings.cc[2], 4);
}

TEST(Checkzones, RefusalKeepsTheCentralControlsItAssigned) {
    // Zone 3 takes port 1 as its number, which zone 9 on port 5 already has.
    properties settings = table({{3, 1, 0}, {9, 5, 1}});
    EXPECT_FALSE(checkzones(settings));
    EXPECT_EQ(settings.cc[3], 1);
}

TEST(Checkzones, ZoneWithoutALineIsNeverInConflict) {
    properties settings = table({{1, 1, 4}, {2, 0, 4}});
    EXPECT_TRUE(checkzones(settings));
    EXPECT_EQ(settings.cc[2], 4); // left alone
}

TEST(Checkzones, Zone255TakesNoPartInTheRules) {
    properties settings = table({{1, 1, 4}, {255, 2, 4}});
    EXPECT_TRUE(checkzones(settings));
    EXPECT_EQ(settings.cc[255], 4);
    EXPECT_EQ(getcomzone(settings, 1), 1);
}

TEST(Getcomzone, Cases) {
    const properties settings = table({{3, 2, 0}, {5, 2, 0}, {7, 6, 0}, {254, 6, 0}});
    const std::tuple<int, int> cases[] = {
        {1, 0},   // no line
        {3, 5},   // the highest zone on port 2
        {5, 5},   // itself
        {7, 254}, // 254 is the last zone the rules look at
        {0, 0},   // no zone
        {300, 0}, // outside the table
        {-1, 0},
    };
    for (const auto& [zone, expected] : cases)
        EXPECT_EQ(getcomzone(settings, zone), expected) << "zone " << zone;
}

} // namespace

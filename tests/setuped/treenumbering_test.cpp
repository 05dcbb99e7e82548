/*
 * Checks how a device tree counts and names clashing device numbers and how it puts them right.
 * The fixture builds two branches through scripted answers; two of the tests then spoil a copy of
 * a station's record and store it, so that renumber() or clashnames() has something to find. An id
 * holds the zone in its high byte and the address in its low byte.
 */
#include "tests/setuped/treefixture.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// CC1 with zone 1 and station S5, CC2 with zone 2 and station S6.
class TreeNumbering : public TreeFixture {
  protected:
    void SetUp() override {
        const SlotIndex cc1 = addcc(1);
        const SlotIndex cc2 = addcc(2);
        adddevice(nc(addzone(cc1, 1)), 20, 5);
        adddevice(nc(addzone(cc2, 2)), 20, 6);
    }
};

TEST_F(TreeNumbering, ClashesWithinACentralControlAndOverThePlant) {
    struct ClashCase {
        const char* what;
        uint16_t id;
        uint8_t cc;
        int count;
    };
    // Within a CC the address alone clashes: 0x0205 meets S5 (0x0105) by address 5. Across CCs the
    // whole id must match. Zone heads (0xFE) go by whole id even within their CC, so 0x03FE is
    // free beside 0x01FE.
    const ClashCase cases[] = {
        {"the device itself", 0x0105, 1, 1},
        {"its address in another zone of its CC", 0x0205, 1, 1},
        {"its id in another CC", 0x0105, 2, 1},
        {"its address in another zone of another CC", 0x0305, 2, 0},
        {"a free address", 0x0107, 1, 0},
        {"address 0, the CC's own", 0x0300, 1, 1},
        {"a zone head from another CC", 0x01FE, 2, 1},
        {"a zone head of the same CC", 0x01FE, 1, 1},
        {"a zone head from nowhere", 0x02FE, 0, 1},
        {"a free zone head", 0x03FE, 1, 0},
    };
    for (const ClashCase& c : cases)
        EXPECT_EQ(tree.countdevnr(c.id, c.cc), c.count) << c.what;
}

TEST_F(TreeNumbering, RenumberGivesEveryNodeTheCentralControlAndZoneOfItsBranch) {
    const SlotIndex station = slot(u"Z1 S5"_s);
    CachedDevice copy = tree.getdevice(slotnumber(station));
    // The low byte stays 5, so 0x0705 has to come back as 0x0105, with only the zone replaced.
    copy.record.cc = 9;
    copy.record.devnr = 0x0705;
    copy.record.devbefore = 77;
    ASSERT_TRUE(tree.storedevice(copy));
    ASSERT_TRUE(tree.renumber());
    const zvdevice r = record(station);
    EXPECT_EQ(r.cc, 1);
    EXPECT_EQ(r.devnr, 0x0105);
    EXPECT_EQ(r.devbefore, 254);
    EXPECT_TRUE(dialogs.errors.isEmpty());
}

TEST_F(TreeNumbering, ClashesAreNamed) {
    EXPECT_TRUE(tree.clashes().empty());
    const SlotIndex station = slot(u"Z2 S6"_s);
    CachedDevice copy = tree.getdevice(slotnumber(station));
    // Address 5 is already taken in CC 1 by 0x0105, so the two clash although their zones differ.
    copy.record.devnr = 0x0205;
    copy.record.cc = 1;
    ASSERT_TRUE(tree.storedevice(copy));
    EXPECT_EQ(tree.clashnames(), u"Z1 S5, Z2 S5"_s);
}

} // namespace

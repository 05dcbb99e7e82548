/*
 * Compares transport records byte for byte and turns a mismatch into a readable test failure.
 * sameHistory() checks the number of records and then passes each pair to sameRecord(), which
 * lists the differing fields through compare().
 */
#include "tests/main/eventscantest.h"

#include <cstring>
#include <sstream>

namespace eventscantest {

namespace {

// Compares bytes instead of using ==, so the verdict matches the memcmp over the whole record. The
// unary + turns 8-bit fields into int; otherwise they would be printed as characters.
template <typename Field>
void compare(std::ostringstream& out, const char* name, const Field& actual,
             const Field& expected) {
    if (std::memcmp(&actual, &expected, sizeof actual) != 0)
        out << " " << name << ": " << +actual << " instead of " << +expected << ";";
}

} // namespace

::testing::AssertionResult sameRecord(const transport& a, const transport& e) {
    // Equal records leave before any text is built. If a failure names no field, the difference
    // lies in bytes that none of the comparisons below covers.
    if (std::memcmp(&a, &e, sizeof a) == 0)
        return ::testing::AssertionSuccess();
    std::ostringstream out;
    // With the default six digits, two times close together could be printed alike.
    out.precision(12);
    compare(out, "own offset", a.ownoffset, e.ownoffset);
    compare(out, "start", a.starttime, e.starttime);
    compare(out, "latest", a.lasttime, e.lasttime);
    compare(out, "end", a.endtime, e.endtime);
    for (int i = 0; i < 4; ++i)
        compare(out, "destination number", a.dest[i], e.dest[i]);
    compare(out, "+44", a.chaincount, e.chaincount);
    compare(out, "kind", a.kind, e.kind);
    compare(out, "report version", a.reportversion, e.reportversion);
    compare(out, "+48", a.tanvalue, e.tanvalue);
    compare(out, "+50", a.spare50, e.spare50);
    compare(out, "+52", a.devvalue, e.devvalue);
    compare(out, "+56", a.reportvalue, e.reportvalue);
    compare(out, "sending station", a.sendstation, e.sendstation);
    compare(out, "+62", a.reportdev, e.reportdev);
    compare(out, "destination station", a.deststation, e.deststation);
    compare(out, "+66", a.reportword, e.reportword);
    compare(out, "TAN", a.tan, e.tan);
    compare(out, "+72", a.code, e.code);
    compare(out, "+76", a.value, e.value);
    compare(out, "+80", a.code2, e.code2);
    compare(out, "+82", a.value2, e.value2);
    compare(out, "event record", a.eventrecord, e.eventrecord);
    compare(out, "error", a.error, e.error);
    compare(out, "+90", a.value3, e.value3);
    compare(out, "previous link", a.prevlink, e.prevlink);
    compare(out, "next link", a.nextlink, e.nextlink);
    for (int i = 0; i < 6; ++i)
        compare(out, "report byte", a.reportbytes[i], e.reportbytes[i]);
    compare(out, "flags", a.flags, e.flags);
    return ::testing::AssertionFailure() << "record at " << e.ownoffset << ":" << out.str();
}

::testing::AssertionResult sameHistory(const std::vector<transport>& actual,
                                       const std::vector<transport>& expected) {
    // Checked first so that the loop can index both vectors with the same i.
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure()
               << actual.size() << " records instead of " << expected.size();
    for (std::size_t i = 0; i < actual.size(); ++i) {
        ::testing::AssertionResult same = sameRecord(actual[i], expected[i]);
        // Stops at the first differing record, so later differences show only once this one is
        // gone.
        if (!same)
            return same;
    }
    return ::testing::AssertionSuccess();
}

} // namespace eventscantest

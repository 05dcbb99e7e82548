/*
 * Checks how received bytes become lines: a CR ends a line, one LF behind it is dropped, the stray
 * byte 0x8C is skipped, and text without a CR is cut at a limit. Tests feed chosen reads to
 * splitReceived and compare the lines that come back. The LineSplitter passed along holds what
 * carries over between reads, such as unfinished text, error mark and overflow count, so the order
 * of the reads matters and each test or parameter case starts with a fresh one.
 */
#include "apps/gateway/linesplitter.h"

#include "apps/gateway/lineformat.h"
#include "tests/support/receivedlines.h"

#include <gtest/gtest.h>

#include <QByteArray>
#include <QList>

#include <string>
#include <vector>

namespace {

const QByteArray telegram = "0BFC054601020399595905\r";
const QByteArray other = "09FC0546AA99595905\r";

// Leaves out lineError, so a comparison made through this function says nothing about the mark.
std::vector<QByteArray> texts(const QList<ReceivedLine>& lines) {
    std::vector<QByteArray> out;
    for (const ReceivedLine& line : lines)
        out.push_back(line.text);
    return out;
}

// Everything the reads yield, in order, when the port delivers them one after the other.
std::vector<QByteArray> splitReads(const std::vector<QByteArray>& reads) {
    LineSplitter splitter;
    std::vector<QByteArray> out;
    for (const QByteArray& read : reads) {
        const std::vector<QByteArray> lines = texts(splitReceived(splitter, read));
        out.insert(out.end(), lines.begin(), lines.end());
    }
    return out;
}

struct SplitCase {
    // Becomes the last part of the test's name, so it has to be unique among the cases and made of
    // letters and digits.
    const char* name;
    std::vector<QByteArray> reads;
    std::vector<QByteArray> lines;
};

class SplitLines : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitLines, YieldsCompleteLines) {
    EXPECT_EQ(splitReads(GetParam().reads), GetParam().lines);
}

const QByteArray noise(1, static_cast<char>(0x8C));

// telegram is 22 characters and a CR, so the cuts at 7 and 16 give reads of 7, 9 and 7 characters,
// and only the last completes the line. An LF is dropped only as the first one behind a CR, even
// when it comes in a later read or after a stray byte; elsewhere it stays in the text.
INSTANTIATE_TEST_SUITE_P(
    Reads, SplitLines,
    testing::Values(
        SplitCase{"OneLine", {telegram}, {telegram}},
        SplitCase{"TwoLinesInOneRead", {telegram + other}, {telegram, other}},
        SplitCase{"LineSplitAcrossReads",
                  {telegram.left(7), telegram.mid(7, 9), telegram.mid(16)},
                  {telegram}},
        SplitCase{"UnfinishedLineWaits", {telegram + other.left(5)}, {telegram}},
        SplitCase{"LfAfterCrInSameRead", {telegram + "\n" + other + "\n"}, {telegram, other}},
        SplitCase{"LfAfterCrInLaterRead", {telegram, "\n" + other}, {telegram, other}},
        SplitCase{"LfAloneInLaterRead", {telegram, "\n", other}, {telegram, other}},
        SplitCase{"LfNotBehindCrStays",
                  {"\n" + telegram, "0B\n" + other},
                  {"\n" + telegram, "0B\n" + other}},
        SplitCase{"OnlyOneLfDropped", {telegram + "\n\n" + other}, {telegram, "\n" + other}},
        SplitCase{
            "StrayByteInsideLine", {telegram.left(10) + noise + telegram.mid(10)}, {telegram}},
        SplitCase{"StrayByteAtReadEdges",
                  {noise + telegram.left(4) + noise, noise + telegram.mid(4)},
                  {telegram}},
        SplitCase{"StrayByteBetweenCrAndLf", {telegram + noise + "\n" + other}, {telegram, other}},
        SplitCase{"EmptyLineBetweenCrs", {telegram + "\r"}, {telegram, "\r"}},
        SplitCase{"NothingRead", {QByteArray()}, {}}),
    [](const testing::TestParamInfo<SplitCase>& info) { return std::string(info.param.name); });

TEST(LineSplitter, KeepsAnUnfinishedLineUntilItsCr) {
    LineSplitter splitter;
    EXPECT_TRUE(splitReceived(splitter, telegram.left(12)).isEmpty());
    EXPECT_TRUE(splitter.hasPending());
    EXPECT_EQ(texts(splitReceived(splitter, telegram.mid(12))), std::vector<QByteArray>{telegram});
    EXPECT_FALSE(splitter.hasPending());
}

TEST(LineSplitter, ErrorMarkGoesToTheNextLineOnly) {
    LineSplitter splitter;
    splitReceived(splitter, telegram.left(5));
    // Five characters are already waiting, so the line in progress takes the mark and the one
    // after it does not.
    splitter.markLineError();
    EXPECT_TRUE(splitter.errorMarked());
    const QList<ReceivedLine> lines = splitReceived(splitter, telegram.mid(5) + other);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].lineError);
    EXPECT_FALSE(lines[1].lineError);
    EXPECT_FALSE(splitter.errorMarked());

    // The text itself is well formed, so the flags can come only from the lineError argument.
    const canmsg20 marked = decodeReceivedLine(lines[0].text, lines[0].lineError, 1, 0);
    EXPECT_EQ(marked.flags, 0x88);
}

TEST(LineSplitter, ClearedMarkMarksNothing) {
    LineSplitter splitter;
    splitter.markLineError();
    splitter.clearErrorMark();
    const QList<ReceivedLine> lines = splitReceived(splitter, telegram);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_FALSE(lines[0].lineError);
}

TEST(LineSplitter, LineOfExactlyTheLimitAndItsCrIsWhole) {
    LineSplitter splitter;
    const QByteArray full(LineSplitter::maxPendingChars, 'A');
    // The limit counts the characters before the CR: a buffer that is just full still waits, and a
    // CR arriving next completes a line of maxPendingChars + 1 characters without an overflow.
    EXPECT_TRUE(splitReceived(splitter, full).isEmpty());
    EXPECT_EQ(texts(splitReceived(splitter, "\r")), std::vector<QByteArray>{full + "\r"});
    EXPECT_EQ(splitter.overflows(), 0u);
}

// Garbage without a CR must neither grow the buffer without end nor vanish: each buffer full of
// it reaches the caller as one damaged line.
TEST(LineSplitter, TextPastTheLimitComesOutAsDamagedLines) {
    LineSplitter splitter;
    // Two full buffers come out without a CR, each counted as one overflow. The 100 characters
    // beyond them push the second one out and then wait for more.
    const QByteArray garbage(2 * LineSplitter::maxPendingChars + 100, 'G');
    const QList<ReceivedLine> lines = splitReceived(splitter, garbage);
    ASSERT_EQ(lines.size(), 2);
    for (const ReceivedLine& line : lines) {
        EXPECT_EQ(line.text, QByteArray(LineSplitter::maxPendingChars, 'G'));
        const canmsg20 m = decodeReceivedLine(line.text, line.lineError, 1, 0);
        EXPECT_TRUE(m.flags & canFlagNotEvaluated);
        EXPECT_TRUE(m.flags & canFlagLengthMismatch);
    }
    EXPECT_EQ(splitter.overflows(), 2u);

    // The rest stays in the buffer and ends with the next CR; the line after it is clean again.
    EXPECT_EQ(texts(splitReceived(splitter, "\r" + telegram)),
              (std::vector<QByteArray>{QByteArray(100, 'G') + "\r", telegram}));
}

// A line that arrives whole in one read is handed on uncopied; the limit must hold there too.
TEST(LineSplitter, LimitHoldsWithinOneRead) {
    LineSplitter splitter;
    const QByteArray full(LineSplitter::maxPendingChars, 'A');
    // The second line is one character too long: its first maxPendingChars characters come out
    // alone, and B starts a new line that the CR then ends.
    EXPECT_EQ(texts(splitReceived(splitter, full + "\r" + full + "B\r")),
              (std::vector<QByteArray>{full + "\r", full, "B\r"}));
    EXPECT_EQ(splitter.overflows(), 1u);
}

TEST(LineSplitter, LimitHoldsAcrossReads) {
    LineSplitter splitter;
    for (int k = 0; k < LineSplitter::maxPendingChars; ++k)
        ASSERT_TRUE(splitReceived(splitter, "x").isEmpty());
    // The buffer is exactly full of x here, so y forces it out and becomes the first character of
    // the next line, in front of telegram.
    const QList<ReceivedLine> lines = splitReceived(splitter, "y" + telegram);
    EXPECT_EQ(texts(lines), (std::vector<QByteArray>{QByteArray(LineSplitter::maxPendingChars, 'x'),
                                                     "y" + telegram}));
}

} // namespace

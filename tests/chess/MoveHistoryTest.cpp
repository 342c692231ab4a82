/*
 * Tests a table of positions recorded by move number and side to move. Record gives a writable
 * entry, or null for a negative move or a side other than 0 or 1, and Find returns only entries
 * written since the last Reset. CountEarlierRepeats counts entries with the same position text
 * that come earlier in play order, with side 0 before side 1 at each move. Entries from before a
 * Reset are skipped unless written again.
 */
#include <gtest/gtest.h>

#include "chess/rules/MoveHistory.h"

using namespace zelkor;

namespace {

// Filling the whole PositionText with one character makes two entries equal exactly when their
// fill characters match; the ASSERT only leaves this helper, so callers keep running after a
// refused Record.
void Write(TMoveHistory& h, int move, int side, char fill) {
    MoveInfo* e = h.Record(move, side);
    ASSERT_NE(e, nullptr);
    e->PositionText.fill(fill);
}

} // namespace

TEST(MoveHistory, FindsOnlyWhatWasWrittenSinceTheLastReset) {
    TMoveHistory h;
    EXPECT_EQ(h.Find(1, 0), nullptr);
    Write(h, 1, 0, 'a');
    ASSERT_NE(h.Find(1, 0), nullptr);
    EXPECT_EQ(h.Find(1, 0)->PositionText[0], 'a');
    EXPECT_EQ(h.Find(1, 1), nullptr);
    h.Reset();
    EXPECT_EQ(h.Find(1, 0), nullptr);
    Write(h, 1, 0, 'b');
    EXPECT_EQ(h.Find(1, 0)->PositionText[0], 'b');
}

TEST(MoveHistory, RefusesEntriesOutsideTheTable) {
    TMoveHistory h;
    EXPECT_EQ(h.Record(-1, 0), nullptr);
    EXPECT_EQ(h.Record(1, 2), nullptr);
    EXPECT_EQ(h.Record(1, -1), nullptr);
    EXPECT_EQ(h.Find(-5, 0), nullptr);
    EXPECT_EQ(h.Find(1, 7), nullptr);
    EXPECT_EQ(h.CountEarlierRepeats(-1, 0), 0);
}

TEST(MoveHistory, GrowsPastMove256) {
    TMoveHistory h;
    Write(h, 1000, 1, 'z');
    ASSERT_NE(h.Find(1000, 1), nullptr);
    EXPECT_EQ(h.Find(999, 1), nullptr);
}

TEST(MoveHistory, CountsEarlierEntriesOfEitherSide) {
    TMoveHistory h;
    Write(h, 1, 0, 'A');
    Write(h, 1, 1, 'B');
    Write(h, 2, 0, 'A');
    Write(h, 2, 1, 'A');
    EXPECT_EQ(h.CountEarlierRepeats(2, 1), 2);  // twice with White to move before
    EXPECT_EQ(h.CountEarlierRepeats(2, 0), 1);
    EXPECT_EQ(h.CountEarlierRepeats(1, 1), 0);
    EXPECT_EQ(h.CountEarlierRepeats(3, 0), 0);  // not written
}

TEST(MoveHistory, PassesOverEntriesOfAnEarlierGame) {
    TMoveHistory h;
    Write(h, 1, 0, 'A');
    Write(h, 1, 1, 'A');
    h.Reset();
    Write(h, 2, 0, 'A');
    EXPECT_EQ(h.CountEarlierRepeats(2, 0), 0);
    // Rewriting (1,1) after the Reset makes it count again, while the stale (1,0) still does not.
    Write(h, 1, 1, 'A');
    EXPECT_EQ(h.CountEarlierRepeats(2, 0), 1);
}

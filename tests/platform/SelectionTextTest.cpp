// The X clipboard as the game reads it, from owners of the test's own on
// the test display: a text handed over at once or in increments, a text
// over the limit, no owner, and an owner that does not answer.

#include <gtest/gtest.h>

#include <chrono>

#include "platform/sdl/x11/SelectionText.h"
#include "tools/testing/xdrive/SelectionOwner.h"

using namespace zelkor;
using namespace std::chrono_literals;
using Outcome = TSelectionText::Outcome;

namespace {

// A text whose pieces, taken in another order or twice, would not match.
std::string Pattern(size_t size) {
    std::string text(size, ' ');
    for (size_t i = 0; i < size; ++i) text[i] = char('a' + (i * 7 + i / 65536) % 26);
    return text;
}

} // namespace

TEST(SelectionText, TakesATextAtOnceOrInIncrementsUpToTheLimitAndNoMore) {
    struct Case {
        const char* Name;
        size_t Size, Piece, Limit;
        Outcome Result;
    } cases[] = {
        {"a short text at once", 100, 64 << 10, 1 << 20, Outcome::Text},
        {"2 MB in increments", 2 << 20, 64 << 10, 4 << 20, Outcome::Text},
        {"exactly the limit in increments", 1 << 20, 64 << 10, 1 << 20, Outcome::Text},
        {"an empty text", 0, 64 << 10, 1 << 20, Outcome::Text},
        {"over the limit in increments", 2 << 20, 64 << 10, 1 << 20, Outcome::TooLong},
        {"over the limit at once", 300 << 10, 1 << 20, 100 << 10, Outcome::TooLong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::string text = Pattern(c.Size);
        TSelectionOwner owner(nullptr, text, c.Piece);
        ASSERT_TRUE(owner.Ok()) << "no display";
        // Patience for a loaded machine: 2 MB go over in 32 round trips.
        const TSelectionText got = ReadSelectionText(nullptr, "CLIPBOARD", c.Limit, 60s);
        EXPECT_EQ(got.Result, c.Result) << got.Error;
        if (c.Result == Outcome::Text) {
            EXPECT_TRUE(got.Text == text) << "got " << got.Text.size() << " bytes of " << text.size();
        } else {
            EXPECT_TRUE(got.Text.empty());
        }
        EXPECT_EQ(owner.Begun(), 1);
        EXPECT_EQ(owner.Finished(), 1) << "the owner was left waiting";
    }
}

TEST(SelectionText, WithNobodyOwningItThereIsNoText) {
    { TSelectionOwner gone(nullptr, "gone"); }
    const TSelectionText got = ReadSelectionText(nullptr, "CLIPBOARD", 1 << 20, 60s);
    EXPECT_EQ(got.Result, Outcome::NoText);
}

// An owner that never answers is given up on after the patience given,
// with a reason; the game goes on.
TEST(SelectionText, AnOwnerThatDoesNotAnswerIsGivenUpOn) {
    TSelectionOwner owner(nullptr, "never sent");
    ASSERT_TRUE(owner.Ok());
    owner.SetPaused(true);
    const auto start = std::chrono::steady_clock::now();
    const TSelectionText got = ReadSelectionText(nullptr, "CLIPBOARD", 1 << 20, 300ms);
    EXPECT_EQ(got.Result, Outcome::Failed);
    EXPECT_EQ(got.Error, "the clipboard's owner did not answer");
    EXPECT_LT(std::chrono::steady_clock::now() - start, 30s) << "a hang still fails";
}

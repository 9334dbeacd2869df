// The observer list the models use for their change notices.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/Signal.h"

namespace {

// Both slots run for one value before the next Emit returns anything, hence a1, b1, a2, b2 and not
// a1, a2, b1, b2.
TEST(Signal, EverySlotHearsEachEmitInTheOrderItConnected) {
    CSignal<int> signal;
    std::vector<std::string> heard;
    signal.Connect([&heard](int n) { heard.push_back("a" + std::to_string(n)); });
    signal.Connect([&heard](int n) { heard.push_back("b" + std::to_string(n)); });
    signal.Emit(1);
    signal.Emit(2);
    EXPECT_EQ(heard, (std::vector<std::string>{"a1", "b1", "a2", "b2"}));
}

// What a slot does to the list while the signal is emitted: the emit in progress calls
// exactly the slots connected before it that are still connected when their turn comes.
struct ReentryCase {
    const char* name;
    bool firstDisconnectsSecond;
    bool firstConnectsAnother;
    std::vector<std::string> firstEmit;
    std::vector<std::string> secondEmit;
};

class SignalReentry : public ::testing::TestWithParam<ReentryCase> {};

TEST_P(SignalReentry, ChangesTakeEffectFromTheNextSlot) {
    const ReentryCase& c = GetParam();
    CSignal<> signal;
    std::vector<std::string> heard;
    // Declared ahead of the first slot, which captures it by reference, and filled in once the
    // second slot is connected. That is early enough, as the first slot reads it only during Emit.
    CSignal<>::Connection second = 0;
    bool connected = false;
    signal.Connect([&] {
        heard.push_back("first");
        // Runs again in the second emit, when the connection is already gone, so this also relies
        // on a repeated Disconnect doing nothing.
        if (c.firstDisconnectsSecond) signal.Disconnect(second);
        // The flag limits this to one late slot, although the first slot runs in both emits.
        if (c.firstConnectsAnother && !connected) {
            connected = true;
            signal.Connect([&heard] { heard.push_back("late"); });
        }
    });
    second = signal.Connect([&heard] { heard.push_back("second"); });
    signal.Emit();
    EXPECT_EQ(heard, c.firstEmit);
    heard.clear();
    signal.Emit();
    EXPECT_EQ(heard, c.secondEmit);
}

// A slot connected during an emit waits for the next one: "late" is missing from the first result
// and comes last in the second.
INSTANTIATE_TEST_SUITE_P(
    Cases, SignalReentry,
    ::testing::Values(ReentryCase{"Nothing", false, false, {"first", "second"}, {"first", "second"}},
                      ReentryCase{"DisconnectsALaterSlot", true, false, {"first"}, {"first"}},
                      ReentryCase{"ConnectsASlot", false, true, {"first", "second"}, {"first", "second", "late"}}),
    [](const ::testing::TestParamInfo<ReentryCase>& info) { return std::string(info.param.name); });

TEST(Signal, DisconnectingAnUnknownConnectionChangesNothing) {
    CSignal<> signal;
    int calls = 0;
    const CSignal<>::Connection id = signal.Connect([&calls] { ++calls; });
    // Neither 0 nor id + 1 belongs to a connected slot, so the one real slot must still be called.
    signal.Disconnect(0);
    signal.Disconnect(id + 1);
    signal.Emit();
    EXPECT_EQ(calls, 1);
    signal.Disconnect(id);
    signal.Emit();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(signal.IsEmpty());
}

}  // namespace

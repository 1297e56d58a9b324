// The rewind history on its own: states come back newest first and exactly,
// the oldest is where rewinding stops, the budget holds however long the
// run, and clearing forgets everything.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "platform/rewind/rewind_history.h"

namespace {

constexpr size_t STATE = 4096;

// A state sequence where each one changes a few scattered bytes and a
// counter of the previous one, like memory between two frames.
struct States {
    std::mt19937 rng{1234};
    std::vector<uint8_t> current = std::vector<uint8_t>(STATE, 0);
    const std::vector<uint8_t>& next(int changes = 64) {
        for (int i = 0; i < changes; ++i) current[rng() % STATE] = uint8_t(rng());
        ++current[0];
        return current;
    }
};

TEST(RewindHistory, PopsStatesNewestFirstExactlyAndStopsAtTheOldest) {
    RewindHistory history;
    ASSERT_TRUE(history.configure(STATE, 1u << 20));
    States states;
    std::vector<std::vector<uint8_t>> pushed;
    for (int i = 0; i < 50; ++i) {
        pushed.push_back(states.next());
        ASSERT_TRUE(history.push(pushed.back().data()));
    }
    EXPECT_EQ(history.count(), 50u);
    std::vector<uint8_t> out(STATE);
    for (int i = 49; i >= 0; --i) {
        ASSERT_TRUE(history.pop(out.data())) << i;
        ASSERT_EQ(out, pushed[size_t(i)]) << "state " << i;
    }
    EXPECT_EQ(history.count(), 0u);
    const std::vector<uint8_t> before = out;
    EXPECT_FALSE(history.pop(out.data())) << "nothing before the oldest state";
    EXPECT_EQ(out, before) << "a refused pop leaves the output alone";
}

TEST(RewindHistory, StaysWithinItsBudgetOverALongRunAndKeepsTheNewestStates) {
    const size_t budget = 512u * 1024;
    RewindHistory history;
    ASSERT_TRUE(history.configure(STATE, budget));
    States states;
    std::vector<std::vector<uint8_t>> recent;  // the last 2000 pushed
    size_t most = 0;
    for (int i = 0; i < 20000; ++i) {
        // Every 500th state is all new, so differences of very different
        // sizes wrap around the store.
        const auto& s = states.next(i % 500 == 0 ? int(STATE) : 64);
        ASSERT_TRUE(history.push(s.data()));
        ASSERT_LE(history.memory_used(), budget) << "after state " << i;
        most = std::max(most, history.count());
        recent.push_back(s);
        if (recent.size() > 2000) recent.erase(recent.begin());
    }
    EXPECT_GT(most, 100u);
    EXPECT_LT(history.count(), 20000u) << "old states were dropped";
    // Whatever is kept is the newest run of states, exact back to its oldest.
    const size_t kept = history.count();
    ASSERT_LE(kept, recent.size());
    std::vector<uint8_t> out(STATE);
    for (size_t i = 0; i < kept; ++i) {
        ASSERT_TRUE(history.pop(out.data()));
        ASSERT_EQ(out, recent[recent.size() - 1 - i]) << i << " back";
    }
    EXPECT_FALSE(history.pop(out.data()));
}

TEST(RewindHistory, ClearForgetsEveryStateAndRecordingStartsAfresh) {
    RewindHistory history;
    ASSERT_TRUE(history.configure(STATE, 1u << 20));
    States states;
    for (int i = 0; i < 10; ++i) history.push(states.next().data());
    history.clear();
    EXPECT_EQ(history.count(), 0u);
    std::vector<uint8_t> out(STATE);
    EXPECT_FALSE(history.pop(out.data()));
    const std::vector<uint8_t> after = states.next();
    history.push(after.data());
    ASSERT_TRUE(history.pop(out.data()));
    EXPECT_EQ(out, after);
}

TEST(RewindHistory, ABudgetTooSmallForOneStateRecordsNothing) {
    RewindHistory history;
    EXPECT_FALSE(history.configure(STATE, STATE));
    std::vector<uint8_t> state(STATE, 1);
    EXPECT_FALSE(history.push(state.data()));
    EXPECT_EQ(history.count(), 0u);
}

}  // namespace

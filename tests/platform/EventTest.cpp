// Event raise semantics: order, snapshot walks, removal inside handlers, token lifetime.
#include "platform/Event.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vh {
namespace {

TEST(EventTest, HandlersRunInSubscriptionOrderWithArguments) {
    Event<int, const std::string&> e;
    std::vector<std::string> calls;
    EventToken a = e.Subscribe([&](int v, const std::string& s) { calls.push_back("a" + std::to_string(v) + s); });
    EventToken b = e.Subscribe([&](int v, const std::string& s) { calls.push_back("b" + std::to_string(v) + s); });
    e.Raise(3, "x");
    EXPECT_EQ(calls, (std::vector<std::string>{"a3x", "b3x"}));
}

TEST(EventTest, HandlerAddedDuringRaiseFirstRunsOnNextRaise) {
    Event<> e;
    std::vector<std::string> calls;
    std::optional<EventToken> late;
    EventToken a = e.Subscribe([&] {
        calls.push_back("a");
        if (!late)
            late = e.Subscribe([&] { calls.push_back("late"); });
    });
    e.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
    e.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "a", "late"}));
}

TEST(EventTest, HandlerRemovedDuringRaiseIsNotCalledAfterRemoval) {
    Event<> e;
    std::vector<std::string> calls;
    EventToken b;
    EventToken a = e.Subscribe([&] {
        calls.push_back("a");
        b.Reset();
    });
    b = e.Subscribe([&] { calls.push_back("b"); });
    EventToken c = e.Subscribe([&] { calls.push_back("c"); });
    e.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "c"}));
    EXPECT_EQ(e.SubscriberCount(), 2);
}

// A handler removed while a raise runs lets its captures go once the raise is over, even while the list
// keeps the removed entry for a later sweep.
TEST(EventTest, AHandlerRemovedDuringARaiseReleasesItsCapturesAfterIt) {
    Event<> e;
    auto held = std::make_shared<int>(7);
    std::vector<EventToken> others;
    EventToken victim;
    EventToken remover = e.Subscribe([&] { victim.Reset(); });
    victim = e.Subscribe([held] {});
    for (int i = 0; i < 4; ++i)
        others.push_back(e.Subscribe([] {}));
    EXPECT_EQ(held.use_count(), 2);
    e.Raise();
    EXPECT_EQ(e.SubscriberCount(), 5);
    EXPECT_EQ(held.use_count(), 1);
}

TEST(EventTest, HandlerMayRemoveItselfAndRaiseRecursively) {
    Event<int> e;
    std::vector<int> calls;
    EventToken self;
    self = e.Subscribe([&](int depth) {
        calls.push_back(depth);
        if (depth == 0)
            e.Raise(1);
        else
            self.Reset();
    });
    e.Raise(0);
    e.Raise(5);
    EXPECT_EQ(calls, (std::vector<int>{0, 1}));
}

TEST(EventTest, TokenUnsubscribesOnDestructionAndOutlivesEvent) {
    int count = 0;
    auto e = std::make_unique<Event<>>();
    {
        EventToken t = e->Subscribe([&] { ++count; });
        e->Raise();
    }
    e->Raise();
    EXPECT_EQ(count, 1);
    EventToken dangling = e->Subscribe([&] { ++count; });
    e.reset();
    EXPECT_FALSE(dangling.IsSubscribed());
    dangling.Reset(); // must not touch the dead event
}

// A crowd of listeners leaving in any order, with removed entries kept for a while between sweeps: the rest
// still run in subscription order, each once, and a token reset twice or after a sweep removes nothing else.
TEST(EventTest, ManyListenersLeaveInAnyOrderAndTheRestKeepTheirOrder) {
    Event<> e;
    std::vector<int> calls;
    std::vector<EventToken> tokens;
    for (int i = 0; i < 200; ++i)
        tokens.push_back(e.Subscribe([&calls, i] { calls.push_back(i); }));
    std::vector<int> expected;
    for (int i = 0; i < 200; ++i) {
        if (i % 3 == 0 || (i > 100 && i % 7 == 0))
            tokens[static_cast<size_t>(i)].Reset();
        else
            expected.push_back(i);
    }
    tokens[3].Reset();
    e.Raise();
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(e.SubscriberCount(), static_cast<int>(expected.size()));
    // Leaving back to front sweeps several times on the way; one late joiner runs after the survivors.
    for (int i = 199; i >= 50; --i)
        tokens[static_cast<size_t>(i)].Reset();
    EventToken late = e.Subscribe([&calls] { calls.push_back(1000); });
    calls.clear();
    e.Raise();
    expected.erase(std::remove_if(expected.begin(), expected.end(), [](int i) { return i >= 50; }), expected.end());
    expected.push_back(1000);
    EXPECT_EQ(calls, expected);
    for (EventToken& t : tokens)
        t.Reset();
    late.Reset();
    calls.clear();
    e.Raise();
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(e.SubscriberCount(), 0);
}

} // namespace
} // namespace vh

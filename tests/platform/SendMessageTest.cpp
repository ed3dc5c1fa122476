// Named messages to a scene object: every enabled component may take one; an untaken one is reported.
#include "platform/Log.h"
#include "platform/World.h"

#include <gtest/gtest.h>

namespace vh {
namespace {

// Sends named messages to a scene object and checks who takes them. A listener counts a message
// when the name equals the one it accepts and returns whether it took it; SendMessage's own result
// then says whether anyone did.
class Listener : public Component {
public:
    std::string accepts;
    int received = 0;
    bool OnMessage(std::string_view name) override {
        if (name != accepts)
            return false;
        ++received;
        return true;
    }
};

TEST(SendMessageTest, EnabledComponentsThatKnowTheNameTakeIt) {
    World world;
    LogCapture log;
    SceneObject* o = world.CreateObject("Screen");
    auto* a = o->AddComponent<Listener>();
    auto* b = o->AddComponent<Listener>();
    auto* off = o->AddComponent<Listener>();
    a->accepts = "X2ScoreReward";
    b->accepts = "Other";
    off->accepts = "X2ScoreReward";
    // It accepts the same name as the first listener, so its count can stay at zero for no reason
    // but being disabled.
    off->SetEnabled(false);

    EXPECT_TRUE(o->SendMessage("X2ScoreReward"));
    EXPECT_EQ(a->received, 1);
    EXPECT_EQ(b->received, 0);
    EXPECT_EQ(off->received, 0) << "a disabled component hears nothing";

    // No listener accepts this name, so the call returns false and also leaves a log line.
    EXPECT_FALSE(o->SendMessage("Unknown"));
    EXPECT_TRUE(log.Contains("SendMessage Unknown has no receiver"));
}

} // namespace
} // namespace vh

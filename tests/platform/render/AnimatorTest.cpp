// Animator parameters, transitions, clip overrides and clip sampling, headless.
#include "platform/render/Animator.h"

#include "platform/World.h"

#include <gtest/gtest.h>

namespace vh {
namespace {

// A small unit layout: Idle, with triggers into Attack and Hit that fall back to Idle when their clip ends,
// and a Destroyed flag from any state.
std::shared_ptr<AnimatorController> UnitLayout() {
    auto c = std::make_shared<AnimatorController>();
    c->name = "UnitLayout";
    c->entryState = "Idle";
    // Each state names a placeholder clip. DummyHit and DummyDestroyed get no clip below, so their
    // length is 0 until a test overrides them.
    c->states = {{"Idle", "DummyIdle"},
                 {"Attack", "DummyAttack"},
                 {"Hit", "DummyHit"},
                 {"Destroyed", "DummyDestroyed"},
                 {"Move", "DummyIdle"}};
    using M = AnimatorCondition::Mode;
    // An empty source means any state, so Destroyed can be entered from Move as well as Idle. The
    // last two rows have no condition and leave when the clip ends.
    c->transitions = {
        {"", "Destroyed", {{M::If, "Destroyed", 0}}, false},
        {"Idle", "Attack", {{M::Trigger, "Attack", 0}}, false},
        {"Idle", "Hit", {{M::Trigger, "Hit", 0}}, false},
        {"Idle", "Move", {{M::Greater, "Speed", 0.1f}}, false},
        {"Move", "Idle", {{M::Less, "Speed", 0.1f}}, false},
        {"Attack", "Idle", {}, true},
        {"Hit", "Idle", {}, true},
    };
    c->clips["DummyIdle"] = std::make_shared<AnimationClip>("DummyIdle", 1.0f, true);
    c->clips["DummyAttack"] = std::make_shared<AnimationClip>("DummyAttack", 0.1f);
    return c;
}

class AnimatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        animator = world.CreateObject("Model")->AddComponent<Animator>();
        // Each test gets a freshly built controller, so no change to it can carry over.
        animator->SetController(UnitLayout());
    }
    World world;
    Animator* animator = nullptr;
};

TEST_F(AnimatorTest, TriggerFiresOnceAndExitTimeReturnsToIdle) {
    EXPECT_EQ(animator->currentState(), "Idle");
    auto attack = std::make_shared<AnimationClip>("TowerFire", 0.5f);
    // Overrides are keyed by the placeholder clip's name, not by the state's name.
    animator->SetOverride("DummyAttack", attack);
    animator->SetTrigger("Attack");
    EXPECT_TRUE(animator->IsTriggerSet("Attack"));
    world.RunFrames(1);
    EXPECT_EQ(animator->currentState(), "Attack");
    EXPECT_FALSE(animator->IsTriggerSet("Attack")); // used up
    EXPECT_EQ(animator->currentClip(), attack);
    EXPECT_TRUE(animator->isPlaying());
    world.RunFrames(29); // 0.5 s: the overriding clip's length, not the placeholder's 0.1 s
    EXPECT_EQ(animator->currentState(), "Attack");
    // The first frame entered Attack at time 0, so 29 more reach 29/60 = 0.483 s, still inside the
    // clip. These two bring it to 31/60 = 0.517 s, past its end.
    world.RunFrames(2);
    EXPECT_EQ(animator->currentState(), "Idle");
}

TEST_F(AnimatorTest, ClipLengthsFollowOverrides) {
    EXPECT_FLOAT_EQ(animator->GetClipLength("DummyAttack"), 0.1f);
    EXPECT_FLOAT_EQ(animator->GetClipLength("DummyDestroyed"), 0.0f);
    animator->SetOverride("DummyDestroyed", std::make_shared<AnimationClip>("CreepDie", 1.25f));
    EXPECT_FLOAT_EQ(animator->GetClipLength("DummyDestroyed"), 1.25f);
    // A null clip removes the override, and the length falls back to 0 as no placeholder clip
    // exists.
    animator->SetOverride("DummyDestroyed", nullptr);
    EXPECT_FLOAT_EQ(animator->GetClipLength("DummyDestroyed"), 0.0f);
}

TEST_F(AnimatorTest, BoolsFloatsAndRebind) {
    animator->SetFloat("Speed", 2.0f);
    world.RunFrames(1);
    EXPECT_EQ(animator->currentState(), "Move");
    EXPECT_FLOAT_EQ(animator->GetFloat("Speed"), 2.0f);
    animator->SetBool("Destroyed", true);
    world.RunFrames(1);
    EXPECT_EQ(animator->currentState(), "Destroyed");
    // Held flag: stays, does not restart the state every frame.
    world.RunFrames(3);
    // Three frames at 1/60 s each. Had the held flag re-entered the state every frame, the time
    // would have stayed near 0.
    EXPECT_NEAR(animator->stateTime(), 3.0f / 60.0f, 1e-4f);
    // Cleared before the rebind, because a flag still set would lead from any state back into
    // Destroyed on the next frame.
    animator->SetBool("Destroyed", false);
    animator->Rebind();
    EXPECT_EQ(animator->currentState(), "Idle");
    EXPECT_EQ(animator->stateTime(), 0.0f);
    // With Speed still at 2 the next frame could go from Idle to Move, so it is lowered below the
    // 0.1 threshold first.
    animator->SetFloat("Speed", 0.0f);
    world.RunFrames(1);
    EXPECT_EQ(animator->currentState(), "Idle");
}

TEST_F(AnimatorTest, ClipMovesTheTransform) {
    auto hop = std::make_shared<AnimationClip>("Hop", 1.0f);
    // Halfway between the keys, at 0.5 s, gives y = 1 and a turn of 45 degrees, the values checked
    // below.
    hop->positionKeys = {{0.0f, {0, 0, 0}}, {1.0f, {0, 2, 0}}};
    hop->rotationKeys = {{0.0f, Quaternion::identity()}, {1.0f, Quaternion::Euler(0, 90, 0)}};
    animator->SetOverride("DummyHit", hop);
    animator->SetTrigger("Hit");
    world.RunFrames(1);  // enters Hit at time 0
    world.RunFrames(30); // 0.5 s in
    EXPECT_NEAR(animator->transform().localPosition().y, 1.0f, 1e-3f);
    EXPECT_NEAR(animator->transform().localEulerAngles().y, 45.0f, 0.1f);
    // Samples the clip straight into the transform, without the animator's state or time: 5 s on a
    // clip of 1 s gives the last key, y = 2.
    hop->SampleInto(5.0f, animator->transform()); // past the end holds the last key
    EXPECT_NEAR(animator->transform().localPosition().y, 2.0f, 1e-4f);
}

} // namespace
} // namespace vh

// Unit animation: placeholder overrides, triggers only with a clip, clip lengths as waits, reset on reuse.
#include "units/UnitAnimation.h"

#include "platform/Log.h"
#include "platform/render/AnimationClipLibrary.h"
#include "support/UnitFixture.h"

#include <gtest/gtest.h>

namespace vh {
namespace {

using test::UnitFixture;

// Plain pointers to one creep's parts, which live in the fixture's world. The animator sits on a
// child model and not on the creep itself.
struct AnimatedUnit {
    UnitCreep* creep;
    UnitAnimation* animation;
    Animator* animator;
};

// The three clips have different lengths, so the wait a play method returns tells which clip it
// came from. No spawn clip is assigned, which leaves one action to show the behaviour without a
// clip.
class UnitAnimationTest : public UnitFixture {
protected:
    void SetUp() override {
        UnitFixture::SetUp();
        AnimationClipLibrary::Default().Add(std::make_shared<AnimationClip>("GruntDie", 1.25f));
        AnimationClipLibrary::Default().Add(std::make_shared<AnimationClip>("GruntHit", 0.2f));
        AnimationClipLibrary::Default().Add(std::make_shared<AnimationClip>("GruntArrive", 0.5f));
    }
    void TearDown() override { AnimationClipLibrary::Default().Clear(); }

    // Hides the fixture's general Make. The model is offset by (0, 1, 0), the local position that
    // must come back when the creep is reused.
    AnimatedUnit Make(bool withClips) {
        SceneObject* o = g.world.CreateObject("grunt", nullptr, Creation::Dormant);
        SceneObject* model = g.world.CreateObject("model", &o->transform(), Creation::Dormant);
        model->transform().SetLocalPosition({0, 1, 0});
        auto* animator = model->AddComponent<Animator>();
        auto* creep = o->AddComponent<UnitCreep>();
        creep->stats = {UnitStat{}};
        auto* animation = o->AddComponent<UnitAnimation>();
        animation->animator = animator;
        if (withClips) {
            animation->clipDestroyed = {"GruntDie"};
            animation->clipHit = {"GruntHit"};
            animation->clipDestination = {"GruntArrive"};
        }
        animation->attackDelay = 0.3f;
        // Waking comes after the animator and clips are assigned, because the component looks for
        // its animator at that moment; the bare unit in the last test gets its warning from this
        // call.
        g.world.Wake(*o);
        creep->Init();
        return {creep, animation, animator};
    }
};

TEST_F(UnitAnimationTest, ClipsReplaceThePlaceholdersAndDriveTriggersAndFlags) {
    AnimatedUnit u = Make(true);
    EXPECT_EQ(u.creep->uAnimation.Get(), u.animation) << "the component registers with its unit";
    // Lengths are asked for under the placeholder's name: the destroyed one now answers with the
    // 1.25 s of GruntDie, while the spawn one, without a clip, has length 0.
    EXPECT_FLOAT_EQ(u.animator->GetClipLength("DummyDestroyed"), 1.25f);
    EXPECT_FLOAT_EQ(u.animator->GetClipLength("DummySpawn"), 0.0f);
    u.creep->PlayAnimHit();
    EXPECT_TRUE(u.animator->IsTriggerSet("Hit"));
    u.creep->PlayAnimSpawn();
    EXPECT_FALSE(u.animator->IsTriggerSet("Spawn")) << "no spawn clip, no trigger";
    u.creep->PlayAnimMove(3.5f);
    EXPECT_FLOAT_EQ(u.animator->GetFloat("Speed"), 3.5f);
    EXPECT_FLOAT_EQ(u.creep->PlayAnimAttack(), 0.3f) << "the attack delay comes back with or without a clip";
    EXPECT_FLOAT_EQ(u.creep->PlayAnimDestination(), 0.5f);
    EXPECT_TRUE(u.animator->GetBool("Destination"));
    EXPECT_FLOAT_EQ(u.creep->PlayAnimDestroyed(), 1.25f);
    EXPECT_TRUE(u.animator->GetBool("Destroyed"));
}

TEST_F(UnitAnimationTest, ReuseClearsTheFlagsAndRestoresTheModel) {
    AnimatedUnit u = Make(true);
    u.creep->PlayAnimDestroyed();
    u.animator->transform().SetLocalPosition({5, 5, 5});
    // Switching off and on is what a creep goes through when it returns to the pool and is spawned
    // again, so the reset must hang on activation and not on Init.
    u.creep->sceneObject().SetActive(false);
    u.creep->sceneObject().SetActive(true);
    EXPECT_FALSE(u.animator->GetBool("Destroyed"));
    EXPECT_FALSE(u.animator->GetBool("Destination"));
    EXPECT_TRUE(u.animator->transform().localPosition() == Vector3(0, 1, 0));
}

TEST_F(UnitAnimationTest, WithoutClipsNothingWaitsAndWithoutAnAnimatorItWarnsOnce) {
    AnimatedUnit u = Make(false);
    EXPECT_EQ(u.creep->PlayAnimDestroyed(), 0.0f);
    EXPECT_EQ(u.creep->PlayAnimDestination(), 0.0f);
    // The capture has to exist before the object wakes, as the warning is logged during Wake.
    LogCapture log;
    SceneObject* o = g.world.CreateObject("bare", nullptr, Creation::Dormant);
    auto* creep = o->AddComponent<UnitCreep>();
    creep->stats = {UnitStat{}};
    o->AddComponent<UnitAnimation>();
    g.world.Wake(*o);
    EXPECT_EQ(log.Count("Animator component is not assigned for UnitAnimation"), 1);
    // Without an animator the component does not register with its unit. Playing an animation must
    // then cope with the empty reference and return a wait of 0.
    EXPECT_EQ(creep->uAnimation.Get(), nullptr);
    EXPECT_EQ(creep->PlayAnimDestroyed(), 0.0f);
}

} // namespace
} // namespace vh

// The first-person rig: its weapon list, the way in and out, aiming, firing, reloads, switching and recoil.
#include "FPSFixture.h"
#include "platform/Mathf.h"
#include "platform/render/Camera.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>

namespace vh {
namespace {

using test::FPSFixture;
using test::Recorded;

// Drives the first-person rig through FPSControl's static calls in a world stepped at 60 frames a
// second, and reads the outcome from events, transforms, the main camera and the input state.
// Weapon templates come before Rig, because Rig runs Init, which builds the rig's own weapon
// instances from the level's list. Show then starts a camera flight of about one second, and Enter
// wraps Show with 70 frames so that the flight is over before a test aims or fires. Tests about
// the flight itself call Show or Hide directly and step the frames themselves. The last test runs
// with no rig at all.
float ReadPitch(const Transform& t) {
    float x = t.eulerAngles().x;
    // Maps the angle to the signed range, so 350 reads as -10 and looking up is negative. Without
    // it a small move across zero would look like a jump of nearly 360.
    return x > 180.0f ? x - 360.0f : x;
}

int ActiveWeapons(const FPSControl& fps) {
    int n = 0;
    // Reads each weapon's own active flag, not that of its parents, so the weapon in hand still
    // counts while the rig's root is hidden. Null entries count as zero.
    for (const Ref<FPSWeapon>& w : fps.weaponList)
        n += w && w->sceneObject().activeSelf() ? 1 : 0;
    return n;
}

TEST_F(FPSFixture, TheLevelListLeavesOutDisabledAndUnavailableWeaponsAndInstancesTheRest) {
    // Only 10 and 13 are expected to survive, so their template pointers are kept to show later
    // that the list holds neither of them.
    FPSWeapon* a = WeaponTemplate(10);
    WeaponTemplate(11);
    WeaponTemplate(12, [](FPSWeapon& w, UnitStat&) { w.disableInFPSControl = true; });
    FPSWeapon* d = WeaponTemplate(13, [](FPSWeapon&, UnitStat& s) { s.clipSize = 7; });
    // The callback runs before the rig is woken and before Init, so the exclusion is already in
    // place when the weapon list is built.
    Rig([](FPSControl& f) { f.unavailableIDList = {11}; });

    EXPECT_EQ(fps->availableIDList, (std::vector<int>{10, 13}));
    ASSERT_EQ(fps->weaponList.size(), 2u);
    EXPECT_FALSE(FPSControl::IsIDAvailable(11));
    EXPECT_TRUE(FPSControl::IsIDAvailable(13));
    for (const Ref<FPSWeapon>& w : fps->weaponList) {
        EXPECT_NE(w.Get(), a) << "the list holds instances, not the database templates";
        EXPECT_NE(w.Get(), d);
        EXPECT_EQ(w->transform().parent(), fps->weaponPivot.Get());
        EXPECT_TRUE(w->transform().localPosition() == Vector3::zero());
    }
    // 7 comes from the template's author callback and differs from the fixture's default clip of
    // 10, so the stats must have been carried over from the template.
    EXPECT_EQ(fps->weaponList[1]->GetCurrentAmmo(), 7) << "a new instance starts with a full clip";
    EXPECT_EQ(FPSControl::GetCurrentWeapon(), fps->weaponList[0].Get());
    EXPECT_EQ(ActiveWeapons(*fps), 1);
    EXPECT_FALSE(fps->sceneObject().activeSelf()) << "the rig stays hidden until the mode is entered";
    EXPECT_FALSE(FPSControl::IsInFPSMode());
}

TEST_F(FPSFixture, EnteringFliesInWithInputFrozenAndLeavingFliesBack) {
    WeaponTemplate(10);
    Rig();
    UnitTower* tower = PlainTower(-1, {4, 0, 2});
    Recorded<bool> modes(Kelvo::onFPSModeE);
    int switches = 0;
    EventToken cam = Kelvo::onFPSSwitchCameraE.Subscribe([&] { ++switches; });
    // Taken before Show, since the aim is expected to hold the level camera's rotation for the
    // whole flight.
    const Quaternion levelRot = levelCam->transform().rotation();

    FPSControl::Show(tower);
    // No frame has run since Show: the mode flag, the event, the cursor lock and the rig's
    // position all change inside the call, while input and the camera view wait for arrival.
    EXPECT_TRUE(FPSControl::IsInFPSMode());
    EXPECT_EQ(modes.values, (std::vector<bool>{true}));
    EXPECT_TRUE(g.world.input.cursorLocked);
    EXPECT_TRUE(fps->transform().position() == Vector3(4, 5, 2)) << "5 above the tower";
    // 50 frames are about 0.83 s, still inside the flight. Motion is queued for each of them, so a
    // single frame that let input through would turn the pivot and fail.
    for (int i = 0; i < 50; ++i) {
        g.world.input.QueueMouseMotion({40, 30});
        Frames(1);
        ASSERT_FALSE(FPSControl::EnableInput()) << "frame " << i;
        ASSERT_LT(Quaternion::Angle(fps->cameraPivot->rotation(), levelRot), 1e-3f) << "aim frozen during the flight";
    }
    // Brings the total to 65 frames, about 1.08 s, just past the end of the flight.
    Frames(15);
    EXPECT_TRUE(FPSControl::EnableInput());
    EXPECT_EQ(Camera::main(g.world), fps->camFPS.Get());
    EXPECT_LT(Vector3::Distance(fps->camT->position(), Vector3(4, 5, 2)), 1e-3f);
    EXPECT_FLOAT_EQ(fps->camFPS->fieldOfView, 45.0f);
    // One switch for the whole flight in, so the count of 2 checked after leaving belongs to the
    // flight out.
    EXPECT_EQ(switches, 1);
    g.world.input.QueueMouseMotion({40, 0});
    Frames(1);
    EXPECT_GT(Quaternion::Angle(fps->cameraPivot->rotation(), levelRot), 1.0f) << "aiming once arrived";

    FPSControl::Hide();
    EXPECT_FALSE(FPSControl::IsInFPSMode());
    EXPECT_FALSE(g.world.input.cursorLocked);
    EXPECT_EQ(modes.values, (std::vector<bool>{true, false}));
    // The aim was turned after arrival, so this differs from the level camera's rotation. A flight
    // out that snapped the pivot back to the level's angle would therefore be caught.
    const Quaternion aimed = fps->cameraPivot->rotation();
    for (int i = 0; i < 50; ++i) {
        g.world.input.QueueMouseMotion({40, 30});
        Frames(1);
        ASSERT_FALSE(FPSControl::EnableInput()) << "frame " << i;
        ASSERT_LT(Quaternion::Angle(fps->cameraPivot->rotation(), aimed), 1e-3f);
    }
    Frames(15);
    EXPECT_EQ(switches, 2);
    EXPECT_EQ(Camera::main(g.world), levelCam);
    EXPECT_FALSE(fps->sceneObject().activeSelf());
    // The rig's camera was authored at 45 and the level camera at 60, so it must have widened on
    // the way back for the hand-over to show no jump.
    EXPECT_FLOAT_EQ(fps->camFPS->fieldOfView, 60.0f) << "arrives with the level camera's view";
}

// The angle the screen shows: the main camera's field of view as drawn at the screen's shape.
float ShownFieldOfView(const World& world) {
    const Camera* cam = Camera::main(world);
    // With no main camera the result is 0, so a frame that has none appears in the step
    // measurements below as a large jump instead of passing unnoticed.
    return cam ? cam->FieldOfViewAt(cam->aspect()) : 0.0f;
}

struct FlightScreen {
    int width, height;
    const char* what;
};

TEST_F(FPSFixture, TheViewAngleMovesSmoothlyThroughBothFlightsOnEveryScreenShape) {
    WeaponTemplate(10);
    // Both cameras widen on narrow screens, each with its own cap: the level wide, first person narrower.
    levelCam->keepWidthAspect = 16.0f / 9.0f;
    levelCam->maxWidenedFieldOfView = 100.0f;
    Rig([](FPSControl& f) {
        // The camera is reached through camT because the fixture does not fill in camFPS, and this
        // callback runs before Init.
        Camera* cam = f.camT->GetComponent<Camera>();
        // Replaces the fixture's 45, which makes the half angle used below 25.
        cam->fieldOfView = 50.0f;
        cam->keepWidthAspect = 16.0f / 9.0f;
        cam->maxWidenedFieldOfView = 72.0f;
    });
    Camera* fpsCam = fps->camFPS.Get();
    const FlightScreen screens[] = {
        {720, 1280, "upright phone"}, {1280, 720, "wide"}, {1170, 2532, "tall phone"}, {1000, 1000, "square"}};
    for (const FlightScreen& s : screens) {
        SCOPED_TRACE(s.what);
        // The shape changes while the level camera is in charge, before its angle is sampled, so
        // levelShown is the right start and end value for this screen.
        g.world.input.screenWidth = s.width;
        g.world.input.screenHeight = s.height;
        const float levelShown = ShownFieldOfView(g.world);
        float before = levelShown;
        float largestStep = 0.0f;
        // The fixture pitches the level camera 40 down, and the first-person view starts from that
        // angle.
        float pitchBefore = 40.0f;
        float largestTurn = 0.0f;
        FPSControl::Show(PlainTower());
        for (int i = 0; i < 70; ++i) {
            // Sampling comes before the frame is stepped, so the first sample falls directly after
            // Show and catches a jump made by the call itself.
            const float shown = ShownFieldOfView(g.world);
            largestStep = std::max(largestStep, std::fabs(shown - before));
            before = shown;
            const float pitch = ReadPitch(*fps->cameraPivot);
            largestTurn = std::max(largestTurn, std::fabs(pitch - pitchBefore));
            pitchBefore = pitch;
            Frames(1);
        }
        ASSERT_TRUE(FPSControl::EnableInput());
        const float fpsShown = ShownFieldOfView(g.world);
        // The loop ends on a step, so the change made by that last frame is measured here.
        largestStep = std::max(largestStep, std::fabs(fpsShown - before));
        // The level camera looks 40 down; the first-person view's own half angle is 25. Widened, the view
        // would reach down onto the tower under the rig: it looks up by as much as it widened.
        EXPECT_NEAR(ReadPitch(*fps->cameraPivot) + fpsShown * 0.5f, 40.0f + 25.0f, 0.05f)
            << "the view's lower edge where a wide screen has it";
        // The pivot turns by half of what the view widened. At the cap of 72 that is 11 degrees,
        // or 0.22 a step over 50 steps, plus 0.05 tolerance; with no widening just the tolerance
        // remains.
        EXPECT_LE(largestTurn, (fpsShown - 50.0f) * 0.5f / 50.0f + 0.05f) << "it looks up along the flight";
        EXPECT_FLOAT_EQ(fpsShown, fpsCam->FieldOfViewAt(fpsCam->aspect()));
        // The lens must be back to its authored values on arrival, since the next screen shape
        // flies with the same camera again.
        EXPECT_FLOAT_EQ(fpsCam->fieldOfView, 50.0f) << "arrives with its own settings";
        EXPECT_FLOAT_EQ(fpsCam->keepWidthAspect, 16.0f / 9.0f);
        // A second's flight at 60 frames moves the whole difference in about 60 steps.
        const float smooth = std::fabs(levelShown - fpsShown) / 50.0f + 0.01f;
        // Dividing by 50 rather than 60 leaves some slack. From 100 down to 72 an even flight
        // moves about 0.47 a frame, and the limit is 0.57.
        EXPECT_LE(largestStep, smooth) << "flying in from " << levelShown << " to " << fpsShown;

        FPSControl::Hide();
        // Starts from the angle shown before Hide, so the first sample below also covers a jump
        // made by Hide itself.
        before = fpsShown;
        largestStep = 0.0f;
        for (int i = 0; i < 70; ++i) {
            Frames(1);
            const float shown = ShownFieldOfView(g.world);
            largestStep = std::max(largestStep, std::fabs(shown - before));
            before = shown;
        }
        ASSERT_EQ(Camera::main(g.world), levelCam);
        EXPECT_FLOAT_EQ(ShownFieldOfView(g.world), levelShown);
        EXPECT_LE(largestStep, smooth) << "flying out";
    }
}

TEST_F(FPSFixture, LeavingDuringTheFlightInTurnsBackWithoutStrandingTheCamera) {
    WeaponTemplate(10);
    Rig();
    FPSControl::Show(PlainTower());
    // About a third of a second, so the camera is still between the two views when Hide is called.
    Frames(20);
    FPSControl::Hide();
    // Longer than a complete flight, so the way back must be over however far the camera had come.
    Frames(70);
    EXPECT_FALSE(fps->lerping);
    EXPECT_EQ(Camera::main(g.world), levelCam);
    EXPECT_FALSE(fps->sceneObject().activeSelf());
    // A flight flag or camera left over from the interrupted entry would show here, as input would
    // not come on again.
    FPSControl::Show(PlainTower());
    Frames(70);
    EXPECT_TRUE(FPSControl::EnableInput()) << "the mode can be entered again";
}

// Start and expected angles are in degrees with positive pitch looking down; mouse values are
// pixels, positive upwards and to the right.
struct AimCase {
    float startPitch, startYaw, mouseX, mouseY, pitch, yaw;
    const char* what;
};

TEST_F(FPSFixture, AimReadsThePivotAndClampsThePitch) {
    WeaponTemplate(10);
    // At sensitivity 1 one axis unit turns one degree, so 100 pixels make 10 degrees and the
    // expected values can be worked out by hand.
    Rig([](FPSControl& f) { f.aimSensitivity = 1.0f; });
    Enter(PlainTower());
    // Pointer axes are a tenth of the pixel motion.
    const AimCase cases[] = {
        {350, 0, 0, 0, -10, 0, "350 is read as -10"},      {350, 0, 0, 100, -20, 0, "moving up looks up"},
        {10, 0, 0, -100, 20, 0, "moving down looks down"}, {60, 0, 0, -300, 70, 0, "stops at 70 down"},
        {-60, 0, 0, 300, -70, 0, "stops at 70 up"},        {0, 30, 50, 0, 0, 35, "yaw turns freely"},
        {0, 350, 200, 0, 0, 10, "yaw wraps past 360"},
    };
    for (const AimCase& c : cases) {
        // Each row writes the pivot directly, so the rig has to start from the pivot's present
        // rotation; an angle remembered from the previous row would give wrong results.
        fps->cameraPivot->SetRotation(Quaternion::Euler(c.startPitch, c.startYaw, 0));
        g.world.input.QueueMouseMotion({c.mouseX, c.mouseY});
        // One frame applies the motion. From 60 with -300 pixels the pitch would reach 90 and
        // stops at 70; from yaw 350 with 200 pixels it reaches 370, which is 10.
        Frames(1);
        EXPECT_NEAR(ReadPitch(*fps->cameraPivot), c.pitch, 1e-2f) << c.what;
        // Compared as a difference on the circle, so a yaw read just below 360 still matches an
        // expected 0.
        EXPECT_NEAR(Mathf::DeltaAngle(fps->cameraPivot->eulerAngles().y, c.yaw), 0.0f, 1e-2f) << c.what;
        EXPECT_NEAR(fps->cameraPivot->eulerAngles().z, 0.0f, 1e-2f) << c.what << ": never rolls";
    }
}

TEST_F(FPSFixture, AClipOfThreeReloadsOnTheThirdShotAndIgnoresPullsAndReloadsMeanwhile) {
    WeaponTemplate(10, [](FPSWeapon&, UnitStat& s) {
        s.clipSize = 3;
        s.cooldown = 0.1f;
        s.reloadDuration = 1.0f;
    });
    Rig();
    Enter(PlainTower());
    int shots = 0;
    EventToken shoot = Kelvo::onFPSShootE.Subscribe([&] { ++shots; });
    Recorded<bool> reloads(Kelvo::onFPSReloadE);

    // Both pulls happen without a frame between them, so no time passes and the 0.1 s cooldown has
    // to refuse the second.
    FPSControl::Fire();
    FPSControl::Fire();
    EXPECT_EQ(shots, 1) << "the second pull falls in the cooldown";
    // Ten frames are about 0.17 s, enough to clear the 0.1 s cooldown but far short of the 1 s
    // reload.
    Frames(10);
    FPSControl::Fire();
    Frames(10);
    // Two of three rounds are gone here, so a reload begun before the clip was empty would already
    // be recorded.
    EXPECT_TRUE(reloads.values.empty());
    FPSControl::Fire();
    EXPECT_EQ(shots, 3);
    EXPECT_EQ(reloads.values, (std::vector<bool>{true})) << "the third shot starts the reload at once";
    EXPECT_EQ(FPSControl::GetCurrentAmmoCount(), 0);
    Frames(10);
    FPSControl::Fire();
    FPSControl::Reload();
    EXPECT_EQ(shots, 3) << "a fourth pull during the reload does nothing";
    EXPECT_EQ(reloads.values, (std::vector<bool>{true})) << "a reload asked for during one starts nothing";
    // About 0.17 s of the 1 s reload has run, so progress near 0.17 lies inside these bounds, and
    // the two refused calls have not reset it.
    EXPECT_GT(FPSControl::GetReloadProgress(), 0.1f);
    EXPECT_LT(FPSControl::GetReloadProgress(), 0.3f);
    // Together with the ten frames before, 70 frames or about 1.17 s have passed since the reload
    // began.
    Frames(60);
    EXPECT_EQ(reloads.values, (std::vector<bool>{true, false})) << "one reload, completed once";
    EXPECT_EQ(FPSControl::GetCurrentAmmoCount(), 3);
    EXPECT_EQ(FPSControl::GetTotalAmmoCount(), 3);
    FPSControl::Fire();
    EXPECT_EQ(shots, 4);
}

TEST_F(FPSFixture, ASwitchLosesTheRunningReloadAndTheEmptyClipReloadsOnTheNextPull) {
    // With a clip of one, a single pull both empties the weapon and starts its reload.
    WeaponTemplate(10, [](FPSWeapon&, UnitStat& s) { s.clipSize = 1; });
    WeaponTemplate(11);
    Rig();
    Enter(PlainTower());
    Recorded<bool> reloads(Kelvo::onFPSReloadE);
    FPSControl::Fire();
    EXPECT_EQ(reloads.values, (std::vector<bool>{true}));
    FPSControl::SelectNextWeapon();
    // Two seconds, twice the fixture's reload time, so a reload still counting on the stowed
    // weapon would have finished and recorded a false.
    Frames(120);
    FPSControl::SelectPrevWeapon();
    EXPECT_EQ(reloads.values, (std::vector<bool>{true})) << "the stowed weapon never finished";
    EXPECT_FALSE(FPSControl::GetCurrentWeapon()->IsReloading());
    EXPECT_EQ(FPSControl::GetCurrentAmmoCount(), 0);
    FPSControl::Fire();
    EXPECT_EQ(reloads.values, (std::vector<bool>{true, true})) << "the empty clip reloads on the pull";
}

TEST_F(FPSFixture, SwitchingWrapsBothWaysWithOneWeaponOut) {
    WeaponTemplate(10);
    WeaponTemplate(11);
    WeaponTemplate(12);
    Rig();
    int switched = 0;
    EventToken t = Kelvo::onFPSSwitchWeaponE.Subscribe([&] { ++switched; });
    const struct {
        int step;
        // The rig starts on the first weapon, 10. Stepping back from it wraps to 12 and stepping
        // forward from 12 wraps to 10, so the rows cross the end of the list in both directions.
        int prefabID;
    } steps[] = {{-1, 12}, {+1, 10}, {+1, 11}, {+1, 12}, {+1, 10}, {-1, 12}, {-1, 11}};
    int n = 0;
    for (auto s : steps) {
        s.step > 0 ? FPSControl::SelectNextWeapon() : FPSControl::SelectPrevWeapon();
        ++n;
        EXPECT_EQ(FPSControl::GetCurrentWeapon()->prefabID, s.prefabID) << "step " << n;
        EXPECT_EQ(ActiveWeapons(*fps), 1) << "step " << n;
        EXPECT_EQ(switched, n);
    }
}

TEST_F(FPSFixture, ATowerBoundWeaponIsTheTowersAndCannotBeSwitched) {
    WeaponTemplate(10);
    WeaponTemplate(11);
    Rig([](FPSControl& f) { f.useTowerWeapon = true; });
    // Weapon 10 comes first in the list, so ending up with 11 shows that the tower's ID made the
    // choice and not the default position.
    UnitTower* tower = PlainTower(11);
    Enter(tower);
    ASSERT_NE(FPSControl::GetCurrentWeapon(), nullptr);
    EXPECT_EQ(FPSControl::GetCurrentWeapon()->prefabID, 11);
    EXPECT_EQ(fps->anchorTower.Get(), tower);
    EXPECT_EQ(ActiveWeapons(*fps), 1);
    FPSControl::SelectNextWeapon();
    FPSControl::SelectPrevWeapon();
    EXPECT_EQ(FPSControl::GetCurrentWeapon()->prefabID, 11);
}

// With weapons false the level's list stays empty. A towerWeaponID of -1 stands for a tower with
// no weapon.
struct RefusalCase {
    bool weapons;
    bool useTowerWeapon;
    int towerWeaponID;
    const char* message;
};

class FPSRefusal : public FPSFixture, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(FPSRefusal, TheModeIsNotEnteredAndThePlayerIsTold) {
    const RefusalCase& c = GetParam();
    if (c.weapons)
        WeaponTemplate(10);
    Rig([&](FPSControl& f) { f.useTowerWeapon = c.useTowerWeapon; });
    Recorded<bool> modes(Kelvo::onFPSModeE);
    FPSControl::Show(PlainTower(c.towerWeaponID));
    // Waits out a whole flight, so an entry that began late would also be seen.
    Frames(70);
    // Compares the whole list, so the player must be told exactly once.
    EXPECT_EQ(messages, (std::vector<std::string>{c.message}));
    EXPECT_FALSE(FPSControl::IsInFPSMode());
    EXPECT_TRUE(modes.values.empty());
    EXPECT_FALSE(fps->sceneObject().activeSelf());
    EXPECT_FALSE(g.world.input.cursorLocked);
    EXPECT_EQ(Camera::main(g.world), levelCam);
}

// In the second case the tower names weapon 10 but the level holds none, and the message about the
// empty list takes precedence over the one about the tower.
INSTANTIATE_TEST_SUITE_P(Cases, FPSRefusal,
                         ::testing::Values(RefusalCase{false, false, -1, "No available weapon"},
                                           RefusalCase{false, true, 10, "No available weapon"},
                                           RefusalCase{true, true, -1, "Tower doesn't have a weapon"},
                                           // A weapon ID the level does not hold would enter unarmed.
                                           RefusalCase{true, true, 99, "Tower doesn't have a weapon"}));

TEST_F(FPSFixture, EveryMuzzleFiresWithTheOneAttackOfThePull) {
    // The fixture places muzzles 0.2 apart sideways, which is why the two origins are later
    // expected to be more than 0.1 from each other.
    WeaponTemplate(10, {}, 2);
    Rig();
    Enter(PlainTower());
    int shots = 0;
    EventToken shoot = Kelvo::onFPSShootE.Subscribe([&] { ++shots; });
    FPSControl::Fire();
    FPSWeapon* weapon = FPSControl::GetCurrentWeapon();
    ASSERT_EQ(fps->LastShots().size(), 2u);
    std::vector<Vector3> origins;
    for (const Ref<SceneObject>& o : fps->LastShots()) {
        ASSERT_TRUE(o);
        auto* shot = o->GetComponent<ShootObject>();
        EXPECT_EQ(shot->attInstance.srcWeapon.Get(), weapon);
        EXPECT_FALSE(shot->attInstance.processed) << "resolved only when it lands";
        // The shoot point must hang under the instance in hand; one still pointing at the
        // template's muzzle would fire from the wrong place.
        EXPECT_EQ(shot->shootPoint.Get()->parent(), &weapon->transform());
        origins.push_back(shot->shootPoint->position());
    }
    EXPECT_GT(Vector3::Distance(origins[0], origins[1]), 0.1f) << "one shot at each muzzle";
    EXPECT_EQ(shots, 1);
    EXPECT_EQ(FPSControl::GetCurrentAmmoCount(), 9) << "one pull takes one round";
}

struct RecoilCase {
    int mode;
    bool kick;
    const char* what;
};

class FPSRecoil : public FPSFixture, public ::testing::WithParamInterface<RecoilCase> {};

TEST_P(FPSRecoil, KickAndShakeFollowTheMode) {
    const RecoilCase& c = GetParam();
    WeaponTemplate(10, [](FPSWeapon& w, UnitStat&) { w.recoil = 1.5f; });
    Rig([&](FPSControl& f) { f.recoilMode = c.mode; });
    Enter(PlainTower());
    FPSControl::Fire();
    // Two frames let the recoil show in the transforms before it has had time to settle.
    Frames(2);
    // Rest is the identity rotation and a zero local position, so these three values directly
    // measure how far the shot has moved things.
    float weaponKick = Quaternion::Angle(fps->weaponPivot->localRotation(), Quaternion::identity());
    float cameraKick = Quaternion::Angle(fps->camT->localRotation(), Quaternion::identity());
    float shake = fps->camT->localPosition().magnitude();
    if (!c.kick) {
        EXPECT_FLOAT_EQ(weaponKick, 0.0f) << c.what;
        EXPECT_FLOAT_EQ(cameraKick, 0.0f) << c.what;
        EXPECT_FLOAT_EQ(shake, 0.0f) << c.what;
        EXPECT_FLOAT_EQ(FPSControl::GetRecoilModifier(), 0.0f) << c.what;
        return;
    }
    EXPECT_GT(shake, 0.0f) << c.what;
    if (c.mode == 1) {
        EXPECT_GT(weaponKick, 0.01f) << c.what;
        EXPECT_FLOAT_EQ(cameraKick, 0.0f) << c.what;
        EXPECT_GT(FPSControl::GetRecoilModifier(), 1.0f) << c.what << ": widens the reticle";
    } else {
        EXPECT_GT(cameraKick, 0.01f) << c.what;
        // The fixture authors the weapon pivot beside the camera, under the camera pivot, so
        // finding it under the camera means the rig has moved it there for this mode.
        EXPECT_EQ(fps->weaponPivot->parent(), fps->camT.Get()) << "the weapon rides the camera";
    }
    // Four seconds, long enough for both the kick and the shake to die out.
    Frames(240);
    EXPECT_FALSE(fps->recoiling);
    EXPECT_FALSE(fps->shaking);
    EXPECT_LT(fps->camT->localPosition().magnitude(), 1e-4f) << "the shake settles back";
    EXPECT_LT(Quaternion::Angle(fps->weaponPivot->localRotation(), Quaternion::identity()), 0.5f)
        << "aiming brings the weapon back";
}

// The last two cases lie outside the range 0 to 2 and are held to its nearest end: 7 acts as 2 and
// -3 as 0.
INSTANTIATE_TEST_SUITE_P(Modes, FPSRecoil,
                         ::testing::Values(RecoilCase{0, false, "mode 0"}, RecoilCase{1, true, "weapon kick"},
                                           RecoilCase{2, true, "camera kick"}, RecoilCase{7, true, "7 is mode 2"},
                                           RecoilCase{-3, false, "-3 is mode 0"}));

TEST_F(FPSFixture, PerkWeaponsJoinOnceThroughTheHook) {
    WeaponTemplate(10);
    FPSWeapon* granted = WeaponTemplate(20, [](FPSWeapon&, UnitStat& s) { s.clipSize = 4; });
    // Removes the template just pushed, which is 20, and must come before Rig, since Init would
    // otherwise put the weapon in the starting list.
    RunState::Of(g.world).fpsWeaponDBList.pop_back(); // only a perk hands it out
    Rig();
    ASSERT_TRUE(PowerHooks::addNewWeapon);
    // Granted twice on purpose: the second call must leave the list at two entries.
    PowerHooks::addNewWeapon(granted);
    PowerHooks::addNewWeapon(granted);
    ASSERT_EQ(fps->weaponList.size(), 2u);
    FPSWeapon* added = fps->weaponList[1].Get();
    EXPECT_NE(added, granted);
    EXPECT_EQ(added->prefabID, 20);
    EXPECT_EQ(added->transform().parent(), fps->weaponPivot.Get());
    EXPECT_FALSE(added->sceneObject().activeSelf()) << "joins stowed";
    EXPECT_EQ(added->GetCurrentAmmo(), 4);
    FPSControl::SelectNextWeapon();
    EXPECT_EQ(FPSControl::GetCurrentWeapon(), added);
}

// Uses a bare world instead of the fixture, so no rig exists and each call must cope without an
// instance, including the calls that are given null.
TEST(FPSControlStatics, WithoutARigEveryStaticIsNeutral) {
    test::GameWorld g;
    g.world.CreateScene("Level");
    FPSControl::Show(nullptr);
    FPSControl::Hide();
    FPSControl::Fire();
    FPSControl::Reload();
    FPSControl::SelectNextWeapon();
    FPSControl::AddNewWeapon(nullptr);
    EXPECT_FALSE(FPSControl::IsInFPSMode());
    EXPECT_FALSE(FPSControl::ActiveInScene());
    EXPECT_FALSE(FPSControl::EnableInput());
    EXPECT_FALSE(FPSControl::IsIDAvailable(0));
    EXPECT_EQ(FPSControl::GetCurrentWeapon(), nullptr);
    EXPECT_EQ(FPSControl::GetCurrentAmmoCount(), 0);
    EXPECT_FLOAT_EQ(FPSControl::GetReloadProgress(), 0.0f);
}

} // namespace
} // namespace vh

// The message list, HP and shield bars, floating texts and construction bars: pools that grow by
// clones, bars that follow their unit, timings on real or game time.
#include "ui/UIOverlays.h"

#include "core/Kelvo.h"
#include "core/MeaningColours.h"
#include "platform/DisplayState.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "ui/LevelUiFixture.h"
#include "ui/TextOverlay.h"
#include "ui/UIMessage.h"
#include "units/UnitCreep.h"

namespace vh::test {
namespace {

// Feeds events into a loaded level's overlay managers, lets frames run and reads their pools back.
// Creep makes a unit with chosen maxima, a test lowers its HP or shield and reports damage through
// Kelvo, and BarOf then finds the overlay that took the unit. The managers are reached through
// their static instances, so a test sees the pools of its own loaded level. Pool growth is
// provoked by asking for more items than the pool holds before any frame can free one.
struct UIOverlaysTest : LevelUiFixture {
    UnitCreep* Creep(float fullHP, float fullShield) {
        // Dormant until Wake, so the layer, stats and default values are in place before the unit
        // starts and Init runs.
        SceneObject* o = g.world.CreateObject("creep", nullptr, Creation::Dormant);
        o->layer = Kelvo::GetLayerCreep();
        o->transform().SetPosition({0.0f, 0.0f, 0.0f});
        auto* c = o->AddComponent<UnitCreep>();
        c->stats = {UnitStat{}};
        c->defaultHP = fullHP;
        c->defaultShield = fullShield;
        // Without regeneration a lowered shield keeps its value over the frames, so the slider's
        // ratio can be checked exactly.
        c->shieldRegenRate = 0.0f;
        g.world.Wake(*o);
        c->Init();
        return c;
    }
    // Hidden bars stay in the pool, so the list's size says nothing about how many units show one;
    // only active objects count.
    static int ActiveBars() {
        int n = 0;
        for (const Ref<UIUnitOverlay>& b : UIUnitOverlayManager::instance->unitOverlayList)
            n += b && b->sceneObject().activeSelf() ? 1 : 0;
        return n;
    }
    // Finds a bar by the unit it holds, active or not, and gives nullptr if no bar holds it;
    // callers assert that before reading sliders.
    static UIUnitOverlay* BarOf(Unit* u) {
        for (const Ref<UIUnitOverlay>& b : UIUnitOverlayManager::instance->unitOverlayList)
            if (b && b->unit.Get() == u)
                return b.Get();
        return nullptr;
    }
};

TEST_F(UIOverlaysTest, ASixteenthMessageGrowsThePoolWithANumberedClone) {
    UIMessage* m = UIMessage::instance;
    ASSERT_EQ(m->msgList.size(), 15u);
    // No frame runs inside the loop, so none of the 15 items is freed and message 15, the
    // sixteenth, needs a new one. Names count from one: index 15 is TextMessage16.
    for (int i = 0; i < 16; ++i)
        UIMessage::DisplayMessage("message " + std::to_string(i));
    ASSERT_EQ(m->msgList.size(), 16u);
    EXPECT_EQ(m->msgList[15].rootObj->name, "TextMessage16");
    EXPECT_EQ(m->msgList[14].rootObj->name, "TextMessage15");
    EXPECT_EQ(m->msgList[15].label->text, "message 15");
    for (const UIMsgItem& item : m->msgList)
        EXPECT_TRUE(item.rootObj->activeSelf());
}

TEST_F(UIOverlaysTest, MessagesPlayOnRealTimeWhileThePauseHoldsGameTime) {
    GameControl::PauseGame();
    Kelvo::OnGameMessage("Insufficient Resource");
    // A copy of the item, so the later checks stay on the same object whatever happens to the
    // list.
    UIMsgItem item = UIMessage::instance->msgList.front();
    ASSERT_TRUE(item.rootObj->activeSelf());
    EXPECT_EQ(item.label->text, "Insufficient Resource");
    // About 1.9 s in all: 0.1 in, 0.8 waiting, 1 fading out.
    g.Run(1.5f);
    // At 1.5 s the message is past the 0.9 s of fading in and waiting and about 0.6 s into its
    // fade out: still active, but no longer opaque.
    EXPECT_TRUE(item.rootObj->activeSelf());
    EXPECT_LT(item.canvasG->alpha, 1.0f);
    // 2.1 s in all, past the 1.9 s of a message.
    g.Run(0.6f);
    EXPECT_FALSE(item.rootObj->activeSelf());
    EXPECT_EQ(g.world.time.timeScale, 0.0f);
}

TEST_F(UIOverlaysTest, AUnitGetsOneBarUntilItIsWholeAgain) {
    UnitCreep* creep = Creep(20.0f, 0.0f);
    creep->HP = 10.0f;
    Kelvo::OnUnitDamaged(creep);
    // The second report of the same unit must not claim a second bar.
    Kelvo::OnUnitDamaged(creep);
    Frames(1);
    EXPECT_EQ(ActiveBars(), 1);
    UIUnitOverlay* bar = BarOf(creep);
    ASSERT_NE(bar, nullptr);
    EXPECT_FLOAT_EQ(bar->sliderHP->value, 0.5f);
    // No shield, no shield slider.
    EXPECT_FALSE(bar->sliderShield->sceneObject().activeSelf());

    // Full HP hides the bar and also takes the unit off unitList; the damage further down checks
    // that a released unit can get a bar again.
    creep->HP = 20.0f;
    Frames(1);
    EXPECT_EQ(ActiveBars(), 0);
    EXPECT_TRUE(UIUnitOverlayManager::instance->unitList.empty());

    creep->HP = 15.0f;
    Kelvo::OnUnitDamaged(creep);
    Frames(1);
    EXPECT_EQ(ActiveBars(), 1);
}

TEST_F(UIOverlaysTest, AShieldedUnitShowsBothSliders) {
    UnitCreep* creep = Creep(20.0f, 8.0f);
    creep->shield = 2.0f;
    Kelvo::OnUnitDamaged(creep);
    Frames(1);
    UIUnitOverlay* bar = BarOf(creep);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->sliderShield->sceneObject().activeSelf());
    // 2 of 8 shield points.
    EXPECT_FLOAT_EQ(bar->sliderShield->value, 0.25f);
    // The fills take the palette's colours at once; the health bar's notches tell it from the shield's.
    auto fill = [](Slider* s) { return s->fillRect->sceneObject().GetComponent<Image>()->color; };
    // Standard comes second, so that pass has to repaint a bar already wearing the other palette's
    // colours.
    for (ColourPalette palette : {ColourPalette::Deuteranopia, ColourPalette::Standard}) {
        DisplayRequest request;
        request.palette = palette;
        DisplayState::Of(g.world).Request(request);
        Frames(1);
        Color hp = MeaningColours::Of(palette, ColourRole::HealthFill);
        Color shield = MeaningColours::Of(palette, ColourRole::ShieldFill);
        EXPECT_EQ(fill(bar->sliderHP.Get()), hp) << ColourPaletteName(palette);
        EXPECT_EQ(fill(bar->sliderShield.Get()), shield) << ColourPaletteName(palette);
    }
    auto notches = [](Slider* s) {
        int n = 0;
        for (Transform* t : s->transform().children())
            n += t->sceneObject().name == "Notch" ? 1 : 0;
        return n;
    };
    EXPECT_EQ(notches(bar->sliderHP.Get()), 3);
    EXPECT_EQ(notches(bar->sliderShield.Get()), 0);
}

TEST_F(UIOverlaysTest, BarsFollowTheirUnitAndLeaveTheScreenWithIt) {
    UnitCreep* creep = Creep(20.0f, 0.0f);
    creep->HP = 5.0f;
    Kelvo::OnUnitDamaged(creep);
    Frames(1);
    UIUnitOverlay* bar = BarOf(creep);
    const Vector2 expected = ScreenOf(creep->transform().position() + Vector3(0.0f, 1.0f, 0.0f));
    EXPECT_NEAR(bar->transform().position().x, expected.x, 0.5f);
    // The gap is in canvas units and the position in screen pixels, hence the division by units
    // per pixel: at a factor of 4/3, a gap of 8 units would be 6 pixels.
    EXPECT_NEAR(bar->transform().position().y, expected.y + UIUnitOverlay::kGapAbove / UIMainControl::GetScaleFactor(),
                0.5f);
    // Behind the camera.
    creep->transform().SetPosition({0.0f, 0.0f, -200.0f});
    Frames(1);
    // A point behind the camera can still project to a place inside the screen, so the bar has to
    // be sent far below it instead of following the projection.
    EXPECT_LT(bar->transform().position().y, -1000.0f);
}

TEST(UIOverlaysOff, WithHPOverlaysOffTheManagerIsInactiveFromItsFirstFrame) {
    GameWorld g;
    g.Load("Play Test");
    // Cleared after loading and before the first frame, because the manager has to be inactive
    // from that frame on; this is why the test loads a world of its own.
    UIMainControl::instance->enableHPOverlay = false;
    g.world.RunFrames(2, 1.0 / 60.0);
    EXPECT_FALSE(UIUnitOverlayManager::instance->sceneObject().activeSelf());
    SceneObject* o = g.world.CreateObject("creep");
    auto* c = o->AddComponent<UnitCreep>();
    // With the manager inactive, a damage report must not leave the unit waiting in unitList.
    Kelvo::OnUnitDamaged(c);
    EXPECT_TRUE(UIUnitOverlayManager::instance->unitList.empty());
}

TEST_F(UIOverlaysTest, FloatingTextsScaleTheirFontAndTheTwentyFirstIsAClone) {
    UITextOverlay* overlay = UITextOverlay::instance;
    ASSERT_EQ(overlay->textOverlayList.size(), 20u);
    struct Case {
        float scale;
        int fontSize;
    };
    // The sizes are the scale times 16, such as 1.25 * 16 = 20. Each differs from the others, so
    // the size alone tells which text a call showed.
    const Case cases[] = {{1.5f, 24}, {1.25f, 20}, {1.0f, 16}};
    for (const Case& c : cases) {
        TextOverlay({0.0f, 0.0f, 0.0f}, "12", c.scale);
        Text* shown = nullptr;
        for (const Ref<Text>& t : overlay->textOverlayList)
            if (t->sceneObject().activeSelf() && t->fontSize == c.fontSize)
                shown = t.Get();
        EXPECT_NE(shown, nullptr) << c.scale;
    }
    // The three texts above and these 18 make 21 with no frame between them, so the last finds all
    // 20 in use. Names count from zero here: index 20 is "Text 20".
    for (int i = 3; i < 21; ++i)
        TextOverlay({0.0f, 0.0f, 0.0f}, std::to_string(i));
    ASSERT_EQ(overlay->textOverlayList.size(), 21u);
    EXPECT_EQ(overlay->textOverlayList[20]->sceneObject().name, "Text 20");
    EXPECT_EQ(overlay->textOverlayList[19]->sceneObject().name, "Text 19");
    // Game time: texts stand still while paused and go once play resumes.
    GameControl::PauseGame();
    g.Run(1.0f);
    // The paused second is longer than the 0.7 s that finishes every text after the resume, so a
    // text running on real time would fail here.
    EXPECT_TRUE(overlay->textOverlayList[20]->sceneObject().activeSelf());
    GameControl::ResumeGame();
    g.Run(0.7f);
    for (const Ref<Text>& t : overlay->textOverlayList)
        EXPECT_FALSE(t->sceneObject().activeSelf());
    // A finished text has its default size back, so the next scale to use it starts from 16 and
    // not from an earlier 24.
    EXPECT_EQ(overlay->textOverlayList[0]->fontSize, overlay->defaultFontSize);
}

TEST_F(UIOverlaysTest, TheTwentyFirstConstructionBarIsAClone) {
    UIBuildingOverlay* bars = UIBuildingOverlay::instance;
    ASSERT_EQ(bars->buildingBarList.size(), 20u);
    std::vector<UnitTower*> building;
    // All 21 builds start before a frame runs, so they need their bars at the same time.
    for (int i = 0; i < 21; ++i) {
        SceneObject* o = g.world.CreateObject("tower");
        auto* t = o->AddComponent<UnitTower>();
        t->stats = {UnitStat{}};
        t->stats[0].buildDuration = 5.0f;
        t->Build();
        building.push_back(t);
    }
    Frames(1);
    ASSERT_EQ(bars->buildingBarList.size(), 21u);
    // Unlike messages and floating texts, a cloned bar keeps the name of the first one, with no
    // number.
    EXPECT_EQ(bars->buildingBarList[20]->sceneObject().name, bars->buildingBarList[0]->sceneObject().name);
    int active = 0;
    for (const Ref<Slider>& b : bars->buildingBarList)
        active += b->sceneObject().activeSelf() ? 1 : 0;
    EXPECT_EQ(active, 21);
    // Longer than the 5 s build, so each bar has finished and must be hidden.
    g.Run(6.0f);
    for (const Ref<Slider>& b : bars->buildingBarList)
        EXPECT_FALSE(b->sceneObject().activeSelf());
}

} // namespace
} // namespace vh::test

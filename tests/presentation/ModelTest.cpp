// The look's components read the game and never steer it: tower models follow tier, construction and aim;
// creep models show their shield while it holds and hover when they fly; level effects leave the world's
// random generator alone.
#include "core/MeaningColours.h"
#include "platform/DisplayState.h"
#include "platform/render/MeshRenderer.h"
#include "presentation/CreepModel.h"
#include "presentation/LevelFx.h"
#include "presentation/ModelKit.h"
#include "presentation/TowerModel.h"
#include "support/UnitFixture.h"

#include <functional>
#include <gtest/gtest.h>

namespace vh {
namespace {

// Puts towers and creeps into a world without a window, attaches the components that draw them,
// and checks what those components say they show. The pattern is to change the game's state, Run
// the world briefly, then read the model, because the models catch up as the world steps. The mesh
// kit is checked on its own, without a world, and its shared meshes then serve as the expected
// answer for tower models. The last test turns to effects and compares the world's random
// generator before and after them.
struct ModelTest : test::UnitFixture {
    TowerModel* Model(UnitTower* tower) {
        auto* m = tower->sceneObject().AddComponent<TowerModel>();
        Run(0.05f);
        return m;
    }
};

// Takes a reference, so callers must first make sure that an optional part exists.
float HeightOf(const Mesh& m) {
    Vector3 lo, hi;
    m.Bounds(lo, hi);
    return hi.y - lo.y;
}

TEST(ModelKitTest, EveryTierOfEveryFamilyIsTallerOrWiderThanTheOneBelow) {
    // Relies on the looks being numbered from 0 without gaps and on Barricade being the last.
    for (int f = 0; f <= static_cast<int>(_TowerLook::Barricade); ++f) {
        auto look = static_cast<_TowerLook>(f);
        SCOPED_TRACE(f);
        // Stops one short of the top tier because each pass compares a tier with the next: 1 with
        // 2, 2 with 3, 3 with 4.
        for (int tier = 1; tier < ModelKit::kTiers; ++tier) {
            const ModelKit::TowerParts& lower = ModelKit::Tower(look, tier);
            const ModelKit::TowerParts& upper = ModelKit::Tower(look, tier + 1);
            ASSERT_NE(lower.base, nullptr);
            Vector3 lo1, hi1, lo2, hi2;
            lower.base->Bounds(lo1, hi1);
            upper.base->Bounds(lo2, hi2);
            // Sums the gains in top height, x width, head pivot height and head height, so a tier
            // may shrink in one if it gains more in another. A top 0.1 higher on a base 0.2 wider
            // gives 0.3. Head height counts only when both tiers have a head.
            float grow = (hi2.y - hi1.y) + (hi2.x - lo2.x) - (hi1.x - lo1.x) + (upper.headPivot.y - lower.headPivot.y) +
                         (upper.head && lower.head ? HeightOf(*upper.head) - HeightOf(*lower.head) : 0.0f);
            EXPECT_GT(grow, 0.05f) << "tier " << tier + 1 << " does not grow";
            auto triangles = [](const ModelKit::TowerParts& p) {
                int n = 0;
                // Parts are optional, and a missing one adds no triangles.
                for (const auto& part : {p.base, p.head, p.barrel, p.glow})
                    n += part ? part->triangleCount() : 0;
                return n;
            };
            EXPECT_GT(triangles(upper), triangles(lower)) << "tier " << tier + 1 << " adds no parts";
        }
        // Addresses are compared, so an out-of-range tier must return the very same entry and not
        // just an equal one.
        EXPECT_EQ(&ModelKit::Tower(look, 0), &ModelKit::Tower(look, 1)) << "tiers below 1 clamp";
        EXPECT_EQ(&ModelKit::Tower(look, 9), &ModelKit::Tower(look, ModelKit::kTiers)) << "tiers above 4 clamp";
    }
}

TEST_F(ModelTest, TheModelFollowsTheTowersTypeAndTier) {
    const struct {
        _TowerType type;
        _TowerLook look;
    } cases[] = {{_TowerType::Turret, _TowerLook::Cannon},  {_TowerType::AOE, _TowerLook::Quake},
                 {_TowerType::Support, _TowerLook::Beacon}, {_TowerType::Resource, _TowerLook::Mint},
                 {_TowerType::Mine, _TowerLook::Mine},      {_TowerType::Block, _TowerLook::Barricade}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.type));
        UnitTower* tower = Tower({}, [&](UnitTower& t) { t.type = c.type; });
        TowerModel* model = Model(tower);
        EXPECT_EQ(model->ShownLook(), c.look);
        EXPECT_EQ(model->ShownTier(), 1);
        // Takes the first renderer found under the model's root, which the next checks expect to
        // be the base.
        auto* base = tower->transform().Find("Model")->sceneObject().GetComponentInChildren<MeshRenderer>();
        ASSERT_NE(base, nullptr);
        EXPECT_EQ(base->customMesh(), ModelKit::Tower(c.look, 1).base);
        // Goes straight from tier 1 to 4. The renderer found earlier is checked again afterwards,
        // so the model must swap the mesh on it and not build a new one.
        tower->SetLevel(4);
        Run(0.02f);
        EXPECT_EQ(model->ShownTier(), 4);
        EXPECT_EQ(base->customMesh(), ModelKit::Tower(c.look, 4).base);
    }
}

TEST_F(ModelTest, ScaffoldingStandsOnlyWhileTheTowerIsBuilt) {
    UnitStat stat;
    // With a build time of 1 s, the check after 0.3 s falls inside construction and the one after
    // a further 1.2 s falls past its end.
    stat.buildDuration = 1.0f;
    UnitTower* tower = Tower(stat);
    TowerModel* model = Model(tower);
    EXPECT_FALSE(model->ScaffoldShown());
    tower->Build();
    Run(0.3f);
    // Guards the next check: a visible scaffold means something only if the tower is really being
    // built.
    ASSERT_TRUE(tower->IsInConstruction());
    EXPECT_TRUE(model->ScaffoldShown());
    Run(1.2f);
    EXPECT_FALSE(tower->IsInConstruction());
    EXPECT_FALSE(model->ScaffoldShown());
}

TEST_F(ModelTest, TheCannonHeadTurnsToItsTargetWithoutTouchingTheTower) {
    UnitTower* tower = Tower({}, [](UnitTower& t) { t.type = _TowerType::Turret; });
    TowerModel* model = Model(tower);
    UnitCreep* creep = Creep();
    creep->transform().SetPosition({-6, 0, 0});
    // The target is set by hand, so the test does not wait for the tower to choose one.
    tower->target = creep;
    const Quaternion towerRotation = tower->transform().rotation();
    Run(1.0f);
    ASSERT_NE(model->Head(), nullptr);
    Vector3 facing = model->Head()->forward();
    // Forward has length 1, so an x below -0.95 means within about 18 degrees of due west.
    EXPECT_LT(facing.x, -0.95f) << "the head looks at the creep to the west";
    EXPECT_LT(Quaternion::Angle(tower->transform().rotation(), towerRotation), 0.01f);
}

TEST_F(ModelTest, TheShieldBubbleShowsWhileTheShieldHolds) {
    UnitCreep* creep = Creep([](UnitCreep& c) {
        c.defaultShield = 10.0f;
        // Without regeneration the values set below stay put, above all the zero, which could
        // otherwise refill before the model is read.
        c.shieldRegenRate = 0.0f;
    });
    auto* model = creep->sceneObject().AddComponent<CreepModel>();
    Run(0.05f);
    EXPECT_EQ(model->ShownLook(), _CreepLook::Shielded);
    // Half the full shield: the bubble must stay up for a partly spent shield too.
    creep->shield = 5.0f;
    Run(0.02f);
    EXPECT_TRUE(model->ShieldShown());
    creep->shield = 0.0f;
    Run(0.02f);
    EXPECT_FALSE(model->ShieldShown());
}

TEST_F(ModelTest, FlyersHoverOverTheirObjectAndWalkersStayOnIt) {
    for (bool flying : {true, false}) {
        UnitCreep* creep = Creep([&](UnitCreep& c) { c.flying = flying; });
        auto* model = creep->sceneObject().AddComponent<CreepModel>();
        Run(0.1f);
        EXPECT_EQ(model->ShownLook(), flying ? _CreepLook::Flying : _CreepLook::Ground);
        // The local height is measured from the creep's own object, so it shows the lift given by
        // the model alone.
        float lift = creep->transform().Find("Body")->localPosition().y;
        if (flying)
            EXPECT_GT(lift, 0.8f);
        else
            EXPECT_LT(lift, 0.2f);
    }
}

TEST_F(ModelTest, InTheColourVisionPalettesEachKindOfCreepStandsOnItsColour) {
    struct Case {
        std::function<void(UnitCreep&)> make;
        ColourRole role;
    };
    // The first creep is left at its defaults, and each of the others changes one trait.
    const Case cases[] = {{[](UnitCreep&) {}, ColourRole::CreepGround},
                          {[](UnitCreep& c) { c.flying = true; }, ColourRole::CreepFlying},
                          {[](UnitCreep& c) { c.armorType = 1; }, ColourRole::CreepArmoured},
                          {[](UnitCreep& c) { c.defaultShield = 5.0f; }, ColourRole::CreepShielded}};
    std::vector<CreepModel*> models;
    for (const Case& c : cases) {
        UnitCreep* creep = Creep(c.make);
        models.push_back(creep->sceneObject().AddComponent<CreepModel>());
    }
    Run(0.05f);
    for (CreepModel* m : models) {
        ASSERT_NE(m->TypeRing(), nullptr);
        // The ring exists from the start but stays inactive, which is why the pointer is checked
        // separately from its visibility.
        EXPECT_FALSE(m->TypeRing()->sceneObject().activeInHierarchy()) << "the standard palette keeps the bodies alone";
    }
    // A change of palette shows at once, on creeps already walking.
    for (ColourPalette palette : {ColourPalette::Deuteranopia, ColourPalette::Tritanopia}) {
        DisplayRequest request;
        request.palette = palette;
        DisplayState::Of(g.world).Request(request);
        Run(0.02f);
        // Models were added in the order of the cases, so one index serves both lists.
        for (size_t i = 0; i < models.size(); ++i) {
            SCOPED_TRACE(std::string(ColourPaletteName(palette)) + " " + std::to_string(i));
            const MeshRenderer* ring = models[i]->TypeRing();
            ASSERT_TRUE(ring->sceneObject().activeInHierarchy());
            Color want = MeaningColours::Of(palette, cases[i].role);
            Color got = ring->DrawColor();
            EXPECT_NEAR(got.r, want.r, 1e-3f);
            EXPECT_NEAR(got.g, want.g, 1e-3f);
            EXPECT_NEAR(got.b, want.b, 1e-3f);
        }
    }
}

TEST_F(ModelTest, EffectsDrawNothingFromTheWorldsGenerator) {
    LevelFx& fx = LevelFx::Of(g.world);
    EXPECT_EQ(&LevelFx::Of(g.world), &fx) << "one effects object per world";
    // This is a copy taken after the effects object exists, so the comparison covers the effects
    // alone and drawing from the copy leaves the world's generator untouched.
    Random before = g.world.random;
    fx.Explosion({1, 0, 1}, Color::red(), 2.0f);
    fx.MuzzleFlash({0, 1, 0}, Color::white());
    Run(0.1f);
    // The next numbers agree only if nothing drew from the world's generator in between, including
    // during the steps that Run took.
    EXPECT_EQ(g.world.random.NextUInt(), before.NextUInt());
    // These two checks show that effects were really spawned, without which the equality above
    // would prove nothing.
    EXPECT_GT(fx.System(_FxBurst::Embers)->particleCount(), 0);
    EXPECT_GT(fx.ActiveFlashCount(), 0);
    Run(1.5f);
    EXPECT_EQ(fx.ActiveFlashCount(), 0) << "flashes fade out";
    EXPECT_EQ(fx.System(_FxBurst::Embers)->particleCount(), 0);
}

} // namespace
} // namespace vh

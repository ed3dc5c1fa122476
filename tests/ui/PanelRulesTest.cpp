// The texts and counts the panels show: HUD life, wave and timer, ability cooldowns, the perk grid's rows,
// the endless build-list rule and the pie layout.
#include "ui/UIAbilityButton.h"
#include "ui/UIBuildButton.h"
#include "ui/UIHUD.h"
#include "ui/UIPerkMenu.h"

#include <cmath>
#include <gtest/gtest.h>

namespace vh::test {
namespace {

TEST(HudTexts, LifeWaveAndTimerFormats) {
    EXPECT_EQ(UIHUD::LifeText(18, 20), "18/20");
    EXPECT_EQ(UIHUD::LifeText(7, -1), "7");
    EXPECT_EQ(UIHUD::LifeText(7, 0), "7");
    EXPECT_EQ(UIHUD::WaveText(3, 10), "Wave: 3/10");
    EXPECT_EQ(UIHUD::WaveText(0, 0), "Wave: 0");
    struct Case {
        float seconds;
        const char* text;
    };
    const Case cases[] = {{75.0f, "Next Wave in 1m"},
                          {60.0f, "Next Wave in 1m"},
                          {59.96f, "Next Wave in 60.0s"},
                          {12.34f, "Next Wave in 12.3s"},
                          {0.0f, ""},
                          {-3.0f, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(UIHUD::TimerText(c.seconds), c.text) << c.seconds;
}

TEST(AbilityTexts, CooldownCountdown) {
    struct Case {
        float seconds;
        const char* text;
    };
    const Case cases[] = {{95.0f, "1m"}, {61.0f, "1m"}, {60.0f, "60s"}, {12.2f, "13s"}, {0.4f, "1s"}};
    for (const Case& c : cases)
        EXPECT_EQ(UIAbilityButton::CooldownText(c.seconds), c.text) << c.seconds;
}

TEST(PerkGrid, RowsRoundUp) {
    EXPECT_EQ(UIPerkMenu::RowCount(7, 3), 3);
    EXPECT_EQ(UIPerkMenu::RowCount(6, 3), 2);
    EXPECT_EQ(UIPerkMenu::RowCount(1, 3), 1);
    EXPECT_EQ(UIPerkMenu::RowCount(0, 3), 0);
}

TEST(EndlessBuildList, TowersWithheldByCampaignProgress) {
    struct Case {
        int levelsComplete;
        int withheld;
    };
    const Case cases[] = {{0, 4}, {3, 4}, {4, 3}, {6, 3}, {7, 2}, {9, 2}, {10, 1}, {12, 1}, {14, 1}, {15, 0}, {49, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(UIBuildButton::NumUnlockFor(c.levelsComplete, 9), c.withheld) << c.levelsComplete;
    // Outside the table the count stays as it was.
    EXPECT_EQ(UIBuildButton::NumUnlockFor(50, 2), 2);
    EXPECT_EQ(UIBuildButton::NumUnlockFor(-1, 2), 2);
    // A build list of 7 with "Level 12" as the last unlocked level gives 6 buttons; "Level 3" gives 3.
    EXPECT_EQ(7 - UIBuildButton::NumUnlockFor(12, 0), 6);
    EXPECT_EQ(7 - UIBuildButton::NumUnlockFor(3, 0), 3);
}

} // namespace
} // namespace vh::test

namespace vh::test {
namespace {

TEST(PieMenu, ButtonsSitAroundTheBuildPoint) {
    const Vector3 p{400.0f, 300.0f, 0.0f};
    EXPECT_EQ(UIBuildButton::GetPieMenuPos(1, p, 120.0f, 50.0f), std::vector<Vector3>{p + Vector3(0.0f, 50.0f, 0.0f)});
    EXPECT_EQ(UIBuildButton::GetPieMenuPos(2, p, 120.0f, 50.0f),
              (std::vector<Vector3>{p + Vector3(50.0f, 10.0f, 0.0f), p + Vector3(-50.0f, 10.0f, 0.0f)}));
    std::vector<Vector3> three = UIBuildButton::GetPieMenuPos(3, p, 120.0f, 50.0f);
    ASSERT_EQ(three.size(), 3u);
    const float turns[] = {60.0f, 180.0f, 300.0f};
    for (int i = 0; i < 3; ++i) {
        Vector3 d = three[i] - p;
        EXPECT_NEAR(d.magnitude(), 52.5f, 1e-3f);
        // Angle from straight down, whichever way round the turn goes.
        float angle = std::atan2(d.x, -d.y) * 57.29578f;
        if (angle < 0.0f)
            angle += 360.0f;
        EXPECT_TRUE(std::fabs(angle - turns[i]) < 0.01f || std::fabs(360.0f - angle - turns[i]) < 0.01f)
            << i << ": " << angle;
    }
}

} // namespace
} // namespace vh::test

namespace vh::test {
namespace {

// A canvas of 1280 x 720 and the build bar's button size.
TEST(PieMenu, ABigRingShrinksItsButtonsAndStaysOnScreen) {
    const Vector2 canvas{1280.0f, 720.0f};
    const Vector2 button{92.0f, 84.0f};
    struct Case {
        int count;
        Vector3 point;
    };
    const Case cases[] = {{13, {640.0f, 360.0f, 0.0f}},
                          {13, {40.0f, 60.0f, 0.0f}},
                          {13, {1270.0f, 700.0f, 0.0f}},
                          {7, {100.0f, 650.0f, 0.0f}}};
    for (const Case& c : cases) {
        std::vector<Vector3> points = UIBuildButton::GetPieMenuPos(c.count, c.point, 120.0f, 50.0f);
        const std::vector<Vector3> before = points;
        const float fit = UIBuildButton::FitPieOnScreen(points, button, canvas);
        const Vector2 half = button * (fit * 0.5f);
        for (size_t i = 0; i < points.size(); ++i) {
            EXPECT_GE(points[i].x - half.x, -1e-3f) << c.count << " at " << c.point.x << ", button " << i;
            EXPECT_LE(points[i].x + half.x, canvas.x + 1e-3f) << c.count << " at " << c.point.x << ", button " << i;
            EXPECT_GE(points[i].y - half.y, -1e-3f) << c.count << " at " << c.point.x << ", button " << i;
            EXPECT_LE(points[i].y + half.y, canvas.y + 1e-3f) << c.count << " at " << c.point.x << ", button " << i;
            // The ring keeps its shape: every button moved by the same amount.
            EXPECT_NEAR((points[i] - before[i]).magnitude(), (points[0] - before[0]).magnitude(), 1e-3f);
            if (i > 0) {
                const Vector3 d = points[i] - points[i - 1];
                EXPECT_TRUE(std::fabs(d.x) >= 2.0f * half.x - 1e-3f || std::fabs(d.y) >= 2.0f * half.y - 1e-3f)
                    << "buttons " << i - 1 << " and " << i << " overlap in a ring of " << c.count;
            }
        }
    }
    // A small ring in the middle is left exactly as the rule lays it out.
    std::vector<Vector3> three = UIBuildButton::GetPieMenuPos(3, {640.0f, 360.0f, 0.0f}, 120.0f, 50.0f);
    const std::vector<Vector3> laid = three;
    EXPECT_EQ(UIBuildButton::FitPieOnScreen(three, {40.0f, 40.0f}, canvas), 1.0f);
    EXPECT_EQ(three, laid);
}

} // namespace
} // namespace vh::test

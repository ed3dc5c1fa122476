// The daily gift with an injected clock, and the slot machine's rolls, ads, connectivity and rate reward.
#include "meta/GiftControl.h"
#include "meta/KeySave.h"
#include "meta/MachineScript.h"
#include "meta/MetaFixture.h"
#include "meta/RateScript.h"
#include "meta/StartControl.h"
#include "platform/services/HouseAds.h"
#include "platform/services/Services.h"
#include "platform/services/SlotAds.h"
#include "services/HouseAdPanel.h"

namespace vh {
namespace {

using namespace std::chrono_literals;

// Checks the time-based gift, the slot machine and the share and rate rewards, all reached through
// the "Start" scene. The gift tests move `now` and reload the scene, since the gift is worked out
// from the saved last collection when the scene starts. The slot tests choose `pingMs` before
// opening the machine, because the connection check decides whether it can be used.
// `RateScript::InternetCheck` is static and outlives a fixture, so tests that depend on its value
// set it first, and several put it back to false at the end.
class GiftTest : public test::MetaFixture {
protected:
    GiftControl* LoadStart() {
        game.Load("Start");
        game.world.RunFrames(1);
        return game.world.FindObjectOfType<GiftControl>();
    }
    std::string Title() { return TextNamed("TitleGift")->text; }
    std::string Amount() { return TextNamed("NumgearTxt")->text; }
    bool Error() { return IsShown(Find("ErrorCanvas")); }
    // The key is looked up first, so a save without the flag counts as not flagged instead of
    // reading a missing value.
    bool SavedHack() { return save().Exists("KeyHack") && save().LoadBool("KeyHack").Value(); }
    // The player took the first gift at `at`.
    void FirstGiftTakenAt(DateTime at) {
        // The clock must be set before the scene loads, as the press stores this time as the last
        // collection. A failed ASSERT in here leaves this helper but not the calling test.
        now = at;
        GiftControl* gift = LoadStart();
        ASSERT_NE(gift, nullptr);
        Press("CollectBtn");
        ASSERT_TRUE(save().LoadBool("KeyFirstPlay").Value());
    }
};

TEST(GiftRules, GiftForElapsedMinutes) {
    // One gear for every two full minutes, rounded down and capped at 2000: 3.99 minutes give 1,
    // 4000 minutes reach the cap and 4020 add nothing. A negative time gives 0.
    const std::pair<double, int> cases[] = {{0.0, 0},    {1.9, 0},       {2.0, 1},       {3.99, 1},
                                            {180.0, 90}, {4000.0, 2000}, {4020.0, 2000}, {-0.5, 0}};
    for (const auto& [minutes, gears] : cases)
        EXPECT_EQ(GiftControl::GiftForMinutes(minutes), gears) << minutes;
}

TEST_F(GiftTest, TheVeryFirstStartOffersTheFirstGiftWithoutATimeError) {
    // The defaults write "KeyLastDay" a moment before the gift reads it: no time has passed.
    LoadStart();
    EXPECT_FALSE(Error());
    EXPECT_FALSE(SavedHack());
    EXPECT_EQ(Title(), "First Gift");
    EXPECT_EQ(Amount(), "400");
    EXPECT_TRUE(IsShown(Find("GiftPanel")));
    // Moving the clock between the load and the press lets the last check tell the two apart: the
    // stored time has to be that of the collection.
    now += 5min;
    Press("CollectBtn");
    EXPECT_EQ(Gears(), 400);
    EXPECT_EQ(Title(), "Collected!");
    EXPECT_TRUE(save().LoadBool("KeyFirstPlay").Value());
    EXPECT_EQ(save().LoadDateTime("KeyLastDay").Value(), now);
}

TEST_F(GiftTest, ACollectedGiftIsPaidOnceAndItsButtonReadsAsDone) {
    // The first gift left waiting for a day: the time built up meanwhile is not paid on top of it.
    LoadStart();
    Press("GiftCloseBtn");
    // A day would be worth 720 gears as a login gift, so a balance of exactly 400 shows that the
    // waiting time was not added.
    now += 24h;
    Restart();
    GiftControl* gift = LoadStart();
    ASSERT_NE(gift, nullptr);
    EXPECT_EQ(Title(), "First Gift");
    auto* button = Find("CollectBtn")->GetComponent<Button>();
    // The label is searched for on every call, so it reads the text as it is at that moment.
    auto label = [&] { return FindDeep(*Find("CollectBtn"), "Label")->GetComponent<Text>()->text; };
    EXPECT_TRUE(button->IsInteractable());
    EXPECT_EQ(label(), "Collect");
    Tap("CollectBtn");
    EXPECT_EQ(Gears(), 400);
    EXPECT_EQ(Title(), "Collected!");
    EXPECT_EQ(Amount(), "0");
    EXPECT_FALSE(button->IsInteractable());
    EXPECT_EQ(label(), "Collected");
    Tap("CollectBtn");
    Tap("CollectBtn", /*mouse=*/true);
    EXPECT_EQ(Gears(), 400) << "a second press pays nothing";

    // A later gift: the button is live again until it is taken.
    now += 3h;
    Restart();
    LoadStart();
    // Loading the scene again builds new objects, so the button from the earlier load must not be
    // used any more.
    button = Find("CollectBtn")->GetComponent<Button>();
    EXPECT_TRUE(button->IsInteractable());
    Tap("CollectBtn");
    Tap("CollectBtn");
    // Three hours are 180 minutes, which pay 90 on top of the 400; the second tap adds nothing.
    EXPECT_EQ(Gears(), 490);
    EXPECT_FALSE(button->IsInteractable());
}

TEST_F(GiftTest, ALaterStartPaysForTheTimeSinceTheLastCollection) {
    struct Case {
        // Minutes as a double, so that a case can hold a fraction such as 1.9.
        std::chrono::duration<double, std::ratio<60>> elapsed;
        int gift;
        bool shown;
    };
    const Case cases[] = {{1.9min, 0, false}, {180min, 90, true}, {4020min, 2000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.elapsed.count());
        DateTime last = test::FixedNow();
        // The defaults go in first so that the two saves after them have the last word.
        // "KeyFirstPlay" set to true means that the first gift is already taken, which leads to
        // the login gift.
        StartControl::WriteFirstStartDefaults(save(), last);
        ASSERT_FALSE(save().Save(true, "KeyFirstPlay").IsError());
        ASSERT_FALSE(save().Save(last, "KeyLastDay").IsError());
        // A duration in floating point does not convert to whole clock ticks by itself, hence the
        // cast.
        now = last + std::chrono::duration_cast<DateTime::duration>(c.elapsed);
        GiftControl* gift = LoadStart();
        ASSERT_NE(gift, nullptr);
        EXPECT_EQ(gift->NumGearGift, c.gift);
        // With less than two minutes gone the gift is 0 and the panel stays hidden, without this
        // being a time error.
        EXPECT_EQ(IsShown(Find("GiftPanel")), c.shown);
        if (c.shown) {
            EXPECT_EQ(Title(), "Login Gift");
            EXPECT_EQ(Amount(), std::to_string(c.gift));
        }
        EXPECT_FALSE(Error());
    }
}

TEST_F(GiftTest, ACollectionLeavesThePlayerAbleToPlayTheNextDay) {
    FirstGiftTakenAt(test::FixedNow());
    now += 3h;
    LoadStart();
    ASSERT_EQ(Amount(), "90");
    Press("CollectBtn");
    EXPECT_EQ(Gears(), 400 + 90);
    // The collection re-reads the time it has just written; that is no error.
    EXPECT_FALSE(Error());
    EXPECT_FALSE(SavedHack());
    EXPECT_EQ(Amount(), "0");
    // Collecting again at once pays nothing.
    Press("CollectBtn");
    EXPECT_EQ(Gears(), 490);

    now += 24h;
    Restart();
    LoadStart();
    EXPECT_FALSE(Error());
    EXPECT_EQ(Title(), "Login Gift");
    // The time counts from the second collection, not the first: 24 hours are 1440 minutes, so 720
    // gears. Counted from the first, 27 hours would give 810.
    EXPECT_EQ(Amount(), "720");
}

TEST_F(GiftTest, AClockSetBackShowsTheErrorAndKeepsShowingIt) {
    FirstGiftTakenAt(test::FixedNow());
    // The saved collection now lies ten minutes in the future, which is what raises the error and
    // saves the flag.
    now -= 10min;
    LoadStart();
    EXPECT_TRUE(Error());
    EXPECT_EQ(Title(), "Time Error!");
    EXPECT_EQ(Amount(), "xxxxxx");
    EXPECT_TRUE(SavedHack());
    Press("CollectBtn");
    EXPECT_EQ(Gears(), 400) << "nothing is paid under the error screen";

    // Even with the clock put right, the flag keeps the error screen up.
    now += 2h;
    // The clock now stands 1 hour 50 minutes after the collection, so the times alone would give a
    // normal gift; the error can come from the saved flag alone.
    Restart();
    LoadStart();
    EXPECT_TRUE(Error());
    Press("ErrorQuitBtn");
    EXPECT_TRUE(Application::IsQuitRequested());
}

TEST_F(GiftTest, ADaylightSavingChangeIsNotAClockSetBack) {
    // The last collection at 02:50 summer time is 00:50 UTC; 30 minutes later the local clock has fallen
    // back to 02:20 winter time. The instants still move forward by 30 minutes.
    DateTime lastUtc = DateTime(std::chrono::seconds(1792889400)); // 2026-10-25 00:50 UTC
    FirstGiftTakenAt(lastUtc);
    // Compared as local times, 02:50 to 02:20 would be minus 30 minutes and raise the error. As
    // instants it is plus 30 minutes, which gives 15 gears.
    now = lastUtc + 30min;
    GiftControl* gift = LoadStart();
    EXPECT_FALSE(Error());
    EXPECT_FALSE(SavedHack());
    EXPECT_EQ(gift->NumGearGift, 15);
}

// Opens the slot machine from the start screen and plays whole spins. Spins are awaited in game
// time, and the machine starts afresh with each `OpenSlots`, while the save and the static
// connection flag carry over.
class SlotTest : public test::MetaFixture {
protected:
    MachineScript* OpenSlots() {
        game.Load("Start");
        game.world.RunFrames(1);
        // A fresh save brings up the first gift's panel, so it is put away before the tap on the
        // button that opens the machine.
        SetShown(Find("GiftPanel"), false);
        Tap("SpinBtnOpen");
        // The first frame still shows the offline state; the connection check has its result by
        // the second.
        game.world.RunFrames(2);
        return game.world.FindObjectOfType<MachineScript>();
    }
    // Looked up on each call because `OpenSlots` reloads the scene and an older pointer would no
    // longer be valid.
    Button* SpinButton() { return Find("SpinBtn") ? Find("SpinBtn")->GetComponent<Button>() : nullptr; }
    void SpinToEnd(MachineScript* machine) {
        ASSERT_NE(SpinButton(), nullptr);
        EXPECT_TRUE(SpinButton()->interactable);
        Press("SpinBtn");
        ASSERT_TRUE(machine->SpinStart);
        // A press mid-spin does nothing, and the button shows it.
        EXPECT_FALSE(SpinButton()->interactable);
        // The extra 0.2 seconds carry the run past the end of the spin, so the check does not hang
        // on the exact last frame.
        game.Run(MachineScript::kSpinSeconds + 0.2f);
        ASSERT_FALSE(machine->SpinStart);
        EXPECT_TRUE(SpinButton()->interactable);
    }
};

TEST(SlotRules, PrizeByRoll) {
    // The upper bound of each band belongs to it: 300 still pays 2 and 301 pays 5. Over rolls 0 to
    // 999 that makes 301 rolls for 2, 400 for 5, 270 for 10 and 29 for 50.
    const std::pair<int, int> cases[] = {{0, 2},    {300, 2},  {301, 5},  {700, 5},
                                         {701, 10}, {970, 10}, {971, 50}, {999, 50}};
    for (const auto& [roll, prize] : cases)
        EXPECT_EQ(MachineScript::PrizeForRoll(roll), prize) << roll;
}

TEST_F(SlotTest, ASpinPaysItsRollAndEveryThirdSpinShowsAFullScreenAd) {
    MachineScript* machine = OpenSlots();
    ASSERT_NE(machine, nullptr);
    ASSERT_TRUE(machine->internetStatus);
    HouseAds* house = Services::Of(game.world).houseAds();
    ASSERT_NE(house, nullptr);
    int paid = 0;
    for (int spin = 1; spin <= 4; ++spin) {
        SCOPED_TRACE(spin);
        int before = Gears();
        SpinToEnd(machine);
        paid += MachineScript::PrizeForRoll(machine->KetQua);
        EXPECT_EQ(Gears() - before, MachineScript::PrizeForRoll(machine->KetQua));
        EXPECT_EQ(TextNamed("PrizeTxt")->text, "+" + std::to_string(MachineScript::PrizeForRoll(machine->KetQua)));
        EXPECT_EQ(house->isShowing(), spin == 3) << "only the third spin's end shows the ad";
        // The counter runs 1, 2, 0, 1: the third spin shows the ad and starts the count again.
        EXPECT_EQ(machine->SpinAds, spin == 3 ? 0 : spin % 3);
        // Closing the ad here keeps it out of the next spin, whose check must see no ad.
        if (house->isShowing())
            house->Skip();
    }
    EXPECT_EQ(Gears(), paid);
}

TEST_F(SlotTest, TheConnectionCheckDecidesWhetherSpinsAreAllowed) {
    struct Case {
        int pingMs;
        bool online;
        const char* status;
    };
    // 2 ms is neither: the offline state of the first frame stays.
    const Case cases[] = {{30, true, "Internet Ready! Spin Ready!"},
                          {3, true, "Internet Ready! Spin Ready!"},
                          {2, false, "Checking the connection..."},
                          {1, false, "Oops! Please check internet connection!"},
                          {-1, false, "Oops! Please check internet connection!"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pingMs);
        // Cleared for each case, so that a true value found afterwards was set by this case's
        // check and is not left from the one before.
        RateScript::InternetCheck = false;
        pingMs = c.pingMs;
        MachineScript* machine = OpenSlots();
        ASSERT_NE(machine, nullptr);
        EXPECT_EQ(machine->internetStatus, c.online);
        EXPECT_EQ(RateScript::InternetCheck, c.online);
        EXPECT_EQ(TextNamed("CheckInternet")->text, c.status);
        ASSERT_NE(SpinButton(), nullptr);
        EXPECT_EQ(SpinButton()->interactable, c.online) << "offline the button looks out of use";
        Press("SpinBtn");
        // The press is sent even when the button is disabled, so the machine itself must refuse to
        // spin offline.
        EXPECT_EQ(machine->SpinStart, c.online);
    }
    RateScript::InternetCheck = false;
}

TEST_F(SlotTest, TheRateRewardIsPaidOnceAndOnlyOnline) {
    pingMs = -1;
    OpenSlots();
    Press("RateSlotBtn");
    EXPECT_EQ(Gears(), 0) << "offline it does nothing";
    pingMs = 40;
    OpenSlots();
    Press("RateSlotBtn");
    EXPECT_EQ(Gears(), 200);
    EXPECT_TRUE(save().LoadBool("Rate").Value());
    EXPECT_FALSE(IsShown(Find("RateSlotBtn")));
    // Opened once more to show that the button stays hidden because of the saved "Rate" key and
    // not just until the scene is reloaded.
    OpenSlots();
    EXPECT_FALSE(IsShown(Find("RateSlotBtn")));
    RateScript::InternetCheck = false;
}

TEST_F(SlotTest, ACompletedVideoGrantsThreeSpins) {
    MachineScript* machine = OpenSlots();
    ASSERT_NE(machine, nullptr);
    machine->HandleShowResult(MachineScript::ShowResult::Skipped);
    EXPECT_EQ(TextNamed("SpinAdsPanelTxt")->text, "Video was skipped!");
    // The results are handed in directly, without an ad on screen. Two finished videos add up to 3
    // + 3 = 6 spins, and the skipped one before them adds none.
    machine->HandleShowResult(MachineScript::ShowResult::Finished);
    machine->HandleShowResult(MachineScript::ShowResult::Finished);
    EXPECT_EQ(TextNamed("TextSpinNum")->text, "Spin x6");
    EXPECT_EQ(SavedInt("SpinNumber"), 6);
    RateScript::InternetCheck = false;
}

TEST_F(SlotTest, TheVideoPathPaysSpinsOnlyForAWatchedVideoAndLoadsTheNext) {
    MachineScript* machine = OpenSlots();
    ASSERT_NE(machine, nullptr);
    HouseAds* house = Services::Of(game.world).houseAds();
    ASSERT_NE(house, nullptr);
    VideoAds& videos = VideoAds::Of(game.world);
    EXPECT_EQ(videos.gameId(), services->settings().slotMachine.videoGameId);
    EXPECT_FALSE(videos.testMode());
    // A video is loaded over the following frames, so readiness is checked after the world has
    // run.
    game.world.RunFrames(2);
    ASSERT_TRUE(videos.IsReady(VideoAds::kRewardedPlacement));
    EXPECT_FALSE(videos.IsReady("interstitial"));

    Tap("SpinVideoBtn");
    ASSERT_TRUE(house->isShowingRewarded());
    // The start screen has no ads controller; the video is on screen all the same.
    auto* panel = game.world.FindObjectOfType<HouseAdPanel>(true);
    ASSERT_NE(panel, nullptr);
    game.world.RunFrames(1);
    EXPECT_TRUE(panel->isShown());
    EXPECT_EQ(panel->closeLabel(), "Skip");
    house->Skip();
    game.world.RunFrames(2);
    EXPECT_EQ(TextNamed("SpinAdsPanelTxt")->text, "Video was skipped!");
    EXPECT_EQ(machine->SpinNum, 0);

    // The skipped video is used up; the next press asks for another, which comes a frame later.
    Tap("SpinVideoBtn");
    EXPECT_EQ(TextNamed("SpinAdsPanelTxt")->text, "The video is not ready yet.");
    game.world.RunFrames(2);
    Tap("SpinVideoBtn");
    ASSERT_TRUE(house->isShowingRewarded());
    // Running half a second past the video's length lets it end by itself, which counts as
    // watched, unlike the `Skip` above.
    game.Run(services->settings().ads.rewardedSeconds + 0.5f);
    EXPECT_FALSE(house->isShowing());
    EXPECT_EQ(machine->SpinNum, 3);
    EXPECT_EQ(TextNamed("TextSpinNum")->text, "Spin x3");
    EXPECT_EQ(SavedInt("SpinNumber"), 3);
    EXPECT_FALSE(IsShown(Find("SpinAdsPanel")));
    game.world.RunFrames(2);
    EXPECT_TRUE(videos.IsReady(VideoAds::kRewardedPlacement)) << "a finished video initialises the next";
    RateScript::InternetCheck = false;
}

TEST_F(SlotTest, TheFullScreenBridgeIsInitialisedOnceAndSwapsItsUnit) {
    OpenSlots();
    FullScreenAdBridge& bridge = FullScreenAdBridge::Of(game.world);
    ASSERT_TRUE(bridge.IsInitialized());
    EXPECT_EQ(bridge.unitId(), services->settings().slotMachine.fullScreenUnit);
    game.world.RunFrames(2);
    EXPECT_TRUE(bridge.IsLoaded());
    // Reopening the screen keeps the loaded ad of the same unit.
    OpenSlots();
    // The same `bridge` is used after the scene was loaded again, so it must outlive the scene
    // that first set it up.
    EXPECT_TRUE(bridge.IsLoaded());
    bridge.SetUnit("another-unit");
    EXPECT_FALSE(bridge.IsLoaded()) << "the old unit's ad is dropped";
    // Changing the unit does not bring an ad of its own here: one has to be loaded, and it is
    // ready some frames later.
    bridge.LoadAd();
    game.world.RunFrames(2);
    EXPECT_TRUE(bridge.IsLoaded());
    EXPECT_TRUE(bridge.ShowAd());
    EXPECT_TRUE(Services::Of(game.world).houseAds()->isShowing());
    EXPECT_FALSE(bridge.ShowAd()) << "a shown ad is used up";
    RateScript::InternetCheck = false;
}

class RateTest : public test::MetaFixture {};

TEST_F(RateTest, SharesPayOnlyOnlineAndTheRateDefaultIsNotRewritten) {
    RateScript::InternetCheck = false;
    game.Load("Start");
    EXPECT_EQ(SavedInt("Facebook"), 0);
    Press("FbBtn");
    EXPECT_EQ(SavedInt("Gear"), 0) << "offline nothing pays";
    // The flag is set directly, since these buttons are tested without opening the slot machine,
    // where the connection check runs.
    RateScript::InternetCheck = true;
    Press("FbBtn");
    Press("FbBtn");
    // Two presses pay 200 once: the first sets "Facebook" to 1, and that stops the second from
    // paying.
    EXPECT_EQ(SavedInt("Gear"), 200);
    EXPECT_EQ(SavedInt("Facebook"), 1);
    Press("RateBtn");
    // The slot machine's rate button uses the same "Rate" key and does pay, so rating here also
    // uses up that reward. The key is read as a number here and as a bool in the slot test, and
    // both readings must keep working.
    EXPECT_EQ(SavedInt("Rate"), 1);
    EXPECT_EQ(SavedInt("Gear"), 200) << "rating pays nothing here";

    // With "Facebook" gone, the other keys keep their values: "Rate" stays 1, so the slot machine's rate
    // reward is not armed again.
    ASSERT_FALSE(save().Delete("Facebook").IsError());
    // Loading the scene writes the missing "Facebook" default again, and the checks below make
    // sure that it fills in that key alone.
    game.Load("Start");
    EXPECT_EQ(SavedInt("Rate"), 1);
    EXPECT_EQ(SavedInt("Facebook"), 0);
    EXPECT_FALSE(IsShown(Find("RateBtn")));
    RateScript::InternetCheck = false;
}

} // namespace
} // namespace vh

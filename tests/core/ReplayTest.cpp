// Speeds, replays and restarts: fast forward runs the same game frames, a level played as in the window and
// recorded plays back headless to the same summary, and a restart from a wave's mark gives the state the
// level had when that wave started.
#include "core/GameControl.h"
#include "core/ReplayRecorder.h"
#include "core/ScenarioRegistry.h"
#include "platform/assets/Resources.h"
#include "support/ScenarioSupport.h"
#include "units/UnitCreep.h"
#include "units/UnitTower.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <sstream>

namespace vh {
namespace {

// Plays levels both through RunScenario, headless, and in a World stepped by hand, then compares
// logs, summaries and states for exact equality. In the WindowPlay tests, Load starts a level, and
// each Frame queues the player's input and then steps the world while the recorder watches. What
// was recorded goes through ReadReplay and ReplayOptions into a scenario for RunScenario, or the
// recorder itself takes the level back to a wave's mark. The hand-stepped worlds all advance by
// kFrame, one sixtieth of a second of game time, whatever the speed.
constexpr double kFrame = 1.0 / 60.0;

// The log with what only the speed changes taken out: the speed step itself, its event and the clocks.
std::vector<Json> WithoutSpeed(const std::string& log) {
    std::vector<Json> out;
    for (Json line : test::LogLines(log)) {
        // The empty defaults let lines with neither key pass through, so everything else the game
        // logged still has to match.
        if (line.value("do", "") == "GameControl.SetSpeed" || line.value("event", "") == "OnFastForward")
            continue;
        line.erase("frame");
        line.erase("time");
        out.push_back(std::move(line));
    }
    return out;
}

TEST(SpeedTest, EverySpeedRunsTheSameGameFramesSoTheLogIsTheSame) {
    ScenarioOptions normal = test::ShippedScenario("Defence Test", 5, "defence.json");
    std::ostringstream base;
    auto one = RunScenario(normal, base);
    ASSERT_FALSE(one.IsError()) << one.GetError().message;
    for (float speed : {2.5f, 5.0f, 10.0f}) {
        ScenarioOptions fast = normal;
        // The step goes in at the front with frame 0, which keeps the script in frame order and
        // sets the speed before the level's other steps.
        fast.script.insert(fast.script.begin(), Json{{"frame", 0}, {"do", "GameControl.SetSpeed"}, {"args", {speed}}});
        std::ostringstream log;
        auto quick = RunScenario(fast, log);
        ASSERT_FALSE(quick.IsError()) << quick.GetError().message;
        // Without this check, a speed step that did nothing would also give equal logs and the
        // comparison below would prove nothing.
        EXPECT_NE(log.str().find("\"event\":\"OnFastForward\",\"args\":[true]"), std::string::npos)
            << "the run went at " << speed;
        EXPECT_EQ(WithoutSpeed(log.str()), WithoutSpeed(base.str())) << "at " << speed;
        EXPECT_EQ(quick.Value(), one.Value()) << "at " << speed;
    }
}

TEST(SpeedTest, AFastFrameCoversOneFrameOfGameTimeInAShareOfTheRealTime) {
    World world;
    // At 0.015 s, one fixed step fits into a frame of about 0.0167 s and a second would need 0.03
    // s, so the fixed clock has to show exactly one step.
    world.time.fixedDeltaTime = 0.015f;
    world.time.timeScale = 10.0f;
    world.StepGameFrame(kFrame);
    EXPECT_DOUBLE_EQ(world.time.timeD, kFrame) << "never a longer frame";
    EXPECT_NEAR(world.time.unscaledTimeD, kFrame / 10.0, 1e-12);
    EXPECT_DOUBLE_EQ(world.time.fixedTimeD, static_cast<double>(0.015f)) << "one whole fixed step, as at normal speed";
    world.time.timeScale = 0.0f;
    world.StepGameFrame(kFrame);
    EXPECT_DOUBLE_EQ(world.time.timeD, kFrame) << "paused, game time stands";
    // The fast frame added a tenth of a frame of real time and the paused one a whole frame, hence
    // 1.1.
    EXPECT_NEAR(world.time.unscaledTimeD, kFrame * 1.1, 1e-12);
}

TEST(SpeedTest, TheButtonStepsThroughTheSpeedsAndBackToNormal) {
    World world;
    SceneObject* o = world.CreateObject("GameControl", nullptr, Creation::Dormant);
    GameControl* gc = o->AddComponent<GameControl>();
    // Set while the object is still dormant, so the value is in place when Wake starts the
    // component; it becomes the second speed step.
    gc->ffSpeed = 3.0f;
    world.Wake(*o);
    EXPECT_EQ(GameControl::GetSpeedSteps(), (std::vector<float>{1.0f, 3.0f, 5.0f, 10.0f}));
    std::vector<float> seen;
    // Four presses for four steps: the fourth has to wrap from 10 back to 1, which also counts as
    // fast forward being off.
    for (int i = 0; i < 4; ++i) {
        GameControl::CycleSpeed();
        seen.push_back(world.time.timeScale);
    }
    EXPECT_EQ(seen, (std::vector<float>{3.0f, 5.0f, 10.0f, 1.0f}));
    EXPECT_FALSE(GameControl::IsFastForwardOn());
    GameControl::SetSpeed(10.0f);
    GameControl::PauseGame();
    EXPECT_EQ(GameControl::GetSpeed(), 1.0f) << "pausing turns fast forward off";
}

// A level played the way the window plays it: real input events queued on the world's input, whole game
// frames, the recorder watching. The player spawns, builds, speeds up and spawns again.
struct WindowPlay : ::testing::Test {
    std::filesystem::path folder;
    std::unique_ptr<World> world;
    ReplayRecorder* recorder = nullptr;

    void SetUp() override {
        GameContentRegistry();
        // The test's own name is in the path, so two of these tests don't share a folder. It is
        // emptied here as well as in TearDown, because a run that was cut short may have left
        // files behind.
        folder = std::filesystem::temp_directory_path() /
                 ("vh-replay-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(folder);
        world = std::make_unique<World>();
        // A fixed seed, set before the level loads, makes the play the same on every run of the
        // test.
        world->random.Seed(12345);
        Resources::Install(*world, ContentRegistry::Default(), std::string(VH_SOURCE_DIR) + "/content");
        recorder = &ReplayRecorder::Install(*world, folder);
    }
    // The two flags steer Hands: without the interface it neither spawns nor builds, and without
    // builds it still spawns waves but places no tower.
    void Load(const char* scene, bool withInterface, bool builds = true) {
        ui = withInterface;
        build = builds;
        ASSERT_FALSE(SceneManager::Get(*world).LoadScene(scene).IsError());
    }
    bool ui = false;
    bool build = true;
    void TearDown() override {
        // The world goes before the folder because its recorder writes there. Tests that have
        // already closed the world reset an empty pointer, which does nothing.
        world.reset();
        std::filesystem::remove_all(folder);
    }
    void Do(const char* op, Json args) {
        auto* entry = ScenarioRegistry::Default().Find(op, ScenarioRegistry::Kind::Operation);
        ASSERT_NE(entry, nullptr) << op;
        auto done = entry->fn(args);
        ASSERT_FALSE(done.IsError()) << op << ": " << done.GetError().message;
    }
    // The next-wave button, when the HUD offers it.
    void Spawn() {
        // Asked first because Do fails the test when an operation reports an error, and the button
        // is not on offer at every moment.
        auto* shown = ScenarioRegistry::Default().Find("UI.IsShown", ScenarioRegistry::Kind::Query);
        if (shown->fn(Json{"HUD/SpawnButton"}).Value() == true)
            Do("UI.Click", {"HUD/SpawnButton"});
    }
    // The player's hands: what happens before the level's frame `frame` (0-based).
    void Hands(int64_t frame) {
        if (ui && frame == 10)
            Spawn();
        // The place on the field is clicked ten frames before the build button, so the game has
        // frames in which to answer the first click.
        if (ui && build && frame == 30)
            Do("UI.ClickWorld", {-10.25, 0.1, -0.75});
        if (ui && build && frame == 40)
            Do("UI.Click", {"BuildButton7"});
        if (frame % 97 == 0) {
            // Clicks on the field select a tower or open nothing; either way they are input to replay.
            world->input.QueueMouseButton(0, true);
            world->input.QueueMouseButton(0, false);
        }
        // Press and release are queued together, so both reach the game ahead of the same step;
        // the second press follows twenty frames later.
        if (frame == 200 || frame == 220) {
            world->input.QueueKey(KeyCode::F, true);
            world->input.QueueKey(KeyCode::F, false);
        }
        // The first of these falls on frame 360, then one comes every 60 frames.
        if (ui && frame > 300 && frame % 60 == 0)
            Spawn();
        // Sweeps the pointer between x 400 and 699 at a fixed height: frame 301 gives 401. When a
        // click is due on the same frame, it is queued ahead of the move.
        if (frame % 7 == 0)
            world->input.QueueMouseMove(Vector2(static_cast<float>(400 + frame % 300), 300.0f));
    }
    void Frame() {
        // Input is queued before the step so that this very frame can read it. The number comes
        // from the recorder, so the hands follow the level's own count and not the test's loop.
        Hands(recorder->LevelFrame());
        world->StepGameFrame(kFrame);
    }
    // The level's state in a form two runs can be compared by.
    Json State() {
        Json s = recorder->CurrentSummary();
        Json units = Json::array();
        for (UnitCreep* c : world->FindObjectsOfType<UnitCreep>()) {
            // Creeps with a negative id and those already destroyed are left out. The rest are
            // listed in the order the world finds them, with exact positions and HP, so two states
            // are equal only if that order and every bit of movement agree.
            if (c->instanceID >= 0 && !c->IsDestroyed()) {
                Vector3 p = c->sceneObject().transform().position();
                units.push_back({c->instanceID, p.x, p.y, p.z, c->HP});
            }
        }
        s["creeps"] = units;
        s["towers"] = static_cast<int>(world->FindObjectsOfType<UnitTower>().size());
        s["speed"] = world->time.timeScale;
        return s;
    }
};

TEST_F(WindowPlay, ARecordedLevelPlayedBackHeadlessReachesTheSameSummary) {
    Load("Play Test", true);
    // The cap is 100 seconds of game time, in case the level is not over by then.
    for (int i = 0; i < 6000 && !GameControl::IsGameOver(); ++i)
        Frame();
    Json recorded = recorder->CurrentSummary();
    // Makes sure the play got past the first wave; a level in which nothing happened would replay
    // alike too easily.
    EXPECT_GT(recorded["waveReached"].get<int>(), 1);
    Json document = recorder->CurrentReplay();
    auto replay = ReadReplay(document, "recorded");
    ASSERT_FALSE(replay.IsError()) << replay.GetError().message;
    EXPECT_FALSE(replay.Value().script.empty()) << "the clicks and keys are in the script";
    // If the frame cap ended the loop, the attempt is unfinished and these checks are left out.
    // The headless playback below is compared either way.
    if (GameControl::IsGameOver()) {
        EXPECT_EQ(replay.Value().summary, recorded);
        ASSERT_FALSE(recorder->lastWritten().empty()) << "a finished attempt is written at once";
        auto fromFile = LoadReplayFile(recorder->lastWritten());
        ASSERT_FALSE(fromFile.IsError()) << fromFile.GetError().message;
        EXPECT_EQ(fromFile.Value().script, replay.Value().script);
    }
    world.reset(); // the window closes before the replay plays
    ScenarioOptions options = ReplayOptions(replay.Value());
    // Points the headless run at the same content folder that SetUp gave the window's world.
    options.contentDirectory = std::string(VH_SOURCE_DIR) + "/content";
    std::ostringstream log;
    auto played = RunScenario(options, log);
    ASSERT_FALSE(played.IsError()) << played.GetError().message;
    EXPECT_EQ(played.Value(), recorded);
}

// A high-density screen: the interface's scale depends on the pixels per point, so a replay that dropped it
// would play a differently sized interface (and its taps would land elsewhere).
TEST_F(WindowPlay, AReplayKeepsTheScreensPixelsPerPointAndItsChanges) {
    // Set before the level loads, so it is the value the replay starts with; the later change has
    // to be recorded as an event of its own.
    world->input.pixelsPerPoint = 2.0f;
    Load("Play Test", true);
    std::vector<Json> seen;
    auto screen = [] {
        return ScenarioRegistry::Default()
            .Find("UIMainControl.GetScreen", ScenarioRegistry::Kind::Query)
            ->fn(Json::array())
            .Value();
    };
    for (int i = 0; i < 900 && !GameControl::IsGameOver(); ++i) {
        // The window moves to an ordinary screen half way.
        if (i == 450) {
            world->input.pixelsPerPoint = 1.0f;
            world->input.screenWidth = 1024;
        }
        // Two samples come before the change at 450 and one after it. Each is taken before its
        // frame is stepped, and the queries added to the replay below ask at the same frame
        // numbers.
        if (i == 5 || i == 300 || i == 700)
            seen.push_back(screen());
        Frame();
    }
    Json recorded = recorder->CurrentSummary();
    auto replay = ReadReplay(recorder->CurrentReplay(), "recorded");
    ASSERT_FALSE(replay.IsError()) << replay.GetError().message;
    EXPECT_EQ(replay.Value().pixelsPerPoint, 2.0f);
    world.reset();

    ScenarioOptions options = ReplayOptions(replay.Value());
    options.contentDirectory = std::string(VH_SOURCE_DIR) + "/content";
    options.script.push_back({{"frame", 5}, {"query", "UIMainControl.GetScreen"}});
    options.script.push_back({{"frame", 300}, {"query", "UIMainControl.GetScreen"}});
    options.script.push_back({{"frame", 700}, {"query", "UIMainControl.GetScreen"}});
    // The queries were appended at the end, but a script runs in frame order. The sort must be
    // stable: recorded input that shares a frame keeps its order, and a query at frame 300 comes
    // after the input recorded for 300.
    std::stable_sort(options.script.begin(), options.script.end(), [](const Json& a, const Json& b) {
        return a["frame"].get<int64_t>() < b["frame"].get<int64_t>();
    });
    std::ostringstream log;
    auto played = RunScenario(options, log);
    ASSERT_FALSE(played.IsError()) << played.GetError().message;
    EXPECT_EQ(played.Value(), recorded);
    std::vector<Json> replayed;
    for (const Json& line : test::LogLines(log.str())) {
        if (line.value("query", "") == "UIMainControl.GetScreen")
            replayed.push_back(line["result"]);
    }
    // A game that ended before frame 700 would leave fewer samples, so the count is checked before
    // the list is indexed. The next two checks show that the screen really changed during play;
    // otherwise equal lists would say little.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1]["pixelsPerPoint"], 2.0f);
    EXPECT_EQ(seen[2]["pixelsPerPoint"], 1.0f);
    EXPECT_EQ(replayed, seen) << "the replayed screen differs from the one played on";
}

TEST_F(WindowPlay, RestartingFromWaveThreeGivesTheStateTheLevelHadWhenWaveThreeStarted) {
    // An endless level: its waves are drawn from the generator, so the restart has to draw them again alike.
    Load("Level 05 EndLess", true, false);
    // Null means the mark is not there yet. The first frame after which wave 3 can be restarted
    // fills it and ends the loop, so the state is taken right at the mark.
    Json atMark;
    for (int i = 0; i < 8000 && atMark.is_null(); ++i) {
        Frame();
        std::vector<int> waves = recorder->RestartableWaves();
        if (std::find(waves.begin(), waves.end(), 3) != waves.end())
            atMark = State();
    }
    ASSERT_FALSE(atMark.is_null()) << "the level reached wave 3: " << recorder->CurrentSummary().dump() << " marks "
                                   << Json(recorder->RestartableWaves()).dump();
    // Play on a while, then go back.
    for (int i = 0; i < 300; ++i)
        Frame();
    // Shows that five more seconds of play moved the level on, so the match after the restart
    // can't come from a state that stood still.
    EXPECT_NE(State(), atMark);
    ASSERT_TRUE(recorder->RestartFromWave(3));
    EXPECT_TRUE(world->catchingUp);
    int frames = 0;
    // The restart does not jump to the mark: the world is stepped until it has caught up. Frame is
    // not used here, since Hands would queue new input on top of the recorded play. The limit
    // keeps a catch-up that never ends from hanging the test.
    while (world->catchingUp && frames < 100000) {
        world->StepGameFrame(kFrame);
        ++frames;
    }
    EXPECT_FALSE(world->deviceInputBlocked) << "the player has the level again";
    // Compared on the very frame that ends the catch-up, as one more step would carry the level
    // past the mark. The state includes the speed, so that has to be back as well.
    EXPECT_EQ(State(), atMark);
    EXPECT_FALSE(recorder->RestartFromWave(9)) << "no mark, no restart";
}

TEST(ReplayFileTest, BrokenReplaysAreRefusedNamingTheFault) {
    // The first two texts lack the remaining fields too, so format and version have to be judged
    // before those are missed. The others are complete and break one rule each, such as frame 2
    // listed after frame 5.
    struct Case {
        const char* text;
        const char* fault;
    } cases[] = {
        {R"({"format":"other"})", "not a replay"},
        {R"({"format":"vornhald-replay","version":7})", "version"},
        {R"({"format":"vornhald-replay","version":1,"scene":"Play Test","seed":1,"screenWidth":0,"screenHeight":720,
             "frames":10,"script":[]})",
         "screenWidth"},
        {R"({"format":"vornhald-replay","version":1,"scene":"Play Test","seed":1,"screenWidth":1280,
             "screenHeight":720,"frames":10,"script":[{"frame":5,"key":"F"},{"frame":2,"key":"F"}]})",
         "frame order"},
        {R"({"format":"vornhald-replay","version":1,"scene":"Play Test","seed":1,"screenWidth":1280,
             "screenHeight":720,"frames":10,"script":[{"frame":1,"key":"NoSuchKey"}]})",
         "unknown key"},
        {R"({"format":"vornhald-replay","version":1,"scene":"Play Test","seed":1,"screenWidth":1280,
             "screenHeight":720,"pixelsPerPoint":0,"frames":10,"script":[]})",
         "pixelsPerPoint"},
    };
    for (const Case& c : cases) {
        auto r = ReadReplay(Json::parse(c.text), "r.json");
        ASSERT_TRUE(r.IsError()) << c.text;
        EXPECT_NE(r.GetError().message.find(c.fault), std::string::npos) << r.GetError().message;
        // The name passed to ReadReplay has to be in the message, so a player with several replays
        // can tell which one was refused.
        EXPECT_NE(r.GetError().message.find("r.json"), std::string::npos);
    }
}

} // namespace
} // namespace vh

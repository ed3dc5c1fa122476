// The scenario runner: replays are byte-identical, steps run when due, bad scripts stop with the step named.
#include "core/ScenarioRunner.h"

#include "support/GameWorld.h"
#include "support/ScenarioSupport.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <sstream>
#include <unistd.h>

namespace vh {
namespace {

// Returns a fresh set of options on each call, so a test can change its script or ending without
// affecting the others.
ScenarioOptions SpineRun() {
    return test::ShippedScenario("Spine Test", 42, "spine.json");
}

// Runs the scenario twice in one process, so state left over from the first run would also show as
// a difference in the second log.
TEST(ScenarioRunnerTest, SameSceneSeedAndScriptGiveAByteIdenticalLog) {
    GameContentRegistry();
    std::ostringstream first, second;
    auto a = RunScenario(SpineRun(), first);
    auto b = RunScenario(SpineRun(), second);
    ASSERT_FALSE(a.IsError()) << a.GetError().message;
    ASSERT_FALSE(b.IsError()) << b.GetError().message;
    // Whole logs are compared as text, so the order of entries and the printed digits of numbers
    // count as well as their values.
    EXPECT_EQ(first.str(), second.str());
    EXPECT_EQ(a.Value().dump(), b.Value().dump());
    // A lower bound on the size keeps two empty or nearly empty logs from passing as identical.
    EXPECT_GT(first.str().size(), 200u);
}

TEST(ScenarioRunnerTest, StepsRunWhenDueAndTheSummaryReportsTheOutcome) {
    GameContentRegistry();
    std::ostringstream log;
    auto summary = RunScenario(SpineRun(), log);
    ASSERT_FALSE(summary.IsError()) << summary.GetError().message;
    std::vector<Json> lines = test::LogLines(log.str());
    std::vector<Json> queries, lifeEvents;
    for (const Json& l : lines) {
        // Queries are gathered in log order, and the checks below index them by that order. Adding
        // a query to the shipped script would shift them.
        if (l.contains("query"))
            queries.push_back(l);
        // The default "" lets lines without an event name pass through the test instead of
        // throwing.
        if (l.value("event", "") == "OnLife")
            lifeEvents.push_back(l);
    }
    ASSERT_EQ(queries.size(), 3u);
    EXPECT_EQ(queries[0]["result"], 5);
    EXPECT_EQ(queries[0]["frame"], 0) << "frame 0 runs before the first frame";
    EXPECT_EQ(queries[1]["result"], Json::array({150, 10}));
    // A step given by time runs on a frame at or after that time, so the logged time may lie a
    // little beyond 1.0 and is not compared for equality.
    EXPECT_GE(queries[1]["time"].get<double>(), 1.0);
    // 5 + 2 = 7 life; regeneration (0.25/s, capped at 8) adds 1 after 4 s of game time.
    EXPECT_EQ(queries[2]["result"], 8);
    ASSERT_FALSE(lifeEvents.empty());
    // The first life event is the gain of 2 from the script. Regeneration comes later and raises
    // events of its own, so only the first entry is pinned down.
    EXPECT_EQ(lifeEvents[0]["args"], Json::array({2}));
    const Json& s = summary.Value();
    EXPECT_EQ(s["state"], "Over");
    EXPECT_EQ(s["won"], true);
    EXPECT_EQ(s["scene"], "Spine Test");
    EXPECT_EQ(s["resources"][1], 5);
}

TEST(ScenarioRunnerTest, BadScriptsAreRefusedNamingTheStep) {
    GameContentRegistry();
    struct Case {
        const char* script;
        const char* expected;
    };
    // Operations and queries are looked up separately, so GainLife, a known operation, is unknown
    // as a query. Some faults lie in the step's form, others in its arguments, and those two
    // differ in whether the entry's name is in the message.
    const Case cases[] = {
        {R"([{"at": 1, "do": "GameControl.Explode"}])", "step 0: unknown operation 'GameControl.Explode'"},
        {R"([{"at": 1, "query": "GameControl.GainLife"}])", "step 0: unknown query 'GameControl.GainLife'"},
        {R"([{"do": "GameControl.PauseGame"}])", "step 0: a step needs \"at\""},
        {R"([{"at": 0}, {"frame": -2, "do": "GameControl.PauseGame"}])", "step 1: \"frame\" must be"},
        {R"([{"frame": 1, "do": "GameControl.GainLife", "args": ["lots"]}])",
         "step 0 (GameControl.GainLife): argument 1: expected a whole number"},
        {R"([{"frame": 1, "do": "GameControl.GainLife", "args": []}])", "expected 1 argument(s), got 0"},
        {R"([{"frame": 1, "key": "NoSuchKey"}])", "step 0: unknown key 'NoSuchKey'"},
        {R"({"at": 1})", "a script is a JSON list of steps"},
    };
    for (const Case& c : cases) {
        ScenarioOptions o = SpineRun();
        o.script = Json::parse(c.script);
        o.until = ScenarioOptions::Until::Frames;
        // Five frames are enough for the steps at frame 1 to be reached, where a fault in an
        // operation's arguments can come out.
        o.frames = 5;
        std::ostringstream log;
        auto result = RunScenario(o, log);
        ASSERT_TRUE(result.IsError()) << c.script;
        // The expected texts are fragments, so wording around them may change while the step and
        // the reason must stay.
        EXPECT_NE(result.GetError().message.find(c.expected), std::string::npos)
            << c.script << " -> " << result.GetError().message;
    }
    ScenarioOptions missing = SpineRun();
    // The script is the sound shipped one here, so the error can come only from the scene, and it
    // must repeat the name asked for.
    missing.scene = "No Such Level";
    std::ostringstream log;
    auto result = RunScenario(missing, log);
    ASSERT_TRUE(result.IsError());
    EXPECT_NE(result.GetError().message.find("No Such Level"), std::string::npos);
}

// Input steps of the wrong shape stop the run before it starts, each with its step and what is wrong.
TEST(ScenarioRunnerTest, MalformedInputStepsAreRefusedNamingTheStep) {
    GameContentRegistry();
    struct Case {
        const char* step;
        const char* expected;
    };
    // Grouped by key, tap and touch, click and mouse, then timing and the step's own keys. Several
    // are edge values: 18446744073709551615 is the largest unsigned 64-bit number and is refused
    // as a frame, 1.5 is refused as a finger, and 1e9 is far past the scroll limit of 100.
    const Case cases[] = {
        {R"({"frame": 0, "key": 5})", "\"key\" is a key name"},
        {R"({"frame": 0, "key": {"key": "A", "down": 1}})", "\"down\" must be true or false"},
        {R"({"frame": 0, "key": {"key": 7}})", "\"key\" is a key name"},
        {R"({"frame": 0, "key": {"down": true}})", "\"key\" is a key name"},
        {R"({"frame": 0, "key": {"key": "A", "up": true}})", "\"key\" has no key \"up\""},
        {R"({"frame": 0, "tap": {"x": 1, "y": 2, "finger": "one"}})", "\"finger\" must be a whole number from 0"},
        {R"({"frame": 0, "tap": {"x": 1, "y": 2, "finger": -1}})", "\"finger\" must be a whole number from 0"},
        {R"({"frame": 0, "tap": {"x": 1, "y": 2, "finger": 1.5}})", "\"finger\" must be a whole number from 0"},
        {R"({"frame": 0, "tap": {"x": "1", "y": 2}})", "\"tap\" needs {\"x\": number, \"y\": number}"},
        {R"({"frame": 0, "tap": [1, 2]})", "\"tap\" needs {\"x\": number, \"y\": number}"},
        {R"({"frame": 0, "tap": {"x": 1e300, "y": 2}})", "screen pixels"},
        {R"({"frame": 0, "tap": {"x": 1, "y": 2, "fingers": 1}})", "\"tap\" has no key \"fingers\""},
        {R"({"frame": 0, "touch": {"x": 1, "y": 2, "phase": 7}})", "\"touch\" needs \"phase\""},
        {R"({"frame": 0, "touch": {"x": 1, "y": 2, "phase": "lifted"}})", "\"touch\" needs \"phase\""},
        {R"({"frame": 0, "touch": {"x": 1, "y": 2, "phase": "began", "finger": {}}})", "\"finger\" must be"},
        {R"({"frame": 0, "click": {"x": 1, "y": 2, "button": 3}})", "\"button\" must be a whole number from 0 to 2"},
        {R"({"frame": 0, "click": {"x": 1, "y": 2, "button": "left"}})", "\"button\" must be a whole number"},
        {R"({"frame": 0, "mouse": {"x": 1, "y": 2, "button": -1, "down": true}})", "\"button\" must be"},
        {R"({"frame": 0, "mouse": {"x": 1, "y": 2, "button": 0}})", "needs both \"button\""},
        {R"({"frame": 0, "mouse": {"x": 1, "y": 2, "button": 0, "down": "yes"}})", "\"down\" must be true or false"},
        {R"({"frame": 18446744073709551615, "key": "A"})", "\"frame\" must be a whole number"},
        {R"({"frame": 2.5, "key": "A"})", "\"frame\" must be a whole number"},
        {R"({"frame": 1, "at": 1, "key": "A"})", "not both"},
        {R"({"frame": 0, "key": "A", "wait": 1})", "a step has no key \"wait\""},
        {R"({"frame": 0, "key": "A", "args": [1]})", "\"args\" belongs to \"do\" and \"query\" steps"},
        {R"({"frame": 0, "do": "GameControl.PauseGame", "args": 5})", "\"args\" must be a list"},
        {R"({"frame": 0, "scroll": "up"})", "\"scroll\" is a number of wheel notches"},
        {R"({"frame": 0, "scroll": 1e9})", "at most 100 either way"},
        {R"({"frame": 0, "scroll": 1, "key": "A"})", "exactly one of"},
    };
    for (const Case& c : cases) {
        ScenarioOptions o = SpineRun();
        // A sound step first, so the fault is reported at the malformed step's own index.
        o.script = Json::array({Json::parse(R"({"frame": 0, "key": "A"})"), Json::parse(c.step)});
        // The run would last two frames if the script were accepted, so a missing refusal shows up
        // quickly.
        o.until = ScenarioOptions::Until::Frames;
        o.frames = 2;
        std::ostringstream log;
        // Declared outside the macro, because ASSERT_NO_THROW puts its statement in a scope of its
        // own and the result is needed afterwards.
        ErrorOr<Json> result = Json();
        ASSERT_NO_THROW(result = RunScenario(o, log)) << c.step;
        ASSERT_TRUE(result.IsError()) << c.step;
        // The index must be 1, not 0: the sound step in front proves that the reader counts
        // positions and does not just report the first step.
        EXPECT_NE(result.GetError().message.find("script: step 1: "), std::string::npos)
            << c.step << " -> " << result.GetError().message;
        EXPECT_NE(result.GetError().message.find(c.expected), std::string::npos)
            << c.step << " -> " << result.GetError().message;
        EXPECT_TRUE(log.str().empty()) << "a refused script does not start the run: " << c.step;
    }
}

// Input steps built from values of every JSON type: each script either runs or is refused with a step
// named, and nothing throws.
TEST(ScenarioRunnerTest, RandomlyTypedInputStepsRunOrAreRefused) {
    GameContentRegistry();
    // Covers each JSON type, with edge values among them: 1u << 31 is 2147483648, one more than a
    // 32-bit int can hold, and 1e300 is beyond the range of a float.
    const std::vector<Json> values = {Json(5),
                                      Json(-1),
                                      Json(0),
                                      Json(2.5),
                                      Json("one"),
                                      Json("A"),
                                      Json("began"),
                                      Json(true),
                                      Json(nullptr),
                                      Json::object(),
                                      Json::array(),
                                      Json(1e300),
                                      Json(1u << 31),
                                      Json::parse("{\"key\": \"A\", \"down\": 1}"),
                                      Json::parse("{\"x\": 1, \"y\": 2}")};
    const char* kinds[] = {"tap", "click", "mouse", "touch", "key", "scroll"};
    const char* keys[] = {"x", "y", "finger", "button", "down", "phase", "key"};
    // The seed is fixed and the standard defines the output of mt19937, so the same scripts come
    // up on every run and a failure can be repeated.
    std::mt19937 random(16);
    // Gives 0 to n - 1. `n` must not be zero, as the remainder would then be undefined. A plain
    // remainder is also the same everywhere, unlike the standard distributions, whose results
    // depend on the library.
    auto pick = [&](size_t n) { return static_cast<size_t>(random() % n); };
    int refused = 0, ran = 0;
    for (int script = 0; script < 400; ++script) {
        Json body = Json::object();
        // Draws 0 to 4 pairs. A key drawn twice keeps its later value, so the body may end up with
        // fewer keys than draws.
        for (size_t k = pick(5); k > 0; --k)
            body[keys[pick(std::size(keys))]] = values[pick(values.size())];
        // About one body in four gets a proper position. Without it, random draws would seldom get
        // past the check of x and y to the fields behind it.
        if (pick(4) == 0) {
            body["x"] = 10;
            body["y"] = 20;
        }
        // About one input in five is a bare value in place of the body, which tries out steps
        // whose input is not an object at all.
        Json input = pick(5) == 0 ? values[pick(values.size())] : body;
        // The frame is 0 or 1, both inside the two-frame run, so an accepted step also gets
        // carried out.
        Json step = {{"frame", static_cast<int>(pick(2))}, {kinds[pick(std::size(kinds))], input}};
        ScenarioOptions o = SpineRun();
        o.script = Json::array({step});
        o.until = ScenarioOptions::Until::Frames;
        o.frames = 2;
        std::ostringstream log;
        ErrorOr<Json> result = Json();
        ASSERT_NO_THROW(result = RunScenario(o, log)) << step.dump();
        if (result.IsError()) {
            ++refused;
            EXPECT_NE(result.GetError().message.find("step 0: "), std::string::npos) << result.GetError().message;
        } else {
            ++ran;
            // An accepted script must run its full length, so input that ended the run early
            // without an error would be caught.
            EXPECT_EQ(result.Value()["frames"], 2) << step.dump();
        }
    }
    // Both outcomes occur, so the mix reaches the reader's refusals and the run's input queue alike.
    EXPECT_GT(refused, 0);
    EXPECT_GT(ran, 0);
}

// A script file nested far beyond any real script is refused with its position, before anything copies it.
TEST(ScenarioRunnerTest, ADeeplyNestedScriptFileIsRefusedWithItsPosition) {
    // The process number in the name keeps test processes running side by side from writing to or
    // deleting each other's file.
    std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("vh-runner-deep-script-" + std::to_string(getpid()) + ".json");
    {
        // The inner scope closes the stream, so the whole text is on disk before the script is
        // loaded.
        std::ofstream out(file);
        out << "[{\"frame\": 0, \"do\": \"GameControl.GainLife\", \"args\":\n" << std::string(100000, '[');
    }
    auto script = LoadScenarioScript(file.string());
    // Removed before the first assertion, since a failed ASSERT leaves the test at once and would
    // leave the file behind.
    std::filesystem::remove(file);
    ASSERT_TRUE(script.IsError());
    const std::string& message = script.GetError().message;
    EXPECT_NE(message.find(file.string() + ": not valid JSON"), std::string::npos) << message;
    EXPECT_NE(message.find("line 2, column 255"), std::string::npos) << message;
    EXPECT_NE(message.find("nested deeper than 256 levels"), std::string::npos) << message;

    // The same nesting built in memory is refused too, before any step is copied.
    Json deep = 1;
    // Moving the value into its new wrapper avoids copying the whole nest on each pass, which
    // would grow with the depth.
    for (int i = 0; i < 100000; ++i)
        deep = Json::array({std::move(deep)});
    ScenarioOptions o = SpineRun();
    // Moved here as well, so that building the script does not itself copy the deep value. The
    // inner braces hold name and value pairs and so become one step object inside the list.
    o.script = Json::array({{{"frame", 0}, {"do", "GameControl.GainLife"}, {"args", std::move(deep)}}});
    std::ostringstream log;
    auto result = RunScenario(o, log);
    ASSERT_TRUE(result.IsError());
    EXPECT_NE(result.GetError().message.find("nests deeper than 256 levels"), std::string::npos)
        << result.GetError().message;
}

// Every operation's result is in the log, so a refused build shows its reason.
TEST(ScenarioRunnerTest, TheLogShowsWhatEachOperationAnswered) {
    ScenarioOptions o = test::ShippedScenario("Walkway Test", 3, "walkway.json");
    // Replaces the scenario's own ending, so the run stops after one second of game time.
    o.until = ScenarioOptions::Until::Time;
    o.time = 1.0f;
    std::ostringstream log;
    auto summary = RunScenario(o, log);
    ASSERT_FALSE(summary.IsError()) << summary.GetError().message;
    std::vector<Json> builds;
    // Takes just the operation lines. Builds are set aside for a closer look, and the others need
    // no more than to have a result.
    for (const Json& j : test::LogLines(log.str(), "do")) {
        if (j["do"] == "BuildManager.BuildTower")
            builds.push_back(j);
        else
            EXPECT_TRUE(j.contains("result")) << j.dump();
    }
    // Must hold before the list is indexed. The checks after it also depend on the order in which
    // the script builds.
    ASSERT_EQ(builds.size(), 3u);
    EXPECT_EQ(builds[0]["args"], Json::parse(R"(["Barricade", 640, 414])"));
    // An empty message means the build was accepted, and the tower number is then 0 or more. A
    // refusal has a text and -1 in its place.
    EXPECT_EQ(builds[0]["result"]["message"], "");
    EXPECT_GE(builds[0]["result"]["tower"].get<int>(), 0);
    EXPECT_EQ(builds[1]["result"]["message"], "");
    // The third would cut the last route across the walkway.
    EXPECT_NE(builds[2]["result"]["message"], "");
    EXPECT_EQ(builds[2]["result"]["tower"], -1);
}

// Frames and game time are run as long as asked; waiting without an end fails loudly instead of
// stopping quietly at the limit.
TEST(ScenarioRunnerTest, RunsLastAsLongAsAskedAndALimitReachedIsAnError) {
    GameContentRegistry();
    struct Case {
        ScenarioOptions::Until until;
        int frames;
        float time;
        const char* script;
        int expectFrames;        // when it succeeds
        const char* expectError; // or the error
    };
    // Half a second takes 30 frames, so a frame is 1/60 s of game time. In the last case the game
    // is paused from frame 0, so game time stays at 0.00 and the run gives up after 240 frames,
    // four times the 60 that one second needs.
    const Case cases[] = {
        {ScenarioOptions::Until::Frames, 25, 0.0f, "[]", 25, nullptr},
        {ScenarioOptions::Until::Time, 0, 0.5f, "[]", 30, nullptr},
        {ScenarioOptions::Until::GameOver, 0, 0.0f, "[]", 0, "no game over after 10 frames"},
        {ScenarioOptions::Until::Time, 0, 1.0f, R"([{"frame": 0, "do": "GameControl.PauseGame"}])", 0,
         "game time reached only 0.00 of 1 seconds after 240 frames"},
    };
    for (const Case& c : cases) {
        ScenarioOptions o = SpineRun();
        o.script = Json::parse(c.script);
        o.until = c.until;
        o.frames = c.frames;
        o.time = c.time;
        // The limit of 10 is what ends the wait for a game over. The runs of 25 and 30 frames go
        // beyond it and still succeed, so it does not cut short an ending given in frames or time.
        o.maxFrames = 10;
        std::ostringstream log;
        auto result = RunScenario(o, log);
        // A case with an expected error must fail and its frame count is not looked at. The others
        // must succeed with exactly that count.
        if (c.expectError) {
            ASSERT_TRUE(result.IsError()) << c.script;
            EXPECT_NE(result.GetError().message.find(c.expectError), std::string::npos) << result.GetError().message;
        } else {
            ASSERT_FALSE(result.IsError()) << result.GetError().message;
            EXPECT_EQ(result.Value()["frames"], c.expectFrames);
        }
    }
}

} // namespace
} // namespace vh

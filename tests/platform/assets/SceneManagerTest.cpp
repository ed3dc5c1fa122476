// Scene loading: waking order, Single and Additive loads, loads inside a frame, async loads, broken files.
#include "platform/assets/ContentCheck.h"
#include "platform/assets/ContentFixture.h"

#include <algorithm>
#include <gmock/gmock.h>

namespace vh::test {
namespace {

using ::testing::HasSubstr;

// Takes scenes through loading, replacement and refusal. Outside a frame LoadScene builds and
// wakes the scene at once; called from an Update it takes effect at the end of that frame, and
// LoadSceneAsync finishes on a later one. Order is read from the shared list of probe events,
// where IndexOf gives the first position of an event or -1 if it never came. The later tests feed
// in broken scenes, single bad values and raw text, and expect errors that name the file and the
// place in it.
int IndexOf(const std::vector<std::string>& events, const std::string& e) {
    auto it = std::find(events.begin(), events.end(), e);
    return it == events.end() ? -1 : static_cast<int>(it - events.begin());
}

TEST_F(ContentTest, LoadingASceneWakesEveryObjectBeforeAnyStart) {
    auto loaded = scenes().LoadScene("Main");
    ASSERT_FALSE(loaded.IsError()) << loaded.GetError().message;
    EXPECT_EQ(scenes().activeSceneName(), "Main");
    const std::vector<std::string> awake = {"Awake Manager",      "Awake Second", "Awake Child",
                                            "Awake PlacedTurret", "Awake Barrel", "Awake TurretMuzzle"};
    EXPECT_EQ(ProbeEvents(), awake) << "depth first in file order; the inactive object sleeps";
    world.StepFrame(1.0 / 60);
    // One Start for each of the six Awake calls makes twelve events, so index 6 holds the first
    // Start.
    ASSERT_EQ(ProbeEvents().size(), 2 * awake.size());
    EXPECT_EQ(ProbeEvents()[awake.size()], "Start Manager");
    Probe* manager = world.FindObject("Manager")->GetComponent<Probe>();
    // Manager comes before Second in the file and the two refer to each other, so one of the
    // references points forward to an object not yet reached.
    EXPECT_EQ(manager->partner.Get(), world.FindObject("Second")->GetComponent<Probe>());
    EXPECT_EQ(world.FindObject("Second")->GetComponent<Probe>()->target.Get(), world.FindObject("Manager"));
    EXPECT_EQ(world.FindObject("PlacedTurret")->transform().position(), Vector3(5, 0, 5));
    // The six that woke and one more on the inactive object, which is found because the argument
    // is true.
    EXPECT_EQ(world.FindObjectsOfType<Probe>(true).size(), 7u);
}

TEST_F(ContentTest, SingleLoadReplacesTheSceneButKeepsDontDestroyOnLoad) {
    ASSERT_FALSE(scenes().LoadScene("Main").IsError());
    // This is an object called Second, in the scene Main; the scene loaded below has the same
    // name.
    SceneObject* keeper = world.FindObject("Second");
    world.DontDestroyOnLoad(keeper);
    world.RunFrames(2);
    // Drops the events of the first load and its frames, so the list shows the replacement alone.
    ProbeEvents().clear();
    ASSERT_FALSE(scenes().LoadScene("Second").IsError());
    auto& events = ProbeEvents();
    EXPECT_GE(IndexOf(events, "Disable Manager"), 0);
    EXPECT_GE(IndexOf(events, "Destroy Manager"), 0);
    EXPECT_GE(IndexOf(events, "Destroy Barrel"), 0);
    EXPECT_EQ(IndexOf(events, "Destroy Second"), -1);
    // A missing event has index -1, which would pass as smaller, so this check depends on the one
    // above that Destroy Manager did happen.
    EXPECT_LT(IndexOf(events, "Destroy Manager"), IndexOf(events, "Awake Other")) << "old scene goes first";
    EXPECT_EQ(world.FindObject("Manager"), nullptr);
    EXPECT_EQ(world.FindObject("Second"), keeper);
    EXPECT_NE(world.FindObject("Other"), nullptr);
    EXPECT_EQ(scenes().activeSceneName(), "Second");
    // Main is gone, and the kept object does not add an entry to the list of scenes.
    EXPECT_EQ(world.scenes().size(), 1u);
}

TEST_F(ContentTest, AdditiveLoadKeepsTheActiveScene) {
    ASSERT_FALSE(scenes().LoadScene("Main").IsError());
    ASSERT_FALSE(scenes().LoadScene("Second", LoadSceneMode::Additive).IsError());
    EXPECT_EQ(scenes().activeSceneName(), "Main");
    EXPECT_EQ(world.scenes().size(), 2u);
    EXPECT_NE(world.FindObject("Manager"), nullptr);
    EXPECT_NE(world.FindObject("Other"), nullptr);
}

// Asks for a load from inside the frame and notes what it saw right after asking.
class SceneSwitcher : public Component {
public:
    std::string target;
    std::string sceneAfterRequest;
    bool requested = false;
    void Update() override {
        // The switcher outlives the scene change and is updated again, so without this flag it
        // would ask for the load in each frame.
        if (requested)
            return;
        requested = true;
        // At this point success means that the request was accepted; the old scene is still
        // running.
        ok = !SceneManager::Get(world()).LoadScene(target).IsError();
        sceneAfterRequest = SceneManager::Get(world()).activeSceneName();
        objectStillThere = world().FindObject("Manager") != nullptr;
    }
    bool ok = false;
    bool objectStillThere = false;
};

TEST_F(ContentTest, ALoadAskedForInsideAFrameHappensAtItsEnd) {
    ASSERT_FALSE(scenes().LoadScene("Main").IsError());
    SceneObject* holder = world.CreateObject("Switcher");
    // The holder must survive the replacement of Main, because the test reads the switcher's
    // fields afterwards.
    world.DontDestroyOnLoad(holder);
    SceneSwitcher* switcher = holder->AddComponent<SceneSwitcher>();
    switcher->target = "Second";
    world.StepFrame(1.0 / 60);
    EXPECT_TRUE(switcher->ok);
    EXPECT_EQ(switcher->sceneAfterRequest, "Main");
    EXPECT_TRUE(switcher->objectStillThere);
    EXPECT_EQ(scenes().activeSceneName(), "Second");
    // The new scene is in place when the frame ends, but its probes have not started; the next
    // step does that.
    EXPECT_EQ(IndexOf(ProbeEvents(), "Start Other"), -1) << "Start waits for the next frame";
    world.StepFrame(1.0 / 60);
    EXPECT_GE(IndexOf(ProbeEvents(), "Start Other"), 0);
}

TEST_F(ContentTest, AsyncLoadCompletesOnALaterFrame) {
    ASSERT_FALSE(scenes().LoadScene("Main").IsError());
    // Progress goes 0 after the call, 0.5 after one frame and 1 after two, and the active scene
    // changes on the second.
    auto op = scenes().LoadSceneAsync("Second");
    EXPECT_FALSE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 0.0f);
    world.StepFrame(1.0 / 60);
    EXPECT_FALSE(op->isDone());
    EXPECT_FLOAT_EQ(op->progress(), 0.5f);
    EXPECT_EQ(scenes().activeSceneName(), "Main");
    world.StepFrame(1.0 / 60);
    EXPECT_TRUE(op->isDone());
    EXPECT_FALSE(op->IsError());
    EXPECT_FLOAT_EQ(op->progress(), 1.0f);
    EXPECT_EQ(scenes().activeSceneName(), "Second");
}

TEST_F(ContentTest, AsyncLoadOfAMissingSceneFailsOnALaterFrame) {
    ASSERT_FALSE(scenes().LoadScene("Main").IsError());
    auto op = scenes().LoadSceneAsync("No Such Scene");
    // Even a scene that does not exist is not reported as failed by the call itself. The failure
    // shows after one frame, where a good load needs two.
    EXPECT_FALSE(op->isDone());
    world.StepFrame(1.0 / 60);
    EXPECT_TRUE(op->isDone());
    EXPECT_TRUE(op->IsError());
    EXPECT_THAT(op->error(), HasSubstr("no scene 'No Such Scene'"));
    EXPECT_EQ(scenes().activeSceneName(), "Main");
}

TEST_F(ContentTest, SceneNamesListTheScenesFolder) {
    auto names = scenes().SceneNames();
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_NE(std::find(names.begin(), names.end(), "Main"), names.end());
    // The listing includes files that cannot be parsed, so being listed does not mean that a scene
    // will load.
    EXPECT_NE(std::find(names.begin(), names.end(), "Broken BadJson"), names.end());
    EXPECT_TRUE(scenes().SceneExists("Empty"));
    // A name that climbs out of the folder does not count as a scene, even where the path would
    // lead back to an existing file.
    EXPECT_FALSE(scenes().SceneExists("../scenes/Main"));
}

struct BrokenScene {
    const char* name;
    std::vector<const char*> expected;
};

// Each broken file is refused whole: the running scene, the object count and the template cache stay as they
// were, and nothing of the file woke.
TEST_F(ContentTest, BrokenScenesAreRefusedWithFileAndPointer) {
    // The number in a pointer counts from zero: /objects/1/components/0/range is the range of the
    // second object's first component. The case with several faults expects five of them in one
    // message, so checking has to go on after the first one found. Faults inside a prefab are
    // reported with both the place that refers to it and the place in the prefab's own file.
    const BrokenScene cases[] = {
        {"Broken BadJson", {"scenes/Broken BadJson.json: invalid JSON", "line 2"}},
        {"Broken UnknownComponent",
         {"scenes/Broken UnknownComponent.json: /objects/0/components/1/component: unknown component type 'Nope'"}},
        {"Broken UnknownField",
         {"Broken UnknownField.json: /objects/0/components/0/rnage: Probe has no field 'rnage'"}},
        {"Broken WrongType", {"Broken WrongType.json: /objects/1/components/0/range: expected a number, got \"far\""}},
        {"Broken NestedRecord",
         {"Broken NestedRecord.json: /objects/0/components/0/stats/1/crit/chance: expected a number, got \"high\""}},
        {"Broken DanglingRef", {"Broken DanglingRef.json: /objects/0/components/0/target: no object with id 'ghost'"}},
        {"Broken MissingPrefab",
         {"Broken MissingPrefab.json: /objects/1/prefab: prefab 'Prefabs/Nope':", "Nope.json: file not found"}},
        {"Broken PrefabCycle", {"Broken PrefabCycle.json: /objects/1/prefab:", "prefab nesting cycle"}},
        {"Broken BrokenPrefab",
         {"Broken BrokenPrefab.json: /objects/1/components/0/target: prefab 'Broken/WrongType' cannot be loaded",
          "WrongType.json: /components/0/flag: expected true or false"}},
        {"Broken SeveralFaults",
         {"/objects/0/colour: unknown key 'colour'", "/objects/0/components/0/count: expected a whole number, got 2.5",
          "/objects/0/components/0/kind: expected a value of _Kind (Alpha, Beta, Gamma) or its number, got \"Delta\"",
          "/objects/1/layer: a layer is 0 to 31, got 40",
          "/objects/1/children/0/components/0/partner: no object with id 'a'"}},
        {"No Such Scene", {"no scene 'No Such Scene'", "scenes/No Such Scene.json not found"}},
        {"../resources/Prefabs/Turret", {"invalid scene name"}},
    };
    ASSERT_FALSE(scenes().LoadScene("Main").IsError());
    // Lets the probes of Main start now, so that no Start call is still due when the loop expects
    // an empty event list.
    world.RunFrames(1);
    for (const BrokenScene& c : cases) {
        SCOPED_TRACE(c.name);
        ProbeEvents().clear();
        int objects = world.ObjectCount();
        // Main has brought in templates of its own, so the comparison is with this count and not
        // with zero.
        int templates = resources().templateCount();
        auto loaded = scenes().LoadScene(c.name);
        ASSERT_TRUE(loaded.IsError());
        for (const char* fragment : c.expected)
            EXPECT_THAT(loaded.GetError().message, HasSubstr(fragment));
        EXPECT_EQ(scenes().lastError(), loaded.GetError().message);
        EXPECT_EQ(world.ObjectCount(), objects);
        EXPECT_EQ(resources().templateCount(), templates);
        EXPECT_TRUE(ProbeEvents().empty()) << "nothing woke and nothing of the running scene was destroyed";
        EXPECT_EQ(scenes().activeSceneName(), "Main");
        EXPECT_EQ(world.scenes().size(), 1u);
        // The running scene must still be able to step after a refusal.
        world.RunFrames(1);
    }
    // One error record is expected per refused load, so the total must match the number of cases;
    // the successful load of Main adds none.
    int logged = static_cast<int>(std::count_if(log.records.begin(), log.records.end(), [](const LogRecord& r) {
        return r.level == LogLevel::Error && r.message.starts_with("Scene load failed: ");
    }));
    EXPECT_EQ(logged, static_cast<int>(std::size(cases)));
}

struct BadValue {
    const char* json;
    // For field values this begins with the pointer below the component, and the test puts the
    // file and component part in front; for raw text it is the message as it stands.
    const char* expected;
};

TEST_F(ContentTest, BadValuesNameTheirPointer) {
    // Some values are well-formed JSON but do not fit the field: 3000000000 is beyond the
    // 2147483647 of a 32-bit int, and 1e39 fits a double but not a float, which ends near 3.4e38.
    // Kind 3 lies between Beta with 1 and Gamma with 5 and matches neither.
    const BadValue cases[] = {
        {R"({"flag": 1})", "/flag: expected true or false, got 1"},
        {R"({"count": "3"})", "/count: expected a whole number, got \"3\""},
        {R"({"count": 3000000000})", "/count: expected a whole number"},
        {R"({"range": 1e39})", "/range: number out of range"},
        {R"({"label": 4})", "/label: expected a text"},
        {R"({"kind": 3})", "/kind: expected a value of _Kind"},
        {R"({"size": [1]})", "/size: expected a vector [x, y]"},
        {R"({"offset": [1, 2, 3, 4]})", "/offset: expected a vector [x, y, z]"},
        {R"({"offset": {"x": 1, "q": 2}})", "/offset: expected a vector"},
        {R"({"turn": {"x": 0, "y": 0, "z": 0, "w": 0}})", "/turn: a quaternion needs a non-zero length"},
        {R"({"tint": "#12345"})", "/tint: expected a colour"},
        {R"({"tint": "#GG0000"})", "/tint: expected a colour"},
        {R"({"icon": ""})", "/icon: expected an asset name"},
        {R"({"icon": "../../etc/passwd"})", "/icon: expected an asset name"},
        {R"({"stats": {}})", "/stats: expected a list"},
        {R"({"stats": [{"damge": 1}]})", "/stats/0/damge: Stat has no field 'damge'"},
        {R"({"grid": [[1], ["a"]]})", "/grid/1/0: expected a number"},
        {R"({"target": "root"})", "/target: expected {\"ref\": id}, {\"prefab\": path} or null"},
        {R"({"target": {"ref": "x", "prefab": "y"}})", "/target: expected {\"ref\": id}"},
        {R"({"partner": {"ref": "plain"}})", "/partner: 'Plain' has no Probe component"},
        {R"({"target": {"prefab": "../x"}})", "/target: invalid content path"},
        {R"({"enabled": "no"})", "/enabled: expected true or false"},
    };
    for (const BadValue& c : cases) {
        SCOPED_TRACE(c.json);
        // Each snippet must parse, so that the refusal comes from building the scene and not from
        // reading the text.
        auto fields = ParseContent(c.json, "inline");
        ASSERT_FALSE(fields.IsError());
        Json component = fields.Value();
        component["component"] = "Probe";
        Json probe = {{"name", "Probe"}, {"components", Json::array({component})}};
        // Gives the reference case a target that exists but has no Probe, so the error is about
        // the component and not about an unknown id.
        Json plain = {{"name", "Plain"}, {"id", "plain"}};
        Json document = {{"objects", Json::array({probe, plain})}};
        // Each case is built into its own hidden scene, removed at the end of the loop. Objects
        // are counted after creating it, so the later comparison covers just what the build left
        // behind.
        Scene& scene = world.CreateHiddenScene("Inline");
        int objects = world.ObjectCount();
        auto built = resources().BuildScene(document, "inline.json", scene);
        ASSERT_TRUE(built.IsError());
        // The pointer continues from the component: for the text "3" the message holds
        // inline.json: /objects/0/components/0/count: expected a whole number.
        EXPECT_THAT(built.GetError().message,
                    HasSubstr(std::string("inline.json: /objects/0/components/0") + c.expected));
        EXPECT_EQ(world.ObjectCount(), objects);
        world.UnloadScene(scene);
    }
}

TEST(ContentParse, BadTextIsAnErrorNamingTheFile) {
    // In the second text the closing brace at column 14 stands where a list element or the end of
    // the list should be. The third is a well-formed number whose exponent is far too large, and
    // the byte 0xff in the last can never occur in UTF-8.
    const BadValue cases[] = {
        {"", "x.json: invalid JSON"},
        {"{\"objects\": [}", "x.json: invalid JSON: parse error at line 1, column 14: syntax error"},
        {"446444444444444444444e44444444444444", "x.json: invalid JSON: number overflow"},
        {"\"\xff\"", "x.json: invalid JSON"},
    };
    for (const BadValue& c : cases) {
        SCOPED_TRACE(c.json);
        auto parsed = ParseContent(c.json, "x.json");
        ASSERT_TRUE(parsed.IsError());
        EXPECT_THAT(parsed.GetError().message, HasSubstr(c.expected));
    }
}

TEST_F(ContentTest, CheckContentReportsEveryBrokenFile) {
    ContentCheckReport report = CheckContent(registry, FixtureContent());
    // This is the total for the fixture folder, so adding or removing a content file there means
    // changing it: 13 are refused and 10 pass.
    EXPECT_EQ(report.files, 23);
    // Every "Broken ..." scene and the three broken resources (the cycle counts twice), nothing else.
    EXPECT_EQ(report.refused.size(), 10u + 3u);
    for (const std::string& fault : report.refused)
        EXPECT_THAT(fault, HasSubstr("Broken")) << fault;
    EXPECT_FALSE(report.ok());
}

} // namespace
} // namespace vh::test

namespace vh::test {

TEST_F(ContentTest, ObjectsWithoutANameAreCalledSceneObject) {
    auto loaded = scenes().LoadScene("Unnamed");
    ASSERT_FALSE(loaded.IsError()) << loaded.GetError().message;
    SceneObject* top = world.FindObject("SceneObject");
    ASSERT_NE(top, nullptr);
    // Two objects in this scene get the default name. Having no parent shows that the search
    // returned the top-level one; the other is reached through its parent below.
    EXPECT_EQ(top->transform().parent(), nullptr);
    SceneObject* parent = world.FindObject("Parent");
    ASSERT_NE(parent, nullptr);
    ASSERT_EQ(parent->transform().childCount(), 1);
    EXPECT_EQ(parent->transform().GetChild(0)->sceneObject().name, "SceneObject");
}

} // namespace vh::test

// The scenario runner's frame loop: steps due before a frame run first, then the frame.
#include "core/ScenarioRunner.h"

#include "core/GameControl.h"
#include "core/Kelvo.h"
#include "core/ResourceManager.h"
#include "platform/Application.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/NumberFormat.h"
#include "platform/World.h"
#include "platform/assets/Resources.h"
#include "platform/assets/SceneManager.h"
#include "waves/SpawnManager.h"

#include <fstream>
#include <ostream>
#include <sstream>

namespace vh {

namespace {

// Floats go into the log through their shortest text, so 0.2f reads 0.2, not 0.20000000298023224.
Json Number(float v) {
    std::string text = FormatDefault(v);
    return Json::parse(text, nullptr, false).is_number() ? Json::parse(text) : Json(static_cast<double>(v));
}

struct Step {
    size_t index;
    bool byFrame;
    int frame;
    float at;
    Json body;
};

class RunLog : public LogSink {
public:
    RunLog(std::ostream& out, World& world) : out_(out), world_(world) {}

    // Frame and time lead every line, then the line's own keys in the order they were given.
    void Line(std::initializer_list<std::pair<const char*, Json>> fields) {
        nlohmann::ordered_json line;
        line["frame"] = world_.time.frameCount;
        line["time"] = Number(world_.time.time);
        for (const auto& [key, value] : fields)
            line[key] = value;
        out_ << line.dump() << '\n';
    }
    void Write(const LogRecord& record) override {
        const char* level = record.level == LogLevel::Info      ? "info"
                            : record.level == LogLevel::Warning ? "warning"
                                                                : "error";
        Json context =
            record.contextName.empty() ? Json() : Json{{"name", record.contextName}, {"id", record.contextId}};
        Line({{"log", level}, {"message", record.message}, {"context", context}});
    }

private:
    std::ostream& out_;
    World& world_;
};

ErrorOr<std::vector<Step>> ParseSteps(const Json& script, const std::string& label, const ScenarioRegistry& registry) {
    std::vector<Step> steps;
    if (script.is_null())
        return steps;
    if (!script.is_array())
        return MakeError(label + ": a script is a JSON list of steps");
    std::string problems;
    for (size_t i = 0; i < script.size(); ++i) {
        const Json& s = script[i];
        std::string where = label + ": step " + std::to_string(i);
        auto fail = [&](const std::string& why) { problems += (problems.empty() ? "" : "\n") + where + ": " + why; };
        if (!s.is_object()) {
            fail("a step is an object");
            continue;
        }
        Step step{i, false, 0, 0.0f, s};
        if (s.contains("frame")) {
            if (!s["frame"].is_number_integer() || s["frame"].get<int>() < 0) {
                fail("\"frame\" must be a whole number of at least 0");
                continue;
            }
            step.byFrame = true;
            step.frame = s["frame"].get<int>();
        } else if (s.contains("at")) {
            if (!s["at"].is_number() || s["at"].get<float>() < 0.0f) {
                fail("\"at\" must be a number of seconds of at least 0");
                continue;
            }
            step.at = s["at"].get<float>();
        } else {
            fail("a step needs \"at\" (game seconds) or \"frame\"");
            continue;
        }
        int kinds = 0;
        for (const char* k : {"do", "query", "tap", "click", "mouse", "touch", "key"})
            kinds += s.contains(k) ? 1 : 0;
        if (kinds != 1) {
            fail("a step holds exactly one of \"do\", \"query\", \"tap\", \"click\", \"mouse\", \"touch\", \"key\"");
            continue;
        }
        if (s.contains("do") || s.contains("query")) {
            bool isDo = s.contains("do");
            const Json& name = isDo ? s["do"] : s["query"];
            if (!name.is_string()) {
                fail(std::string("\"") + (isDo ? "do" : "query") + "\" names an operation as a string");
                continue;
            }
            auto kind = isDo ? ScenarioRegistry::Kind::Operation : ScenarioRegistry::Kind::Query;
            if (!registry.Find(name.get<std::string>(), kind)) {
                fail(std::string("unknown ") + (isDo ? "operation" : "query") + " '" + name.get<std::string>() + "'");
                continue;
            }
        }
        steps.push_back(std::move(step));
    }
    if (!problems.empty())
        return MakeError(problems);
    return steps;
}

ErrorOr<Vector2> Point(const Json& j, const std::string& where) {
    if (!j.is_object() || !j.contains("x") || !j.contains("y") || !j["x"].is_number() || !j["y"].is_number())
        return MakeError(where + ": expected {\"x\": number, \"y\": number}");
    return Vector2(j["x"].get<float>(), j["y"].get<float>());
}

ErrorOr<void> QueueInput(World& world, const Json& s, const std::string& where) {
    Input& in = world.input;
    if (s.contains("tap")) {
        Vector2 p = VH_TRY(Point(s["tap"], where));
        int finger = s["tap"].value("finger", 0);
        in.QueueTouch(finger, TouchPhase::Began, p);
        in.QueueTouch(finger, TouchPhase::Ended, p);
    } else if (s.contains("click")) {
        Vector2 p = VH_TRY(Point(s["click"], where));
        int button = s["click"].value("button", 0);
        in.QueueMouseMove(p);
        in.QueueMouseButton(button, true);
        in.QueueMouseButton(button, false);
    } else if (s.contains("mouse")) {
        const Json& m = s["mouse"];
        Vector2 p = VH_TRY(Point(m, where));
        in.QueueMouseMove(p);
        if (m.contains("button")) {
            if (!m["button"].is_number_integer() || !m.contains("down") || !m["down"].is_boolean())
                return MakeError(where + ": \"mouse\" with a button needs \"button\" (0-2) and \"down\" (true/false)");
            in.QueueMouseButton(m["button"].get<int>(), m["down"].get<bool>());
        }
    } else if (s.contains("touch")) {
        const Json& t = s["touch"];
        Vector2 p = VH_TRY(Point(t, where));
        static const std::pair<const char*, TouchPhase> phases[] = {{"began", TouchPhase::Began},
                                                                    {"moved", TouchPhase::Moved},
                                                                    {"stationary", TouchPhase::Stationary},
                                                                    {"ended", TouchPhase::Ended},
                                                                    {"canceled", TouchPhase::Canceled}};
        std::string phase = t.value("phase", "");
        for (auto& [name, value] : phases) {
            if (phase == name) {
                in.QueueTouch(t.value("finger", 0), value, p);
                return {};
            }
        }
        return MakeError(where + ": \"touch\" needs \"phase\": began, moved, stationary, ended or canceled");
    } else if (s.contains("key")) {
        const Json& k = s["key"];
        std::string name = k.is_string() ? k.get<std::string>() : k.value("key", "");
        KeyCode key = KeyCodeFromName(name);
        if (key == KeyCode::None)
            return MakeError(where + ": unknown key '" + name + "'");
        if (k.is_object() && k.contains("down")) {
            in.QueueKey(key, k["down"].get<bool>());
        } else {
            in.QueueKey(key, true);
            in.QueueKey(key, false);
        }
    }
    return {};
}

Json Summary(World& world, const ScenarioOptions& options, const Json& counters) {
    const char* states[] = {"Play", "Pause", "Over"};
    Json resources = Json::array();
    for (const Rsc& r : ResourceManager::GetResourceList())
        resources.push_back(r.value);
    Json s = {
        {"scene", options.scene},
        {"seed", options.seed},
        {"state", GameControl::instance ? states[static_cast<int>(GameControl::GetGameState())] : "NoGameControl"},
        {"won", GameControl::HasPlayerWon()},
        {"life", GameControl::GetPlayerLife()},
        {"resources", resources},
        {"frames", world.time.frameCount},
        {"gameTime", Number(world.time.time)}};
    s.update(counters);
    return s;
}

} // namespace

ErrorOr<Json> LoadScenarioScript(const std::string& path) {
    std::ifstream in(path);
    if (!in)
        return MakeError(path + ": cannot open the script");
    std::stringstream text;
    text << in.rdbuf();
    Json script = Json::parse(text.str(), nullptr, false);
    if (script.is_discarded())
        return MakeError(path + ": not valid JSON");
    return script;
}

ErrorOr<Json> RunScenario(const ScenarioOptions& options, std::ostream& out) {
    const ScenarioRegistry& registry = ScenarioRegistry::Default();
    std::vector<Step> steps = VH_TRY(ParseSteps(options.script, options.scriptLabel, registry));

    // A run starts from nothing: databases and carried values of an earlier run in this process belonged to
    // its world, and reusing them would make the log depend on what ran before.
    Kelvo::ResetDatabases();
    ResourceManager::lastLevelValueList.clear();
    ResourceManager::initialValueList.clear();
    SpawnManager::creepsSpawnedCounter = 0;

    Application::ClearQuit();
    World world;
    world.random.Seed(options.seed);
    if (!options.contentDirectory.empty())
        Resources::Install(world, ContentRegistry::Default(), options.contentDirectory);

    RunLog log(out, world);
    bool consoleWas = Log::IsConsoleEnabled();
    Log::SetConsoleEnabled(false);
    Log::AddSink(&log);
    struct Restore {
        RunLog* log;
        bool console;
        ~Restore() {
            Log::RemoveSink(log);
            Log::SetConsoleEnabled(console);
        }
    } restore{&log, consoleWas};

    Json counters = {{"creepsDestroyed", 0}, {"creepsArrived", 0}, {"wavesCleared", 0}, {"waveReached", 0}};
    EventToken raises = Kelvo::onRaiseE.Subscribe([&](std::string_view method, const Json& args) {
        log.Line({{"event", std::string(method)}, {"args", args}});
        if (method == "OnUnitCreepDestroyed")
            counters["creepsDestroyed"] = counters["creepsDestroyed"].get<int>() + 1;
        else if (method == "OnCreepDestination")
            counters["creepsArrived"] = counters["creepsArrived"].get<int>() + 1;
        else if (method == "OnWaveCleared")
            counters["wavesCleared"] = counters["wavesCleared"].get<int>() + 1;
        else if (method == "OnNewWave" && !args.empty())
            counters["waveReached"] = args[0];
    });

    if (auto loaded = SceneManager::Get(world).LoadScene(options.scene); loaded.IsError())
        return MakeError("scene '" + options.scene + "': " + loaded.GetError().message);

    size_t next = 0;
    std::vector<bool> done(steps.size(), false);
    for (int frame = 0; frame < options.maxFrames; ++frame) {
        if (options.until == ScenarioOptions::Until::Frames && frame >= options.frames)
            break;
        if (options.until == ScenarioOptions::Until::Time && world.time.time + 1e-6f >= options.time)
            break;
        if (options.until == ScenarioOptions::Until::GameOver && GameControl::IsGameOver())
            break;
        // A quit button ends the run like it ends the game.
        if (Application::IsQuitRequested())
            break;
        // Steps run in script order once due: by frame number, or by the game time the frame starts at.
        for (size_t i = next; i < steps.size(); ++i) {
            if (done[i])
                continue;
            const Step& step = steps[i];
            bool due = step.byFrame ? step.frame <= frame : step.at <= world.time.time + 1e-6f;
            if (!due)
                continue;
            done[i] = true;
            std::string where = options.scriptLabel + ": step " + std::to_string(step.index);
            const Json& s = step.body;
            if (s.contains("do") || s.contains("query")) {
                bool isDo = s.contains("do");
                std::string name = (isDo ? s["do"] : s["query"]).get<std::string>();
                const auto* entry =
                    registry.Find(name, isDo ? ScenarioRegistry::Kind::Operation : ScenarioRegistry::Kind::Query);
                Json args = s.value("args", Json::array());
                ErrorOr<Json> result = entry->fn(args);
                if (result.IsError())
                    return MakeError(where + " (" + name + "): " + result.GetError().message);
                if (!isDo)
                    log.Line({{"query", name}, {"result", result.Value()}});
            } else {
                VH_TRY(QueueInput(world, s, where));
            }
        }
        while (next < steps.size() && done[next])
            ++next;
        world.StepFrame(options.frameLength);
    }
    counters["creepsSpawned"] = SpawnManager::creepsSpawnedCounter;
    return Summary(world, options, counters);
}

} // namespace vh

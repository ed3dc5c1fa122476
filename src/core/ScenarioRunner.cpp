// The scenario runner's frame loop: steps due before a frame run first, then the frame.
#include "core/ScenarioRunner.h"

#include "core/GameControl.h"
#include "core/Kelvo.h"
#include "core/LogLine.h"
#include "core/ResourceManager.h"
#include "core/RunState.h"
#include "platform/Application.h"
#include "platform/Input.h"
#include "platform/JsonText.h"
#include "platform/Log.h"
#include "platform/NumberFormat.h"
#include "platform/World.h"
#include "platform/assets/Resources.h"
#include "platform/assets/SceneManager.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <ostream>
#include <sstream>

namespace vh {

namespace {

// Floats go into the log through their shortest text, so 0.2f reads 0.2, not 0.20000000298023224.
Json Number(float v) {
    // Text that does not parse as a JSON number, as for an infinity, falls back to the double,
    // which the JSON library writes as null.
    std::string text = FormatDefault(v);
    return Json::parse(text, nullptr, false).is_number() ? Json::parse(text) : Json(static_cast<double>(v));
}

// A short text of a value for messages; bytes that are not UTF-8 are replaced rather than thrown over.
std::string Show(const Json& v) {
    std::string text = v.dump(-1, ' ', false, Json::error_handler_t::replace);
    // 37 bytes plus the three dots keep a cut text at 40.
    return text.size() > 40 ? text.substr(0, 37) + "..." : text;
}

// An input step, read and checked when the script is read so a run never starts on a malformed one.
struct InputStep {
    enum class Kind { Tap, Click, Mouse, Touch, Key, Scroll, Motion } kind = Kind::Tap;
    // A screen position in pixels, except for Motion, where it is the distance moved.
    Vector2 point;
    int finger = 0;
    int button = 0;
    // False for a Mouse step that just moves the pointer; button and down then mean nothing.
    bool hasButton = false;
    bool down = false;
    // A key without "down" is pressed and released in the same frame.
    bool hasDown = false;
    TouchPhase phase = TouchPhase::Began;
    KeyCode key = KeyCode::None;
    float notches = 0.0f;
};

// byFrame tells which of frame and at decides when the step is due. index is the step's place in
// the script list, kept for error messages. body is the whole step object, from which calls take
// their name and arguments; input is filled for the other steps.
struct Step {
    size_t index;
    bool byFrame;
    int frame;
    float at;
    Json body;
    InputStep input;
};

// Fingers a device reports at once; ids beyond are not a touch screen's.
constexpr int kMaxFinger = 9;
// Mouse buttons the input layer knows: left, right, middle.
constexpr int kMaxMouseButton = 2;

// Writes the run's own lines and the program's log records to one stream, one JSON object a line.
// It keeps references to the stream and the world, so both must outlive it.
class RunLog : public LogSink {
public:
    RunLog(std::ostream& out, World& world) : out_(out), world_(world) {}

    // Frame and time lead every line, then the line's own keys in the order they were given.
    void Line(std::initializer_list<std::pair<const char*, Json>> fields) {
        // The ordered type keeps insertion order; plain Json would sort the keys and frame and
        // time would no longer lead.
        nlohmann::ordered_json line;
        line["frame"] = world_.time.frameCount;
        line["time"] = Number(world_.time.time);
        for (const auto& [key, value] : fields)
            line[key] = value;
        out_ << line.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
    }
    void Write(const LogRecord& record) override {
        // Written in place into a kept line: a log line once warm costs no heap.
        WriteLogLine(line_, world_.time.frameCount, world_.time.time, record);
        line_.push_back('\n');
        out_.write(line_.data(), static_cast<std::streamsize>(line_.size()));
    }

private:
    std::ostream& out_;
    World& world_;
    std::string line_;
};

// Refuses keys a step or an input object does not have, so a misspelt key is not silently ignored.
ErrorOr<void> OnlyKeys(const Json& j, std::initializer_list<const char*> keys, const char* what) {
    // Callers make sure j is an object first; the items of an array would be checked by their
    // indices.
    for (const auto& [key, value] : j.items()) {
        bool known = false;
        for (const char* k : keys)
            known = known || key == k;
        if (!known) {
            std::string list;
            for (const char* k : keys)
                list += std::string(list.empty() ? "" : ", ") + "\"" + k + "\"";
            return MakeError(std::string(what) + " has no key \"" + key.substr(0, 40) + "\" (it takes " + list + ")");
        }
    }
    return {};
}

ErrorOr<Vector2> ReadPoint(const Json& j, const char* what) {
    // The contains checks must come before the reads: operator[] on a const Json has no defined
    // result for a missing key.
    if (!j.is_object() || !j.contains("x") || !j.contains("y") || !j["x"].is_number() || !j["y"].is_number())
        return MakeError(std::string("\"") + what + "\" needs {\"x\": number, \"y\": number}");
    double x = j["x"].get<double>();
    double y = j["y"].get<double>();
    // Checked as doubles, before the narrowing to float.
    if (std::fabs(x) > 1e6 || std::fabs(y) > 1e6)
        return MakeError(std::string("\"") + what +
                         "\": \"x\" and \"y\" are screen pixels (at most 1000000 either way)");
    return Vector2(static_cast<float>(x), static_cast<float>(y));
}

// A missing key gives fallback; a key that is present but wrong is an error, never the fallback.
ErrorOr<int> ReadWhole(const Json& j, const char* key, int low, int high, int fallback, const char* what) {
    if (!j.contains(key))
        return fallback;
    const Json& v = j[key];
    // 3.0 is refused because it is stored as a float. An unsigned value is compared as uint64_t so
    // that a huge one cannot wrap to a negative, and it is not held against low, so low must not
    // be above 0. The callers here pass 0.
    if (!v.is_number_integer() || (v.is_number_unsigned() && v.get<uint64_t>() > static_cast<uint64_t>(high)) ||
        (!v.is_number_unsigned() && (v.get<int64_t>() < low || v.get<int64_t>() > high)))
        return MakeError(std::string("\"") + what + "\": \"" + key + "\" must be a whole number from " +
                         std::to_string(low) + " to " + std::to_string(high) + ", got " + Show(v));
    return static_cast<int>(v.get<int64_t>());
}

ErrorOr<bool> ReadFlag(const Json& j, const char* key, const char* what) {
    // The key must exist, since a const lookup does not add it; callers test contains first.
    if (!j[key].is_boolean())
        return MakeError(std::string("\"") + what + "\": \"" + key + "\" must be true or false, got " +
                         j[key].dump().substr(0, 40));
    return j[key].get<bool>();
}

// Expects an object holding exactly one input kind. The last branch reads "key" without testing
// for it, so ParseSteps must count the kinds before calling this.
ErrorOr<InputStep> ReadInput(const Json& s) {
    InputStep in;
    if (s.contains("tap")) {
        const Json& t = s["tap"];
        in.kind = InputStep::Kind::Tap;
        // ReadPoint goes first because it proves the value is an object, which OnlyKeys and
        // ReadWhole rely on. The branches for the other pointer inputs keep the same order.
        in.point = VH_TRY(ReadPoint(t, "tap"));
        VH_TRY(OnlyKeys(t, {"x", "y", "finger"}, "\"tap\""));
        in.finger = VH_TRY(ReadWhole(t, "finger", 0, kMaxFinger, 0, "tap"));
    } else if (s.contains("click")) {
        const Json& c = s["click"];
        in.kind = InputStep::Kind::Click;
        in.point = VH_TRY(ReadPoint(c, "click"));
        VH_TRY(OnlyKeys(c, {"x", "y", "button"}, "\"click\""));
        in.button = VH_TRY(ReadWhole(c, "button", 0, kMaxMouseButton, 0, "click"));
    } else if (s.contains("mouse")) {
        const Json& m = s["mouse"];
        in.kind = InputStep::Kind::Mouse;
        in.point = VH_TRY(ReadPoint(m, "mouse"));
        VH_TRY(OnlyKeys(m, {"x", "y", "button", "down"}, "\"mouse\""));
        // Either both keys or neither: a button without a direction, or a direction without a
        // button, is refused.
        if (m.contains("button") != m.contains("down"))
            return MakeError("\"mouse\" with a button needs both \"button\" (0-2) and \"down\" (true/false)");
        if (m.contains("button")) {
            in.hasButton = true;
            in.button = VH_TRY(ReadWhole(m, "button", 0, kMaxMouseButton, 0, "mouse"));
            in.down = VH_TRY(ReadFlag(m, "down", "mouse"));
        }
    } else if (s.contains("touch")) {
        const Json& t = s["touch"];
        in.kind = InputStep::Kind::Touch;
        in.point = VH_TRY(ReadPoint(t, "touch"));
        VH_TRY(OnlyKeys(t, {"x", "y", "finger", "phase"}, "\"touch\""));
        in.finger = VH_TRY(ReadWhole(t, "finger", 0, kMaxFinger, 0, "touch"));
        static const std::pair<const char*, TouchPhase> phases[] = {{"began", TouchPhase::Began},
                                                                    {"moved", TouchPhase::Moved},
                                                                    {"stationary", TouchPhase::Stationary},
                                                                    {"ended", TouchPhase::Ended},
                                                                    {"canceled", TouchPhase::Canceled}};
        bool found = false;
        if (t.contains("phase") && t["phase"].is_string()) {
            for (auto& [name, value] : phases) {
                if (t["phase"].get_ref<const std::string&>() == name) {
                    in.phase = value;
                    found = true;
                }
            }
        }
        // The phase has no default; a missing, non-string or misspelt one ends in the same
        // message.
        if (!found)
            return MakeError("\"touch\" needs \"phase\": began, moved, stationary, ended or canceled");
    } else if (s.contains("motion")) {
        // Pointer motion without a position: the captured mouse of the first-person view.
        const Json& m = s["motion"];
        in.kind = InputStep::Kind::Motion;
        in.point = VH_TRY(ReadPoint(m, "motion"));
        VH_TRY(OnlyKeys(m, {"x", "y"}, "\"motion\""));
    } else if (s.contains("scroll")) {
        const Json& n = s["scroll"];
        in.kind = InputStep::Kind::Scroll;
        if (!n.is_number() || std::fabs(n.get<double>()) > 100.0)
            return MakeError("\"scroll\" is a number of wheel notches (up positive), at most 100 either way");
        in.notches = n.get<float>();
    } else {
        const Json& k = s["key"];
        in.kind = InputStep::Kind::Key;
        std::string name;
        // A bare name and an object without "down" mean the same, a press and release. With "down"
        // the step is just one half, so a key can be held over several frames.
        if (k.is_string()) {
            name = k.get<std::string>();
        } else if (k.is_object()) {
            VH_TRY(OnlyKeys(k, {"key", "down"}, "\"key\""));
            if (!k.contains("key") || !k["key"].is_string())
                return MakeError("\"key\" is a key name, or {\"key\": name, \"down\": true/false}");
            name = k["key"].get<std::string>();
            if (k.contains("down")) {
                in.hasDown = true;
                in.down = VH_TRY(ReadFlag(k, "down", "key"));
            }
        } else {
            return MakeError("\"key\" is a key name, or {\"key\": name, \"down\": true/false}");
        }
        in.key = KeyCodeFromName(name);
        // None doubles as the lookup's answer for an unknown name, so a script cannot ask for it.
        if (in.key == KeyCode::None)
            return MakeError("unknown key '" + name.substr(0, 40) + "'");
    }
    return in;
}

// Checks the whole script before returning any of it. A bad step adds its first problem to the
// list and the loop goes on, so one error reports the bad steps together, one to a line. Steps
// come back in script order, not sorted by when they are due.
ErrorOr<std::vector<Step>> ParseSteps(const Json& script, const std::string& label, const ScenarioRegistry& registry) {
    std::vector<Step> steps;
    // No script is a valid script with no steps.
    if (script.is_null())
        return steps;
    if (!script.is_array())
        return MakeError(label + ": a script is a JSON list of steps");
    // A script read from a file is already held to this; one built in memory is checked before any step
    // is copied, since copying a deep tree recurses.
    if (NestsDeeperThan(script))
        return MakeError(label + ": the script nests deeper than " + std::to_string(kMaxJsonDepth) + " levels");
    std::string problems;
    for (size_t i = 0; i < script.size(); ++i) {
        const Json& s = script[i];
        std::string where = label + ": step " + std::to_string(i);
        auto fail = [&](const std::string& why) { problems += (problems.empty() ? "" : "\n") + where + ": " + why; };
        if (!s.is_object()) {
            fail("a step is an object");
            continue;
        }
        if (auto keys = OnlyKeys(
                s, {"at", "frame", "do", "query", "args", "tap", "click", "mouse", "touch", "key", "scroll", "motion"},
                "a step");
            keys.IsError()) {
            fail(keys.GetError().message);
            continue;
        }
        // The body is a copy, so a step does not depend on the script's lifetime.
        Step step{i, false, 0, 0.0f, s, {}};
        if (s.contains("frame") && s.contains("at")) {
            fail("a step has \"at\" or \"frame\", not both");
            continue;
        }
        if (s.contains("frame")) {
            // The key is known to exist, so the fallback 0 is not used here.
            auto frame = ReadWhole(s, "frame", 0, std::numeric_limits<int>::max(), 0, "frame");
            if (frame.IsError()) {
                fail("\"frame\" must be a whole number of at least 0");
                continue;
            }
            step.byFrame = true;
            step.frame = frame.Value();
        } else if (s.contains("at")) {
            if (!s["at"].is_number() || s["at"].get<double>() < 0.0 || s["at"].get<double>() > 1e9) {
                fail("\"at\" must be a number of seconds of at least 0");
                continue;
            }
            step.at = s["at"].get<float>();
        } else {
            fail("a step needs \"at\" (game seconds) or \"frame\"");
            continue;
        }
        int kinds = 0;
        for (const char* k : {"do", "query", "tap", "click", "mouse", "touch", "key", "scroll", "motion"})
            kinds += s.contains(k) ? 1 : 0;
        // {"do": ..., "tap": ...} counts 2 and a step with just a time counts 0; both are refused.
        // The code below relies on exactly one.
        if (kinds != 1) {
            fail("a step holds exactly one of \"do\", \"query\", \"tap\", \"click\", \"mouse\", \"touch\", \"key\", "
                 "\"scroll\", \"motion\"");
            continue;
        }
        bool call = s.contains("do") || s.contains("query");
        // Arguments on an input step would have no effect, so they are refused rather than
        // ignored.
        if (s.contains("args") && (!call || !s["args"].is_array())) {
            fail(call ? "\"args\" must be a list" : "\"args\" belongs to \"do\" and \"query\" steps");
            continue;
        }
        if (call) {
            bool isDo = s.contains("do");
            const Json& name = isDo ? s["do"] : s["query"];
            if (!name.is_string()) {
                fail(std::string("\"") + (isDo ? "do" : "query") + "\" names an operation as a string");
                continue;
            }
            auto kind = isDo ? ScenarioRegistry::Kind::Operation : ScenarioRegistry::Kind::Query;
            // Names are looked up now, so an unknown one stops the run before it starts. The kind
            // counts too: a query's name under "do" is unknown.
            if (!registry.Find(name.get<std::string>(), kind)) {
                fail(std::string("unknown ") + (isDo ? "operation" : "query") + " '" +
                     name.get<std::string>().substr(0, 80) + "'");
                continue;
            }
        } else {
            auto input = ReadInput(s);
            if (input.IsError()) {
                fail(input.GetError().message);
                continue;
            }
            step.input = input.Value();
        }
        steps.push_back(std::move(step));
    }
    if (!problems.empty())
        return MakeError(problems);
    return steps;
}

// Only puts events in the world's input queue. The game has not reacted when this returns;
// RunScenario steps the frame afterwards.
void QueueInput(World& world, const InputStep& s) {
    Input& in = world.input;
    switch (s.kind) {
    case InputStep::Kind::Tap:
        // Both ends of the tap are queued together, with no frame between them.
        in.QueueTouch(s.finger, TouchPhase::Began, s.point);
        in.QueueTouch(s.finger, TouchPhase::Ended, s.point);
        break;
    case InputStep::Kind::Click:
        // The move is queued ahead of the button so that the press happens at the given point.
        in.QueueMouseMove(s.point);
        in.QueueMouseButton(s.button, true);
        in.QueueMouseButton(s.button, false);
        break;
    case InputStep::Kind::Mouse:
        in.QueueMouseMove(s.point);
        if (s.hasButton)
            in.QueueMouseButton(s.button, s.down);
        break;
    case InputStep::Kind::Touch:
        in.QueueTouch(s.finger, s.phase, s.point);
        break;
    case InputStep::Kind::Scroll:
        in.QueueScroll(s.notches);
        break;
    case InputStep::Kind::Motion:
        in.QueueMouseMotion(s.point);
        break;
    case InputStep::Kind::Key:
        if (s.hasDown) {
            in.QueueKey(s.key, s.down);
        } else {
            in.QueueKey(s.key, true);
            in.QueueKey(s.key, false);
        }
        break;
    }
}

} // namespace

RunCounters::RunCounters()
    : counters_({{"creepsDestroyed", 0}, {"creepsArrived", 0}, {"wavesCleared", 0}, {"waveReached", 0}}) {
    // The spawn count belongs to the world and may already stand above 0, so its value now becomes
    // the baseline. The world must be current before the counters are made.
    if (RunState* run = RunState::Current())
        spawnedAtStart_ = run->creepsSpawnedCounter;
    // Events are told apart by name. Three are tallied, while OnNewWave stores its first argument,
    // so waveReached is the latest number announced and not a count. The callback keeps this, so
    // the object must stay at its address while subscribed.
    token_ = Kelvo::onRaiseE.Subscribe([this](std::string_view method, const RaiseArgs& raise) {
        auto bump = [this](const char* key) { counters_[key] = counters_[key].get<int>() + 1; };
        if (method == "OnUnitCreepDestroyed")
            bump("creepsDestroyed");
        else if (method == "OnCreepDestination")
            bump("creepsArrived");
        else if (method == "OnWaveCleared")
            bump("wavesCleared");
        else if (method == "OnNewWave" && !raise.Get().empty())
            counters_["waveReached"] = raise.Get()[0];
    });
}

// With a baseline of 5 and a world count of 12, creepsSpawned is 7. The subtraction is done on a
// copy, so asking again each frame changes nothing.
Json RunCounters::Value(World& world) const {
    Json out = counters_;
    out["creepsSpawned"] = RunState::Of(world).creepsSpawnedCounter - spawnedAtStart_;
    return out;
}

Json RunSummary(World& world, const std::string& scene, uint64_t seed, int64_t frames, const Json& counters) {
    // Indexed by the game state's numeric value, so the order here must match that enum.
    const char* states[] = {"Play", "Pause", "Over"};
    Json resources = Json::array();
    // Values come without names, in database order; with no resource manager the list is empty.
    for (const Rsc& r : ResourceManager::GetResourceList())
        resources.push_back(r.value);
    Json s = {
        {"scene", scene},
        {"seed", seed},
        {"state", GameControl::instance ? states[static_cast<int>(GameControl::GetGameState())] : "NoGameControl"},
        {"won", GameControl::HasPlayerWon()},
        {"life", GameControl::GetPlayerLife()},
        {"resources", resources},
        {"frames", frames},
        {"gameTime", Number(world.time.time)}};
    // Merges the counters in beside the other keys; a counter with the same name as one of them
    // would replace it.
    s.update(counters);
    return s;
}

// Performs one step at once. The step still needs "at" or "frame", because ParseSteps refuses one
// without, but the time is not waited for. Calls return the entry's result; input steps are queued
// and return null.
ErrorOr<Json> ApplyScriptStep(const Json& step, World& world) {
    const ScenarioRegistry& registry = ScenarioRegistry::Default();
    Json list = Json::array({step});
    std::vector<Step> steps = VH_TRY(ParseSteps(list, "replay", registry));
    // One step went in, so success means exactly one came out.
    const Json& s = steps.front().body;
    if (s.contains("do") || s.contains("query")) {
        bool isDo = s.contains("do");
        std::string name = (isDo ? s["do"] : s["query"]).get<std::string>();
        const auto* entry =
            registry.Find(name, isDo ? ScenarioRegistry::Kind::Operation : ScenarioRegistry::Kind::Query);
        // ParseSteps found this name under the same kind, so the entry is not null. Missing
        // arguments become an empty list.
        return entry->fn(s.value("args", Json::array()));
    }
    QueueInput(world, steps.front().input);
    return Json();
}

ErrorOr<Json> LoadScenarioScript(const std::string& path) {
    // A script is a small text file; a device or a huge file is refused before it is read.
    std::error_code ec;
    // The error_code form returns false for a missing or unreadable path instead of throwing.
    if (!std::filesystem::is_regular_file(path, ec))
        return MakeError(path + ": cannot open the script (not a file)");
    // 16u << 20 is 16777216 bytes; a file of exactly that size is still accepted.
    if (auto size = std::filesystem::file_size(path, ec); ec || size > (16u << 20))
        return MakeError(path + ": the script is larger than 16 MB");
    std::ifstream in(path);
    if (!in)
        return MakeError(path + ": cannot open the script");
    std::stringstream text;
    text << in.rdbuf();
    return ParseScenarioScript(text.str(), path);
}

ErrorOr<Json> ParseScenarioScript(std::string_view text, const std::string& label) {
    return ParseJson(text, label, "not valid JSON");
}

ErrorOr<void> CheckScenarioScript(const Json& script, const std::string& label) {
    // The parsed steps are dropped; what counts is whether an error came back. No world is made
    // and nothing runs.
    VH_TRY(ParseSteps(script, label, ScenarioRegistry::Default()));
    return {};
}

// Runs one scene in a fresh world and returns its summary. The script is parsed first, so a
// malformed one fails before a world exists or anything is written to out. After that, logging and
// counters are attached, the scene is loaded, and the loop repeats: test for the end, ask the
// player, run the due steps, step one frame.
ErrorOr<Json> RunScenario(const ScenarioOptions& options, std::ostream& out) {
    const ScenarioRegistry& registry = ScenarioRegistry::Default();
    std::vector<Step> steps = VH_TRY(ParseSteps(options.script, options.scriptLabel, registry));

    // A run starts from nothing: the databases, carried values and counters of an earlier run in this
    // process belonged to its world's RunState.
    Application::ClearQuit();
    // Declared ahead of the log and the counters, so it is destroyed after them; the log refers to
    // it until its own end.
    World world;
    // Seeded before prepare and the scene load, so random draws made in either repeat for the same
    // seed.
    world.random.Seed(options.seed);
    world.input.screenWidth = options.screenWidth;
    world.input.screenHeight = options.screenHeight;
    world.input.pixelsPerPoint = options.pixelsPerPoint;
    if (!options.contentDirectory.empty())
        Resources::Install(world, ContentRegistry::Default(), options.contentDirectory);
    // Runs before the sink is added, so messages logged here do not reach the run's log.
    if (options.prepare)
        options.prepare(world);

    RunLog log(out, world);
    bool consoleWas = Log::IsConsoleEnabled();
    Log::SetConsoleEnabled(false);
    Log::AddSink(&log);
    // The function has many early returns, and a destructor covers them all. It is declared after
    // log, so the sink is removed while log still exists.
    struct Restore {
        RunLog* log;
        bool console;
        ~Restore() {
            Log::RemoveSink(log);
            Log::SetConsoleEnabled(console);
        }
    } restore{&log, consoleWas};

    // Declared outside the if so that the token lasts for the whole run. Subscribing before the
    // scene loads puts the events raised during loading in the log as well.
    EventToken raises;
    if (options.logRaises)
        raises = Kelvo::onRaiseE.Subscribe([&](std::string_view method, const RaiseArgs& args) {
            log.Line({{"event", std::string(method)}, {"args", args.Get()}});
        });
    // Also made before the scene loads, so creeps and events from loading are counted.
    RunCounters counters;

    if (auto loaded = SceneManager::Get(world).LoadScene(options.scene); loaded.IsError())
        return MakeError("scene '" + options.scene + "': " + loaded.GetError().message);

    // Frames and time run as long as asked. Waiting for game over, or for game time that a pause can hold
    // still, has a limit; reaching it is an error, never a quiet success.
    int64_t limit = options.maxFrames;
    // Allows four times the frames the time would need: 10 seconds at 0.25 a frame is 40 frames,
    // so the limit is 160 unless maxFrames is higher. Taking off 1e-6 keeps a ratio that rounding
    // put just above a whole number from costing an extra frame.
    if (options.until == ScenarioOptions::Until::Time)
        limit =
            std::max<int64_t>(limit, static_cast<int64_t>(std::ceil(options.time / options.frameLength - 1e-6)) * 4);
    // Carries out one step from the script or the player. An operation is logged with its
    // arguments and result, a query with its result alone, and input writes no line of its own. An
    // error names the step and ends the run.
    auto runStep = [&](const Step& step, const std::string& label) -> ErrorOr<void> {
        std::string where = label + ": step " + std::to_string(step.index);
        const Json& s = step.body;
        if (s.contains("do") || s.contains("query")) {
            bool isDo = s.contains("do");
            std::string name = (isDo ? s["do"] : s["query"]).get<std::string>();
            const auto* entry =
                registry.Find(name, isDo ? ScenarioRegistry::Kind::Operation : ScenarioRegistry::Kind::Query);
            // Kept in a local because the call and the log line both need it.
            Json args = s.value("args", Json::array());
            ErrorOr<Json> result = entry->fn(args);
            if (result.IsError())
                return MakeError(where + " (" + name + "): " + result.GetError().message);
            if (isDo)
                log.Line({{"do", name}, {"args", args}, {"result", result.Value()}});
            else
                log.Line({{"query", name}, {"result", result.Value()}});
        } else {
            QueueInput(world, step.input);
        }
        return {};
    };
    // Steps need not be in time order, so next alone cannot tell what has run. If step 0 is due at
    // second 5 and step 1 at second 1, step 1 runs and is marked in done, while next stays at 0
    // until step 0 has run.
    size_t next = 0;
    std::vector<bool> done(steps.size(), false);
    for (int64_t frame = 0;; ++frame) {
        // The end is tested before the steps. With frames set to 3 the loop steps frames 0, 1 and
        // 2, and a step for frame 3 does not run. With 0 the scene is loaded and summed up without
        // a frame.
        if (options.until == ScenarioOptions::Until::Frames && frame >= options.frames)
            break;
        if (options.until == ScenarioOptions::Until::Time && world.time.time + 1e-6f >= options.time)
            break;
        if (options.until == ScenarioOptions::Until::GameOver && GameControl::IsGameOver())
            break;
        // A quit button ends the run like it ends the game.
        if (Application::IsQuitRequested())
            break;
        // Tested after the other ways out, so a run that reaches its goal just as the limit is hit
        // still succeeds. A run by frame count ends by itself and is exempt.
        if (options.until != ScenarioOptions::Until::Frames && frame >= limit) {
            if (options.until == ScenarioOptions::Until::GameOver)
                return MakeError("no game over after " + std::to_string(limit) +
                                 " frames; give --frames or --time for a longer run");
            return MakeError("game time reached only " + FormatFixed(world.time.timeD, 2) + " of " +
                             FormatDefault(options.time) + " seconds after " + std::to_string(limit) +
                             " frames (is the game paused?)");
        }
        // The player looks at the level as the last frame left it and answers first; its steps then run
        // ahead of the script's, in the order it gave them.
        if (options.player) {
            // Asked once before each frame, with the counters as they stand then.
            ErrorOr<Json> decided = options.player->Decide(counters.Value(world));
            if (decided.IsError())
                return MakeError("player, frame " + std::to_string(frame) + ": " + decided.GetError().message);
            Json body = decided.ReleaseValue();
            // Null or an empty list means the player does nothing this frame.
            if (!body.is_null() && !body.empty()) {
                if (!body.is_array())
                    return MakeError("player, frame " + std::to_string(frame) + ": steps come as a list");
                // ParseSteps demands a time, so the current frame is stamped on each step,
                // replacing any the player gave. A step that also carries "at" is then refused for
                // having both. Entries that are not objects are left for ParseSteps to report.
                for (Json& s : body)
                    if (s.is_object())
                        s["frame"] = frame;
                // The whole answer is parsed before any of it runs, so one malformed step means
                // none take effect.
                std::vector<Step> now = VH_TRY(ParseSteps(body, "player, frame " + std::to_string(frame), registry));
                for (const Step& step : now)
                    VH_TRY(runStep(step, "player, frame " + std::to_string(frame)));
            }
        }
        // Steps run in script order once due: by frame number, or by the game time the frame starts at.
        for (size_t i = next; i < steps.size(); ++i) {
            // Steps from next onwards can be done already when they came due ahead of an earlier
            // one.
            if (done[i])
                continue;
            const Step& step = steps[i];
            // A step runs before the first frame that starts at or after its time: if game time
            // goes 0, 0.5, 1.0, a step at 0.7 runs at 1.0. While a pause holds game time still,
            // steps by frame go on and steps by time wait.
            bool due = step.byFrame ? step.frame <= frame : step.at <= world.time.time + 1e-6f;
            if (!due)
                continue;
            done[i] = true;
            VH_TRY(runStep(step, options.scriptLabel));
        }
        // Skips the finished steps at the front so that later frames do not scan them again; a
        // step still waiting stops it.
        while (next < steps.size() && done[next])
            ++next;
        // Comes last, so the operations and input of this round are in place before the frame
        // runs.
        world.StepGameFrame(options.frameLength);
    }
    // The counters are read after the last frame, and the frame total is the world's own count,
    // not the loop variable.
    Json summary = RunSummary(world, options.scene, options.seed, world.time.frameCount, counters.Value(world));
    // Reached only when the run ends normally; an error return leaves without telling the player.
    if (options.player)
        options.player->Finish(summary);
    return summary;
}

} // namespace vh

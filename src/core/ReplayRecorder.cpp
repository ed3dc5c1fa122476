/*
 * Records every attempt at a level as a start state plus input steps timed by frame, and plays
 * such a record back by feeding the steps in again. BeforeWake opens an attempt when a level scene
 * loads, OnFrameEvents appends its input, and OnEndOfFrame stamps wave marks and closes the
 * attempt at game over. During playback OnBeforeInput applies the steps due. `playback_` and
 * `catchUpUntil_` together give the mode: no playback is plain recording, playback with -1 shows a
 * replay, and playback with a frame number is a restart catching up. Frame numbers count from
 * `baseFrame_`, so they only mean something within the current load of the level.
 */
#include "core/ReplayRecorder.h"

#include "core/GameControl.h"
#include "core/Kelvo.h"
#include "core/RunState.h"
#include "platform/LocalTime.h"
#include "platform/Log.h"
#include "platform/NumberFormat.h"

#include <algorithm>
#include <fstream>
#include <random>
#include <sstream>

namespace vh {

namespace {

constexpr const char* kFormat = "vornhald-replay";
constexpr int kVersion = 1;
// The folder keeps this many replays; the oldest go first.
constexpr size_t kKeptReplays = 100;

// The same shortest float text the runner's log uses, so a position reads back as the same float.
Json Coordinate(float v) {
    // Parsing runs without exceptions, so text that is not a JSON number, such as that of an
    // infinity, comes back as a discarded value and the plain double is used instead.
    Json parsed = Json::parse(FormatDefault(v), nullptr, false);
    return parsed.is_number() ? parsed : Json(static_cast<double>(v));
}

// Searches the object and then its children depth first, stopping at the first hit, so the
// component may sit at any depth.
bool HoldsGameControl(SceneObject& object) {
    if (object.GetComponent<GameControl>())
        return true;
    for (Transform* child : object.transform().children()) {
        if (HoldsGameControl(child->sceneObject()))
            return true;
    }
    return false;
}

// Replaces whatever is not a letter, digit, dash or underscore, so "Level 1/b" becomes
// "Level_1_b". The cast to unsigned char is needed because isalnum is undefined for negative
// values.
std::string FileSafe(std::string name) {
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '_')
            c = '_';
    }
    return name;
}

ErrorOr<int> WholeField(const Json& j, const char* key, const std::string& label, int low, int high) {
    // The range is checked on the 64-bit value before it is narrowed, so 5000000000 is refused
    // rather than wrapped into a valid int. A number written as 2.0 is refused too, since it
    // parses as a float.
    if (!j.contains(key) || !j[key].is_number_integer() || j[key].get<int64_t>() < low || j[key].get<int64_t>() > high)
        return MakeError(label + ": \"" + key + "\" must be a whole number from " + std::to_string(low) + " to " +
                         std::to_string(high));
    return static_cast<int>(j[key].get<int64_t>());
}

} // namespace

// Turns one event into at most one step. `mouse` carries the pointer position from call to call,
// so events must be passed in the order they happened.
void AppendInputSteps(Json& script, int64_t frame, const InputEvent& e, Vector2& mouse) {
    auto step = [&](const char* kind, Json body) {
        Json s = {{"frame", frame}};
        s[kind] = std::move(body);
        script.push_back(std::move(s));
    };
    switch (e.type) {
    case InputEvent::Type::MouseMove:
        // A move to where the pointer already is changes nothing; leaving it out keeps a replayed run's own
        // recording equal to the one it plays.
        if (e.position.x == mouse.x && e.position.y == mouse.y)
            return;
        mouse = e.position;
        step("mouse", {{"x", Coordinate(mouse.x)}, {"y", Coordinate(mouse.y)}});
        return;
    case InputEvent::Type::MouseMotion:
        // Relative motion is written as it came and leaves `mouse` unchanged.
        step("motion", {{"x", Coordinate(e.position.x)}, {"y", Coordinate(e.position.y)}});
        return;
    case InputEvent::Type::MouseButton:
        // The position comes from the tracked pointer and not from the event, so a press lands
        // where the last move left it.
        step("mouse", {{"x", Coordinate(mouse.x)}, {"y", Coordinate(mouse.y)}, {"button", e.code}, {"down", e.down}});
        return;
    case InputEvent::Type::Scroll:
        step("scroll", Coordinate(e.position.y));
        return;
    case InputEvent::Type::Key:
        step("key", {{"key", std::string(KeyCodeName(static_cast<KeyCode>(e.code)))}, {"down", e.down}});
        return;
    case InputEvent::Type::Touch: {
        // Indexed by the event's phase, so the order of these names must follow the order of the
        // enum's values.
        static const char* phases[] = {"began", "moved", "stationary", "ended", "canceled"};
        step("touch", {{"x", Coordinate(e.position.x)},
                       {"y", Coordinate(e.position.y)},
                       {"finger", e.code},
                       {"phase", phases[static_cast<int>(e.phase)]}});
        return;
    }
    }
}

// Checks the fields one at a time and returns at the first bad one, with `label` in front of the
// message to say which replay it was. Optional fields that are absent keep the defaults of Replay.
ErrorOr<Replay> ReadReplay(const Json& j, const std::string& label) {
    if (!j.is_object() || j.value("format", "") != kFormat)
        return MakeError(label + ": not a replay (\"format\" must be \"" + kFormat + "\")");
    // A missing version counts as 0 and is refused; the message then shows it as null.
    if (j.value("version", 0) != kVersion)
        return MakeError(label + ": replay version " + j.value("version", Json()).dump() + " is not " +
                         std::to_string(kVersion));
    Replay r;
    if (!j.contains("scene") || !j["scene"].is_string() || j["scene"].get<std::string>().empty())
        return MakeError(label + ": \"scene\" must name the level");
    r.scene = j["scene"].get<std::string>();
    // A parsed whole number is unsigned only when it is not negative, so this one test refuses -1
    // as well as 1.5.
    if (!j.contains("seed") || !j["seed"].is_number_unsigned())
        return MakeError(label + ": \"seed\" must be a whole number of at least 0");
    r.seed = j["seed"].get<uint64_t>();
    r.screenWidth = VH_TRY(WholeField(j, "screenWidth", label, 1, 16384));
    r.screenHeight = VH_TRY(WholeField(j, "screenHeight", label, 1, 16384));
    if (j.contains("pixelsPerPoint")) {
        const Json& ratio = j["pixelsPerPoint"];
        // Written as a negated range so that a NaN, which fails every comparison, is refused as
        // well.
        if (!ratio.is_number() ||
            !(ratio.get<double>() >= kMinPixelsPerPoint && ratio.get<double>() <= kMaxPixelsPerPoint))
            return MakeError(label + ": \"pixelsPerPoint\" must be a number from 0.25 to 16");
        r.pixelsPerPoint = ratio.get<float>();
    }
    r.frames = VH_TRY(WholeField(j, "frames", label, 0, 100000000));
    if (j.contains("carried")) {
        if (!j["carried"].is_array())
            return MakeError(label + ": \"carried\" must be a list of whole numbers");
        for (const Json& v : j["carried"]) {
            if (!v.is_number_integer())
                return MakeError(label + ": \"carried\" must be a list of whole numbers");
            r.carried.push_back(v.get<int>());
        }
    }
    if (j.contains("mouse")) {
        const Json& m = j["mouse"];
        if (!m.is_array() || m.size() != 2 || !m[0].is_number() || !m[1].is_number())
            return MakeError(label + ": \"mouse\" is the pointer's start as [x, y]");
        r.mouse = Vector2(m[0].get<float>(), m[1].get<float>());
    }
    r.store = j.value("store", Json::object());
    if (!r.store.is_object())
        return MakeError(label + ": \"store\" must be an object of saved values");
    r.summary = j.value("summary", Json());
    if (!j.contains("script") || !j["script"].is_array())
        return MakeError(label + ": \"script\" must be a list of steps");
    r.script = j["script"];
    // The script is held to the scenario runner's rules first; the loop below adds what a replay
    // needs on top, a frame on every step and frames that never go back.
    VH_TRY(CheckScenarioScript(r.script, label + ": script"));
    // Starting at -1 lets the first step sit at frame 0. Equal frames are fine, so 3, 3, 5 passes
    // while 3, 2 fails. Playback relies on this order: it stops at the first step that is not yet
    // due and would hold back an earlier one placed behind it.
    int64_t last = -1;
    for (const Json& s : r.script) {
        if (!s.contains("frame"))
            return MakeError(label + ": every step of a replay is timed by \"frame\"");
        int64_t f = s["frame"].get<int64_t>();
        if (f < last)
            return MakeError(label + ": steps must come in frame order (frame " + std::to_string(f) + " after " +
                             std::to_string(last) + ")");
        last = f;
    }
    for (const Json& m : j.value("marks", Json::array())) {
        if (!m.is_object())
            return MakeError(label + ": a mark is {\"wave\": n, \"frame\": n}");
        int wave = VH_TRY(WholeField(m, "wave", label + ": mark", 1, 1000000));
        int frame = VH_TRY(WholeField(m, "frame", label + ": mark", 0, 100000000));
        r.marks.emplace_back(wave, frame);
    }
    return r;
}

ErrorOr<Replay> LoadReplayFile(const std::filesystem::path& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return MakeError(path.string() + ": cannot open the replay (not a file)");
    // The size is checked before the file is read, because the whole text is then held in memory.
    // The limit is 64 * 1048576 = 67108864 bytes, and a size that cannot be read is refused with
    // the same message.
    if (auto size = std::filesystem::file_size(path, ec); ec || size > (64u << 20))
        return MakeError(path.string() + ": the replay is larger than 64 MB");
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    Json j = VH_TRY(ParseJson(text.str(), path.string(), "not valid JSON"));
    return ReadReplay(j, path.string());
}

// The callbacks capture `this`, so the recorder must stay at one address while they are set; the
// destructor clears the two held by the scene manager and the input.
ReplayRecorder::ReplayRecorder(World& world, std::filesystem::path folder) : world_(world), folder_(std::move(folder)) {
    instance = this;
    SceneManager::Get(world_).beforeWake = [this](Scene& scene, LoadSceneMode mode) { BeforeWake(scene, mode); };
    world_.input.onFrameEvents = [this](const std::vector<InputEvent>& events) { OnFrameEvents(events); };
    // Waves are only queued here; OnEndOfFrame gives them their frame number, so all marks are
    // taken at the same point of a frame.
    waveToken_ = Kelvo::onNewWaveE.Subscribe([this](int wave) { pendingWaves_.push_back(wave); });
    std::random_device device;
    seedCounter_ = (static_cast<uint64_t>(device()) << 16) ^ device();
}

ReplayRecorder::~ReplayRecorder() {
    // Looked up as a pointer and tested, so the destructor also works in a world that has no scene
    // manager at that point.
    if (SceneManager* scenes = world_.GetSystem<SceneManager>())
        scenes->beforeWake = nullptr;
    world_.input.onFrameEvents = nullptr;
    if (instance == this)
        instance = nullptr;
}

ReplayRecorder& ReplayRecorder::Install(World& world, std::filesystem::path folder) {
    return world.AddSystem<ReplayRecorder>(world, std::move(folder));
}

// Advances a linear congruential generator modulo 2^64 and returns its top 31 bits, so seeds run
// from 0 to 2147483647.
uint64_t ReplayRecorder::NextSeed() {
    // Any seed serves, as long as it is written down; these stay small enough to type.
    seedCounter_ = seedCounter_ * 6364136223846793005ull + 1442695040888963407ull;
    return (seedCounter_ >> 33) & 0x7FFFFFFFull;
}

// With a base of 480 and a world frame count of 500, the level is at frame 20.
int64_t ReplayRecorder::LevelFrame() const {
    return world_.time.frameCount - baseFrame_;
}

// Only arms the playback; the caller loads the level, and BeforeWake then applies the start state.
// It clears `catchUpUntil_`, so a restart must set its target after this call.
void ReplayRecorder::StartPlayback(Replay replay) {
    playback_ = std::move(replay);
    playbackStep_ = 0;
    catchUpUntil_ = -1;
}

// Closes the previous attempt and, if the new scene holds a GameControl, opens the next one before
// the scene's objects wake. Scenes loaded in another mode than Single leave the running attempt as
// it is.
void ReplayRecorder::BeforeWake(Scene& scene, LoadSceneMode mode) {
    if (mode != LoadSceneMode::Single)
        return;
    bool level = false;
    for (SceneObject* root : scene.GetRootObjects())
        level = level || HoldsGameControl(*root);
    // Must come before the resets and the new `baseFrame_`, because writing the old attempt needs
    // its counters and its frame count. A restart from a wave passes through here too, which saves
    // the attempt it leaves unless game over already did.
    Finish();
    attempt_.reset();
    counters_.reset();
    pendingWaves_.clear();
    if (!level) {
        // A scene without a level ends any playback, even one still waiting to start, and gives
        // input back to the device.
        playback_.reset();
        world_.catchingUp = false;
        world_.deviceInputBlocked = false;
        return;
    }
    Attempt a;
    a.scene = scene.name;
    RunState& run = RunState::Of(world_);
    if (playback_) {
        a.seed = playback_->seed;
        a.screenWidth = playback_->screenWidth;
        a.screenHeight = playback_->screenHeight;
        a.pixelsPerPoint = playback_->pixelsPerPoint;
        a.carried = playback_->carried;
        // The saved values are only carried over into the new attempt here, so that its own file
        // lists them; nothing in this method puts them into the store.
        a.store = playback_->store;
        run.lastLevelValueList = a.carried;
        world_.input.screenWidth = a.screenWidth;
        world_.input.screenHeight = a.screenHeight;
        world_.input.pixelsPerPoint = a.pixelsPerPoint;
        // Has to precede the reading of mousePosition below, which becomes the attempt's starting
        // pointer.
        world_.input.WarpPointer(playback_->mouse);
        world_.deviceInputBlocked = true;
        // Loading a level again while the playback is still set plays it from its first step.
        playbackStep_ = 0;
    } else {
        a.seed = NextSeed();
        a.screenWidth = world_.input.screenWidth;
        a.screenHeight = world_.input.screenHeight;
        a.pixelsPerPoint = world_.input.pixelsPerPoint;
        a.carried = run.lastLevelValueList;
        a.store = storeSnapshot ? storeSnapshot() : Json::object();
    }
    // The level starts as it would in a fresh world: this seed, the game clock at 0.
    world_.random.Seed(a.seed);
    world_.RestartGameClock();
    // Read after the clock restart, so the level counts from 0 whatever the restart does to the
    // frame count.
    baseFrame_ = world_.time.frameCount;
    // The start values stay fixed and go into the replay's header, while the plain ones follow
    // each resize so that the next change can be noticed.
    a.startWidth = a.screenWidth;
    a.startHeight = a.screenHeight;
    a.startPixelsPerPoint = a.pixelsPerPoint;
    a.mouse = Vector2(world_.input.mousePosition().x, world_.input.mousePosition().y);
    a.startMouse = a.mouse;
    attempt_ = std::move(a);
    counters_.emplace();
}

void ReplayRecorder::OnFrameEvents(const std::vector<InputEvent>& events) {
    // Once the summary is set the game is over, and later input is no longer part of the attempt.
    if (!attempt_ || !attempt_->summary.is_null())
        return;
    // The window changed size: the replay has to change it at the same frame.
    const Input& in = world_.input;
    const bool newRatio = in.pixelsPerPoint != attempt_->pixelsPerPoint;
    if (in.screenWidth != attempt_->screenWidth || in.screenHeight != attempt_->screenHeight || newRatio) {
        if (!playback_ || catchUpUntil_ >= 0) {
            // The density only when it matters, so scripts of ordinary screens read as they always did.
            Json args = {in.screenWidth, in.screenHeight};
            // Going from a ratio of 2 back to 1 still writes the 1, because the ratio changed; a
            // plain resize at ratio 1 writes only width and height.
            if (newRatio || in.pixelsPerPoint != 1.0f)
                args.push_back(in.pixelsPerPoint);
            attempt_->script.push_back({{"frame", LevelFrame()}, {"do", "Screen.SetSize"}, {"args", args}});
        }
        // Bringing the tracked size up to date makes one resize one step instead of one in every
        // later frame.
        attempt_->screenWidth = in.screenWidth;
        attempt_->screenHeight = in.screenHeight;
        attempt_->pixelsPerPoint = in.pixelsPerPoint;
    }
    for (const InputEvent& e : events)
        AppendInputSteps(attempt_->script, LevelFrame(), e, attempt_->mouse);
}

// Applies each step whose frame has been reached, in order. With steps at frames 3, 3 and 7, frame
// 3 applies the first two and the cursor then waits at index 2 until frame 7.
void ReplayRecorder::OnBeforeInput(World&) {
    if (!attempt_ || !playback_)
        return;
    const int64_t frame = LevelFrame();
    const Json& script = playback_->script;
    while (playbackStep_ < script.size() && script[playbackStep_]["frame"].get<int64_t>() <= frame) {
        const Json& step = script[playbackStep_++];
        // A step that fails is logged by its zero-based index, and the rest of the script still
        // plays.
        if (auto applied = ApplyScriptStep(step, world_); applied.IsError())
            Log::Warning("replay step " + std::to_string(playbackStep_ - 1) + ": " + applied.GetError().message);
        if (step.contains("do") && step["do"] == "Screen.SetSize") {
            attempt_->screenWidth = world_.input.screenWidth;
            attempt_->screenHeight = world_.input.screenHeight;
            attempt_->pixelsPerPoint = world_.input.pixelsPerPoint;
        }
    }
    // A file played to its end hands the level to the player.
    if (catchUpUntil_ < 0 && playbackStep_ >= script.size() && frame >= playback_->frames) {
        playback_.reset();
        world_.deviceInputBlocked = false;
    }
}

void ReplayRecorder::OnEndOfFrame(World& world) {
    if (!attempt_)
        return;
    // The target is a wave mark, which was stamped in this same method, so both sides of the
    // comparison count frames at the same point.
    if (playback_ && catchUpUntil_ >= 0 && LevelFrame() >= catchUpUntil_) {
        // Caught up with the restart point: the player has the level again, and the attempt goes on recording.
        playback_.reset();
        catchUpUntil_ = -1;
        world_.catchingUp = false;
        world_.deviceInputBlocked = false;
    }
    for (int wave : pendingWaves_)
        attempt_->marks.emplace_back(wave, LevelFrame());
    pendingWaves_.clear();
    // The null summary lets this happen once per attempt, and `instance` is tested before the game
    // is asked whether it is over. The summary is stored before Write, which puts it into the
    // file, and from then on Finish has nothing left to write.
    if (attempt_->summary.is_null() && GameControl::instance && GameControl::IsGameOver()) {
        attempt_->summary = RunSummary(world, attempt_->scene, attempt_->seed, LevelFrame(), counters_->Value(world));
        Write();
    }
}

ScenarioOptions ReplayOptions(const Replay& replay) {
    ScenarioOptions options;
    options.scene = replay.scene;
    options.seed = replay.seed;
    options.script = replay.script;
    options.scriptLabel = "replay of " + replay.scene;
    options.until = ScenarioOptions::Until::Frames;
    // The narrowing loses nothing for a replay that passed ReadReplay, which limits frames to
    // 100000000.
    options.frames = static_cast<int>(replay.frames);
    options.screenWidth = replay.screenWidth;
    options.screenHeight = replay.screenHeight;
    options.pixelsPerPoint = replay.pixelsPerPoint;
    // The carried values and the pointer are copied into the lambda, so it does not depend on
    // `replay` still existing when the runner calls it.
    options.prepare = [carried = replay.carried, mouse = replay.mouse](World& world) {
        RunState::Of(world).lastLevelValueList = carried;
        world.input.WarpPointer(mouse);
    };
    return options;
}

Json ReplayRecorder::CurrentSummary() const {
    if (!attempt_ || !counters_)
        return Json();
    return RunSummary(world_, attempt_->scene, attempt_->seed, LevelFrame(), counters_->Value(world_));
}

Json ReplayRecorder::CurrentReplay() const {
    if (!attempt_)
        return Json();
    Json marks = Json::array();
    for (auto [wave, frame] : attempt_->marks)
        marks.push_back({{"wave", wave}, {"frame", frame}});
    nlohmann::ordered_json j;
    j["format"] = kFormat;
    j["version"] = kVersion;
    j["scene"] = attempt_->scene;
    j["seed"] = attempt_->seed;
    // The screen the level started on; a later change is a step of the script.
    j["screenWidth"] = attempt_->startWidth;
    j["screenHeight"] = attempt_->startHeight;
    // Left out at 1, which is also what ReadReplay assumes when the field is absent.
    if (attempt_->startPixelsPerPoint != 1.0f)
        j["pixelsPerPoint"] = attempt_->startPixelsPerPoint;
    j["carried"] = attempt_->carried;
    j["mouse"] = {Coordinate(attempt_->startMouse.x), Coordinate(attempt_->startMouse.y)};
    j["store"] = attempt_->store;
    // After game over the level's frame count may go on rising, so the length is taken from the
    // stored summary and stays at the frame where the run ended.
    j["frames"] = attempt_->summary.is_null() ? LevelFrame() : attempt_->summary["frames"].get<int64_t>();
    // The state it ended in: at game over, or where the attempt was left.
    j["summary"] = attempt_->summary.is_null() ? CurrentSummary() : attempt_->summary;
    j["marks"] = marks;
    j["script"] = attempt_->script;
    return Json(j);
}

std::vector<int> ReplayRecorder::RestartableWaves() const {
    std::vector<int> waves;
    // Empty during playback, catching up included, which matches RestartFromWave refusing to start
    // then.
    if (attempt_ && !playback_) {
        for (auto [wave, frame] : attempt_->marks)
            waves.push_back(wave);
    }
    return waves;
}

bool ReplayRecorder::RestartFromWave(int wave) {
    if (!attempt_ || playback_)
        return false;
    auto mark =
        std::find_if(attempt_->marks.begin(), attempt_->marks.end(), [wave](const auto& m) { return m.first == wave; });
    if (mark == attempt_->marks.end())
        return false;
    // Copied out now, because loading the scene resets `attempt_` and with it the list that `mark`
    // points into.
    const int64_t until = mark->second;
    Replay r;
    r.scene = attempt_->scene;
    r.seed = attempt_->seed;
    r.screenWidth = attempt_->startWidth;
    r.screenHeight = attempt_->startHeight;
    r.pixelsPerPoint = attempt_->startPixelsPerPoint;
    r.carried = attempt_->carried;
    r.mouse = attempt_->startMouse;
    r.store = attempt_->store;
    r.frames = until;
    for (const Json& s : attempt_->script) {
        // Strictly before the mark: with the wave at frame 600, a step at 599 is replayed and one
        // at 600 is dropped, as the player takes over there.
        if (s["frame"].get<int64_t>() < until)
            r.script.push_back(s);
    }
    // The load may happen at once (outside a frame), so the playback is set up before it.
    const std::string scene = r.scene;
    // The scene name was copied first because this move empties `r`. The target follows in the
    // next line, since StartPlayback sets it to -1.
    StartPlayback(std::move(r));
    catchUpUntil_ = until;
    world_.catchingUp = true;
    world_.deviceInputBlocked = true;
    if (auto loaded = SceneManager::Get(world_).LoadScene(scene); loaded.IsError()) {
        Log::Warning("restart from wave " + std::to_string(wave) + ": " + loaded.GetError().message);
        // Takes back the settings made above, so a failed load does not leave the device blocked
        // or the world catching up.
        playback_.reset();
        catchUpUntil_ = -1;
        world_.catchingUp = false;
        world_.deviceInputBlocked = false;
        return false;
    }
    return true;
}

// Saves an attempt that is left before game over; one that reached it was already written by
// OnEndOfFrame.
void ReplayRecorder::Finish() {
    if (attempt_ && attempt_->summary.is_null())
        Write();
}

void ReplayRecorder::Write() {
    // A replay being shown is not a new attempt; nor is an attempt that never ran a frame.
    if (folder_.empty() || !attempt_ || (playback_ && catchUpUntil_ < 0) || LevelFrame() <= 0)
        return;
    std::error_code ec;
    std::filesystem::create_directories(folder_, ec);
    std::filesystem::path path =
        folder_ / (FileSafe(attempt_->scene) + "-" + LocalTimestamp() + "-" + std::to_string(attempt_->seed) + ".json");
    std::ofstream out(path);
    out << CurrentReplay().dump() << '\n';
    // Errors from creating the folder are not looked at, so a missing folder shows up here as a
    // stream that never opened, alongside writes that failed.
    if (!out) {
        Log::Warning("cannot write the replay " + path.string());
        return;
    }
    lastWritten_ = path;
    Log::Info("replay saved to " + path.string());
    std::vector<std::filesystem::directory_entry> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
        // Every regular .json file in the folder counts towards the limit, whatever its name.
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            files.push_back(entry);
    }
    if (files.size() <= kKeptReplays)
        return;
    std::sort(files.begin(), files.end(),
              [](const auto& a, const auto& b) { return a.last_write_time() < b.last_write_time(); });
    // Runs over the oldest files first: with 103 files, indexes 0, 1 and 2 are removed and 100
    // remain. A file that cannot be removed is passed over.
    for (size_t i = 0; i + kKeptReplays < files.size(); ++i)
        std::filesystem::remove(files[i].path(), ec);
}

} // namespace vh

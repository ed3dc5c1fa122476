// Replays of levels played in the window: the level's scene, seed, screen and carried values and every input
// event by frame, in the scenario runner's script format. It records each attempt at a level and writes it
// to a file when the attempt ends, plays a replay file back into the live game, and restarts the current
// attempt from the start of any wave it reached by re-simulating it from the level start.
#pragma once

#include "core/ScenarioRunner.h"
#include "platform/Event.h"
#include "platform/Input.h"
#include "platform/JsonText.h"
#include "platform/World.h"
#include "platform/assets/SceneManager.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vh {

// A replay read from a file, checked.
struct Replay {
    std::string scene;
    uint64_t seed = 0;
    int screenWidth = 1280;
    int screenHeight = 720;
    // Drawn pixels per window point (a high-density screen): the interface's scale depends on it.
    float pixelsPerPoint = 1.0f;
    std::vector<int> carried;
    // Where the pointer was when the level started.
    Vector2 mouse;
    Json store = Json::object();
    // Frames the attempt ran; the summary it reached (null if it ended before the game did).
    int64_t frames = 0;
    Json summary;
    Json script = Json::array();
    // (wave number, frames run when it started)
    std::vector<std::pair<int, int64_t>> marks;
};

// The runner's options that play `replay` headless (its saved values aside, which the caller puts back).
ScenarioOptions ReplayOptions(const Replay& replay);

ErrorOr<Replay> ReadReplay(const Json& document, const std::string& label);
ErrorOr<Replay> LoadReplayFile(const std::filesystem::path& path);
// One input event as script steps for the frame it was queued before; `mouse` is the pointer position so
// far (a button step names where it was pressed) and is updated.
void AppendInputSteps(Json& script, int64_t frame, const InputEvent& e, Vector2& mouse);

class ReplayRecorder final : public WorldSystem {
public:
    static inline ReplayRecorder* instance = nullptr;

    // Writes finished attempts into `folder` (nothing is written when it is empty).
    ReplayRecorder(World& world, std::filesystem::path folder);
    ~ReplayRecorder() override;
    static ReplayRecorder& Install(World& world, std::filesystem::path folder);

    // Plays `replay` into the live game from its level's next load; the device's input is kept out.
    void StartPlayback(Replay replay);
    bool playing() const { return playback_.has_value(); }

    // Snapshot of the save-store values the level reads, taken when a level starts; applied by the replay
    // command before it plays one back.
    std::function<Json()> storeSnapshot;

    // The attempt being recorded (scene, seed, input so far, marks), as a replay file holds it.
    Json CurrentReplay() const;
    // The run's summary as it stands, as the runner would give it after the same frames.
    Json CurrentSummary() const;
    bool recording() const { return attempt_.has_value() && !playback_; }
    // Waves of the current attempt a restart can go back to, in order.
    std::vector<int> RestartableWaves() const;
    // Reloads the level and re-simulates it with the attempt's seed and input up to the start of `wave`,
    // then hands control back; false (nothing done) when the attempt has no mark for that wave.
    bool RestartFromWave(int wave);
    // Where the last finished attempt was written; empty when none was.
    const std::filesystem::path& lastWritten() const { return lastWritten_; }
    // Writes the current attempt now (the window closes); a no-op without one.
    void Finish();

    // Frames the level has run since it loaded.
    int64_t LevelFrame() const;

    void OnBeforeInput(World& world) override;
    void OnEndOfFrame(World& world) override;

private:
    struct Attempt {
        std::string scene;
        uint64_t seed = 0;
        int startWidth = 0;
        int startHeight = 0;
        float startPixelsPerPoint = 1.0f;
        // The size as the script has it so far.
        int screenWidth = 0;
        int screenHeight = 0;
        float pixelsPerPoint = 1.0f;
        std::vector<int> carried;
        Json store;
        Json script = Json::array();
        std::vector<std::pair<int, int64_t>> marks;
        Json summary;
        Vector2 startMouse;
        Vector2 mouse;
    };
    void BeforeWake(Scene& scene, LoadSceneMode mode);
    void OnFrameEvents(const std::vector<InputEvent>& events);
    void Write();
    uint64_t NextSeed();

    World& world_;
    std::filesystem::path folder_;
    std::filesystem::path lastWritten_;
    std::optional<Attempt> attempt_;
    int64_t baseFrame_ = 0;
    std::optional<RunCounters> counters_;
    std::vector<int> pendingWaves_;
    // A replay being played (from a file, or the re-simulated part of a restart).
    std::optional<Replay> playback_;
    size_t playbackStep_ = 0;
    // A restart re-simulates up to this frame and then goes back to recording.
    int64_t catchUpUntil_ = -1;
    std::optional<Attempt> resumed_;
    uint64_t seedCounter_ = 0;
    EventToken waveToken_;
};

} // namespace vh

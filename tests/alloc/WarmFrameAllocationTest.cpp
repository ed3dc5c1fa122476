// Heap allocations in the interface passes of a shipped level once it is warm, counted with the benchmarks'
// counter (this program replaces the global operator new). The test is about counts, never time.
#include "../bench/AllocationCounter.h"
#include "core/GameTypes.h"
#include "core/Kelvo.h"
#include "core/ResourceManager.h"
#include "core/RunState.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/audio/AudioSystem.h"
#include "platform/ui/UICanvasSystem.h"
#include "play/LevelPlayer.h"
#include "powers/PerkManager.h"
#include "units/UnitCreep.h"
#include "waves/SpawnManager.h"

#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <ostream>
#include <streambuf>
#include <string>
#include <vector>

namespace vh {
namespace {

// The level's frames before this are its start: pools, buffers and label texts grow as the first waves come.
constexpr long kWarmFrames = 3600;
// A stretch of the fifth wave's combat, once the creeps of that size have been seen.
constexpr int kQuietFrom = 4850;
constexpr int kQuietTo = 5750;

struct Span {
    long start = 0;
    long allocations = 0;
    long allocatingFrames = 0;
    long frames = 0;
    void Open() { start = bench::Allocations(); }
    long Close() { return bench::Allocations() - start; }
    void Count(long n) {
        ++frames;
        allocations += n;
        allocatingFrames += n > 0 ? 1 : 0;
    }
};

struct Counts {
    long frames = 0;
    long warmFrames = 0;
    // Layout, raycast targets and the hover check, in frames where the pointer neither moved nor pressed
    // (a press runs the handlers' game code: a tower built, a menu opened).
    Span input;
    // Layout again and the draw list, text layout included, in frames where the list is no longer and holds
    // no more long strings than it has before (more take new command slots and string buffers once).
    Span draw;
    long growingFrames = 0;
    size_t longestList = 0;
    // Strings longer than a string holds in place.
    size_t mostLongStrings = 0;
    size_t drawCommands = 0;
    Vector3 lastMouse;
};

bool PointerActive(const World& world, Vector3 lastMouse) {
    const Input& input = world.input;
    return input.touchCount() > 0 || input.GetMouseButtonDown(0) || input.GetMouseButtonUp(0) ||
           input.GetMouseButton(0) || !(input.mousePosition() == lastMouse);
}

// Runs after the level's own systems: it closes the spans the opener started.
class SpanCloser final : public WorldSystem {
public:
    explicit SpanCloser(Counts& counts) : counts_(counts) {}
    void OnFrameInput(World& world) override {
        const long n = counts_.input.Close();
        if (Warm() && !PointerActive(world, counts_.lastMouse))
            counts_.input.Count(n);
        counts_.lastMouse = world.input.mousePosition();
    }
    void OnDraw(World& world) override {
        const long n = counts_.draw.Close();
        const auto* canvases = world.GetSystem<UICanvasSystem>();
        const size_t commands = canvases ? canvases->drawList().commands.size() : 0;
        size_t longStrings = 0;
        if (canvases) {
            for (const UiDrawCommand& c : canvases->drawList().commands)
                longStrings += (c.kind == UiDrawCommand::Kind::Quad ? c.quad.sprite : c.text.text).size() > 15;
        }
        const bool growing = commands > counts_.longestList || longStrings > counts_.mostLongStrings;
        counts_.longestList = std::max(counts_.longestList, commands);
        counts_.mostLongStrings = std::max(counts_.mostLongStrings, longStrings);
        counts_.drawCommands = commands;
        if (!Warm())
            return;
        if (growing)
            ++counts_.growingFrames;
        else
            counts_.draw.Count(n);
    }
    void OnEndOfFrame(World&) override {
        if (Warm())
            ++counts_.warmFrames;
        ++counts_.frames;
    }

private:
    bool Warm() const { return counts_.frames >= kWarmFrames; }
    Counts& counts_;
};

// Added before the level loads, so it runs before the interface's systems in every phase.
class SpanOpener final : public WorldSystem {
public:
    explicit SpanOpener(Counts& counts) : counts_(counts) {}
    void OnBeforeInput(World& world) override {
        // The level has loaded by the first frame, so the closer joins after its systems.
        if (!world.GetSystem<SpanCloser>())
            world.AddSystem<SpanCloser>(counts_);
    }
    void OnFrameInput(World&) override { counts_.input.Open(); }
    void OnDraw(World&) override { counts_.draw.Open(); }

private:
    Counts& counts_;
};

class Discard final : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

// Level 20 as the greedy player plays it with seed 3, to `maxFrames`, with `prepare` adding the probes.
PlayOptions Level20(int maxFrames, std::function<void(World&)> prepare) {
    Log::SetConsoleEnabled(false);
    GameContentRegistry();
    PlayOptions options;
    options.level = "Level 20";
    options.seed = 3;
    options.strategy = PlayStrategy::Greedy;
    options.maxFrames = maxFrames;
    options.contentDirectory = std::string(VH_SOURCE_DIR) + "/content";
    options.logRaises = false;
    options.prepare = std::move(prepare);
    return options;
}

TEST(WarmFrameAllocationTest, TheCounterSeesAnAllocation) {
    const long before = bench::Allocations();
    auto* p = new int(3);
    EXPECT_EQ(bench::Allocations(), before + 1);
    delete p;
}

// A frame's input with the pointer moving, a press held back to the next frame, two fingers coming and going
// and a key: once the lists have grown, turning the events into the frame's state takes no heap.
TEST(WarmFrameAllocationTest, TheInputFrameAllocatesNothingOnceItsListsHaveGrown) {
    Input input;
    long allocations[2] = {0, 0};
    int fingersSeen = 0;
    for (int pass = 0; pass < 2; ++pass) {
        for (int frame = 0; frame < 60; ++frame) {
            const float x = static_cast<float>(frame);
            const int phase = frame % 4;
            input.QueueMouseMove({x, 2.0f * x});
            // Down and up in one frame: the up waits for the next one.
            if (phase == 3) {
                input.QueueMouseButton(0, true);
                input.QueueMouseButton(0, false);
            }
            input.QueueKey(KeyCode::Space, phase < 2);
            if (phase == 0) {
                input.QueueTouch(1, TouchPhase::Began, {x, 1.0f});
                input.QueueTouch(2, TouchPhase::Began, {x, 2.0f});
            } else if (phase == 1) {
                input.QueueTouch(1, TouchPhase::Moved, {x + 1.0f, 1.0f});
            } else if (phase == 2) {
                input.QueueTouch(1, TouchPhase::Ended, {x, 1.0f});
                input.QueueTouch(2, TouchPhase::Canceled, {x, 2.0f});
            }
            const long start = bench::Allocations();
            input.BeginFrame();
            allocations[pass] += bench::Allocations() - start;
            fingersSeen = std::max(fingersSeen, input.touchCount());
        }
    }
    EXPECT_EQ(fingersSeen, 2) << "the script reached the touch lists";
    EXPECT_GT(allocations[0], 0) << "the first pass grew the lists";
    EXPECT_EQ(allocations[1], 0);
}

TEST(WarmFrameAllocationTest, InterfacePassesOfAShippedLevelInCombatAllocateNothingOnceWarm) {
    Counts counts;
    const PlayOptions options =
        Level20(static_cast<int>(kWarmFrames) + 1200, [&counts](World& world) { world.AddSystem<SpanOpener>(counts); });
    Discard discard;
    std::ostream log(&discard);
    auto played = PlayLevel(options, log, [](const std::string&) {});
    ASSERT_FALSE(played.IsError()) << played.GetError().message;
    // The stretch counted is a real one: waves under way and the interface on screen.
    ASSERT_EQ(counts.warmFrames, 1200);
    EXPECT_GT(played.Value().value("wavesCleared", 0), 0);
    EXPECT_GT(counts.drawCommands, 20u);
    EXPECT_GT(counts.input.frames, 600);
    EXPECT_LT(counts.growingFrames, 10);
    EXPECT_GT(counts.draw.frames, 1100);
    EXPECT_EQ(counts.input.allocations, 0)
        << "in " << counts.input.allocatingFrames << " of " << counts.input.frames << " frames";
    EXPECT_EQ(counts.draw.allocations, 0)
        << "in " << counts.draw.allocatingFrames << " of " << counts.draw.frames << " frames";
}

// The work a spawn, a kill and an area hit do on the way, asked of a warm level at its last frame: the second
// time of each must allocate nothing (the first may grow a kept buffer to this crowd).
struct EventWork {
    long logLine[2] = {-1, -1};
    long killReward[2] = {-1, -1};
    long rangeQuery[2] = {-1, -1};
    size_t crowd = 0;
    int lastFrame = 0;
    bool done = false;
};

// Keeps nothing of the runner's log but how many of its lines hold the probe's text, in room taken up front
// (a stream that grows would count against the probe).
class LastLines final : public std::streambuf {
public:
    LastLines() { line_.reserve(1 << 16); }
    int seen = 0;

protected:
    int overflow(int c) override {
        Put(static_cast<char>(c));
        return c;
    }
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        for (std::streamsize i = 0; i < n; ++i)
            Put(s[i]);
        return n;
    }

private:
    void Put(char c) {
        if (c != '\n') {
            if (line_.size() < line_.capacity())
                line_.push_back(c);
            return;
        }
        seen += line_.find("Path North-1234-5") != std::string::npos ? 1 : 0;
        line_.clear();
    }
    std::string line_;
};

class EventWorkProbe final : public WorldSystem {
public:
    explicit EventWorkProbe(EventWork& work) : work_(work) {}
    void OnEndOfFrame(World& world) override {
        if (work_.done || world.time.frameCount < work_.lastFrame)
            return;
        work_.done = true;
        auto* spawner = world.FindObjectOfType<SpawnManager>();
        std::vector<UnitCreep*> creeps = world.FindObjectsOfType<UnitCreep>();
        ASSERT_NE(spawner, nullptr);
        ASSERT_FALSE(creeps.empty());
        std::string text;
        std::vector<int> reward(ResourceManager::GetResourceCount(), 3);
        std::vector<Unit*> inRange;
        const Vector3 centre = creeps.front()->transform().position();
        for (int pass = 0; pass < 2; ++pass) {
            long start = bench::Allocations();
            // The line of a spawned creep, through the runner's log sink.
            Log::Info(Log::Text(text, creeps.front()->sceneObject().name, "-", "Path North", "-", 1234, "-", 5),
                      spawner);
            work_.logLine[pass] = bench::Allocations() - start;
            start = bench::Allocations();
            ResourceManager::GainResource(reward, &PerkManager::GetRscCreepKilled(), true);
            work_.killReward[pass] = bench::Allocations() - start;
            start = bench::Allocations();
            Kelvo::GetUnitInRange(centre, 1000.0f, 0.0f, LayerMask::FromBits(~0u), inRange);
            work_.rangeQuery[pass] = bench::Allocations() - start;
        }
        work_.crowd = inRange.size();
    }

private:
    EventWork& work_;
};

TEST(WarmFrameAllocationTest, ALogLineAKillsRewardAndAnAreaQueryOfAWarmLevelAllocateNothing) {
    EventWork work;
    work.lastFrame = static_cast<int>(kWarmFrames);
    const PlayOptions options =
        Level20(work.lastFrame + 1, [&work](World& world) { world.AddSystem<EventWorkProbe>(work); });
    // The runner's own log sink writes every line: it must not allocate either.
    LastLines lines;
    std::ostream log(&lines);
    auto played = PlayLevel(options, log, [](const std::string&) {});
    ASSERT_FALSE(played.IsError()) << played.GetError().message;
    ASSERT_TRUE(work.done);
    EXPECT_GE(lines.seen, 2) << "both lines reached the runner's log";
    EXPECT_GT(work.crowd, 5u) << "the query met a crowd";
    EXPECT_EQ(work.logLine[1], 0);
    EXPECT_EQ(work.killReward[1], 0);
    EXPECT_EQ(work.rangeQuery[1], 0);
}

// Whole frames, from the first system of the frame to the last, over a warm stretch of the level.
struct WholeFrames {
    int from = 0;
    int to = 0;
    // Frames that made no object (no pool grew, nothing was built) and in which the pointer neither moved nor
    // pressed: the player's taps and the first appearance of a larger crowd may allocate, nothing else may.
    long quietFrames = 0;
    long allocations = 0;
    std::vector<int> allocatingFrames;
    // What went on in the quiet frames.
    int spawns = 0;
    int kills = 0;
    int crowdHits = 0;
    int sounds = 0;
    long loudFrames = 0;
};

size_t OneShotHolders(World& world) {
    const AudioPackage& package = AudioSystem::Of(world).package();
    return package.playingOneShots() + package.sleepingOneShots();
}

// Counts what a frame's phases allocate; added before the level loads, so it opens before every other system
// of the frame, and it joins a closer after them once the level is up.
class WholeFrameCloser final : public WorldSystem {
public:
    explicit WholeFrameCloser(WholeFrames& frames) : frames_(frames) {
        // The hub reports every kill and hit; only the names are read, so nothing is built for them.
        token_ = Kelvo::onRaiseE.Subscribe([this](std::string_view method, const RaiseArgs&) {
            if (method == "OnUnitCreepDestroyed")
                ++kills_;
            else if (method == "OnUnitDamaged")
                ++hits_;
            else if (method.starts_with("OnTower"))
                towerWork_ = true;
        });
    }
    void Open(World& world) {
        start_ = bench::Allocations();
        objects_ = world.ObjectCount();
        spawned_ = RunState::Of(world).creepsSpawnedCounter;
        sounds_ = AudioSystem::Of(world).package().oneShotsPlayed();
        holders_ = OneShotHolders(world);
        kills_ = hits_ = 0;
        towerWork_ = false;
    }
    void OnEndOfFrame(World& world) override {
        const long n = bench::Allocations() - start_;
        const int frame = world.time.frameCount;
        const bool pointer = PointerActive(world, lastMouse_);
        lastMouse_ = world.input.mousePosition();
        if (frame < frames_.from || frame >= frames_.to)
            return;
        // A tower built, upgraded or sold finishes its work in the frame the hub reports it.
        // A sound's holder is not let off: once as many have played at once as the stretch needs, a sound
        // must find a sleeping one.
        const int made = world.ObjectCount() - objects_ - static_cast<int>(OneShotHolders(world) - holders_);
        if (pointer || towerWork_ || made > 0) {
            ++frames_.loudFrames;
            return;
        }
        ++frames_.quietFrames;
        frames_.allocations += n;
        if (n > 0)
            frames_.allocatingFrames.push_back(frame);
        frames_.spawns += RunState::Of(world).creepsSpawnedCounter - spawned_;
        frames_.kills += kills_;
        // Several creeps hit in one frame while an area tower stands: its blast.
        frames_.crowdHits += hits_ >= 3 ? 1 : 0;
        frames_.sounds += static_cast<int>(AudioSystem::Of(world).package().oneShotsPlayed() - sounds_);
    }

private:
    WholeFrames& frames_;
    EventToken token_;
    long start_ = 0;
    int objects_ = 0;
    int spawned_ = 0;
    size_t sounds_ = 0;
    size_t holders_ = 0;
    int kills_ = 0;
    int hits_ = 0;
    bool towerWork_ = false;
    Vector3 lastMouse_;
};

class WholeFrameOpener final : public WorldSystem {
public:
    explicit WholeFrameOpener(WholeFrames& frames) : frames_(frames) {}
    void OnBeforeInput(World& world) override {
        if (!closer_)
            closer_ = &world.AddSystem<WholeFrameCloser>(frames_);
        closer_->Open(world);
    }
    // A shot's sound now and then at the field's centre, as towers firing play them, so the stretch holds
    // sounds whose holders come and go while the creeps fight.
    void OnFrameInput(World& world) override {
        if (world.time.frameCount % 20 == 0)
            AudioSystem::Of(world).package().PlayAt(world, "shoot", Vector3::zero());
    }

private:
    WholeFrames& frames_;
    WholeFrameCloser* closer_ = nullptr;
};

TEST(WarmFrameAllocationTest, AWarmFrameWithSpawnsKillsAreaHitsAndSoundsAllocatesNothing) {
    WholeFrames frames;
    frames.from = kQuietFrom;
    frames.to = kQuietTo;
    const PlayOptions options =
        Level20(kQuietTo, [&frames](World& world) { world.AddSystem<WholeFrameOpener>(frames); });
    Discard discard;
    std::ostream log(&discard);
    auto played = PlayLevel(options, log, [](const std::string&) {});
    ASSERT_FALSE(played.IsError()) << played.GetError().message;
    // A stretch of the level's combat, not an empty field.
    EXPECT_GT(frames.quietFrames, (kQuietTo - kQuietFrom) * 9 / 10);
    EXPECT_GE(frames.spawns, 3);
    EXPECT_GT(frames.kills, 5);
    EXPECT_GT(frames.crowdHits, 5);
    EXPECT_GT(frames.sounds, 30);
    std::string which;
    for (int f : frames.allocatingFrames)
        which += " " + std::to_string(f);
    EXPECT_EQ(frames.allocations, 0) << "in frames" << which;
}

} // namespace
} // namespace vh

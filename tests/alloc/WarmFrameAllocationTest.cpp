// Heap allocations in the interface passes of a shipped level once it is warm, counted with the benchmarks'
// counter (this program replaces the global operator new). The test is about counts, never time.
#include "../bench/AllocationCounter.h"
#include "core/GameTypes.h"
#include "platform/Input.h"
#include "platform/Log.h"
#include "platform/World.h"
#include "platform/ui/UICanvasSystem.h"
#include "play/LevelPlayer.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <ostream>
#include <streambuf>

namespace vh {
namespace {

// The level's frames before this are its start: pools, buffers and label texts grow as the first waves come.
constexpr long kWarmFrames = 3600;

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

TEST(WarmFrameAllocationTest, TheCounterSeesAnAllocation) {
    const long before = bench::Allocations();
    auto* p = new int(3);
    EXPECT_EQ(bench::Allocations(), before + 1);
    delete p;
}

TEST(WarmFrameAllocationTest, InterfacePassesOfAShippedLevelInCombatAllocateNothingOnceWarm) {
    Log::SetConsoleEnabled(false);
    GameContentRegistry();
    Counts counts;
    PlayOptions options;
    options.level = "Level 20";
    options.seed = 3;
    options.strategy = PlayStrategy::Greedy;
    options.maxFrames = static_cast<int>(kWarmFrames) + 1200;
    options.contentDirectory = std::string(VH_SOURCE_DIR) + "/content";
    options.logRaises = false;
    options.prepare = [&counts](World& world) { world.AddSystem<SpanOpener>(counts); };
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

} // namespace
} // namespace vh

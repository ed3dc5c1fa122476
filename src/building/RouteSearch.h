// A* over a platform grid. The open node picked next is the one with the lowest score; among equal scores
// the one in the lowest slot of the open array, where a node takes the oldest freed slot or else the next
// new one. RouteSearch keeps that order with a heap keyed by (score, slot); ReferenceRouteSearch scans the
// array as written and stays as the yardstick for tests and benchmarks.
#pragma once

#include "building/NodeTD.h"
#include "platform/Mathf.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace vh {

class RouteSearch {
public:
    enum class Progress { Running, Paused, Done };

    // `blocked` (a node index or -1) is treated as unwalkable for this search only.
    void Begin(NodeGraphPtr graph, int start, int goal, int blocked = -1);
    // Expands nodes until the search ends or `maxExpansions` have run since the call.
    Progress Step(int maxExpansions);
    // Runs to the end.
    void Run();

    bool done() const { return done_; }
    bool found() const { return found_; }
    int expansions() const { return expansions_; }
    // Node indices from start to goal; empty without a route.
    std::vector<int> RouteNodes() const;
    std::vector<Vector3> RoutePositions() const;
    const NodeGraph* graph() const { return graph_.get(); }
    // Lets go of the grid; the route's node indices stay readable.
    void Release();

private:
    // What the search knows of one node. `mark` says the running search reached the node; a mark from an
    // earlier search means not reached yet, so nothing is reset between searches. A closed node's cost so
    // far is minus infinity: no new cost beats it, and its score matches no key, so one comparison tells
    // open from closed wherever the search asks.
    struct NodeState {
        uint16_t mark;
        // The estimate was worked out for estimateMark_'s grid and goal: a later search to the same goal
        // over the same positions takes it as it is.
        uint16_t estimate;
        float g;
        float h;
        int slot;
    };
    static constexpr uint64_t kNoKey = ~uint64_t{0};

    // Scores are never negative, so a score's bits order like the score: (score, slot) packs into one key
    // that orders with a single comparison. On grids of up to 2^16 nodes the node rides behind the slot and
    // is read off the key; on larger ones the slot names it through slotNode_. Keys that tie on (score,
    // slot) then order by node, but only one of them can be live: the slot's current holder.
    static constexpr int kPackedNodes = 1 << 16;
    static uint32_t ScoreBits(float f) { return Mathf::FloatBits(f); }
    template <bool Packed> static uint64_t KeyOf(float f, int slot, int node) {
        const uint32_t low =
            Packed ? (static_cast<uint32_t>(slot) << 16) | static_cast<uint32_t>(node) : static_cast<uint32_t>(slot);
        return (static_cast<uint64_t>(ScoreBits(f)) << 32) | low;
    }
    template <bool Packed> static int SlotOf(uint64_t key) {
        const uint32_t low = static_cast<uint32_t>(key);
        return static_cast<int>(Packed ? low >> 16 : low);
    }
    template <bool Packed> int NodeOf(uint64_t key) const {
        return Packed ? static_cast<int>(key & 0xFFFFu) : slotNode_[static_cast<uint32_t>(key)];
    }

    template <bool Packed> void Expand();
    template <bool Packed> void Prefetch(const NodeGraph& graph, const NodeState* state, uint64_t key) const;
    // A key goes stale when its node closes or gets a better score; the slot's current holder decides.
    template <bool Packed> bool Stale(uint64_t key) const {
        const NodeState& s = state_[NodeOf<Packed>(key)];
        return ScoreBits(s.g + s.h) != static_cast<uint32_t>(key >> 32);
    }

    NodeGraphPtr graph_;
    int start_ = -1;
    int goal_ = -1;
    int blocked_ = -1;
    Vector3 goalPos_;
    int current_ = -1;
    bool packed_ = true;
    // The records of a grid this small stay in the first-level cache without help.
    static constexpr int kCachedNodes = 1024;
    bool prefetch_ = false;
    int columns_ = 0;
    int lastNode_ = 0;
    bool done_ = true;
    bool found_ = false;
    int expansions_ = 0;

    // Each search takes a fresh mark, and each new pair of grid positions and goal a fresh estimate mark.
    uint16_t mark_ = 0;
    uint16_t estimateMark_ = 0;
    uint64_t estimateVersion_ = 0;
    int estimateGoal_ = -1;
    // The cost so far of the node being expanded (its record holds minus infinity by now).
    float currentG_ = 0.0f;
    std::vector<NodeState> state_;
    std::vector<int> parent_;
    std::vector<int> slotNode_;

    // A four-way heap of keys in HeapBase()[0, heapSize_): the children of i are 4i + 1 to 4i + 4, one 32-byte
    // line, so a level down costs one line and three comparisons that need no branch. Every key past the
    // end is kNoKey, so a short family needs no size test.
    // The heap starts heapPad_ keys into heap_ (up to three), so that key 1 starts a 32-byte line, and
    // heap_ has room for a family read past the end.
    static constexpr size_t kHeapSlack = 8;
    void GrowHeap(size_t room);
    uint64_t* HeapBase() { return heap_.data() + heapPad_; }
    std::vector<uint64_t> heap_;
    uint32_t heapPad_ = 0; // not a size_t: stores of keys could alias it
    size_t heapSize_ = 0;
    // Freed slots, oldest first, in freeSlots_[freeHead_, freeTail_).
    std::vector<int> freeSlots_;
    int freeHead_ = 0;
    int freeTail_ = 0;
    int slotCount_ = 0;
};

// The open array scanned slot by slot: slow, plain, and the definition the heap search must match.
// `expansions`, when given, receives the number of nodes expanded.
std::vector<int> ReferenceRouteSearch(const NodeGraph& graph, int start, int goal, int blocked = -1,
                                      int* expansions = nullptr);

} // namespace vh

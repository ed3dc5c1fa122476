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
        uint32_t mark;
        float g;
        float h;
        int slot;
    };
    static constexpr uint64_t kNoKey = ~uint64_t{0};

    // Scores are never negative, so a score's bits order like the score: (score, slot) packs into one key
    // that orders with a single comparison. The slot names the node through slotNode_.
    static uint32_t ScoreBits(float f) { return Mathf::FloatBits(f); }
    static uint64_t KeyOf(float f, int slot) {
        return (static_cast<uint64_t>(ScoreBits(f)) << 32) | static_cast<uint32_t>(slot);
    }
    static int SlotOf(uint64_t key) { return static_cast<int>(static_cast<uint32_t>(key)); }

    void Expand();
    // A key goes stale when its node closes or gets a better score; the slot's current holder decides.
    bool Stale(uint64_t key) const {
        const NodeState& s = state_[slotNode_[SlotOf(key)]];
        return ScoreBits(s.g + s.h) != static_cast<uint32_t>(key >> 32);
    }
    // A binary heap of keys in heap_[0, heapSize_); heap_[heapSize_] is always kNoKey.
    void HeapPush(uint64_t key);
    void HeapPop();
    // Fills the top's place with `key`.
    void RefillTop(uint64_t key);

    NodeGraphPtr graph_;
    int start_ = -1;
    int goal_ = -1;
    int blocked_ = -1;
    Vector3 goalPos_;
    int current_ = -1;
    bool done_ = true;
    bool found_ = false;
    int expansions_ = 0;
    int openCount_ = 0;

    // Each search takes a fresh mark.
    uint32_t mark_ = 0;
    // The cost so far of the node being expanded (its record holds minus infinity by now).
    float currentG_ = 0.0f;
    std::vector<NodeState> state_;
    std::vector<int> parent_;
    std::vector<int> slotNode_;

    std::vector<uint64_t> heap_;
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

// A* over a platform grid. The open node picked next is the one with the lowest score; among equal scores
// the one in the lowest slot of the open array, where a node takes the oldest freed slot or else the next
// new one. RouteSearch keeps that order with a heap keyed by (score, slot); ReferenceRouteSearch scans the
// array as written and stays as the yardstick for tests and benchmarks.
#pragma once

#include "building/NodeTD.h"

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

private:
    enum : uint8_t { kUnassigned = 0, kOpen = 1, kClose = 2 };
    // Scores are never negative, so a score's bits order like the score: (score, slot) packs into one key
    // that orders with a single comparison.
    struct Entry {
        uint64_t key;
        int node;
    };
    struct Later {
        bool operator()(const Entry& a, const Entry& b) const { return a.key > b.key; }
    };
    static uint32_t ScoreBits(float f) {
        uint32_t bits; // the browser build's library has no std::bit_cast
        std::memcpy(&bits, &f, sizeof bits);
        return bits;
    }
    static uint64_t KeyOf(float f, int slot) {
        return (static_cast<uint64_t>(ScoreBits(f)) << 32) | static_cast<uint32_t>(slot);
    }

    void Touch(int id);
    bool Walkable(int id) const { return graph_->nodes[id].walkable && id != blocked_; }
    void Expand();

    NodeGraphPtr graph_;
    int start_ = -1;
    int goal_ = -1;
    int blocked_ = -1;
    int current_ = -1;
    bool done_ = true;
    bool found_ = false;
    int expansions_ = 0;
    int openCount_ = 0;

    // Per-node state, valid where stamp_ equals the running search's stamp.
    uint32_t stampNow_ = 0;
    std::vector<uint32_t> stamp_;
    std::vector<uint8_t> state_;
    std::vector<float> g_;
    std::vector<float> h_;
    std::vector<float> f_;
    std::vector<int> parent_;
    std::vector<int> slot_;

    std::vector<Entry> heap_;
    std::vector<int> freeSlots_;
    size_t freeHead_ = 0;
    int slotCount_ = 0;
};

// The open array scanned slot by slot: slow, plain, and the definition the heap search must match.
std::vector<int> ReferenceRouteSearch(const NodeGraph& graph, int start, int goal, int blocked = -1);

} // namespace vh

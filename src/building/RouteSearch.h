// A* over a platform grid. The open node picked next is the one with the lowest score; among equal scores
// the one in the lowest slot of the open array, where a node takes the oldest freed slot or else the next
// new one. RouteSearch keeps that order with an indexed heap keyed by (score, slot) over the grid's flat
// arrays; ReferenceRouteSearch scans the array as written and stays as the yardstick for tests and benchmarks.
#pragma once

#include "building/NodeTD.h"

#include <cstdint>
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
    // Everything a search keeps per node, together, so one expansion touches one cache line per neighbour.
    // Valid where stamp equals the running search's stamp, so a new search needs no reset.
    struct NodeState {
        uint32_t stamp = 0;
        uint8_t state = kUnassigned;
        int parent = -1;
        int slot = 0;
        int heapIndex = -1;
        float g = 0.0f;
        float h = 0.0f;
        float f = 0.0f;
    };
    struct Entry {
        float f;
        int slot;
        int node;
    };
    // Slots are unique among open nodes, so (score, slot) orders them strictly.
    static bool Before(const Entry& a, const Entry& b) { return a.f != b.f ? a.f < b.f : a.slot < b.slot; }

    NodeState& State(int id) {
        NodeState& s = nodes_[static_cast<size_t>(id)];
        if (s.stamp != stampNow_) {
            s.stamp = stampNow_;
            s.state = kUnassigned;
            s.parent = -1;
        }
        return s;
    }
    bool Walkable(int id) const { return graph_->nodes[static_cast<size_t>(id)].walkable && id != blocked_; }
    void Expand();
    void SiftUp(size_t i);
    void SiftDown(size_t i);
    Entry PopMin();

    NodeGraphPtr graph_;
    const FlatGraph* flat_ = nullptr;
    int start_ = -1;
    int goal_ = -1;
    int blocked_ = -1;
    int current_ = -1;
    bool done_ = true;
    bool found_ = false;
    int expansions_ = 0;

    uint32_t stampNow_ = 0;
    std::vector<NodeState> nodes_;
    // An indexed binary heap of the open nodes: an improved score moves its entry up in place.
    std::vector<Entry> heap_;
    std::vector<int> freeSlots_;
    size_t freeHead_ = 0;
    int slotCount_ = 0;
};

// The open array scanned slot by slot: slow, plain, and the definition the heap search must match.
std::vector<int> ReferenceRouteSearch(const NodeGraph& graph, int start, int goal, int blocked = -1);

} // namespace vh

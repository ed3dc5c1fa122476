// A platform's node grid and the node records handed out of it. The grid keeps positions, walkable flags and
// connections in flat arrays, one entry per node, which are the only copy: a search reads them directly,
// and a tower closing a cell changes the flag the next search reads.
#pragma once

#include "platform/Vector3.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace vh {

// One node as handed out to routes and creeps: a copy, so it outlives the grid it came from.
struct NodeTD {
    int ID = 0;
    Vector3 pos;
    bool walkable = true;

    NodeTD() = default;
    NodeTD(Vector3 p, int id, bool w = true) : ID(id), pos(p), walkable(w) {}
};

// One connection out of a node: the node reached and the distance.
struct NodeLink {
    int node;
    float cost;
};

// Where a node's connections sit in the graph's link array.
struct LinkRange {
    int first = 0;
    int count = 0;
};

// A platform's grid: node i has ID i (row × columns + column).
class NodeGraph {
public:
    int columns = 0;
    int rows = 0;

    int size() const { return static_cast<int>(pos_.size()); }
    bool Valid(int id) const { return id >= 0 && id < size(); }

    // Appends the next node; returns its ID.
    int AddNode(Vector3 pos, bool walkable = true) {
        pos_.push_back(pos);
        walkable_.push_back(walkable ? 1 : 0);
        range_.emplace_back();
        return size() - 1;
    }
    void Reserve(int nodes, int links) {
        pos_.reserve(static_cast<size_t>(nodes));
        walkable_.reserve(static_cast<size_t>(nodes));
        range_.reserve(static_cast<size_t>(nodes));
        links_.reserve(static_cast<size_t>(links));
    }

    Vector3 Position(int id) const { return pos_[static_cast<size_t>(id)]; }
    bool Walkable(int id) const { return walkable_[static_cast<size_t>(id)] != 0; }
    void SetWalkable(int id, bool walkable) { walkable_[static_cast<size_t>(id)] = walkable ? 1 : 0; }
    NodeTD Node(int id) const { return NodeTD(Position(id), id, Walkable(id)); }

    // Replaces the node's connections, kept in the order given (a search meets them in that order).
    void SetLinks(int id, std::span<const NodeLink> links);
    std::span<const NodeLink> Links(int id) const {
        const LinkRange r = range_[static_cast<size_t>(id)];
        return {links_.data() + r.first, static_cast<size_t>(r.count)};
    }

    // The arrays themselves, indexed by node (links by LinkRange), for the search's inner loop.
    const Vector3* positions() const { return pos_.data(); }
    const uint8_t* walkableFlags() const { return walkable_.data(); }
    const LinkRange* linkRanges() const { return range_.data(); }
    const NodeLink* links() const { return links_.data(); }

private:
    std::vector<Vector3> pos_;
    std::vector<uint8_t> walkable_;
    std::vector<LinkRange> range_;
    std::vector<NodeLink> links_;
};

inline void NodeGraph::SetLinks(int id, std::span<const NodeLink> links) {
    LinkRange& r = range_[static_cast<size_t>(id)];
    // Room of its own, or the tail of the array: written in place. Otherwise the new list goes at the end
    // and the old one is left unused.
    const bool atEnd = r.count > 0 && static_cast<size_t>(r.first + r.count) == links_.size();
    if (static_cast<size_t>(r.count) < links.size() && !atEnd) {
        r.first = static_cast<int>(links_.size());
        links_.resize(links_.size() + links.size());
    } else if (atEnd) {
        links_.resize(static_cast<size_t>(r.first) + links.size());
    }
    std::copy(links.begin(), links.end(), links_.begin() + r.first);
    r.count = static_cast<int>(links.size());
}

// Shared so that a suspended search keeps the grid alive when its platform goes away.
using NodeGraphPtr = std::shared_ptr<NodeGraph>;

} // namespace vh

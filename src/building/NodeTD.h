// A platform's node grid and the node records handed out of it. The grid keeps positions, walkable flags and
// connections in flat arrays, one entry per node, which are the only copy: a search reads them directly,
// and a tower closing a cell changes the flag the next search reads.
#pragma once

#include "platform/Vector3.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <memory>
#include <new>
#include <span>
#include <stdexcept>
#include <string>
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

// Room for one node's connections: a power of two, so on an aligned link array a node's list never crosses
// a cache line (8 connections of 8 bytes fill one).
inline int LinkStrideFor(size_t count) {
    int stride = 1;
    while (static_cast<size_t>(stride) < count)
        stride *= 2;
    return stride;
}

// Hands out arrays that start on a cache line.
template <class T> struct LineAlignedAllocator {
    using value_type = T;
    static constexpr std::align_val_t kAlign{64};
    LineAlignedAllocator() = default;
    template <class U> LineAlignedAllocator(const LineAlignedAllocator<U>&) {}
    T* allocate(size_t n) { return static_cast<T*>(::operator new(n * sizeof(T), kAlign)); }
    void deallocate(T* p, size_t) { ::operator delete(p, kAlign); }
    template <class U> bool operator==(const LineAlignedAllocator<U>&) const { return true; }
};

// A number no other grid has had, taken afresh when a grid is copied into: see NodeGraph::positionsVersion.
struct GridVersion {
    uint64_t value = Next();
    GridVersion() = default;
    GridVersion(const GridVersion&) {}
    GridVersion& operator=(const GridVersion&) {
        value = Next();
        return *this;
    }
    static uint64_t Next() {
        static std::atomic<uint64_t> last{0};
        return ++last;
    }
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
        linkCount_.push_back(0);
        links_.resize(links_.size() + static_cast<size_t>(linkStride_));
        version_.value = GridVersion::Next();
        return size() - 1;
    }
    void Reserve(int nodes, int linksPerNode) {
        const size_t n = static_cast<size_t>(nodes);
        pos_.reserve(n);
        walkable_.reserve(n);
        linkCount_.reserve(n);
        if (linksPerNode > linkStride_)
            Restride(LinkStrideFor(static_cast<size_t>(linksPerNode)));
        links_.reserve(n * static_cast<size_t>(linkStride_));
    }

    Vector3 Position(int id) const { return pos_[static_cast<size_t>(id)]; }
    // Changes whenever a node is added or the grid is copied into, and no two grids share one: what is
    // worked out from the positions alone holds while it stays the same.
    uint64_t positionsVersion() const { return version_.value; }
    bool Walkable(int id) const { return walkable_[static_cast<size_t>(id)] != 0; }
    void SetWalkable(int id, bool walkable) { walkable_[static_cast<size_t>(id)] = walkable ? 1 : 0; }
    NodeTD Node(int id) const { return NodeTD(Position(id), id, Walkable(id)); }

    // Replaces the node's connections, kept in the order given (a search meets them in that order).
    void SetLinks(int id, std::span<const NodeLink> links);
    std::span<const NodeLink> Links(int id) const {
        return {LinkRoom(id), static_cast<size_t>(linkCount_[static_cast<size_t>(id)])};
    }

    // The arrays themselves, indexed by node, for the search's inner loop. Every node has the same room
    // for connections, linkStride() entries from LinkRoom(id), of which the first linkCounts()[id] are its
    // own: where a node's connections are follows from its ID alone, without a lookup.
    const Vector3* positions() const { return pos_.data(); }
    const uint8_t* walkableFlags() const { return walkable_.data(); }
    const uint16_t* linkCounts() const { return linkCount_.data(); }
    const NodeLink* LinkRoom(int id) const {
        return links_.data() + static_cast<size_t>(id) * static_cast<size_t>(linkStride_);
    }
    int linkStride() const { return linkStride_; }

private:
    void Restride(int stride);

    std::vector<Vector3> pos_;
    std::vector<uint8_t> walkable_;
    std::vector<uint16_t> linkCount_;
    std::vector<NodeLink, LineAlignedAllocator<NodeLink>> links_;
    int linkStride_ = 1;
    GridVersion version_;
};

inline void NodeGraph::Restride(int stride) {
    std::vector<NodeLink, LineAlignedAllocator<NodeLink>> moved(pos_.size() * static_cast<size_t>(stride));
    for (size_t i = 0; i < pos_.size(); ++i)
        std::copy_n(links_.begin() + static_cast<std::ptrdiff_t>(i * static_cast<size_t>(linkStride_)), linkCount_[i],
                    moved.begin() + static_cast<std::ptrdiff_t>(i * static_cast<size_t>(stride)));
    links_.swap(moved);
    linkStride_ = stride;
}

inline void NodeGraph::SetLinks(int id, std::span<const NodeLink> links) {
    if (links.size() > std::numeric_limits<uint16_t>::max())
        throw std::length_error("NodeGraph::SetLinks: node " + std::to_string(id) + " given " +
                                std::to_string(links.size()) + " connections, at most 65535 fit");
    // A longer list than any before widens every node's room once.
    if (links.size() > static_cast<size_t>(linkStride_))
        Restride(LinkStrideFor(links.size()));
    const auto room =
        links_.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(id) * static_cast<size_t>(linkStride_));
    std::copy(links.begin(), links.end(), room);
    linkCount_[static_cast<size_t>(id)] = static_cast<uint16_t>(links.size());
}

// Shared so that a suspended search keeps the grid alive when its platform goes away.
using NodeGraphPtr = std::shared_ptr<NodeGraph>;

} // namespace vh

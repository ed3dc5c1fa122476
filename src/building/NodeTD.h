// One cell of a walkable platform's grid. Search scores are not kept here: a search holds them itself, so a
// forced check can run on a grid while a spread-out search over the same grid is suspended.
#pragma once

#include "platform/Vector3.h"

#include <memory>
#include <vector>

namespace vh {

struct NodeTD {
    int ID = 0;
    Vector3 pos;
    // Indices into the owning graph, with the distance of each connection.
    std::vector<int> neighbourNode;
    std::vector<float> neighbourCost;
    bool walkable = true;

    NodeTD() = default;
    NodeTD(Vector3 p, int id) : ID(id), pos(p) {}

    void SetNeighbour(std::vector<int> arrNeighbour, std::vector<float> arrCost) {
        neighbourNode = std::move(arrNeighbour);
        neighbourCost = std::move(arrCost);
    }
};

// The connections of every node in three flat arrays (node i's are first[i] to first[i + 1]) and the node
// positions, so a search walks memory in order instead of chasing one list per node.
struct FlatGraph {
    std::vector<int> first;
    std::vector<int> to;
    std::vector<float> cost;
    std::vector<Vector3> pos;
};

// A platform's grid: node i has ID i (row × columns + column).
struct NodeGraph {
    std::vector<NodeTD> nodes;
    int columns = 0;
    int rows = 0;

    int size() const { return static_cast<int>(nodes.size()); }
    bool Valid(int id) const { return id >= 0 && id < size(); }

    // The flat copy, built on first use. Connections and positions are fixed once a graph is searched (only
    // `walkable` changes, and searches read it from the nodes); whoever rewires nodes later calls
    // InvalidateFlat.
    const FlatGraph& Flat() const {
        if (flat_.first.size() != nodes.size() + 1)
            BuildFlat();
        return flat_;
    }
    void InvalidateFlat() { flat_.first.clear(); }

private:
    void BuildFlat() const {
        flat_ = {};
        flat_.first.reserve(nodes.size() + 1);
        flat_.pos.reserve(nodes.size());
        for (const NodeTD& node : nodes) {
            flat_.first.push_back(static_cast<int>(flat_.to.size()));
            for (size_t k = 0; k < node.neighbourNode.size(); ++k) {
                const int other = node.neighbourNode[k];
                // A connection to no node is dropped; one without a cost costs its distance.
                if (!Valid(other))
                    continue;
                flat_.to.push_back(other);
                flat_.cost.push_back(k < node.neighbourCost.size() ? node.neighbourCost[k]
                                                                   : Vector3::Distance(node.pos, nodes[other].pos));
            }
            flat_.pos.push_back(node.pos);
        }
        flat_.first.push_back(static_cast<int>(flat_.to.size()));
    }

    mutable FlatGraph flat_;
};

// Shared so that a suspended search keeps the grid alive when its platform goes away.
using NodeGraphPtr = std::shared_ptr<NodeGraph>;

} // namespace vh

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

// A platform's grid: node i has ID i (row × columns + column).
struct NodeGraph {
    std::vector<NodeTD> nodes;
    int columns = 0;
    int rows = 0;

    int size() const { return static_cast<int>(nodes.size()); }
    bool Valid(int id) const { return id >= 0 && id < size(); }
};

// Shared so that a suspended search keeps the grid alive when its platform goes away.
using NodeGraphPtr = std::shared_ptr<NodeGraph>;

} // namespace vh

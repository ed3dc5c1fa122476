// Hand-built node grids for route-search tests and benchmarks: cells of edge `cell` in the x-z plane,
// straight or also diagonal connections between walkable cells, cost = distance.
#pragma once

#include "building/NodeTD.h"

#include <cmath>
#include <vector>

namespace vh::test {

// Builds a graph in two passes, nodes first and links second, because a link needs the position
// and walkability of both ends. Nodes are numbered row by row, so on a 3 x 3 grid id 5 is row 1,
// column 2. A `blocked` list shorter than the grid leaves the remaining cells walkable.
inline NodeGraphPtr MakeGrid(int columns, int rows, bool diagonal, const std::vector<bool>& blocked = {},
                             float cell = 1.0f) {
    auto graph = std::make_shared<NodeGraph>();
    graph->columns = columns;
    graph->rows = rows;
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < columns; ++c) {
            const int id = r * columns + c;
            graph->AddNode(Vector3{c * cell, 0.0f, r * cell}, !(id < static_cast<int>(blocked.size()) && blocked[id]));
        }
    std::vector<NodeLink> links;
    for (int id = 0; id < graph->size(); ++id) {
        // Blocked cells get no links, and no walkable cell links to them.
        if (!graph->Walkable(id))
            continue;
        links.clear();
        const int r = id / columns;
        const int c = id % columns;
        for (int dr = -1; dr <= 1; ++dr)
            for (int dc = -1; dc <= 1; ++dc) {
                if ((dr == 0 && dc == 0) || (!diagonal && dr != 0 && dc != 0))
                    continue;
                const int nr = r + dr;
                const int nc = c + dc;
                if (nr < 0 || nr >= rows || nc < 0 || nc >= columns)
                    continue;
                const int o = nr * columns + nc;
                if (!graph->Walkable(o))
                    continue;
                // With a cell of 1, a straight link costs 1 and a diagonal one about 1.414.
                links.push_back({o, Vector3::Distance(graph->Position(id), graph->Position(o))});
            }
        graph->SetLinks(id, links);
    }
    return graph;
}

} // namespace vh::test

#include "building/RouteSearch.h"

#include <algorithm>

namespace vh {

void RouteSearch::Begin(NodeGraphPtr graph, int start, int goal, int blocked) {
    graph_ = std::move(graph);
    flat_ = nullptr;
    start_ = start;
    goal_ = goal;
    blocked_ = blocked;
    expansions_ = 0;
    found_ = false;
    heap_.clear();
    freeSlots_.clear();
    freeHead_ = 0;
    slotCount_ = 0;
    if (!graph_ || !graph_->Valid(start) || !graph_->Valid(goal)) {
        done_ = true;
        current_ = -1;
        return;
    }
    flat_ = &graph_->Flat();
    const size_t n = graph_->nodes.size();
    if (nodes_.size() < n)
        nodes_.resize(n);
    if (++stampNow_ == 0) {
        for (NodeState& s : nodes_)
            s.stamp = 0;
        stampNow_ = 1;
    }
    done_ = false;
    current_ = start;
    NodeState& s = State(start);
    s.g = 0.0f;
    s.h = 0.0f;
    s.f = 0.0f;
}

void RouteSearch::SiftUp(size_t i) {
    const Entry e = heap_[i];
    while (i > 0) {
        const size_t up = (i - 1) / 2;
        if (!Before(e, heap_[up]))
            break;
        heap_[i] = heap_[up];
        nodes_[static_cast<size_t>(heap_[i].node)].heapIndex = static_cast<int>(i);
        i = up;
    }
    heap_[i] = e;
    nodes_[static_cast<size_t>(e.node)].heapIndex = static_cast<int>(i);
}

void RouteSearch::SiftDown(size_t i) {
    const Entry e = heap_[i];
    const size_t n = heap_.size();
    for (;;) {
        size_t child = 2 * i + 1;
        if (child >= n)
            break;
        if (child + 1 < n && Before(heap_[child + 1], heap_[child]))
            ++child;
        if (!Before(heap_[child], e))
            break;
        heap_[i] = heap_[child];
        nodes_[static_cast<size_t>(heap_[i].node)].heapIndex = static_cast<int>(i);
        i = child;
    }
    heap_[i] = e;
    nodes_[static_cast<size_t>(e.node)].heapIndex = static_cast<int>(i);
}

RouteSearch::Entry RouteSearch::PopMin() {
    const Entry top = heap_.front();
    heap_.front() = heap_.back();
    heap_.pop_back();
    if (!heap_.empty())
        SiftDown(0);
    nodes_[static_cast<size_t>(top.node)].heapIndex = -1;
    return top;
}

void RouteSearch::Expand() {
    const FlatGraph& flat = *flat_;
    const Vector3 goalPos = flat.pos[static_cast<size_t>(goal_)];
    NodeState& cur = nodes_[static_cast<size_t>(current_)];
    cur.state = kClose;
    const float g = cur.g;
    const int end = flat.first[static_cast<size_t>(current_) + 1];
    for (int k = flat.first[static_cast<size_t>(current_)]; k < end; ++k) {
        const int n = flat.to[static_cast<size_t>(k)];
        const float c = flat.cost[static_cast<size_t>(k)];
        NodeState& s = State(n);
        if (s.state == kUnassigned) {
            // An unwalkable neighbour is never opened, so its scores would never be read.
            if (!Walkable(n))
                continue;
            s.g = g + c;
            s.h = Vector3::Distance(flat.pos[static_cast<size_t>(n)], goalPos);
            s.f = s.g + s.h;
            s.parent = current_;
            s.slot = freeHead_ < freeSlots_.size() ? freeSlots_[freeHead_++] : slotCount_++;
            s.state = kOpen;
            heap_.push_back({s.f, s.slot, n});
            SiftUp(heap_.size() - 1);
        } else if (s.state == kOpen) {
            const float temp = g + c;
            if (temp < s.g) {
                s.parent = current_;
                s.g = temp;
                s.f = s.g + s.h;
                // Only the score fell: the entry moves up, the node keeps its slot.
                const size_t at = static_cast<size_t>(s.heapIndex);
                heap_[at].f = s.f;
                SiftUp(at);
            }
        }
    }
    if (heap_.empty()) {
        done_ = true;
        return;
    }
    const Entry e = PopMin();
    current_ = e.node;
    nodes_[static_cast<size_t>(e.node)].state = kClose;
    freeSlots_.push_back(e.slot);
    if (freeHead_ == freeSlots_.size()) {
        freeSlots_.clear();
        freeHead_ = 0;
    }
}

RouteSearch::Progress RouteSearch::Step(int maxExpansions) {
    if (done_)
        return Progress::Done;
    int n = 0;
    while (current_ != goal_) {
        Expand();
        ++expansions_;
        if (done_)
            return Progress::Done;
        if (++n >= maxExpansions)
            return Progress::Paused;
    }
    found_ = true;
    done_ = true;
    return Progress::Done;
}

void RouteSearch::Run() {
    while (Step(1 << 30) != Progress::Done) {
    }
}

std::vector<int> RouteSearch::RouteNodes() const {
    std::vector<int> route;
    if (!found_)
        return route;
    for (int id = goal_; id != start_; id = nodes_[static_cast<size_t>(id)].parent)
        route.push_back(id);
    route.push_back(start_);
    std::reverse(route.begin(), route.end());
    return route;
}

std::vector<Vector3> RouteSearch::RoutePositions() const {
    std::vector<Vector3> out;
    for (int id : RouteNodes())
        out.push_back(graph_->nodes[id].pos);
    return out;
}

std::vector<int> ReferenceRouteSearch(const NodeGraph& graph, int start, int goal, int blocked) {
    enum { Unassigned, Open, Close };
    const int n = graph.size();
    if (!graph.Valid(start) || !graph.Valid(goal))
        return {};
    std::vector<int> state(n, Unassigned);
    std::vector<int> parent(n, -1);
    std::vector<float> g(n, 0.0f), h(n, 0.0f), f(n, 0.0f);
    std::vector<int> open(n, -1);
    std::vector<int> freed;
    int openCounter = 0;
    const Vector3 goalPos = graph.nodes[goal].pos;
    auto walkable = [&](int id) { return graph.nodes[id].walkable && id != blocked; };

    int current = start;
    while (current != goal) {
        state[current] = Close;
        const NodeTD& cur = graph.nodes[current];
        for (size_t k = 0; k < cur.neighbourNode.size(); ++k) {
            const int nb = cur.neighbourNode[k];
            const float c = cur.neighbourCost[k];
            if (state[nb] == Unassigned) {
                g[nb] = g[current] + c;
                h[nb] = Vector3::Distance(graph.nodes[nb].pos, goalPos);
                f[nb] = g[nb] + h[nb];
                parent[nb] = current;
            } else if (state[nb] == Open) {
                const float temp = g[current] + c;
                if (temp < g[nb]) {
                    parent[nb] = current;
                    g[nb] = temp;
                    f[nb] = g[nb] + h[nb];
                }
            }
        }
        for (int nb : cur.neighbourNode) {
            if (state[nb] != Unassigned || !walkable(nb))
                continue;
            state[nb] = Open;
            if (!freed.empty()) {
                open[freed.front()] = nb;
                freed.erase(freed.begin());
            } else {
                open[openCounter++] = nb;
            }
        }
        int best = -1;
        for (int s = 0; s < openCounter; ++s) {
            if (open[s] < 0)
                continue;
            if (best < 0 || f[open[s]] < f[open[best]])
                best = s;
        }
        if (best < 0)
            return {};
        current = open[best];
        open[best] = -1;
        freed.push_back(best);
    }
    std::vector<int> route;
    for (int id = goal; id != start; id = parent[id])
        route.push_back(id);
    route.push_back(start);
    std::reverse(route.begin(), route.end());
    return route;
}

} // namespace vh

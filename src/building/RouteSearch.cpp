#include "building/RouteSearch.h"

#include <algorithm>

namespace vh {

void RouteSearch::Begin(NodeGraphPtr graph, int start, int goal, int blocked) {
    graph_ = std::move(graph);
    start_ = start;
    goal_ = goal;
    blocked_ = blocked;
    expansions_ = 0;
    openCount_ = 0;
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
    const size_t n = graph_->nodes.size();
    if (stamp_.size() < n) {
        stamp_.resize(n, 0);
        state_.resize(n);
        g_.resize(n);
        h_.resize(n);
        f_.resize(n);
        parent_.resize(n);
        slot_.resize(n);
    }
    if (++stampNow_ == 0) {
        std::fill(stamp_.begin(), stamp_.end(), 0u);
        stampNow_ = 1;
    }
    done_ = false;
    current_ = start;
    Touch(start);
    g_[start] = 0.0f;
    h_[start] = 0.0f;
    f_[start] = 0.0f;
}

void RouteSearch::Touch(int id) {
    if (stamp_[id] == stampNow_)
        return;
    stamp_[id] = stampNow_;
    state_[id] = kUnassigned;
    parent_[id] = -1;
}

void RouteSearch::Expand() {
    const NodeTD& cur = graph_->nodes[current_];
    const Vector3 goalPos = graph_->nodes[goal_].pos;
    state_[current_] = kClose;
    const float g = g_[current_];
    for (size_t k = 0; k < cur.neighbourNode.size(); ++k) {
        const int n = cur.neighbourNode[k];
        const float c = cur.neighbourCost[k];
        Touch(n);
        if (state_[n] == kUnassigned) {
            g_[n] = g + c;
            h_[n] = Vector3::Distance(graph_->nodes[n].pos, goalPos);
            f_[n] = g_[n] + h_[n];
            parent_[n] = current_;
            if (Walkable(n)) {
                int slot;
                if (freeHead_ < freeSlots_.size()) {
                    slot = freeSlots_[freeHead_++];
                } else {
                    slot = slotCount_++;
                }
                state_[n] = kOpen;
                slot_[n] = slot;
                ++openCount_;
                heap_.push_back({KeyOf(f_[n], slot), n});
                std::push_heap(heap_.begin(), heap_.end(), Later{});
            }
        } else if (state_[n] == kOpen) {
            const float temp = g + c;
            if (temp < g_[n]) {
                parent_[n] = current_;
                g_[n] = temp;
                f_[n] = g_[n] + h_[n];
                // The old entry goes stale; the node keeps its slot.
                heap_.push_back({KeyOf(f_[n], slot_[n]), n});
                std::push_heap(heap_.begin(), heap_.end(), Later{});
            }
        }
    }
    if (openCount_ == 0) {
        done_ = true;
        return;
    }
    for (;;) {
        std::pop_heap(heap_.begin(), heap_.end(), Later{});
        const Entry e = heap_.back();
        heap_.pop_back();
        if (state_[e.node] != kOpen || static_cast<uint32_t>(e.key >> 32) != ScoreBits(f_[e.node]))
            continue;
        current_ = e.node;
        state_[e.node] = kClose;
        --openCount_;
        freeSlots_.push_back(static_cast<int>(static_cast<uint32_t>(e.key)));
        break;
    }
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
    for (int id = goal_; id != start_; id = parent_[id])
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

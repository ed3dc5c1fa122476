#include "building/RouteSearch.h"

#include <algorithm>
#include <limits>

namespace vh {

namespace {
constexpr float kClosedG = -std::numeric_limits<float>::infinity();
} // namespace

void RouteSearch::Begin(NodeGraphPtr graph, int start, int goal, int blocked) {
    graph_ = std::move(graph);
    start_ = start;
    goal_ = goal;
    blocked_ = blocked;
    expansions_ = 0;
    found_ = false;
    // Keys left over from a search that was not run to the end.
    std::fill(HeapBase(), HeapBase() + heapSize_, kNoKey);
    heapSize_ = 0;
    freeHead_ = 0;
    freeTail_ = 0;
    slotCount_ = 0;
    if (!graph_ || !graph_->Valid(start) || !graph_->Valid(goal)) {
        done_ = true;
        current_ = -1;
        return;
    }
    const size_t n = static_cast<size_t>(graph_->size());
    if (state_.size() < n) {
        state_.resize(n, NodeState{0, 0, 0.0f, 0.0f, 0});
        parent_.resize(n);
        slotNode_.resize(n);
        freeSlots_.resize(n); // a search closes each node once at most
    }
    if (++mark_ == 0) { // the marks wrapped: old ones could read as this search's
        for (NodeState& s : state_)
            s.mark = 0;
        mark_ = 1;
    }
    if (graph_->positionsVersion() != estimateVersion_ || goal != estimateGoal_) {
        if (++estimateMark_ == 0) {
            for (NodeState& s : state_)
                s.estimate = 0;
            estimateMark_ = 1;
        }
        estimateVersion_ = graph_->positionsVersion();
        estimateGoal_ = goal;
    }
    packed_ = graph_->size() <= kPackedNodes;
    prefetch_ = graph_->size() > kCachedNodes;
    columns_ = graph_->columns;
    lastNode_ = graph_->size() - 1;
    done_ = false;
    current_ = start;
    currentG_ = 0.0f;
    goalPos_ = graph_->Position(goal);
    state_[start] = NodeState{mark_, 0, kClosedG, 0.0f, 0};
}

namespace {

// `key` climbs from the hole at `i` to its place.
inline void SiftUp(uint64_t* h, size_t i, uint64_t key) {
    while (i > 0) {
        const size_t up = (i - 1) / 4;
        if (h[up] <= key)
            break;
        h[i] = h[up];
        i = up;
    }
    h[i] = key;
}

// The smallest of the four children that start at c, and where it is: picked without branches, as each
// comparison on the way down follows no pattern.
struct Least {
    uint64_t key;
    size_t at;
};
[[gnu::always_inline]] inline Least LeastOfFour(const uint64_t* h, size_t c) {
    const uint64_t k0 = h[c], k1 = h[c + 1], k2 = h[c + 2], k3 = h[c + 3];
    const size_t i01 = k1 < k0 ? c + 1 : c;
    const uint64_t m01 = k1 < k0 ? k1 : k0;
    const size_t i23 = k3 < k2 ? c + 3 : c + 2;
    const uint64_t m23 = k3 < k2 ? k3 : k2;
    return {m23 < m01 ? m23 : m01, m23 < m01 ? i23 : i01};
}

// `key` sinks from the top of the n keys at `h` and stops where it fits.
inline void SinkFromTop(uint64_t* h, size_t n, uint64_t key) {
    size_t i = 0;
    for (size_t c = 1; c < n; c = 4 * i + 1) {
        const Least least = LeastOfFour(h, c);
        if (key <= least.key)
            break;
        h[i] = least.key;
        i = least.at;
    }
    h[i] = key;
}

} // namespace

void RouteSearch::GrowHeap(size_t room) {
    std::vector<uint64_t> grown(std::max(room + kHeapSlack, 2 * heap_.size()), kNoKey);
    size_t pad = 0;
    while ((reinterpret_cast<uintptr_t>(grown.data() + pad + 1) & 31u) != 0)
        ++pad;
    if (!heap_.empty())
        std::copy(HeapBase(), HeapBase() + heapSize_, grown.begin() + static_cast<std::ptrdiff_t>(pad));
    heap_.swap(grown);
    heapPad_ = static_cast<uint32_t>(pad);
}

// The hole left at the top of the n keys at `h` runs down to a leaf along the smallest children, then `key`
// climbs from there: it usually belongs near the bottom.
inline void RefillTop(uint64_t* h, size_t n, uint64_t key) {
    size_t i = 0;
    for (size_t c = 1; c < n; c = 4 * i + 1) {
        const Least least = LeastOfFour(h, c);
        h[i] = least.key;
        i = least.at;
    }
    SiftUp(h, i, key);
}

// The next node's connections, the records of its neighbours and their positions are fetched while the
// heap work before it runs: that work ends on comparisons that follow no pattern, so the processor cannot
// run ahead into the next expansion on its own.
template <bool Packed>
[[gnu::always_inline]] inline void RouteSearch::Prefetch(const NodeGraph& graph, const NodeState* state,
                                                         uint64_t key) const {
    const int v = NodeOf<Packed>(key);
    // The rows above and below, kept inside the arrays.
    const int up = std::max(v - columns_, 0);
    const int down = std::min(v + columns_, lastNode_);
    const Vector3* pos = graph.positions();
    __builtin_prefetch(graph.LinkRoom(v));
    __builtin_prefetch(graph.linkCounts() + v);
    __builtin_prefetch(state + up);
    __builtin_prefetch(state + v);
    __builtin_prefetch(state + down);
    __builtin_prefetch(pos + up);
    __builtin_prefetch(pos + down);
    __builtin_prefetch(graph.walkableFlags() + up);
    __builtin_prefetch(graph.walkableFlags() + down);
}

template <bool Packed> void RouteSearch::Expand() {
    const NodeGraph& graph = *graph_;
    const Vector3* pos = graph.positions();
    const uint8_t* walkable = graph.walkableFlags();
    const NodeLink* link = graph.LinkRoom(current_);
    const size_t count = graph.linkCounts()[current_];
    const Vector3 goalPos = goalPos_;
    const uint16_t mark = mark_;
    const uint16_t estimateMark = estimateMark_;
    const int current = current_;
    const int blocked = blocked_;
    NodeState* state = state_.data();
    int* parent = parent_.data();
    const int* freeSlots = freeSlots_.data();
    const float g = currentG_;
    if (heap_.size() < heapSize_ + count + kHeapSlack)
        GrowHeap(heapSize_ + count);
    uint64_t* const h = HeapBase();
    // Unless a key of this expansion beats it, the top is the next node.
    const bool prefetch = prefetch_;
    if (prefetch && heapSize_ > 0)
        Prefetch<Packed>(graph, state, h[0]);
    // Counters in locals: the stores of keys and parents could otherwise alias them and force a reload
    // after every one.
    size_t size = heapSize_;
    int freeHead = freeHead_;
    // The best key of this expansion is held back from the heap: it is often the next one taken. Room for
    // the pushes and the kNoKey keys behind them was made above.
    uint64_t held = kNoKey;
    auto offer = [&](uint64_t key) {
        if (key < held) {
            if (held != kNoKey)
                SiftUp(h, size++, held);
            held = key;
        } else {
            SiftUp(h, size++, key);
        }
    };
    for (size_t k = 0; k < count; ++k) {
        const int n = link[k].node;
        const float cost = link[k].cost;
        NodeState& s = state[n];
        if (s.mark == mark) {
            // Never true for a closed node.
            const float temp = g + cost;
            if (temp < s.g) {
                parent[n] = current;
                s.g = temp;
                // The old key goes stale; the node keeps its slot.
                offer(KeyOf<Packed>(s.g + s.h, s.slot, n));
            }
        } else {
            // A node that cannot be walked is never opened, so nothing of it is kept.
            if (!walkable[n] || n == blocked)
                continue;
            int slot;
            if (freeHead < freeTail_) {
                slot = freeSlots[freeHead++];
            } else {
                slot = slotCount_++;
            }
            // Its connections are read when it is taken, usually soon.
            __builtin_prefetch(graph.LinkRoom(n));
            s.mark = mark;
            s.g = g + cost;
            if (s.estimate != estimateMark) {
                s.h = Vector3::Distance(pos[n], goalPos);
                s.estimate = estimateMark;
            }
            s.slot = slot;
            if (!Packed)
                slotNode_[slot] = n;
            parent[n] = current;
            offer(KeyOf<Packed>(s.g + s.h, slot, n));
        }
    }
    // The next node is the top (fetched above) or the held key.
    if (prefetch && held != kNoKey)
        Prefetch<Packed>(graph, state, held);
    // Every valid key is the held one or in the heap, and the top is the heap's least: a held key below
    // the top is taken as it is. Otherwise the top leaves, taken or stale, and the held key, if any,
    // fills its place in the same pass. The held key is this expansion's best, so it usually belongs near
    // the top and sinks from there; a key taken from the end belongs near the bottom and climbs. With
    // nothing open, the stale keys are all popped and no key is left.
    uint64_t key;
    for (;;) {
        if (size == 0 || held < h[0]) {
            key = held;
            break;
        }
        const uint64_t top = h[0];
        if (held != kNoKey) {
            SinkFromTop(h, size, held);
            held = kNoKey;
        } else {
            const uint64_t last = h[--size];
            h[size] = kNoKey;
            if (size > 0)
                RefillTop(h, size, last);
        }
        if (!Stale<Packed>(top)) {
            key = top;
            break;
        }
    }
    heapSize_ = size;
    freeHead_ = freeHead;
    if (key == kNoKey) {
        done_ = true;
        return;
    }
    const int slot = SlotOf<Packed>(key);
    current_ = NodeOf<Packed>(key);
    currentG_ = state[current_].g;
    state[current_].g = kClosedG;
    freeSlots_[freeTail_++] = slot;
}

void RouteSearch::Release() {
    graph_.reset();
    done_ = true;
}

RouteSearch::Progress RouteSearch::Step(int maxExpansions) {
    if (done_)
        return Progress::Done;
    int n = 0;
    while (current_ != goal_) {
        if (packed_)
            Expand<true>();
        else
            Expand<false>();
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
    if (!graph_)
        return out;
    for (int id : RouteNodes())
        out.push_back(graph_->Position(id));
    return out;
}

std::vector<int> ReferenceRouteSearch(const NodeGraph& graph, int start, int goal, int blocked, int* expansions) {
    enum { Unassigned, Open, Close };
    if (expansions)
        *expansions = 0;
    const int n = graph.size();
    if (!graph.Valid(start) || !graph.Valid(goal))
        return {};
    std::vector<int> state(n, Unassigned);
    std::vector<int> parent(n, -1);
    std::vector<float> g(n, 0.0f), h(n, 0.0f), f(n, 0.0f);
    std::vector<int> open(n, -1);
    std::vector<int> freed;
    int openCounter = 0;
    const Vector3 goalPos = graph.Position(goal);
    auto walkable = [&](int id) { return graph.Walkable(id) && id != blocked; };

    int current = start;
    int expanded = 0;
    while (current != goal) {
        if (expansions)
            *expansions = ++expanded;
        state[current] = Close;
        const std::span<const NodeLink> links = graph.Links(current);
        for (const NodeLink& link : links) {
            const int nb = link.node;
            const float c = link.cost;
            if (state[nb] == Unassigned) {
                g[nb] = g[current] + c;
                h[nb] = Vector3::Distance(graph.Position(nb), goalPos);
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
        for (const NodeLink& link : links) {
            const int nb = link.node;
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

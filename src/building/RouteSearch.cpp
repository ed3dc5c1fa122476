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
    openCount_ = 0;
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
        state_.resize(n, NodeState{0, 0.0f, 0.0f, 0});
        parent_.resize(n);
        slotNode_.resize(n);
        freeSlots_.resize(n); // a search closes each node once at most
    }
    if (++mark_ == 0) { // the marks wrapped: old ones could read as this search's
        for (NodeState& s : state_)
            s.mark = 0;
        mark_ = 1;
    }
    packed_ = graph_->size() <= kPackedNodes;
    done_ = false;
    current_ = start;
    currentG_ = 0.0f;
    goalPos_ = graph_->Position(goal);
    state_[start] = NodeState{mark_, kClosedG, 0.0f, 0};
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

// Room for the push and the kNoKey keys behind it was made before the expansion's pushes.
inline void RouteSearch::HeapPush(uint64_t* h, uint64_t key) {
    SiftUp(h, heapSize_++, key);
}

// The hole left at the top runs down to a leaf along the smallest children, then `key` climbs from there:
// it usually belongs near the bottom.
void RouteSearch::RefillTop(uint64_t* h, uint64_t key) {
    const size_t n = heapSize_;
    size_t i = 0;
    for (size_t c = 1; c < n; c = 4 * i + 1) {
        const Least least = LeastOfFour(h, c);
        h[i] = least.key;
        i = least.at;
    }
    SiftUp(h, i, key);
}

void RouteSearch::HeapPop(uint64_t* h) {
    const uint64_t last = h[--heapSize_];
    h[heapSize_] = kNoKey;
    if (heapSize_ > 0)
        RefillTop(h, last);
}

template <bool Packed> void RouteSearch::Expand() {
    const NodeGraph& graph = *graph_;
    const Vector3* pos = graph.positions();
    const uint8_t* walkable = graph.walkableFlags();
    const LinkRange range = graph.linkRanges()[current_];
    const NodeLink* link = graph.links() + range.first;
    const size_t count = static_cast<size_t>(range.count);
    const Vector3 goalPos = goalPos_;
    const uint32_t mark = mark_;
    NodeState* state = state_.data();
    const float g = currentG_;
    if (heap_.size() < heapSize_ + count + kHeapSlack)
        GrowHeap(heapSize_ + count);
    uint64_t* const h = HeapBase();
    // The best key of this expansion is held back from the heap: it is often the next one taken.
    uint64_t held = kNoKey;
    auto offer = [&](uint64_t key) {
        if (key < held) {
            if (held != kNoKey)
                HeapPush(h, held);
            held = key;
        } else {
            HeapPush(h, key);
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
                parent_[n] = current_;
                s.g = temp;
                // The old key goes stale; the node keeps its slot.
                offer(KeyOf<Packed>(s.g + s.h, s.slot, n));
            }
        } else {
            // A node that cannot be walked is never opened, so nothing of it is kept.
            if (!walkable[n] || n == blocked_)
                continue;
            int slot;
            if (freeHead_ < freeTail_) {
                slot = freeSlots_[freeHead_++];
            } else {
                slot = slotCount_++;
            }
            s.mark = mark;
            s.g = g + cost;
            s.h = Vector3::Distance(pos[n], goalPos);
            s.slot = slot;
            if (!Packed)
                slotNode_[slot] = n;
            parent_[n] = current_;
            ++openCount_;
            offer(KeyOf<Packed>(s.g + s.h, slot, n));
        }
    }
    if (openCount_ == 0) {
        done_ = true;
        return;
    }
    // Every valid key is the held one or in the heap, and the top is the heap's least: a held key below
    // the top is taken as it is. Otherwise the top leaves, taken or stale, and the held key, if any,
    // fills its place in the same pass. The held key is this expansion's best, so it usually belongs near
    // the top and sinks from there; a key taken from the end belongs near the bottom and climbs.
    uint64_t key;
    for (;;) {
        if (heapSize_ == 0 || held < h[0]) {
            key = held;
            break;
        }
        const uint64_t top = h[0];
        if (held != kNoKey) {
            SinkFromTop(h, heapSize_, held);
            held = kNoKey;
        } else {
            HeapPop(h);
        }
        if (!Stale<Packed>(top)) {
            key = top;
            break;
        }
    }
    const int slot = SlotOf<Packed>(key);
    current_ = NodeOf<Packed>(key);
    currentG_ = state[current_].g;
    state[current_].g = kClosedG;
    --openCount_;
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

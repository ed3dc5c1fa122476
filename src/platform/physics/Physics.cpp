// Bullet's dynamic box tree (btDbvt) holds the colliders; every answer is then decided by the exact tests of
// Geometry.h. Nothing of Bullet's pair machinery is used: pairs of solid colliders never matter (only a trigger
// reports contacts), so a collider's move costs a box check and, now and then, a new box in the sphere
// queries' grid; the tree catches up only when a cast or a trigger pass needs it, and trigger contacts are
// found by asking the tree around each trigger after the step.
#include "platform/physics/Physics.h"

#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/physics/Collider.h"
#include "platform/physics/SphereCollider.h"

#include <BulletCollision/BroadphaseCollision/btDbvt.h>
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

namespace vh {

namespace {

// Boxes in the tree are grown a little past the exact volume so float rounding never drops a candidate.
constexpr double kPadAbsolute = 1e-4;
constexpr double kPadRelative = 1e-5;
// A leaf's box is kept this much larger than its collider, so small moves need no tree update at all: a
// creep walking 5 units a second re-enters the tree about every tenth step. Answers do not depend on it (the
// exact test decides), only how many candidates a query tests.
constexpr btScalar kLeafMargin = 1.0f;
// A walking ball's new box reaches this far behind and beside it and this much further ahead, along its last
// move: a creep walking 5 units a second then leaves its box about every 40 steps instead of every 12, for a
// box of about the same area.
constexpr double kBallMargin = 0.5;
constexpr double kBallLead = 3.0;

btVector3 ToBt(geom::Vec v) {
    return {static_cast<btScalar>(v.x), static_cast<btScalar>(v.y), static_cast<btScalar>(v.z)};
}

bool IsFinite(geom::Vec v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

double PadFor(geom::Vec lo, geom::Vec hi) {
    // Chained rather than over a list: this runs for every moved collider in every step.
    const double m =
        std::max(std::max(std::max(std::abs(lo.x), std::abs(lo.y)), std::max(std::abs(lo.z), std::abs(hi.x))),
                 std::max(std::abs(hi.y), std::abs(hi.z)));
    return kPadAbsolute + kPadRelative * m;
}

// Most sphere-query candidates are balls (creeps): their test is written out inline rather than called.
[[gnu::always_inline]] inline bool TouchesSphere(const geom::Shape& s, const geom::Vec& c, double r) {
    if (s.kind == geom::ShapeKind::Sphere) {
        const double sum = s.radius + r;
        return geom::SqrLength(c - s.center) <= sum * sum;
    }
    return geom::OverlapsSphere(s, c, r);
}

Collider* ColliderOf(const btDbvtNode* leaf) {
    return static_cast<Collider*>(leaf->data);
}

struct Collector : btDbvt::ICollide {
    std::vector<Collider*>& out;
    explicit Collector(std::vector<Collider*>& o) : out(o) {}
    void Process(const btDbvtNode* leaf) override { out.push_back(ColliderOf(leaf)); }
};

// The padded box of a shape, or an empty box at the origin for one placed at a non-number position (it can
// never be touched; the tree itself stays sane).
btDbvtVolume VolumeOf(const geom::Shape& s) {
    geom::Aabb box = geom::BoundsOf(s);
    if (!IsFinite(box.min) || !IsFinite(box.max))
        box = {{}, {}};
    double pad = PadFor(box.min, box.max);
    geom::Vec grow{pad, pad, pad};
    return btDbvtVolume::FromMM(ToBt(box.min - grow), ToBt(box.max + grow));
}

// A float no further out than v, towards the middle of a range.
float RoundUp(double v) {
    const float f = static_cast<float>(v);
    return static_cast<double>(f) < v ? std::nextafter(f, std::numeric_limits<float>::infinity()) : f;
}
float RoundDown(double v) {
    const float f = static_cast<float>(v);
    return static_cast<double>(f) > v ? std::nextafter(f, -std::numeric_limits<float>::infinity()) : f;
}

// Sorts by entry number. A crowd in range (hundreds of creeps from a few cells) is sorted by the bytes of the
// numbers' distance from the lowest, low byte first: entry numbers of live colliders lie close together, so
// two or three passes do, where a comparison sort mispredicts a branch on about every other step. Numbers
// are unique, so the order is the comparison sort's.
void SortBySeq(std::vector<std::pair<uint64_t, Collider*>>& v, std::vector<std::pair<uint64_t, Collider*>>& spare) {
    constexpr size_t kRadixFrom = 64;
    if (v.size() < kRadixFrom) {
        std::sort(v.begin(), v.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        return;
    }
    uint64_t lo = v[0].first, hi = v[0].first;
    for (const auto& e : v) {
        lo = std::min(lo, e.first);
        hi = std::max(hi, e.first);
    }
    spare.resize(v.size());
    for (uint64_t span = hi - lo, shift = 0; shift == 0 || (span >> shift) != 0; shift += 8) {
        size_t start[257] = {};
        for (const auto& e : v)
            ++start[((e.first - lo) >> shift & 0xFF) + 1];
        for (int b = 0; b < 256; ++b)
            start[b + 1] += start[b];
        for (const auto& e : v)
            spare[start[(e.first - lo) >> shift & 0xFF]++] = e;
        v.swap(spare);
        if (shift == 56)
            break;
    }
}

bool ValidLayer(int layer) {
    return layer >= 0 && layer < 32;
}

// Sphere queries (every tower's target scan) walk a grid of padded boxes over x and z rather than the tree:
// the cells keep the boxes side by side, so a scan reads a few short arrays instead of chasing tree nodes. A
// padded box changes only when its collider leaves it; the tree's leaf is then given the same box later.
constexpr float kCellSize = 8.0f;
constexpr int kWide = -2;
constexpr int kCellClamp = 1 << 29;

// The cell column or row of a coordinate. Only its order matters for the search to be sound, and scaling by a
// power of two, floor and the clamp never reverse two coordinates: a box below another is never in a later cell.
int CellCoord(float v) {
    const float c = std::floor(v * (1.0f / kCellSize));
    if (c < -static_cast<float>(kCellClamp))
        return -kCellClamp;
    if (c > static_cast<float>(kCellClamp))
        return kCellClamp;
    return static_cast<int>(c);
}

uint64_t CellKey(int x, int z) {
    return static_cast<uint64_t>(static_cast<uint32_t>(x)) << 32 | static_cast<uint32_t>(z);
}

} // namespace

// Outside the unnamed namespace, since the collision world's own members hold these.
struct PhysicsGridEntry {
    btVector3 min, max;
    Collider* collider;
};
using GridEntry = PhysicsGridEntry;

namespace {

bool Touches(const GridEntry& e, const btVector3& lo, const btVector3& hi) {
    return e.min.x() <= hi.x() && e.max.x() >= lo.x() && e.min.y() <= hi.y() && e.max.y() >= lo.y() &&
           e.min.z() <= hi.z() && e.max.z() >= lo.z();
}

} // namespace

struct Physics::Impl {
    struct Grid {
        // Entries live in blocks of a pool shared by every cell, so a crowd walking into a cell, or into cells
        // nobody stood in before, takes blocks others gave back instead of allocating.
        static constexpr int kBlock = 16;
        struct Block {
            GridEntry entries[kBlock];
            int next = -1, prev = -1;
        };
        struct Cell {
            int x, z;
            int head = -1, tail = -1;
            int count = 0;
            // How far its boxes reach on x and z. It only grows while the cell holds boxes: a query whose box
            // starts beyond it passes the cell by (most often a cell of the column or row just below).
            float reachX = -std::numeric_limits<float>::infinity();
            float reachZ = -std::numeric_limits<float>::infinity();
        };
        std::vector<Cell> cells;
        std::vector<Block> blocks;
        int freeBlocks = -1;
        // A cell whose last box left is taken out of the table and its slot kept here for the next new cell,
        // so a crowd crossing a big map holds only the cells it stands in.
        std::vector<int> freeCells;
        size_t liveCells = 0;
        // Cells by key: open addressing over a power-of-two table, -1 where free.
        std::vector<int> table;
        std::vector<uint64_t> keys;
        // Boxes spanning more than two cells on x or z, or lying at no number: tested by every query.
        std::vector<GridEntry> wide;
        // The cells of a rectangle around where boxes have been, by column and row (-1 where none), so a
        // query reads one number per cell instead of probing the table. It grows to take in new cells up to
        // kDenseMost places; cells beyond it are found through the table, and while none lie beyond, a
        // query outside the rectangle looks nowhere.
        static constexpr int64_t kDenseMost = int64_t{1} << 16;
        std::vector<int> dense;
        int denseX = 0, denseZ = 0, denseW = 0, denseH = 0;
        size_t outsideCells = 0;

        Grid() {
            cells.reserve(1024);
            Grow(2048);
        }

        // Both halves of the key must reach the low bits the table is indexed by.
        static size_t Hash(uint64_t key) {
            key ^= key >> 33;
            key *= 0xFF51AFD7ED558CCDull;
            key ^= key >> 33;
            return static_cast<size_t>(key);
        }

        int Find(int x, int z) const {
            const uint64_t key = CellKey(x, z);
            const size_t mask = table.size() - 1;
            for (size_t i = Hash(key) & mask;; i = (i + 1) & mask) {
                if (table[i] < 0)
                    return -1;
                if (keys[i] == key)
                    return table[i];
            }
        }

        int FindOrAdd(int x, int z) {
            if (int found = Find(x, z); found >= 0)
                return found;
            if ((liveCells + 1) * 2 > table.size())
                Grow(table.size() * 2);
            int index;
            if (!freeCells.empty()) {
                index = freeCells.back();
                freeCells.pop_back();
                cells[static_cast<size_t>(index)] = {x, z};
            } else {
                index = static_cast<int>(cells.size());
                cells.push_back({x, z});
            }
            ++liveCells;
            Place(CellKey(x, z), index);
            Cover(x, z, index);
            return index;
        }

        // The place of a cell in the dense rectangle, or -1 outside it.
        int64_t DenseAt(int64_t x, int64_t z) const {
            const int64_t dx = x - denseX, dz = z - denseZ;
            if (dx < 0 || dz < 0 || dx >= denseW || dz >= denseH)
                return -1;
            return dx * denseH + dz;
        }

        // Enters a new cell in the dense rectangle, first growing it (with room to spare on the side that
        // grew, so a crowd walking on rebuilds it rarely) when that keeps it within bounds.
        void Cover(int x, int z, int index) {
            if (int64_t at = DenseAt(x, z); at >= 0) {
                dense[static_cast<size_t>(at)] = index;
                return;
            }
            int64_t x0 = x, z0 = z, x1 = x, z1 = z;
            if (denseW > 0) {
                x0 = std::min<int64_t>(x0, denseX);
                z0 = std::min<int64_t>(z0, denseZ);
                x1 = std::max<int64_t>(x1, int64_t{denseX} + denseW - 1);
                z1 = std::max<int64_t>(z1, int64_t{denseZ} + denseH - 1);
            }
            const int64_t spareX = std::max<int64_t>(4, (x1 - x0) / 2), spareZ = std::max<int64_t>(4, (z1 - z0) / 2);
            if (denseW == 0 || x < denseX)
                x0 -= spareX;
            if (denseW == 0 || x >= int64_t{denseX} + denseW)
                x1 += spareX;
            if (denseW == 0 || z < denseZ)
                z0 -= spareZ;
            if (denseW == 0 || z >= int64_t{denseZ} + denseH)
                z1 += spareZ;
            // The spare room must not push the rectangle past the clamped coordinates.
            x0 = std::max<int64_t>(x0, -kCellClamp);
            z0 = std::max<int64_t>(z0, -kCellClamp);
            x1 = std::min<int64_t>(x1, kCellClamp);
            z1 = std::min<int64_t>(z1, kCellClamp);
            if ((x1 - x0 + 1) * (z1 - z0 + 1) > kDenseMost) {
                ++outsideCells;
                return;
            }
            denseX = static_cast<int>(x0);
            denseZ = static_cast<int>(z0);
            denseW = static_cast<int>(x1 - x0 + 1);
            denseH = static_cast<int>(z1 - z0 + 1);
            dense.assign(static_cast<size_t>(denseW) * static_cast<size_t>(denseH), -1);
            outsideCells = 0;
            for (size_t i = 0; i < cells.size(); ++i) {
                const Cell& cell = cells[i];
                if (cell.count == 0 && static_cast<int>(i) != index)
                    continue;
                if (int64_t at = DenseAt(cell.x, cell.z); at >= 0)
                    dense[static_cast<size_t>(at)] = static_cast<int>(i);
                else
                    ++outsideCells;
            }
        }

        // Takes an empty cell out of the table. Later entries of its probe run move back into the gap, so
        // every lookup still stops at the first free slot.
        void Free(int index) {
            const Cell& cell = cells[static_cast<size_t>(index)];
            const size_t mask = table.size() - 1;
            size_t i = Hash(CellKey(cell.x, cell.z)) & mask;
            while (table[i] != index)
                i = (i + 1) & mask;
            for (size_t j = (i + 1) & mask; table[j] >= 0; j = (j + 1) & mask) {
                const size_t home = Hash(keys[j]) & mask;
                // An entry stays when its home lies cyclically after the gap and up to where it sits.
                const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
                if (stays)
                    continue;
                table[i] = table[j];
                keys[i] = keys[j];
                i = j;
            }
            table[i] = -1;
            if (int64_t at = DenseAt(cell.x, cell.z); at >= 0)
                dense[static_cast<size_t>(at)] = -1;
            else
                --outsideCells;
            freeCells.push_back(index);
            --liveCells;
        }

        void Place(uint64_t key, int index) {
            const size_t mask = table.size() - 1;
            size_t i = Hash(key) & mask;
            while (table[i] >= 0)
                i = (i + 1) & mask;
            table[i] = index;
            keys[i] = key;
        }

        void Grow(size_t size) {
            table.assign(size, -1);
            keys.assign(size, 0);
            for (size_t i = 0; i < cells.size(); ++i) {
                if (cells[i].count > 0)
                    Place(CellKey(cells[i].x, cells[i].z), static_cast<int>(i));
            }
        }

        int TakeBlock() {
            if (freeBlocks < 0) {
                blocks.emplace_back();
                return static_cast<int>(blocks.size()) - 1;
            }
            const int b = freeBlocks;
            freeBlocks = blocks[static_cast<size_t>(b)].next;
            return b;
        }

        GridEntry& At(int location) {
            return blocks[static_cast<size_t>(location / kBlock)].entries[location % kBlock];
        }
        const GridEntry& EntryOf(const Collider& c) {
            return c.gridCell_ == kWide ? wide[static_cast<size_t>(c.gridSlot_)] : At(c.gridSlot_);
        }

        void Insert(Collider& c, const btDbvtVolume& v) { Insert(c, v.Mins(), v.Maxs()); }
        void Insert(Collider& c, const btVector3& lo, const btVector3& hi);
        // Gives the collider a new box: in place when its low corner stays in the same cell (the cell's order
        // is kept), else out of its cell and into the new one.
        void Move(Collider& c, const btVector3& lo, const btVector3& hi);
        void Remove(Collider& c);
        // Hands every box of the cell that meets lo-hi to `visit`; true when `visit` asked to stop.
        template <typename Visit>
        bool VisitCell(const Cell& cell, const btVector3& lo, const btVector3& hi, Visit& visit) const {
            if (cell.reachX < lo.x() || cell.reachZ < lo.z())
                return false;
            int left = cell.count;
            for (int b = cell.head; b >= 0; b = blocks[static_cast<size_t>(b)].next) {
                const GridEntry* entries = blocks[static_cast<size_t>(b)].entries;
                const int n = std::min(left, kBlock);
                for (int i = 0; i < n; ++i) {
                    if (Touches(entries[i], lo, hi) && visit(entries[i].collider))
                        return true;
                }
                left -= n;
            }
            return false;
        }
        // Hands every box that meets lo-hi to `visit` (a collider at most once, in no set order) until it
        // returns true; true when it did.
        template <typename Visit> bool Collect(const btVector3& lo, const btVector3& hi, Visit&& visit) const {
            for (const GridEntry& e : wide) {
                if (Touches(e, lo, hi) && visit(e.collider))
                    return true;
            }
            // A box lies in the cell of its low corner and spans at most the next one, so a box that reaches
            // the query has its low corner at most one cell below the query's.
            const bool bounded =
                std::isfinite(lo.x()) && std::isfinite(lo.z()) && std::isfinite(hi.x()) && std::isfinite(hi.z());
            const int64_t x0 = bounded ? static_cast<int64_t>(CellCoord(lo.x())) - 1 : 0;
            const int64_t z0 = bounded ? static_cast<int64_t>(CellCoord(lo.z())) - 1 : 0;
            const int64_t x1 = bounded ? CellCoord(hi.x()) : 0;
            const int64_t z1 = bounded ? CellCoord(hi.z()) : 0;
            if (!bounded || (x1 - x0 + 1) * (z1 - z0 + 1) >= static_cast<int64_t>(liveCells)) {
                for (const Cell& cell : cells) {
                    if (VisitCell(cell, lo, hi, visit))
                        return true;
                }
                return false;
            }
            const int64_t denseTop = int64_t{denseZ} + denseH - 1;
            const int64_t za = std::max<int64_t>(z0, denseZ), zb = std::min(z1, denseTop);
            for (int64_t x = x0; x <= x1; ++x) {
                // The part of the column inside the dense rectangle is read from it, in one run.
                const int64_t column = x - denseX;
                const bool inside = column >= 0 && column < denseW && za <= zb;
                if (inside) {
                    const int64_t base = column * denseH - denseZ;
                    for (int64_t z = za; z <= zb; ++z) {
                        const int cell = dense[static_cast<size_t>(base + z)];
                        if (cell >= 0 && VisitCell(cells[static_cast<size_t>(cell)], lo, hi, visit))
                            return true;
                    }
                }
                if (outsideCells == 0)
                    continue;
                for (int64_t z = z0; z <= z1; ++z) {
                    if (inside && z >= za && z <= zb)
                        continue;
                    const int cell = Find(static_cast<int>(x), static_cast<int>(z));
                    if (cell >= 0 && VisitCell(cells[static_cast<size_t>(cell)], lo, hi, visit))
                        return true;
                }
            }
            return false;
        }
        // The padded box of a sphere query, whose colliders are handed to `visit` as Collect does.
        template <typename Visit> bool CollectSphere(const geom::Vec& c, double r, Visit&& visit) const {
            // An endless radius (a whole-map query) is allowed: the box is then unbounded and every test passes.
            const geom::Vec lo = c - geom::Vec{r, r, r}, hi = c + geom::Vec{r, r, r};
            const double pad = std::isfinite(r) ? PadFor(lo, hi) : 0.0;
            const geom::Vec grow{pad, pad, pad};
            return Collect(ToBt(lo - grow), ToBt(hi + grow), visit);
        }
    };

    btDbvt tree;
    Grid grid;
    btNodeStack stack;
    btAlignedObjectArray<const btDbvtNode*> rayStack;

    std::vector<Collider*> dirty;
    // Colliders that left their padded box since the tree last caught up: the grid has their new box, the
    // tree gets it only when a cast or a trigger pass needs the tree.
    std::vector<Collider*> treeStale;
    // Every trigger in the world; each knows its slot, so leaving is a swap with the last.
    std::vector<Collider*> triggers;
    uint64_t nextSeq = 1;
    struct Contact {
        uint64_t lo, hi;
        Collider* first;
        Collider* second;
    };
    // Trigger pairs (entry numbers, lower first) that overlapped after the last fixed step, sorted.
    std::vector<std::pair<uint64_t, uint64_t>> touching, previous;
    std::vector<Contact> now;
    uint32_t ignore[32] = {};
    int count = 0;
    std::vector<Collider*> scratch;
    std::vector<Collider*> around;
    // A sphere query's survivors with their entry numbers; queries never nest.
    std::vector<std::pair<uint64_t, Collider*>> kept, keptSpare;

    void RemoveDirty(Collider& c) {
        if (c.dirtySlot_ < 0)
            return;
        // The slot is left empty rather than closed up: a sync skips it, and the list is short-lived.
        dirty[static_cast<size_t>(c.dirtySlot_)] = nullptr;
        c.dirtySlot_ = -1;
    }
    void MarkTreeStale(Collider& c) {
        if (c.treeSlot_ >= 0)
            return;
        c.treeSlot_ = static_cast<int>(treeStale.size());
        treeStale.push_back(&c);
    }
    void RemoveTreeStale(Collider& c) {
        if (c.treeSlot_ < 0)
            return;
        treeStale[static_cast<size_t>(c.treeSlot_)] = nullptr;
        c.treeSlot_ = -1;
    }
    // Gives every leaf that lags its grid box that box.
    void CatchUpTree() {
        if (treeStale.empty())
            return;
        for (Collider* c : treeStale) {
            if (!c)
                continue;
            c->treeSlot_ = -1;
            const GridEntry& e = grid.EntryOf(*c);
            btDbvtVolume volume = btDbvtVolume::FromMM(e.min, e.max);
            tree.update(c->leaf_, volume);
        }
        treeStale.clear();
        tree.optimizeIncremental(1);
    }
    void AddTrigger(Collider& c) {
        c.triggerSlot_ = static_cast<int>(triggers.size());
        triggers.push_back(&c);
    }
    void RemoveTrigger(Collider& c) {
        if (c.triggerSlot_ < 0)
            return;
        Collider* last = triggers.back();
        triggers[static_cast<size_t>(c.triggerSlot_)] = last;
        last->triggerSlot_ = c.triggerSlot_;
        triggers.pop_back();
        c.triggerSlot_ = -1;
    }
    void CollectAround(const btDbvtVolume& volume, std::vector<Collider*>& out) {
        Collector collector(out);
        tree.collideTVNoStackAlloc(tree.m_root, volume, stack, collector);
    }
};

void Physics::Impl::Grid::Insert(Collider& c, const btVector3& lo, const btVector3& hi) {
    if (std::isfinite(lo.x()) && std::isfinite(lo.z()) && std::isfinite(hi.x()) && std::isfinite(hi.z())) {
        const int x = CellCoord(lo.x()), z = CellCoord(lo.z());
        if (CellCoord(hi.x()) - x <= 1 && CellCoord(hi.z()) - z <= 1) {
            const int index = FindOrAdd(x, z);
            if (cells[static_cast<size_t>(index)].count % kBlock == 0) {
                const int b = TakeBlock();
                Cell& cell = cells[static_cast<size_t>(index)];
                blocks[static_cast<size_t>(b)].next = -1;
                blocks[static_cast<size_t>(b)].prev = cell.tail;
                if (cell.tail >= 0)
                    blocks[static_cast<size_t>(cell.tail)].next = b;
                else
                    cell.head = b;
                cell.tail = b;
            }
            Cell& cell = cells[static_cast<size_t>(index)];
            const int location = cell.tail * kBlock + cell.count % kBlock;
            At(location) = {lo, hi, &c};
            ++cell.count;
            cell.reachX = std::max(cell.reachX, hi.x());
            cell.reachZ = std::max(cell.reachZ, hi.z());
            c.gridCell_ = index;
            c.gridSlot_ = location;
            return;
        }
    }
    c.gridCell_ = kWide;
    c.gridSlot_ = static_cast<int>(wide.size());
    wide.push_back({lo, hi, &c});
}

void Physics::Impl::Grid::Move(Collider& c, const btVector3& lo, const btVector3& hi) {
    if (c.gridCell_ >= 0 && std::isfinite(lo.x()) && std::isfinite(lo.z()) && std::isfinite(hi.x()) &&
        std::isfinite(hi.z())) {
        Cell& cell = cells[static_cast<size_t>(c.gridCell_)];
        const int x = CellCoord(lo.x()), z = CellCoord(lo.z());
        if (x == cell.x && z == cell.z && CellCoord(hi.x()) - x <= 1 && CellCoord(hi.z()) - z <= 1) {
            GridEntry& e = At(c.gridSlot_);
            e.min = lo;
            e.max = hi;
            cell.reachX = std::max(cell.reachX, hi.x());
            cell.reachZ = std::max(cell.reachZ, hi.z());
            return;
        }
    }
    Remove(c);
    Insert(c, lo, hi);
}

void Physics::Impl::Grid::Remove(Collider& c) {
    if (c.gridSlot_ < 0)
        return;
    if (c.gridCell_ == kWide) {
        const auto slot = static_cast<size_t>(c.gridSlot_);
        wide[slot] = wide.back();
        wide[slot].collider->gridSlot_ = c.gridSlot_;
        wide.pop_back();
    } else {
        // The cell's last entry fills the gap; a tail block left empty goes back to the pool.
        Cell& cell = cells[static_cast<size_t>(c.gridCell_)];
        const int last = cell.tail * kBlock + (cell.count - 1) % kBlock;
        At(c.gridSlot_) = At(last);
        At(c.gridSlot_).collider->gridSlot_ = c.gridSlot_;
        --cell.count;
        if (cell.count % kBlock == 0) {
            const int b = cell.tail;
            cell.tail = blocks[static_cast<size_t>(b)].prev;
            if (cell.tail >= 0)
                blocks[static_cast<size_t>(cell.tail)].next = -1;
            else
                cell.head = -1;
            blocks[static_cast<size_t>(b)].next = freeBlocks;
            freeBlocks = b;
        }
        if (cell.count == 0)
            Free(c.gridCell_);
    }
    c.gridCell_ = -1;
    c.gridSlot_ = -1;
}

Transform* RaycastHit::transform() const {
    return collider ? &collider->transform() : nullptr;
}

Physics::Physics() : impl_(std::make_unique<Impl>()) {}

Physics::~Physics() {
    // Colliders still in the world (only if the world is torn down oddly) must not point at a dead system.
    struct All : btDbvt::ICollide {
        std::vector<Collider*> found;
        void Process(const btDbvtNode* leaf) override { found.push_back(ColliderOf(leaf)); }
    } all;
    if (impl_->tree.m_root)
        btDbvt::enumLeaves(impl_->tree.m_root, all);
    for (Collider* collider : all.found)
        Remove(*collider);
}

Physics& Physics::Get(World& world) {
    if (Physics* existing = world.GetSystem<Physics>())
        return *existing;
    return world.AddSystem<Physics>();
}

int Physics::colliderCount() const {
    return impl_->count;
}

int Physics::waitingCount() const {
    return static_cast<int>(std::count_if(impl_->dirty.begin(), impl_->dirty.end(), [](Collider* c) { return c; }));
}

int Physics::gridCellCount() const {
    return static_cast<int>(impl_->grid.liveCells);
}

void Physics::Add(Collider& c) {
    if (c.leaf_)
        return;
    c.physics_ = this;
    c.entrySeq_ = impl_->nextSeq++;
    c.dirtySlot_ = -1;
    c.treeSlot_ = -1;
    c.shape_ = c.ComputeShape();
    btDbvtVolume volume = VolumeOf(c.shape_);
    volume.Expand(btVector3(kLeafMargin, kLeafMargin, kLeafMargin));
    // A new leaf finds its place by the others' boxes: left lagging (a crowd's leaves all where it was
    // spawned), the tree would grow into a chain and every insert would walk it.
    impl_->CatchUpTree();
    c.leaf_ = impl_->tree.insert(volume, &c);
    impl_->grid.Insert(c, volume);
    if (c.ball_) {
        c.ballTransform_ = &c.transform();
        c.ballPlain_ = false;
        FitBallRange(c);
    }
    if (c.isTrigger_)
        impl_->AddTrigger(c);
    c.transform().AddListener(&c);
    ++impl_->count;
}

void Physics::Remove(Collider& c) {
    if (!c.leaf_) {
        c.physics_ = nullptr;
        return;
    }
    c.transform().RemoveListener(&c);
    impl_->RemoveDirty(c);
    impl_->RemoveTreeStale(c);
    impl_->RemoveTrigger(c);
    impl_->grid.Remove(c);
    impl_->tree.remove(c.leaf_);
    c.leaf_ = nullptr;
    c.physics_ = nullptr;
    --impl_->count;
}

void Physics::MarkDirty(Collider& c) {
    // The sync finds out afresh; until then a move must not take the quick way.
    c.ballPlain_ = false;
    c.dirtySlot_ = static_cast<int>(impl_->dirty.size());
    impl_->dirty.push_back(&c);
}

void Physics::TriggerChanged(Collider& c) {
    if (c.isTrigger_)
        impl_->AddTrigger(c);
    else
        impl_->RemoveTrigger(c);
}

void Physics::SyncShapes() {
    // Moving one collider never marks another, so the list does not grow while it is walked.
    for (Collider* c : impl_->dirty) {
        if (!c)
            continue;
        c->dirtySlot_ = -1;
        if (c->ball_) {
            geom::Vec from;
            const BallRefresh refresh = RefreshBall(*c, from);
            if (refresh == BallRefresh::Kept)
                continue;
            if (refresh == BallRefresh::Moved) {
                ReboxBall(*c, from);
                continue;
            }
        }
        c->RefreshShape(c->shape_);
        UpdateBody(*c);
    }
    impl_->dirty.clear();
}

// The centres at which the ball's padded box (as VolumeOf makes it) stays inside its grid box: every
// coordinate of the unpadded box then lies within the grid box, which bounds the pad, and the float ends are
// rounded inwards. An empty range (a box too tight for the ball) only sends every move the long way.
void Physics::FitBallRange(Collider& c) {
    const GridEntry& e = impl_->grid.EntryOf(c);
    const double r = c.shape_.radius;
    double extent = 0.0;
    for (int i = 0; i < 3; ++i)
        extent = std::max({extent, std::abs(static_cast<double>(e.min[i])), std::abs(static_cast<double>(e.max[i]))});
    const double margin = r + kPadAbsolute + kPadRelative * extent * (1.0 + 1e-9);
    if (!std::isfinite(margin) || !std::isfinite(extent)) {
        c.ballReach_ = -1.0;
        return;
    }
    c.ballLow_ = {RoundUp(e.min.x() + margin), RoundUp(e.min.y() + margin), RoundUp(e.min.z() + margin)};
    c.ballHigh_ = {RoundDown(e.max.x() - margin), RoundDown(e.max.y() - margin), RoundDown(e.max.z() - margin)};
    c.ballReach_ = r;
}

Physics::BallRefresh Physics::RefreshBall(Collider& c, geom::Vec& from) {
    // A ball waits here only when a move took it out of its range or something else changed (a radius, a
    // scale, an offset, a parent); a move inside the range was written at the move. The volume is the general
    // path's (RefreshShape), written out.
    Vector3 p;
    double radius;
    c.ballPlain_ = c.PlainBall(*c.ballTransform_, p, radius);
    if (!c.ballPlain_)
        return BallRefresh::General;
    const bool kept = c.InBallRange(p, radius);
    geom::Shape& shape = c.shape_;
    if (!kept) {
        // A position at no number fails every comparison; it gets the general path's empty box.
        if ((p.x - p.x) + (p.y - p.y) + (p.z - p.z) != 0.0f)
            return BallRefresh::General;
        from = shape.center;
    }
    shape.kind = geom::ShapeKind::Sphere;
    shape.center = geom::Vec(p);
    shape.radius = radius;
    return kept ? BallRefresh::Kept : BallRefresh::Moved;
}

void Physics::ReboxBall(Collider& c, geom::Vec from) {
    // The padded box VolumeOf makes of a ball, written out.
    const geom::Shape& s = c.shape_;
    const geom::Vec r{s.radius, s.radius, s.radius};
    const geom::Vec lo = s.center - r, hi = s.center + r;
    const double pad = PadFor(lo, hi);
    const geom::Vec grow{pad, pad, pad};
    const btVector3 padLo = ToBt(lo - grow), padHi = ToBt(hi + grow);
    const GridEntry& e = impl_->grid.EntryOf(c);
    if (e.min.x() <= padLo.x() && e.min.y() <= padLo.y() && e.min.z() <= padLo.z() && e.max.x() >= padHi.x() &&
        e.max.y() >= padHi.y() && e.max.z() >= padHi.z()) {
        // Still inside, but grown past the radius its range was fitted for (a new radius or scale): without a
        // new range every later move would come this way.
        if (s.radius > c.ballReach_)
            FitBallRange(c);
        return;
    }
    // The new box leads along the last move (scaled by its largest axis, so a walk along one axis leads on
    // that axis alone). Only how many candidates a query meets depends on it, never an answer.
    const geom::Vec d = s.center - from;
    const double most = std::max({std::abs(d.x), std::abs(d.y), std::abs(d.z)});
    const double lead = most > 0.0 && std::isfinite(most) ? kBallLead / most : 0.0;
    btVector3 below, above;
    for (int i = 0; i < 3; ++i) {
        const double ahead = lead * d[i];
        below[i] = static_cast<btScalar>(kBallMargin + std::max(0.0, -ahead));
        above[i] = static_cast<btScalar>(kBallMargin + std::max(0.0, ahead));
    }
    impl_->grid.Move(c, padLo - below, padHi + above);
    impl_->MarkTreeStale(c);
    FitBallRange(c);
}

void Physics::SyncTransforms() {
    SyncShapes();
    impl_->CatchUpTree();
}

void Physics::UpdateBody(Collider& c) {
    btDbvtVolume volume = VolumeOf(c.shape_);
    // Most moves stay inside the padded box. The grid's copy of it is checked, so the tree is not touched.
    const GridEntry& e = impl_->grid.EntryOf(c);
    const btVector3 lo = volume.Mins(), hi = volume.Maxs();
    if (e.min.x() <= lo.x() && e.min.y() <= lo.y() && e.min.z() <= lo.z() && e.max.x() >= hi.x() &&
        e.max.y() >= hi.y() && e.max.z() >= hi.z())
        return;
    volume.Expand(btVector3(kLeafMargin, kLeafMargin, kLeafMargin));
    impl_->grid.Remove(c);
    impl_->grid.Insert(c, volume);
    impl_->MarkTreeStale(c);
    if (c.ball_)
        FitBallRange(c);
}

bool Physics::Cast(Vector3 origin, Vector3 direction, double inflate, float maxDistance, LayerMask mask,
                   RaycastHit& hit) {
    SyncTransforms();
    geom::Vec o(origin), d(direction);
    double len = std::sqrt(geom::SqrLength(d));
    if (impl_->count == 0 || !IsFinite(o) || !(len > 0.0) || !std::isfinite(len) || !(maxDistance >= 0.0f) ||
        !(inflate >= 0.0) || !std::isfinite(inflate))
        return false;
    d = d * (1.0 / len);
    double maxT = maxDistance;

    // An endless cast only needs to reach past the far side of everything in the tree.
    btVector3 worldMin(0, 0, 0), worldMax(0, 0, 0);
    if (impl_->tree.m_root) {
        worldMin = impl_->tree.m_root->volume.Mins();
        worldMax = impl_->tree.m_root->volume.Maxs();
    }
    double reach = 0.0;
    for (int i = 0; i < 3; ++i) {
        double far = std::max(std::abs(worldMin[i] - o[i]), std::abs(worldMax[i] - o[i]));
        reach += far * far;
    }
    double length = std::min(maxT, std::sqrt(reach) + inflate + 1.0);

    std::vector<Collider*>& candidates = impl_->scratch;
    candidates.clear();
    btVector3 from = ToBt(o), dir = ToBt(d);
    btVector3 inverse;
    unsigned int signs[3];
    for (int i = 0; i < 3; ++i) {
        inverse[i] = dir[i] == btScalar(0) ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
        signs[i] = inverse[i] < 0 ? 1u : 0u;
    }
    auto grow = static_cast<btScalar>(inflate + PadFor(o, o + d * length));
    Collector collector(candidates);
    impl_->tree.rayTestInternal(impl_->tree.m_root, from, ToBt(o + d * length), inverse, signs,
                                static_cast<btScalar>(length), btVector3(-grow, -grow, -grow),
                                btVector3(grow, grow, grow), impl_->rayStack, collector);

    Collider* best = nullptr;
    double bestT = 0.0;
    geom::Vec bestN;
    for (Collider* c : candidates) {
        if (!mask.Contains(c->sceneObject().layer))
            continue;
        double t;
        geom::Vec n;
        if (!geom::Cast(c->shape_, o, d, inflate, maxT, t, n))
            continue;
        if (!best || t < bestT || (t == bestT && c->entrySeq_ < best->entrySeq_)) {
            best = c;
            bestT = t;
            bestN = n;
        }
    }
    if (!best)
        return false;
    geom::Vec centre = o + d * bestT;
    hit.collider = best;
    hit.distance = static_cast<float>(bestT);
    hit.normal = bestN.ToVector3();
    hit.point = (inflate > 0.0 ? geom::ClosestPoint(best->shape_, centre) : centre).ToVector3();
    return true;
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, LayerMask mask) {
    return Cast(origin, direction, 0.0, maxDistance, mask, hit);
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, LayerMask mask) {
    RaycastHit unused;
    return Cast(origin, direction, 0.0, maxDistance, mask, unused);
}

bool Physics::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, LayerMask mask) {
    return Cast(ray.origin, ray.direction, 0.0, maxDistance, mask, hit);
}

bool Physics::Raycast(const Ray& ray, float maxDistance, LayerMask mask) {
    RaycastHit unused;
    return Cast(ray.origin, ray.direction, 0.0, maxDistance, mask, unused);
}

bool Physics::Linecast(Vector3 start, Vector3 end, RaycastHit& hit, LayerMask mask) {
    Vector3 d = end - start;
    return Cast(start, d, 0.0, d.magnitude(), mask, hit);
}

bool Physics::Linecast(Vector3 start, Vector3 end, LayerMask mask) {
    RaycastHit unused;
    return Linecast(start, end, unused, mask);
}

std::vector<Collider*> Physics::OverlapSphere(Vector3 center, float radius, LayerMask mask) {
    std::vector<Collider*> found;
    OverlapSphere(center, radius, mask, found);
    return found;
}

void Physics::OverlapSphere(Vector3 center, float radius, LayerMask mask, std::vector<Collider*>& found) {
    SyncShapes();
    found.clear();
    geom::Vec c(center);
    if (impl_->count == 0 || !IsFinite(c) || !(radius >= 0.0f))
        return;
    const double r = radius;
    // Candidates are tested as the grid hands them over (the test forced inline: a call per candidate cost
    // more than the test). The survivors are kept with their entry numbers, so the sort compares numbers
    // instead of reading colliders, and is skipped when they already come in entry order.
    std::vector<std::pair<uint64_t, Collider*>>& kept = impl_->kept;
    kept.clear();
    bool inOrder = true;
    impl_->grid.CollectSphere(
        c, r, [&](Collider * col) __attribute__((always_inline)) {
            // The layer first: near a tower most candidates are its neighbours, in range but on another layer.
            if (mask.Contains(col->sceneObject().layer) && TouchesSphere(col->shape_, c, r)) {
                if (!kept.empty() && kept.back().first > col->entrySeq_)
                    inOrder = false;
                kept.emplace_back(col->entrySeq_, col);
            }
            return false;
        });
    if (kept.empty())
        return;
    if (!inOrder)
        SortBySeq(kept, impl_->keptSpare);
    for (const auto& k : kept)
        found.push_back(k.second);
}

bool Physics::CheckSphere(Vector3 center, float radius, LayerMask mask) {
    // Whether anything is there needs neither the whole answer nor its order: the first survivor ends it.
    SyncShapes();
    const geom::Vec c(center);
    if (impl_->count == 0 || !IsFinite(c) || !(radius >= 0.0f))
        return false;
    // The same candidates and the same exact test as OverlapSphere.
    const double r = radius;
    return impl_->grid.CollectSphere(c, r, [&](Collider* col) {
        return mask.Contains(col->sceneObject().layer) && TouchesSphere(col->shape_, c, r);
    });
}

bool Physics::SphereCast(Vector3 origin, float radius, Vector3 direction, RaycastHit& hit, float maxDistance,
                         LayerMask mask) {
    return Cast(origin, direction, radius, maxDistance, mask, hit);
}

bool Physics::SphereCast(const Ray& ray, float radius, RaycastHit& hit, float maxDistance, LayerMask mask) {
    return Cast(ray.origin, ray.direction, radius, maxDistance, mask, hit);
}

void Physics::IgnoreLayerCollision(int layerA, int layerB, bool ignore) {
    if (!ValidLayer(layerA) || !ValidLayer(layerB)) {
        Log::Warning("IgnoreLayerCollision: layers must be 0 to 31, got " + std::to_string(layerA) + " and " +
                     std::to_string(layerB));
        return;
    }
    if (ignore) {
        impl_->ignore[layerA] |= 1u << layerB;
        impl_->ignore[layerB] |= 1u << layerA;
    } else {
        impl_->ignore[layerA] &= ~(1u << layerB);
        impl_->ignore[layerB] &= ~(1u << layerA);
    }
}

bool Physics::GetIgnoreLayerCollision(int layerA, int layerB) const {
    if (!ValidLayer(layerA) || !ValidLayer(layerB))
        return false;
    return (impl_->ignore[layerA] >> layerB & 1u) != 0;
}

void Physics::OnAfterFixedUpdate(World&) {
    Impl& m = *impl_;
    // Without triggers there are no contacts, and moved colliders wait for the next query.
    if (m.triggers.empty() && m.touching.empty())
        return;
    SyncTransforms();

    std::vector<Impl::Contact>& now = m.now;
    now.clear();
    for (Collider* trigger : m.triggers) {
        m.around.clear();
        m.CollectAround(trigger->leaf_->volume, m.around);
        for (Collider* other : m.around) {
            Collider* a = trigger;
            Collider* b = other;
            // Two triggers find each other twice; the one that entered first keeps the pair.
            if (b->isTrigger_ && b->entrySeq_ < a->entrySeq_)
                continue;
            // The colliders of one object never report contacts with each other.
            if (&a->sceneObject() == &b->sceneObject())
                continue;
            if (GetIgnoreLayerCollision(a->sceneObject().layer, b->sceneObject().layer))
                continue;
            if (!geom::Overlaps(a->shape_, b->shape_))
                continue;
            if (a->entrySeq_ > b->entrySeq_)
                std::swap(a, b);
            now.push_back({a->entrySeq_, b->entrySeq_, a, b});
        }
    }
    // Entry order makes the order of the calls independent of the tree's shape.
    std::sort(now.begin(), now.end(),
              [](const Impl::Contact& x, const Impl::Contact& y) { return x.lo != y.lo ? x.lo < y.lo : x.hi < y.hi; });

    m.previous.swap(m.touching);
    m.touching.clear();
    for (const Impl::Contact& c : now)
        m.touching.emplace_back(c.lo, c.hi);

    // Handlers may move, add or remove colliders, so the contacts are a copy they cannot disturb.
    for (size_t i = 0; i < now.size(); ++i) {
        const Impl::Contact c = now[i];
        if (std::binary_search(m.previous.begin(), m.previous.end(), std::make_pair(c.lo, c.hi)))
            continue;
        // A handler of an earlier contact may have switched one of these off; its entry number then changed.
        if (c.first->entrySeq_ != c.lo || c.second->entrySeq_ != c.hi || !c.first->isInWorld() ||
            !c.second->isInWorld())
            continue;
        DispatchTriggerEnter(*c.first, *c.second);
        DispatchTriggerEnter(*c.second, *c.first);
    }
}

void Physics::DispatchTriggerEnter(Collider& self, Collider& other) {
    SceneObject& object = self.sceneObject();
    // A handler may add components; the ones present when the contact began are told.
    std::vector<Component*> receivers;
    receivers.reserve(object.components().size());
    for (const auto& component : object.components())
        receivers.push_back(component.get());
    for (Component* component : receivers) {
        if (!object.activeInHierarchy())
            break;
        component->OnTriggerEnter(other);
    }
}

} // namespace vh

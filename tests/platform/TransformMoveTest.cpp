// A walker's position write (Transform::MoveTo) and its turning write (MoveAndTurnTo): the same placement as
// SetPosition (and SetRotation before it), and every listener of the transform and of its children told once,
// in the order they were added.
#include "platform/Mathf.h"
#include "platform/World.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vh {
namespace {

// Applies the same placement by two routes and compares the outcome bit for bit, together with the
// order in which listeners were told. For each case a builder sets up the same transform in four
// worlds: one takes MoveTo, one SetPosition, one MoveAndTurnTo, and one SetRotation followed by
// SetPosition. Listeners append their names to a journal held by the test, so a missing, doubled
// or misplaced notification shows up as a different list. The compared journals are cleared after
// building, so they hold the move alone.
class Told : public TransformListener {
public:
    // The journal is borrowed by pointer and must outlive any notification this listener may still
    // get.
    Told(std::string n, std::vector<std::string>& j) : name(std::move(n)), journal(&j) {}
    void OnTransformChanged(Transform&) override { journal->push_back(name); }
    std::string name;
    std::vector<std::string>* journal;
};

TEST(TransformMoveTest, MoveToPlacesLikeSetPositionAndTellsEveryListenerInOrder) {
    struct Case {
        const char* what;
        // Builds the moved transform's surroundings and its listeners; returns the transform to move.
        std::function<Transform*(World&, std::vector<std::unique_ptr<Told>>&, std::vector<std::string>&)> build;
        std::vector<std::string> told;
    };
    // The vector owns the listener while the transform gets a raw pointer to it. Holding it
    // through unique_ptr keeps that pointer valid when the vector grows.
    auto listen = [](Transform& t, const char* name, std::vector<std::unique_ptr<Told>>& keep,
                     std::vector<std::string>& journal) {
        keep.push_back(std::make_unique<Told>(name, journal));
        t.AddListener(keep.back().get());
        return keep.back().get();
    };
    const Case cases[] = {
        {"a root and nothing listening", [](World& w, auto&, auto&) { return &w.CreateObject("a")->transform(); }, {}},
        {"a root with one listener",
         [&](World& w, auto& keep, auto& j) {
             Transform* t = &w.CreateObject("a")->transform();
             listen(*t, "a", keep, j);
             return t;
         },
         {"a"}},
        {"a root with three listeners, the first taken out again",
         [&](World& w, auto& keep, auto& j) {
             Transform* t = &w.CreateObject("a")->transform();
             Told* first = listen(*t, "first", keep, j);
             listen(*t, "second", keep, j);
             listen(*t, "third", keep, j);
             // Taking out the first listener must keep the order of the rest, and one added
             // afterwards must go to the end: second, third, fourth.
             t->RemoveListener(first);
             listen(*t, "fourth", keep, j);
             return t;
         },
         {"second", "third", "fourth"}},
        {"a root whose child listens",
         [&](World& w, auto& keep, auto& j) {
             Transform* t = &w.CreateObject("a")->transform();
             listen(*t, "a", keep, j);
             SceneObject* child = w.CreateObject("child", t);
             // The offset makes the child's world position differ from the root's: after the plain
             // move to (1.5, 0.25, -4) it stands at (1.5, 1.25, -4).
             child->transform().SetLocalPosition({0, 1, 0});
             listen(child->transform(), "child", keep, j);
             return t;
         },
         {"a", "child"}},
        {"a child of a turned, scaled parent",
         [&](World& w, auto& keep, auto& j) {
             SceneObject* parent = w.CreateObject("parent");
             // With the parent moved, turned and scaled, world and local values differ, so a write
             // that stored the world position as the local one would fail the comparison.
             parent->transform().SetPositionAndRotation({3, 0, 1}, Quaternion::Euler(0, 90, 0));
             parent->transform().SetLocalScale({2, 2, 2});
             Transform* t = &w.CreateObject("a", &parent->transform())->transform();
             listen(*t, "a", keep, j);
             return t;
         },
         {"a"}},
    };
    // Placement to the bit: world and local position and rotation, and those of the first child.
    auto bits = [](const Transform& t) {
        // Yields 14 values per transform, 28 with a child. Comparing bit patterns allows no
        // tolerance and even tells 0.0 from -0.0.
        std::vector<uint32_t> b;
        auto add = [&](const Transform& u) {
            const Vector3 p = u.position(), lp = u.localPosition();
            const Quaternion q = u.rotation(), lq = u.localRotation();
            for (float f : {p.x, p.y, p.z, lp.x, lp.y, lp.z, q.x, q.y, q.z, q.w, lq.x, lq.y, lq.z, lq.w})
                b.push_back(Mathf::FloatBits(f));
        };
        add(t);
        if (t.childCount() > 0)
            add(*t.GetChild(0));
        return b;
    };
    const Vector3 to{1.5f, 0.25f, -4};
    // The squares add up to 0.7525, which gives a length of about 0.87.
    const Quaternion turned{0.1f, 0.7f, -0.05f, 0.5f}; // not of unit length: the write normalises it
    for (const Case& k : cases) {
        World moved, set, turnedWorld, turnedSet;
        std::vector<std::unique_ptr<Told>> keepMoved, keepSet, keepTurned, keepTurnedSet;
        std::vector<std::string> toldMoved, toldSet, toldTurned, toldTurnedSet;
        Transform* a = k.build(moved, keepMoved, toldMoved);
        Transform* b = k.build(set, keepSet, toldSet);
        Transform* c = k.build(turnedWorld, keepTurned, toldTurned);
        Transform* d = k.build(turnedSet, keepTurnedSet, toldTurnedSet);
        toldMoved.clear();
        toldSet.clear();
        toldTurned.clear();
        a->MoveTo(to);
        b->SetPosition(to);
        EXPECT_EQ(bits(*a), bits(*b)) << k.what;
        EXPECT_EQ(toldMoved, k.told) << k.what;
        EXPECT_EQ(toldSet, k.told) << k.what;

        c->MoveAndTurnTo(to, turned);
        // Rotation first, then position: this two-step write is the reference for the placement
        // alone, so its journal is not compared.
        d->SetRotation(turned);
        d->SetPosition(to);
        EXPECT_EQ(bits(*c), bits(*d)) << "turning, " << k.what;
        EXPECT_EQ(toldTurned, k.told) << "turning tells each listener once, " << k.what;
    }
}

} // namespace
} // namespace vh

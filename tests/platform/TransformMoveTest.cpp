// A walker's position write (Transform::MoveTo): the same placement as SetPosition, and every listener of the
// transform and of its children told, in the order they were added.
#include "platform/World.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vh {
namespace {

class Told : public TransformListener {
public:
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
             child->transform().SetLocalPosition({0, 1, 0});
             listen(child->transform(), "child", keep, j);
             return t;
         },
         {"a", "child"}},
        {"a child of a turned, scaled parent",
         [&](World& w, auto& keep, auto& j) {
             SceneObject* parent = w.CreateObject("parent");
             parent->transform().SetPositionAndRotation({3, 0, 1}, Quaternion::Euler(0, 90, 0));
             parent->transform().SetLocalScale({2, 2, 2});
             Transform* t = &w.CreateObject("a", &parent->transform())->transform();
             listen(*t, "a", keep, j);
             return t;
         },
         {"a"}},
    };
    for (const Case& k : cases) {
        World moved, set;
        std::vector<std::unique_ptr<Told>> keepMoved, keepSet;
        std::vector<std::string> toldMoved, toldSet;
        Transform* a = k.build(moved, keepMoved, toldMoved);
        Transform* b = k.build(set, keepSet, toldSet);
        toldMoved.clear();
        toldSet.clear();
        a->MoveTo({1.5f, 0.25f, -4});
        b->SetPosition({1.5f, 0.25f, -4});
        EXPECT_EQ(a->position(), b->position()) << k.what;
        EXPECT_EQ(a->localPosition(), b->localPosition()) << k.what;
        if (a->childCount() > 0) {
            EXPECT_EQ(a->GetChild(0)->position(), b->GetChild(0)->position()) << k.what;
        }
        EXPECT_EQ(toldMoved, k.told) << k.what;
        EXPECT_EQ(toldSet, k.told) << k.what;
    }
}

} // namespace
} // namespace vh

// Routes, creep templates and a stand-in walkable platform for route, creep and spawner tests.
#pragma once

#include "core/GameControl.h"
#include "core/Kelvo.h"
#include "core/ObjectPoolManager.h"
#include "support/GameWorld.h"
#include "units/UnitCreep.h"
#include "waves/PathTD.h"
#include "waves/SpawnManager.h"
#include "waves/SubPath.h"
#include "waves/WalkablePlatform.h"

#include <deque>
#include <functional>
#include <gtest/gtest.h>
#include <initializer_list>
#include <memory>

namespace vh {

namespace test {

// A walkable platform whose grid is a list of nodes and whose route searches answer when the test says so.
class FakePlatform : public WalkablePlatform {
public:
    std::vector<SubPath> subPathList;
    // The grid is a list of positions; a node handle is the address of its position (the route code only
    // hands node handles back to the platform).
    std::vector<std::unique_ptr<Vector3>> nodes;
    struct Request {
        NodeTD* start;
        NodeTD* end;
        RouteFoundCallback callback;
    };
    std::deque<Request> requests;
    float gridSize = 1.0f;

    int AddSubPath(PathTD& path, int wpID, Transform* startP, Transform* endP) override {
        subPathList.emplace_back(path, wpID, startP, endP);
        return static_cast<int>(subPathList.size()) - 1;
    }
    SubPath* GetSubPath(int ID) override {
        return ID >= 0 && ID < static_cast<int>(subPathList.size()) ? &subPathList[static_cast<size_t>(ID)] : nullptr;
    }
    NodeTD* GetNearestNode(Vector3 point) override {
        Vector3* best = nullptr;
        for (auto& n : nodes) {
            if (!best || Vector3::Distance(*n, point) < Vector3::Distance(*best, point))
                best = n.get();
        }
        return Node(best);
    }
    Vector3 GetNodePosition(const NodeTD& node) const override { return *reinterpret_cast<const Vector3*>(&node); }
    static NodeTD* Node(Vector3* p) { return reinterpret_cast<NodeTD*>(p); }
    void GetPath(NodeTD* startN, NodeTD* endN, RouteFoundCallback callBackFunc) override {
        requests.push_back({startN, endN, std::move(callBackFunc)});
    }
    std::vector<Vector3> SmoothPath(std::vector<Vector3> p) override { return p; }
    float GetGridSize() const override { return gridSize; }

    // Answers the oldest request with `route`.
    void Answer(std::vector<Vector3> route) {
        ASSERT_FALSE(requests.empty());
        Request r = std::move(requests.front());
        requests.pop_front();
        r.callback(std::move(route));
    }
};

struct WaveFixture : ::testing::Test {
    GameWorld g;

    void SetUp() override {
        g.world.CreateScene("Level");
        ObjectPoolManager::Init();
    }

    Transform* Waypoint(Vector3 p, const char* name = "wp") {
        SceneObject* o = g.world.CreateObject(name);
        o->transform().SetPosition(p);
        return &o->transform();
    }
    Transform* CurveWaypoint(std::vector<Vector3> points) {
        SceneObject* o = g.world.CreateObject("curve", nullptr, Creation::Dormant);
        o->AddComponent<WPSubPath>()->posList = std::move(points);
        g.world.Wake(*o);
        return &o->transform();
    }
    FakePlatform* Platform(Vector3 p, std::initializer_list<Vector3> nodePositions) {
        SceneObject* o = g.world.CreateObject("platform", nullptr, Creation::Dormant);
        o->layer = Kelvo::GetLayerPlatform();
        o->transform().SetPosition(p);
        FakePlatform* f = o->AddComponent<FakePlatform>();
        for (Vector3 n : nodePositions)
            f->nodes.push_back(std::make_unique<Vector3>(n));
        g.world.Wake(*o);
        return f;
    }
    // A route over the given waypoints, brought up like the controller does; not drawn unless asked.
    PathTD* Route(std::vector<Transform*> wps, const std::function<void(PathTD&)>& author = {},
                  const char* name = "route") {
        SceneObject* o = g.world.CreateObject(name, nullptr, Creation::Dormant);
        PathTD* p = o->AddComponent<PathTD>();
        p->createPathLine = false;
        p->dynamicOffset = 0.0f;
        for (Transform* t : wps)
            p->wpList.emplace_back(t);
        if (author)
            author(*p);
        g.world.Wake(*o);
        p->Init();
        return p;
    }
    PathTD* Straight(std::initializer_list<Vector3> points, const std::function<void(PathTD&)>& author = {},
                     const char* name = "route") {
        std::vector<Transform*> wps;
        for (Vector3 v : points)
            wps.push_back(Waypoint(v));
        return Route(wps, author, name);
    }
    // A dormant creep template, as a loaded prefab is.
    UnitCreep* Template(const std::function<void(UnitCreep&)>& author = {}, const char* name = "Creep") {
        SceneObject* o = g.world.CreateObject(name, nullptr, Creation::Dormant);
        UnitCreep* c = o->AddComponent<UnitCreep>();
        c->stats = {UnitStat{}};
        if (author)
            author(*c);
        return c;
    }
    // A live creep put on `route` by hand.
    UnitCreep* Walker(PathTD* route, const std::function<void(UnitCreep&)>& author = {}) {
        SceneObject* o = g.world.CreateObject("walker", nullptr, Creation::Dormant);
        UnitCreep* c = o->AddComponent<UnitCreep>();
        c->stats = {UnitStat{}};
        if (author)
            author(*c);
        o->transform().SetPosition(route->GetSpawnPoint());
        g.world.Wake(*o);
        c->Init(route, 0, 0, nullptr);
        return c;
    }
    void Run(float seconds) { g.Run(seconds); }
    void Steps(int n) {
        for (int i = 0; i < n; ++i)
            g.world.StepFrame(g.world.time.fixedDeltaTime);
    }
};

} // namespace test
} // namespace vh

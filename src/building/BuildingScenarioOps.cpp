// Scenario operations and queries of building: placing, upgrading, selling, selecting and turning towers,
// and reading platforms' routes.
#include "building/BuildManager.h"
#include "building/PlatformTD.h"
#include "core/GameControl.h"
#include "core/ScenarioRegistry.h"
#include "platform/World.h"
#include "units/UnitTower.h"

namespace vh {

namespace {

// Placed towers by instance number (1 = the first placed).
UnitTower* TowerByInstance(int id) {
    // Without a current world there are no towers to search, so the lookup finds nothing and
    // ArgTower turns that into its error.
    World* w = World::Current();
    if (!w)
        return nullptr;
    // Samples and destroyed towers are passed over even when their number matches, so an operation
    // never gets hold of one of them. The scene is searched afresh on each call and no tower
    // pointer is kept between operations.
    for (UnitTower* t : w->FindObjectsOfType<UnitTower>())
        if (!t->isSampleTower && !t->IsDestroyed() && t->instanceID == id)
            return t;
    return nullptr;
}

// Fails in two ways: an argument that is no integer passes on ArgInt's error, and a number no
// placed tower has gives the error below. A successful result is therefore never null, which is
// why the operations call methods on it without a test.
ErrorOr<UnitTower*> ArgTower(const Json& args, size_t i) {
    const int id = VH_TRY(ArgInt(args, i));
    if (UnitTower* t = TowerByInstance(id))
        return t;
    return Error{"no tower with instance number " + std::to_string(id)};
}

// The object's name must match exactly, and the first platform found wins when two share a name. A
// missing world ends in the same error as an unknown name. As with ArgTower, a successful result
// is never null.
ErrorOr<PlatformTD*> ArgPlatform(const Json& args, size_t i) {
    const std::string name = VH_TRY(ArgString(args, i));
    World* w = World::Current();
    if (w)
        for (PlatformTD* p : w->FindObjectsOfType<PlatformTD>())
            if (p->sceneObject().name == name)
                return p;
    return Error{"no platform named \"" + name + "\""};
}

// Each point becomes an [x, y, z] array, in route order. An empty route gives an empty array, not
// null, so a scenario can tell "no route" by its length.
Json Points(const std::vector<Vector3>& route) {
    Json out = Json::array();
    for (Vector3 p : route)
        out.push_back(Json::array({p.x, p.y, p.z}));
    return out;
}

// Scenarios compare these words, so they don't depend on the enum's numeric values. The switch has
// no default, which lets a compiler warn when a new status lacks a case; a value outside the
// listed ones falls through to "?".
const char* StatusName(_TileStatus s) {
    switch (s) {
    case _TileStatus::NoPlatform:
        return "NoPlatform";
    case _TileStatus::Available:
        return "Available";
    case _TileStatus::Unavailable:
        return "Unavailable";
    case _TileStatus::Blocked:
        return "Blocked";
    case _TileStatus::NotInBuildPhase:
        return "NotInBuildPhase";
    }
    return "?";
}

} // namespace

// The handlers written out here share one shape: ArgCount checks the number of arguments before
// one is indexed, the Arg functions convert them, and VH_TRY leaves the handler with the first
// error. The game call thus runs only once its arguments are complete. Keep that order when adding
// an entry, since args[0] or args.size() tests rely on the count.
void RegisterBuildingScenarioOps(ScenarioRegistry& r) {
    // [listIndex or tower name, screenX, screenY] -> message ("" = built) and the new tower's instance
    // number. A name finds the tower wherever the level's build list puts it.
    r.AddOperation(
        "BuildManager.BuildTower",
        [](const Json& args) -> ErrorOr<Json> {
            VH_TRY(ArgCount(args, 3, 3));
            // Stays negative until a name matches, which both ends the search loop and marks a
            // failed search afterwards.
            int index = -1;
            if (args[0].is_string()) {
                const std::vector<UnitTower*> list = BuildManager::GetTowerList();
                // The list can hold null entries, which are skipped but still counted. With [null,
                // "Gun", "Gun"], the name "Gun" gives index 1: entry 0 is passed over, entry 1
                // matches, and index < 0 then stops the loop before the second "Gun".
                for (size_t i = 0; i < list.size() && index < 0; ++i)
                    if (list[i] && list[i]->unitName == args[0].get<std::string>())
                        index = static_cast<int>(i);
                // An unknown name fails the whole operation, whereas a refusal by
                // BuildManager::BuildTower comes back as the message of an ordinary result.
                if (index < 0)
                    return MakeError("no tower named '" + args[0].get<std::string>() + "' in the build list");
            } else {
                index = VH_TRY(ArgInt(args, 0));
            }
            const Vector3 pointer{VH_TRY(ArgFloat(args, 1)), VH_TRY(ArgFloat(args, 2)), 0.0f};
            // The check's result goes straight into the build, so the tower is placed from the
            // same BuildInfo that judged the point.
            const BuildInfo info = BuildManager::CheckBuildPoint(pointer, -1);
            const std::string msg = BuildManager::BuildTower(index, info);
            // Asked only after an empty message, because after a refusal the last built tower
            // could be one from an earlier build. If tower 1 stands and a second build is refused,
            // the result is the reason with tower -1, not 1.
            UnitTower* built = msg.empty() ? BuildManager::LastBuiltTower() : nullptr;
            return Json{{"message", msg}, {"tower", built ? built->instanceID : -1}};
        },
        "[listIndex or towerName, screenX, screenY]");
    // [screenX, screenY, towerPrefabID] -> the tile status and centre.
    r.AddQuery(
        "BuildManager.CheckBuildPoint",
        [](const Json& args) -> ErrorOr<Json> {
            VH_TRY(ArgCount(args, 2, 3));
            const Vector3 pointer{VH_TRY(ArgFloat(args, 0)), VH_TRY(ArgFloat(args, 1)), 0.0f};
            // Left out, the ID is -1, the value the build operation above also passes, so a query
            // with two arguments checks the point just as that operation does.
            const int towerID = args.size() > 2 ? VH_TRY(ArgInt(args, 2)) : -1;
            const BuildInfo info = BuildManager::CheckBuildPoint(pointer, towerID);
            return Json{{"status", StatusName(info.status)},
                        {"position", Json::array({info.position.x, info.position.y, info.position.z})}};
        },
        "[screenX, screenY, towerPrefabID = -1]");
    r.AddOperation(
        "UnitTower.Upgrade",
        [](const Json& args) -> ErrorOr<Json> {
            VH_TRY(ArgCount(args, 1, 2));
            UnitTower* t = VH_TRY(ArgTower(args, 0));
            // A call with the tower alone takes choice 0. Whatever Upgrade returns is handed back
            // as the operation's result.
            const int choice = args.size() > 1 ? VH_TRY(ArgInt(args, 1)) : 0;
            return Json(t->Upgrade(choice));
        },
        "[towerInstance, choice = 0]");
    r.AddOperation(
        "UnitTower.Sell",
        [](const Json& args) -> ErrorOr<Json> {
            VH_TRY(ArgCount(args, 1, 1));
            // The tower isn't used again after Sell, and the result is an empty Json: success
            // shows only in the absence of an error.
            VH_TRY(ArgTower(args, 0))->Sell();
            return Json();
        },
        "[towerInstance]");
    r.AddOperation(
        "GameControl.SelectTower",
        [](const Json& args) -> ErrorOr<Json> {
            VH_TRY(ArgCount(args, 1, 1));
            GameControl::SelectTower(VH_TRY(ArgTower(args, 0)));
            return Json();
        },
        "[towerInstance]");
    r.AddOperation(
        "UnitTower.ChangeScanAngle",
        [](const Json& args) -> ErrorOr<Json> {
            VH_TRY(ArgCount(args, 2, 2));
            UnitTower* t = VH_TRY(ArgTower(args, 0));
            // Both arguments are converted before the tower is turned, so an angle that is no
            // integer leaves it as it was.
            t->ChangeScanAngle(VH_TRY(ArgInt(args, 1)));
            return Json();
        },
        "[towerInstance, angle]");
    r.AddQuery("BuildManager.GetTowerCount", [](const Json& args) -> ErrorOr<Json> {
        VH_TRY(ArgCount(args, 0, 0));
        return Json(BuildManager::GetTowerCount());
    });
    // [platformName, crossingIndex] -> the crossing's current route.
    r.AddQuery(
        "PlatformTD.GetSubPathPath",
        [](const Json& args) -> ErrorOr<Json> {
            VH_TRY(ArgCount(args, 2, 2));
            PlatformTD* p = VH_TRY(ArgPlatform(args, 0));
            // The index is the platform's own, as returned by the "PlatformTD.AddSubPath"
            // operation. It isn't the ID that PlatformRoutes::AddSubPath returns, which counts
            // that component's list.
            return Points(p->GetSubPathPath(VH_TRY(ArgInt(args, 1))));
        },
        "[platformName, crossingIndex]");
    // [platformName, waypointBefore, waypointAfter] -> the crossing's index; stands in for a route that
    // crosses the platform.
    r.AddOperation(
        "PlatformTD.AddSubPath",
        [](const Json& args) -> ErrorOr<Json> {
            VH_TRY(ArgCount(args, 3, 3));
            PlatformTD* p = VH_TRY(ArgPlatform(args, 0));
            World* w = World::Current();
            SceneObject* a = w ? w->FindObject(VH_TRY(ArgString(args, 1))) : nullptr;
            SceneObject* b = w ? w->FindObject(VH_TRY(ArgString(args, 2))) : nullptr;
            // Covers a missing world as well as an unknown name, and must come before the
            // transforms are taken from the two objects.
            if (!a || !b)
                return Error{"no waypoint objects with those names"};
            // The crossing belongs to no PathTD, hence the null path. Being added on the platform
            // directly, it gets no entry in PlatformRoutes, so its route is read through the
            // platform's GetSubPathPath.
            return Json(p->AddSubPath(nullptr, 1, &a->transform(), &b->transform()));
        },
        "[platformName, waypointBefore, waypointAfter]");
    r.AddQuery(
        "UnitTower.GetValue",
        [](const Json& args) -> ErrorOr<Json> {
            VH_TRY(ArgCount(args, 1, 1));
            return Json(VH_TRY(ArgTower(args, 0))->GetValue());
        },
        "[towerInstance]");

    // These are registered straight from the functions through Call, with no handler of their own
    // and no usage text.
    r.AddQuery("BuildManager.UseDragNDrop", Call(&BuildManager::UseDragNDrop));
    r.AddQuery("BuildManager.GetGridSize", Call(&BuildManager::GetGridSize));
    r.AddQuery("BuildManager.GetTowerListCount", Call(&BuildManager::GetTowerListCount));
    r.AddQuery("BuildManager.InDragNDrop", Call(&BuildManager::InDragNDrop));
    // The towers the build bar offers, by list index: name, prefab ID and the build cost.
    r.AddQuery("BuildManager.GetTowerList", NoArgs([] {
                   Json out = Json::array();
                   for (UnitTower* t : BuildManager::GetTowerList()) {
                       // A null entry is written as null instead of being dropped, so a position
                       // in the output equals the list index the build operation takes. For [A,
                       // null, C], C stays at 2; without the null it would move to 1 and the index
                       // would pick the wrong entry.
                       if (!t) {
                           out.push_back(nullptr);
                           continue;
                       }
                       // "unitName" is the text the build operation matches a name against; "name"
                       // is the scene object's and may differ from it.
                       out.push_back({{"name", t->sceneObject().name},
                                      {"unitName", t->unitName},
                                      {"prefabID", t->prefabID},
                                      {"cost", t->GetCost()}});
                   }
                   return out;
               }));
    // [listIndex] -> "" when dragging began, or the reason it did not.
    r.AddOperation(
        "BuildManager.StartDragNDrop",
        [](const Json& args) -> ErrorOr<Json> {
            VH_TRY(ArgCount(args, 1, 1));
            return Json(BuildManager::StartDragNDrop(VH_TRY(ArgInt(args, 0))));
        },
        "[listIndex]");
    r.AddOperation(
        "BuildManager.ShowSampleTower",
        [](const Json& args) -> ErrorOr<Json> {
            VH_TRY(ArgCount(args, 3, 3));
            const int index = VH_TRY(ArgInt(args, 0));
            const Vector3 pointer{VH_TRY(ArgFloat(args, 1)), VH_TRY(ArgFloat(args, 2)), 0.0f};
            // The point is checked first and the sample is shown from that result, the same two
            // steps as in the build operation, with -1 as the tower ID here too.
            BuildManager::ShowSampleTower(index, BuildManager::CheckBuildPoint(pointer, -1));
            return Json();
        },
        "[listIndex or towerName, screenX, screenY]");
    r.AddOperation("BuildManager.ClearSampleTower", Call(&BuildManager::ClearSampleTower));
    r.AddOperation(
        "BuildManager.SetTileIndicator",
        [](const Json& args) -> ErrorOr<Json> {
            VH_TRY(ArgCount(args, 2, 2));
            // The pointer is a screen position given as x and y, with z held at 0 as in the other
            // pointer operations.
            BuildManager::SetTileIndicator(Vector3(VH_TRY(ArgFloat(args, 0)), VH_TRY(ArgFloat(args, 1)), 0.0f));
            return Json();
        },
        "[screenX, screenY]");
    r.AddQuery(
        "UnitTower.GetLevel",
        [](const Json& args) -> ErrorOr<Json> {
            VH_TRY(ArgCount(args, 1, 1));
            return Json(VH_TRY(ArgTower(args, 0))->GetLevel());
        },
        "[towerInstance]");
}

} // namespace vh

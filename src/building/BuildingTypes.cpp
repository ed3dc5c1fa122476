// Content types of building: the build manager, platforms and the route-search components.
#include "building/BuildManager.h"
#include "building/NodeGenerator.h"
#include "building/PathFinder.h"
#include "building/PlatformRoutes.h"
#include "building/PlatformTD.h"
#include "core/GameTypes.h"
#include "platform/assets/ContentRegistry.h"
#include "units/UnitTower.h"

namespace vh {

// Ties each type and its settable fields to the names content uses for them. Only settings are
// listed: running state such as PathFinder's searching flag and its queue stays out, since it
// makes sense only while the game runs.
void RegisterBuildingTypes(ContentRegistry& r) {
    r.RegisterEnum<_BuildMode>("_BuildMode", {{"PointNBuild", 0}, {"DragNDrop", 1}});
    // The numbers must stay equal to those of the _PathSmoothing enum, Off = 0 and On = 1.
    r.RegisterEnum<_PathSmoothing>("_PathSmoothing", {{"Off", 0}, {"On", 1}});
    r.RegisterComponent<BuildManager>("BuildManager", [](TypeBuilder<BuildManager>& t) {
        t.Base<LevelManager>();
        t.Field("buildMode", &BuildManager::buildMode);
        t.Field("gridSize", &BuildManager::gridSize);
        t.Field("disableBuildWhenInPlay", &BuildManager::disableBuildWhenInPlay);
        t.Field("autoAdjustTextureToGrid", &BuildManager::autoAdjustTextureToGrid);
        t.Field("unavailableTowerIDList", &BuildManager::unavailableTowerIDList);
    });
    // This type and PlatformRoutes are registered by name alone, with no fields for content to
    // set.
    r.RegisterComponent<WalkablePlatform>("WalkablePlatform");
    r.RegisterComponent<PlatformRoutes>("PlatformRoutes");
    r.RegisterComponent<PlatformTD>("PlatformTD", [](TypeBuilder<PlatformTD>& t) {
        t.Field("unavailableTowerIDList", &PlatformTD::unavailableTowerIDList);
        t.Field("GizmoShowNodes", &PlatformTD::GizmoShowNodes);
    });
    r.RegisterComponent<NodeGenerator>("NodeGenerator", [](TypeBuilder<NodeGenerator>& t) {
        t.Base<LevelManager>();
        // Read when a grid is generated, so a change affects only grids generated later.
        t.Field("connectDiagonalNeighbour", &NodeGenerator::connectDiagonalNeighbour);
    });
    r.RegisterComponent<PathFinder>("PathFinder", [](TypeBuilder<PathFinder>& t) {
        t.Base<LevelManager>();
        t.Field("pathSmoothing", &PathFinder::pathSmoothing);
        // Read once at the start of each search, while pathSmoothing is looked up whenever a
        // finished route is smoothed.
        t.Field("ScanNodeLimitPerFrame", &PathFinder::ScanNodeLimitPerFrame);
    });
}

} // namespace vh

// Dresses a level from what its scene already holds: a heightfield terrain around the routes and platforms,
// each route drawn as an earth road with stone edges, every platform a raised slate pad with a tile grid
// that lights up while the player builds, a portal where creeps spawn and a crystal where they are headed,
// and rocks and trees scattered by the level's seed. Built once on the first frame; it never touches the
// game's state or the world's random generator.
#pragma once

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"
#include "platform/Vector3.h"

#include <vector>

namespace vh {

template <typename T> class TypeBuilder;

class LevelScenery : public Component {
public:
    int seed = 1;
    // Terrain reaches this far past the outermost route point or platform.
    float margin = 18.0f;
    int propCount = 60;
    float roadWidth = 1.8f;
    // Pads rise this far above the ground around them.
    float padHeight = 0.3f;
    // Keeps the build grid lit (screenshots, tutorials); otherwise it shows while the player builds.
    bool showBuildGrid = false;

    static void Describe(TypeBuilder<LevelScenery>& t);

    void Start() override;
    void LateUpdate() override;

    bool BuildGridShown() const;
    // Placed props, for checks: none on a road or a pad.
    const std::vector<Vector3>& PropPositions() const { return props_; }
    // Route polylines as dressed (x/z matter).
    const std::vector<std::vector<Vector3>>& Routes() const { return routes_; }

    // Distance in x/z from a point to the nearest route.
    float DistanceToRoute(Vector3 p) const;

private:
    struct Pad {
        Vector3 center;
        float halfX, halfZ;
        float top;
    };
    void Gather();
    void BuildTerrain();
    void BuildRoads();
    void BuildPads();
    void BuildLandmarks();
    void BuildProps();
    float DistanceToPad(Vector3 p) const;

    std::vector<std::vector<Vector3>> routes_;
    std::vector<Pad> pads_;
    std::vector<Vector3> props_;
    std::vector<Ref<SceneObject>> grids_;
    Vector3 min_, max_;
    bool built_ = false;
    bool gridShown_ = false;
};

} // namespace vh

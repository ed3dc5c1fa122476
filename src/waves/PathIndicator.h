// A particle emitter that runs along a route, showing the player where creeps will walk.
#pragma once

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Ref.h"
#include "platform/Transform.h"

#include <vector>

namespace vh {

class ParticleSystem;
class PathTD;
class SubPath;

class PathIndicator : public Component {
public:
    Ref<PathTD> path;
    Ref<ParticleSystem> pSystem;
    Ref<Transform> indicatorT;
    float delayBeforeStart = 2.0f;
    float speed = 5.0f;
    float updateRate = 0.1f;
    std::vector<Vector3> subPath;
    int waypointID = 1;
    int subWaypointID = 0;
    bool moving = false;

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    void Reset(bool initial);
    bool MoveToPoint(Transform* particleT, Vector3 point);
    void OnSubPathChanged(SubPath& platformSubPath);

private:
    Routine MoveRoutine();
    Routine EmitRoutine();
    // One movement step along the route; the routine calls it once a frame.
    void Step();

    EventToken pathChangedToken_;
};

} // namespace vh

// A per-level manager that the game controller brings up when the level wakes. Each kind has a fixed place
// in the order, and a manager is brought up only when the scene holds one.
#pragma once

#include "platform/Component.h"

namespace vh {

class LevelManager : public Component {
public:
    // Lower runs first; the item databases load between Path and Resource.
    enum class InitOrder {
        NodeGenerator = 10,
        PathFinder = 20,
        Path = 30,
        Resource = 50,
        Perk = 60,
        Build = 70,
        Ability = 80,
        FPS = 90,
        Indicator = 100,
    };
    virtual InitOrder GetInitOrder() const = 0;
    // When the level wakes.
    virtual void Init() = 0;
    // On the controller's first frame, in the same order (the build manager registers placed towers).
    virtual void OnLevelStart() {}
};

} // namespace vh

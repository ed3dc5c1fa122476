// Connects the level-progress store's level loading to a world's scene manager.
#pragma once

#include "platform/store/LevelProgressStore.h"

namespace vh {

class World;

// Sync loads replace the scene (at the end of the frame when asked inside one); async loads complete on a
// later frame. A scene that cannot be loaded is logged and the current one keeps running.
SceneLoader SceneManagerLoader(World& world);

} // namespace vh

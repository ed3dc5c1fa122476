// Where the player hears from (usually on the camera) and the one global volume every source is scaled by.
#pragma once

#include "platform/Component.h"

namespace vh {

class World;

class AudioListener : public Component {
public:
    ~AudioListener() override;
    void Awake() override;
    void OnEnable() override;

    // The global listener volume of the world, in [0, 1].
    static float volume(World& world);
    static void SetVolume(World& world, float volume);
    // The first enabled listener on an active object of the world's scenes, in scene order, or none.
    static AudioListener* main(const World& world);

private:
    void Register();
};

} // namespace vh

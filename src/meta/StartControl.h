// The start screen's controller: writes every first-start default once, carries the sound toggle (and applies
// the saved sound setting at start), the game-services buttons and a test button that grants gears.
#pragma once

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/store/SaveStore.h"

#include <vector>

namespace vh {

class Text;

class StartControl final : public Component {
public:
    static constexpr const char* kAudioKey = "Audio";

    Text* AudioText = nullptr;
    static inline int AdsCount = 0;
    int UserAchive = 0;

    // The first-start defaults: nothing when "Gear" exists, otherwise every key in its order. `now` is the
    // local time of this start.
    static void WriteFirstStartDefaults(SaveStore& save, DateTime now);
    // The saved sound setting; a missing key means on.
    static bool IsSoundOn(SaveStore& save);
    // Sets both volumes and the label for the setting.
    void ApplySound(bool on);

    void Awake() override;

    void AudioControlFc();
    void AddGear();
    void AniveBtn();
    void BxhBtn();
    void ConnectBtn();
    void GoFacebook();

private:
    std::vector<EventToken> tokens_;
};

} // namespace vh

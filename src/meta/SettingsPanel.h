// The settings panel, shared by the start screen and the pause panel: volumes, window, quality, text size,
// colour palette, touch mode and key bindings. Every change is applied at once and saved to the player's
// settings file; a broken file is reported on the panel (the loader keeps it aside and starts from defaults).
#pragma once

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/PlayerSettings.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace vh {

class Slider;
class Text;

class SettingsPanel final : public Component {
public:
    // The file read and written; empty means the config folder's settings.json.
    static inline std::filesystem::path fileOverride;
    // Every rebindable action has a row, "KeyBtn0" onwards.
    static constexpr int kKeyRows = static_cast<int>(InputAction::Count);

    void Awake() override;
    void OnEnable() override;
    void Update() override;

    const PlayerSettings& settings() const { return settings_; }
    std::filesystem::path file() const;

    void SetMusic(float volume);
    void SetEffects(float volume);
    void ToggleFullscreen();
    void NextResolution();
    void ToggleShadows();
    void NextMsaa();
    void NextTextSize();
    void NextPalette();
    void ToggleTouchMode();
    // The next key pressed becomes the first key of the row's action.
    void BeginRebind(int row);
    bool isRebinding() const { return rebinding_.has_value(); }

private:
    void Changed();
    void Refresh();

    PlayerSettings settings_;
    std::string problem_;
    std::optional<int> rebinding_;
    Slider* music_ = nullptr;
    Slider* effects_ = nullptr;
    std::vector<EventToken> tokens_;
    bool refreshing_ = false;
    // The display request's revision the panel last matched; F11 moves it without the panel.
    int displayRevision_ = -1;
};

} // namespace vh

// The player's own settings (volumes, window, quality, text size, palette, touch mode, keys), kept as JSON in
// the config folder. A broken file never stops the game: it is reported, kept aside and replaced by defaults.
#pragma once

#include "platform/ErrorOr.h"
#include "platform/Input.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace vh {

enum class ColourPalette { Standard, Deuteranopia, Protanopia, Tritanopia };

struct PlayerSettings {
    static constexpr int kVersion = 1;
    static constexpr float kMinTextScale = 1.0f;
    static constexpr float kMaxTextScale = 2.0f;

    float musicVolume = 0.8f;
    float effectsVolume = 1.0f;
    bool fullscreen = false;
    int windowWidth = 1280;
    int windowHeight = 720;
    bool shadows = true;
    // Samples per pixel; 0 switches multisampling off.
    int msaa = 4;
    // 1 to 2: the authored text size up to twice it.
    float textScale = 1.0f;
    ColourPalette palette = ColourPalette::Standard;
    bool touchMode = false;
    KeyBindings keys;

    bool operator==(const PlayerSettings&) const = default;

    nlohmann::json ToJson() const;
    // Every field is optional (a missing one keeps its default); a wrong type, a value out of range, an
    // unknown key or a newer version is refused with the JSON pointer of the fault.
    static ErrorOr<PlayerSettings> FromJson(const nlohmann::json& json);

    // The keys reach the input layer; the screen settings are read by the window, renderer and UI from the
    // world's DisplayState (see DisplayState.h).
    void ApplyTo(Input& input) const;
};

std::string_view ColourPaletteName(ColourPalette palette);

// The config folder: VORNHALD_CONFIG_DIR, then $XDG_CONFIG_HOME/vornhald, then ~/.config/vornhald.
ErrorOr<std::filesystem::path> ResolveConfigDirectory();

struct SettingsLoad {
    PlayerSettings settings;
    // Empty when the file was read (or absent); otherwise what was wrong with it, for the player.
    std::string problem;
    // Where a broken file was moved; empty when nothing was moved.
    std::filesystem::path keptAside;
};

// Never fails: a missing file gives defaults; a broken one is renamed beside itself
// ("settings.json.broken-<time>"), and defaults are written in its place.
SettingsLoad LoadPlayerSettings(const std::filesystem::path& file);

// Writes through a temporary file and a rename, so a crash leaves the old or the new file, never half of one.
ErrorOr<void> SavePlayerSettings(const std::filesystem::path& file, const PlayerSettings& settings);

} // namespace vh

// The level-progress store: the game's scenes by name with their group and kind, completed and locked flags,
// named booleans per level, unlocking in order, and loading a level by name through the scene loader.
//
// Levels of kind "level" unlock in catalogue order within their group: the first is open from the start,
// completing one opens the next. Scenes of every other kind (menus, endless scenes) are never locked.
#pragma once

#include "platform/ErrorOr.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vh {

class Database;

struct LevelInfo {
    std::string name;
    std::string group;
    std::string kind;
};

namespace LevelGroups {
inline constexpr const char* kCampaign = "Campaign Level";
inline constexpr const char* kEndless = "EndLess";
inline constexpr const char* kMenu = "Menu";
} // namespace LevelGroups

namespace LevelKinds {
inline constexpr const char* kLevel = "level";
inline constexpr const char* kEndless = "endless";
inline constexpr const char* kScene = "scene";
} // namespace LevelKinds

// The menus, "Level 1" … "Level 40" in "Campaign Level", and "Level 05 EndLess" … "Level 40 EndLess" in
// "EndLess", in that order.
std::vector<LevelInfo> DefaultLevelCatalog();

enum class LoadMode { Sync, Async };
// Connected to the scene manager by the app: loads the named scene, replacing the current ones.
using SceneLoader = std::function<void(const std::string& sceneName, LoadMode mode)>;

class LevelProgressStore {
public:
    LevelProgressStore(Database& database, std::vector<LevelInfo> catalog);

    // Adds the rows of levels the file does not know yet (a fresh file, or levels added by an update).
    ErrorOr<void> Initialize();

    const std::vector<LevelInfo>& levels() const { return catalog_; }
    const LevelInfo* FindLevel(std::string_view name) const;
    // Catalogue order; an empty kind matches every kind.
    std::vector<const LevelInfo*> LevelsInGroup(std::string_view group, std::string_view kind = {}) const;

    // The scene last loaded through this store (or set by the app at start); empty before that.
    const std::string& currentLevelName() const { return current_; }
    void SetCurrentLevel(std::string name) { current_ = std::move(name); }
    // The level after the current one in its group; none for the last one or an unknown current level.
    std::optional<std::string> NextLevelName() const;
    std::optional<std::string> NextLevelName(std::string_view level) const;
    bool HasNextLevel() const { return NextLevelName().has_value(); }
    // The last unlocked "level" of the group, in catalogue order; empty when the group has none.
    std::string LastUnlockedLevelName(std::string_view group = LevelGroups::kCampaign);

    // An unknown level reads as locked and not completed (with a warning).
    bool IsLocked(std::string_view level);
    bool IsCompleted(std::string_view level);
    // Marks the level completed and unlocks the next one of its group, in one transaction.
    ErrorOr<void> MarkCompleted(std::string_view level);
    // The same inside a transaction the caller holds open (a level end that also pays gears).
    ErrorOr<void> MarkCompletedInTransaction(std::string_view level);
    ErrorOr<void> SetLocked(std::string_view level, bool locked);

    // Named booleans per level ("star_1"); an unset flag reads false.
    ErrorOr<void> SetBool(std::string_view level, std::string_view flag, bool value);
    bool GetBool(std::string_view level, std::string_view flag);

    void SetLoader(SceneLoader loader) { loader_ = std::move(loader); }
    // A name the catalogue does not know is handed to the loader unchanged (with a warning).
    void LoadLevel(std::string_view name, LoadMode mode);
    void ReloadCurrentLevel(LoadMode mode);

private:
    ErrorOr<const LevelInfo*> Known(std::string_view level) const;
    ErrorOr<bool> ReadState(std::string_view level, bool completed);

    Database& database_;
    std::vector<LevelInfo> catalog_;
    std::string current_;
    SceneLoader loader_;
};

} // namespace vh

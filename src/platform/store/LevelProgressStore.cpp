// Level progress on the level_state and level_flags tables; the catalogue itself is data, not saved.
#include "platform/store/LevelProgressStore.h"

#include "platform/Log.h"
#include "platform/store/Database.h"

#include <algorithm>
#include <cstdio>

namespace vh {

// The order built here carries meaning: Initialize opens the first level of a group and
// NextLevelName follows the list, so inserting or moving an entry changes what unlocks what.
std::vector<LevelInfo> DefaultLevelCatalog() {
    std::vector<LevelInfo> catalog;
    for (const char* scene : {"Start", "LevelSelect", "Loading2", "ShopScreen", "Shop", "Upgrade"})
        catalog.push_back({scene, LevelGroups::kMenu, LevelKinds::kScene});
    // These names are also the keys in level_state and level_flags, so a renamed level no longer
    // finds its saved rows. The number is not padded here: n = 5 gives "Level 5".
    for (int n = 1; n <= 40; ++n)
        catalog.push_back({"Level " + std::to_string(n), LevelGroups::kCampaign, LevelKinds::kLevel});
    // Steps of five give eight endless scenes. Here the number is padded to two digits, so n = 5
    // gives "Level 05 EndLess" and n = 40 gives "Level 40 EndLess".
    for (int n = 5; n <= 40; n += 5) {
        char name[32];
        std::snprintf(name, sizeof name, "Level %02d EndLess", n);
        catalog.push_back({name, LevelGroups::kEndless, LevelKinds::kEndless});
    }
    return catalog;
}

LevelProgressStore::LevelProgressStore(Database& database, std::vector<LevelInfo> catalog)
    : database_(database), catalog_(std::move(catalog)) {}

// Inserts one row per catalogue entry inside a single transaction. It can run on every start,
// because an existing row is left as it is.
ErrorOr<void> LevelProgressStore::Initialize() {
    Database::Transaction transaction(database_);
    VH_TRY(transaction.Begin());
    std::vector<std::string> groupsSeen;
    for (const LevelInfo& level : catalog_) {
        bool locked = false;
        // Only this kind takes part in unlocking. With the default catalogue "Level 1" is inserted
        // with locked = 0, "Level 2" to "Level 40" with locked = 1, and menus and endless scenes
        // with 0.
        if (level.kind == LevelKinds::kLevel) {
            bool first = std::find(groupsSeen.begin(), groupsSeen.end(), level.group) == groupsSeen.end();
            if (first)
                groupsSeen.push_back(level.group);
            locked = !first;
        }
        // DO NOTHING protects progress: the computed lock applies to new rows only and does not
        // overwrite a level the player has already opened.
        Query query = VH_TRY(database_.Prepare(
            "INSERT INTO level_state (level, completed, locked) VALUES (?1, 0, ?2) ON CONFLICT (level) DO NOTHING"));
        VH_TRY(query.Bind(1, level.name).Bind(2, int64_t{locked}).Run());
    }
    return transaction.Commit();
}

// Exact, case-sensitive match; for a duplicate name the first entry wins. The pointer refers into
// catalog_, which no method changes after construction, so it stays valid while the store lives.
const LevelInfo* LevelProgressStore::FindLevel(std::string_view name) const {
    for (const LevelInfo& level : catalog_) {
        if (level.name == name)
            return &level;
    }
    return nullptr;
}

std::vector<const LevelInfo*> LevelProgressStore::LevelsInGroup(std::string_view group, std::string_view kind) const {
    std::vector<const LevelInfo*> result;
    for (const LevelInfo& level : catalog_) {
        if (level.group == group && (kind.empty() || level.kind == kind))
            result.push_back(&level);
    }
    return result;
}

std::optional<std::string> LevelProgressStore::NextLevelName() const {
    return NextLevelName(current_);
}

// Looks only among entries with the same group and kind, so "Level 05 EndLess" leads to "Level 10
// EndLess" and never to a campaign level.
std::optional<std::string> LevelProgressStore::NextLevelName(std::string_view name) const {
    const LevelInfo* level = FindLevel(name);
    if (!level)
        return std::nullopt;
    std::vector<const LevelInfo*> group = LevelsInGroup(level->group, level->kind);
    // Writing the bound as i + 1 < size() leaves out the last entry, which has no successor, and
    // avoids the wrap-around of size() - 1 on an empty list. Comparing pointers works because both
    // come from catalog_.
    for (size_t i = 0; i + 1 < group.size(); ++i) {
        if (group[i] == level)
            return group[i + 1]->name;
    }
    return std::nullopt;
}

std::string LevelProgressStore::LastUnlockedLevelName(std::string_view group) {
    std::string last;
    // The scan doesn't stop at the first locked level: with levels 1, 2 and 5 open the result is
    // "Level 5". Each step runs its own query through IsLocked.
    for (const LevelInfo* level : LevelsInGroup(group, LevelKinds::kLevel)) {
        if (!IsLocked(level->name))
            last = level->name;
    }
    return last;
}

// A failed read counts as locked, so an error doesn't open a level; IsCompleted likewise falls
// back to false.
bool LevelProgressStore::IsLocked(std::string_view level) {
    auto locked = ReadState(level, false);
    if (locked.IsError()) {
        Log::Warning(locked.GetError().message);
        return true;
    }
    return locked.Value();
}

bool LevelProgressStore::IsCompleted(std::string_view level) {
    auto completed = ReadState(level, true);
    if (completed.IsError()) {
        Log::Warning(completed.GetError().message);
        return false;
    }
    return completed.Value();
}

// The name is checked before Begin, so an unknown level returns its error without a transaction
// being opened.
ErrorOr<void> LevelProgressStore::MarkCompleted(std::string_view name) {
    (void)VH_TRY(Known(name));
    Database::Transaction transaction(database_);
    VH_TRY(transaction.Begin());
    VH_TRY(MarkCompletedInTransaction(name));
    return transaction.Commit();
}

// Neither begins nor commits: both updates take effect with the caller's transaction, and on an
// error the caller must not commit. Repeating it for a completed level writes the same completed
// value again.
ErrorOr<void> LevelProgressStore::MarkCompletedInTransaction(std::string_view name) {
    const LevelInfo* level = VH_TRY(Known(name));
    {
        Query query = VH_TRY(database_.Prepare("UPDATE level_state SET completed = 1 WHERE level = ?1"));
        VH_TRY(query.Bind(1, level->name).Run());
    }
    // Completing "Level 3" sets locked = 0 on "Level 4"; "Level 40" has no successor and skips the
    // update. Finishing an endless scene touches no locks.
    if (level->kind == LevelKinds::kLevel) {
        if (std::optional<std::string> next = NextLevelName(level->name)) {
            Query query = VH_TRY(database_.Prepare("UPDATE level_state SET locked = 0 WHERE level = ?1"));
            VH_TRY(query.Bind(1, *next).Run());
        }
    }
    return {};
}

// Changes an existing row only, so Initialize must have inserted it first.
ErrorOr<void> LevelProgressStore::SetLocked(std::string_view name, bool locked) {
    const LevelInfo* level = VH_TRY(Known(name));
    Query query = VH_TRY(database_.Prepare("UPDATE level_state SET locked = ?2 WHERE level = ?1"));
    return query.Bind(1, level->name).Bind(2, int64_t{locked}).Run();
}

ErrorOr<void> LevelProgressStore::SetBool(std::string_view name, std::string_view flag, bool value) {
    const LevelInfo* level = VH_TRY(Known(name));
    Query query = VH_TRY(database_.Prepare("INSERT INTO level_flags (level, flag, value) VALUES (?1, ?2, ?3) "
                                           "ON CONFLICT (level, flag) DO UPDATE SET value = excluded.value"));
    return query.Bind(1, level->name).Bind(2, flag).Bind(3, int64_t{value}).Run();
}

bool LevelProgressStore::GetBool(std::string_view level, std::string_view flag) {
    // The lambda gives VH_TRY a function that can return an error; the code below it turns that
    // error into a warning and false.
    auto read = [&]() -> ErrorOr<bool> {
        (void)VH_TRY(Known(level));
        Query query = VH_TRY(database_.Prepare("SELECT value FROM level_flags WHERE level = ?1 AND flag = ?2"));
        // No row means the flag was never set, which is a normal answer and logs nothing.
        if (!VH_TRY(query.Bind(1, level).Bind(2, flag).Step()))
            return false;
        return query.ColumnInt(0) != 0;
    }();
    if (read.IsError()) {
        Log::Warning(read.GetError().message);
        return false;
    }
    return read.Value();
}

void LevelProgressStore::LoadLevel(std::string_view name, LoadMode mode) {
    if (!FindLevel(name))
        Log::Warning("level progress: " + Quoted(name) + " is not a known scene; loading it anyway");
    // Checked before current_ changes, so without a loader the current level stays what it was.
    if (!loader_) {
        Log::Warning("level progress: no scene loader connected; cannot load " + Quoted(name));
        return;
    }
    // Set before the loader runs, so code called from it already sees the new name.
    current_ = std::string(name);
    // The loader may call back into the store (SetCurrentLevel); pass a copy, not our member.
    std::string target = current_;
    loader_(target, mode);
}

void LevelProgressStore::ReloadCurrentLevel(LoadMode mode) {
    if (current_.empty()) {
        Log::Warning("level progress: no current level to reload");
        return;
    }
    // LoadLevel assigns current_ while holding only a view of its argument; the temporary copy
    // keeps that view valid throughout the call.
    LoadLevel(std::string(current_), mode);
}

ErrorOr<const LevelInfo*> LevelProgressStore::Known(std::string_view name) const {
    if (const LevelInfo* level = FindLevel(name))
        return level;
    return MakeError("level progress: unknown level " + Quoted(name));
}

// The flag picks the column: true reads completed (column 0), false reads locked (column 1). A
// missing row is an error rather than false, so IsLocked then answers true.
ErrorOr<bool> LevelProgressStore::ReadState(std::string_view name, bool completed) {
    (void)VH_TRY(Known(name));
    Query query = VH_TRY(database_.Prepare("SELECT completed, locked FROM level_state WHERE level = ?1"));
    if (!VH_TRY(query.Bind(1, name).Step()))
        return MakeError("level progress: no saved state for " + Quoted(name) + "; was the store initialised?");
    return query.ColumnInt(completed ? 0 : 1) != 0;
}

} // namespace vh

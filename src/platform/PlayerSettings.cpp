// Reading, checking and writing the player's settings file.
#include "platform/PlayerSettings.h"

#include "platform/LocalTime.h"
#include "platform/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace vh {

using Json = nlohmann::json;

namespace {

// Indexed by ColourPalette in both directions: ColourPaletteName looks a name up by enumerator and
// FromJson casts the matching index back, so the order here must follow the enum ("protanopia" is
// index 2, Protanopia).
constexpr std::string_view kPaletteNames[] = {"standard", "deuteranopia", "protanopia", "tritanopia"};
// A settings file is a few hundred bytes; anything far larger is not ours.
constexpr std::uintmax_t kMaxSettingsBytes = 64 * 1024;

// A variable that is set but empty counts as unset, so callers need only one null check.
const char* NonEmptyEnv(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

// Gives all reading errors one shape, such as "settings /musicVolume: expected a number".
Error Fault(const std::string& pointer, const std::string& why) {
    return Error{"settings " + pointer + ": " + why};
}

ErrorOr<float> ReadFloat(const Json& j, const std::string& pointer, float min, float max) {
    if (!j.is_number())
        return Fault(pointer, "expected a number");
    double v = j.get<double>();
    // Written as a negated "inside" test so that a NaN, which fails both comparisons, is refused
    // too. Both bounds are allowed.
    if (!(v >= min && v <= max))
        return Fault(pointer, "must be between " + std::to_string(min) + " and " + std::to_string(max));
    return static_cast<float>(v);
}

ErrorOr<int> ReadInt(const Json& j, const std::string& pointer, int min, int max) {
    // Tests how the number is stored, not its value: 800 passes, while 800.0 is a floating-point
    // value and is refused.
    if (!j.is_number_integer())
        return Fault(pointer, "expected a whole number");
    // The range is checked in the wider type before narrowing; 3000000000 would not fit an int,
    // but is still compared correctly here.
    long long v = j.get<long long>();
    if (v < min || v > max)
        return Fault(pointer, "must be between " + std::to_string(min) + " and " + std::to_string(max));
    return static_cast<int>(v);
}

ErrorOr<bool> ReadBool(const Json& j, const std::string& pointer) {
    if (!j.is_boolean())
        return Fault(pointer, "expected true or false");
    return j.get<bool>();
}

ErrorOr<KeyBindings> ReadKeys(const Json& j) {
    if (!j.is_object())
        return Fault("/keys", "expected an object of action names");
    // Starts from the default bindings, so an action the file does not list keeps its default
    // keys.
    KeyBindings keys;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string pointer = "/keys/" + it.key();
        InputAction action = InputActionFromName(it.key());
        if (action == InputAction::Count)
            return Fault(pointer, "unknown action");
        if (!it->is_array() || it->size() > KeyBindings::kSlots)
            return Fault(pointer, "expected a list of at most " + std::to_string(KeyBindings::kSlots) + " key names");
        // Runs over all slots, not just the listed ones: a list shorter than kSlots sets the
        // remaining slots to None, and an empty list unbinds the action.
        for (size_t slot = 0; slot < KeyBindings::kSlots; ++slot) {
            KeyCode key = KeyCode::None;
            if (slot < it->size()) {
                const Json& name = (*it)[slot];
                if (!name.is_string())
                    return Fault(pointer + "/" + std::to_string(slot), "expected a key name");
                key = KeyCodeFromName(name.get<std::string>());
                // None is both the result for an unknown name and a legal choice, so the text
                // itself decides: "None" clears the slot, any other name that maps to None is an
                // error.
                if (key == KeyCode::None && name.get<std::string>() != "None")
                    return Fault(pointer + "/" + std::to_string(slot), "unknown key '" + name.get<std::string>() + "'");
            }
            keys.Set(action, slot, key);
        }
    }
    return keys;
}

ErrorOr<void> WriteAll(int fd, const std::string& data) {
    size_t done = 0;
    // One write may take only part of the data. With 500 bytes, if the first call takes 300, the
    // next starts at offset 300 and asks for 200.
    while (done < data.size()) {
        ssize_t n = ::write(fd, data.data() + done, data.size() - done);
        // A signal that interrupted the call before anything was written is no failure; the same
        // range is tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return MakeError(std::strerror(errno));
        done += static_cast<size_t>(n);
    }
    return {};
}

} // namespace

std::string_view ColourPaletteName(ColourPalette palette) {
    return kPaletteNames[static_cast<size_t>(palette)];
}

// Writes every setting, defaults included, under the key names FromJson accepts. A field added
// here needs a branch there, because FromJson refuses unknown keys.
Json PlayerSettings::ToJson() const {
    Json keysJson = Json::object();
    // Every action is written, even one without keys, since ReadKeys would give a left-out action
    // its defaults again.
    for (size_t a = 0; a < static_cast<size_t>(InputAction::Count); ++a) {
        Json list = Json::array();
        for (KeyCode key : keys.keys[a])
            list.push_back(std::string(key == KeyCode::None ? "None" : KeyCodeName(key)));
        keysJson[std::string(InputActionName(static_cast<InputAction>(a)))] = std::move(list);
    }
    return Json{{"version", kVersion},
                {"musicVolume", musicVolume},
                {"effectsVolume", effectsVolume},
                {"fullscreen", fullscreen},
                {"windowWidth", windowWidth},
                {"windowHeight", windowHeight},
                {"shadows", shadows},
                {"msaa", msaa},
                {"textScale", textScale},
                {"palette", std::string(ColourPaletteName(palette))},
                {"touchMode", touchMode},
                {"keys", std::move(keysJson)}};
}

ErrorOr<PlayerSettings> PlayerSettings::FromJson(const Json& json) {
    if (!json.is_object())
        return Fault("/", "expected an object");
    // Fields are filled as their keys turn up, and the first fault returns an error instead of the
    // partly filled value.
    PlayerSettings s;
    for (auto it = json.begin(); it != json.end(); ++it) {
        const std::string& key = it.key();
        const std::string pointer = "/" + key;
        const Json& v = *it;
        if (key == "version") {
            // Version 0 fails the range check, 1 is accepted, and 2 passes the range but is
            // refused below with its own message. A file without a version is accepted.
            int version = VH_TRY(ReadInt(v, pointer, 1, 1 << 20));
            if (version > kVersion)
                return Fault(pointer, "written by a newer version of the game (" + std::to_string(version) + ")");
        } else if (key == "musicVolume") {
            s.musicVolume = VH_TRY(ReadFloat(v, pointer, 0.0f, 1.0f));
        } else if (key == "effectsVolume") {
            s.effectsVolume = VH_TRY(ReadFloat(v, pointer, 0.0f, 1.0f));
        } else if (key == "fullscreen") {
            s.fullscreen = VH_TRY(ReadBool(v, pointer));
        } else if (key == "windowWidth") {
            s.windowWidth = VH_TRY(ReadInt(v, pointer, 320, 16384));
        } else if (key == "windowHeight") {
            s.windowHeight = VH_TRY(ReadInt(v, pointer, 240, 16384));
        } else if (key == "shadows") {
            s.shadows = VH_TRY(ReadBool(v, pointer));
        } else if (key == "msaa") {
            s.msaa = VH_TRY(ReadInt(v, pointer, 0, 16));
            // The range check alone would let through counts such as 3 or 12.
            if (s.msaa != 0 && s.msaa != 2 && s.msaa != 4 && s.msaa != 8 && s.msaa != 16)
                return Fault(pointer, "must be 0, 2, 4, 8 or 16");
        } else if (key == "textScale") {
            // Older files could hold 80 %; the sizes offered now run from 100 to 200 %.
            s.textScale = std::clamp(VH_TRY(ReadFloat(v, pointer, 0.5f, 3.0f)), kMinTextScale, kMaxTextScale);
        } else if (key == "palette") {
            if (!v.is_string())
                return Fault(pointer, "expected a palette name");
            bool found = false;
            for (size_t i = 0; i < std::size(kPaletteNames); ++i) {
                if (kPaletteNames[i] == v.get<std::string>()) {
                    s.palette = static_cast<ColourPalette>(i);
                    found = true;
                }
            }
            if (!found)
                return Fault(pointer, "unknown palette '" + v.get<std::string>() +
                                          "' (standard, deuteranopia, protanopia or tritanopia)");
        } else if (key == "touchMode") {
            s.touchMode = VH_TRY(ReadBool(v, pointer));
        } else if (key == "keys") {
            s.keys = VH_TRY(ReadKeys(v));
        } else {
            return Fault(pointer, "unknown setting");
        }
    }
    return s;
}

void PlayerSettings::ApplyTo(Input& input) const {
    // Replaces the whole binding table, so nothing bound earlier survives beside the new keys.
    input.bindings = keys;
}

// The first usable variable wins. VORNHALD_CONFIG_DIR is taken as the folder itself, relative or
// not, while the other two get a "vornhald" folder appended. Nothing is created here;
// SavePlayerSettings makes the folder when it writes.
ErrorOr<std::filesystem::path> ResolveConfigDirectory() {
    if (const char* dir = NonEmptyEnv("VORNHALD_CONFIG_DIR"))
        return std::filesystem::path(dir);
    // Relative values of XDG_CONFIG_HOME are to be ignored.
    if (const char* xdg = NonEmptyEnv("XDG_CONFIG_HOME"); xdg && std::filesystem::path(xdg).is_absolute())
        return std::filesystem::path(xdg) / "vornhald";
    if (const char* home = NonEmptyEnv("HOME"))
        return std::filesystem::path(home) / ".config" / "vornhald";
    return MakeError("config folder: neither VORNHALD_CONFIG_DIR, XDG_CONFIG_HOME nor HOME is set");
}

// Each check that fails sets `problem` and falls through to the shared handling at the end, with
// result.settings still at its defaults. Only a missing file or a fully accepted one returns
// early.
SettingsLoad LoadPlayerSettings(const std::filesystem::path& file) {
    SettingsLoad result;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec))
        return result;
    std::string problem;
    // The type and size are checked before opening, so a folder or a huge file is never read into
    // memory.
    if (!std::filesystem::is_regular_file(file, ec)) {
        problem = "not a regular file";
    } else if (std::filesystem::file_size(file, ec) > kMaxSettingsBytes) {
        problem = "larger than " + std::to_string(kMaxSettingsBytes / 1024) + " KiB";
    } else {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        if (!in) {
            problem = "cannot be read";
        } else {
            // The false turns parse exceptions off; a syntax error comes back as a discarded value
            // instead.
            Json json = Json::parse(text.str(), nullptr, false);
            if (json.is_discarded()) {
                problem = "not valid JSON";
            } else if (auto parsed = PlayerSettings::FromJson(json); parsed.IsError()) {
                problem = parsed.GetError().message;
            } else {
                result.settings = parsed.ReleaseValue();
                return result;
            }
        }
    }
    result.problem = file.string() + ": " + problem;
    std::filesystem::path aside = file;
    aside += ".broken-" + LocalTimestamp();
    // The timestamp has one-second steps and a rename would replace an existing file, so a name
    // already taken gets a suffix: the second broken file in the same second ends in "-2", the
    // third in "-3".
    for (int n = 2; std::filesystem::exists(aside, ec); ++n) {
        aside = file;
        aside += ".broken-" + LocalTimestamp() + "-" + std::to_string(n);
    }
    std::filesystem::rename(file, aside, ec);
    if (ec) {
        // Returns before defaults are saved, because saving would overwrite the player's only copy
        // of the file.
        result.problem += "; it could not be kept aside (" + ec.message() + "), so it is left as it is";
        Log::Warning(result.problem);
        return result;
    }
    result.keptAside = aside;
    result.problem += "; kept as " + aside.filename().string() + ", defaults in use";
    Log::Warning(result.problem);
    // Runs only once the broken file has been moved away. A failed save is just logged: the
    // defaults in `result` still serve this session, and the next load finds no file.
    if (auto saved = SavePlayerSettings(file, result.settings); saved.IsError())
        Log::Warning(saved.GetError().message);
    return result;
}

ErrorOr<void> SavePlayerSettings(const std::filesystem::path& file, const PlayerSettings& settings) {
    // An error from creating the folder is not checked here; if the folder is missing, the open
    // below fails and reports it.
    std::error_code ec;
    if (file.has_parent_path())
        std::filesystem::create_directories(file.parent_path(), ec);
    // The temporary file sits beside the real one, so the rename stays within one file system and
    // can replace the target in a single step.
    std::filesystem::path temp = file;
    temp += ".tmp";
    const std::string text = settings.ToJson().dump(2) + "\n";
    // O_TRUNC clears what an interrupted earlier save may have left under this name; mode 0600
    // lets only the owner read and write a newly created file.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        return MakeError("settings " + file.string() + ": cannot write: " + std::strerror(errno));
    auto written = WriteAll(fd, text);
    // The data must reach the disk before the rename; otherwise a crash could leave the final name
    // pointing at a file whose contents were never stored. After a failed write the sync is
    // skipped.
    bool synced = written.IsError() ? false : ::fsync(fd) == 0;
    ::close(fd);
    if (written.IsError() || !synced) {
        // Up to here only the temporary file was touched, so removing it leaves the previous
        // settings as they were.
        std::filesystem::remove(temp, ec);
        return MakeError("settings " + file.string() + ": cannot write: " +
                         (written.IsError() ? written.GetError().message : std::string(std::strerror(errno))));
    }
    // From this step on, readers see the new contents under the real name; if it fails, the old
    // file stays and the temporary one is removed.
    std::filesystem::rename(temp, file, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        return MakeError("settings " + file.string() + ": cannot replace: " + ec.message());
    }
    return {};
}

} // namespace vh

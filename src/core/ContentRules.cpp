/*
 * Judges a content directory's JSON by rules that span values and files: names must have a target,
 * routes must lead somewhere, waves must send creeps, and stats and IDs must fit the databases.
 * Run loads the documents and known names into members, then goes through the databases, whose
 * checks leave counts and ID sets behind for the later unit, perk and scene checks. Faults become
 * text lines in the caller's report, while catalogue levels without a scene file go to a list of
 * their own. The loading pass has to fill the report first, because files it refused are
 * recognised by their lines there and left out.
 */
#include "core/ContentRules.h"

#include "core/GameTypes.h"
#include "platform/assets/Resources.h"
#include "platform/audio/AudioPackage.h"
#include "platform/audio/SoundSynth.h"
#include "platform/store/LevelProgressStore.h"
#include "platform/ui/SpriteLibrary.h"
#include "ui/UpgradeLevels.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>

namespace vh {

namespace {

namespace fs = std::filesystem;

// Default stream formatting keeps fault texts short: 3.0 prints as "3" and 0.25 as "0.25", where
// std::to_string would give "3.000000".
std::string Num(double v) {
    std::ostringstream out;
    out << v;
    return out.str();
}

// One content file's JSON with the label its faults carry.
struct Doc {
    // The file's path as text. It starts each fault line of this document, and Run matches it
    // against earlier refusals, so its form has to agree with the labels already in the report.
    std::string label;
    // CheckTowerChain compares this with the prefab name in a prevLevelTower, so for resources it
    // must keep the exact form that prefab references use.
    std::string path; // resource path ("Towers/Cannon") or scene name
    Json json;
};

// The position of a component inside an object, by its "component" name.
struct Found {
    // Points into the searched document and owns nothing, so it is valid only while that document
    // lives unchanged.
    const Json* value = nullptr;
    // Path from the document root, such as "/components/0"; callers append keys to it to name the
    // faulty value.
    std::string pointer;
};

// Holds the state of a single run. The ID sets and counts start out unknown and are filled by the
// database checks, so a check that reads them must run after the one that fills them.
class Rules {
public:
    // Both arguments are kept as references, so the directory path and the report must outlive
    // this object.
    Rules(const fs::path& dir, ContentCheckReport& report) : dir_(dir), report_(report) {}

    void Run();

private:
    void Fault(const Doc& d, const std::string& pointer, const std::string& what) {
        // Gives "label: /pointer: what", with "/" standing for the document root. The label
        // followed by a colon is also what Run looks for when it decides whether a file was
        // refused, so the two must change together.
        report_.refused.push_back(d.label + ": " + (pointer.empty() ? "/" : pointer) + ": " + what);
    }

    void Load();
    void LoadNames();
    const Doc* Resource(const std::string& path) const {
        // Null means that no document was loaded under this path, which covers both a missing file
        // and one Load could not read. Callers skip their check in that case. The pointer stays
        // good because the map is not changed after Load.
        auto it = resources_.find(path);
        return it == resources_.end() ? nullptr : &it->second;
    }
    static std::optional<std::string> PrefabOf(const Json& v) {
        // Only an object with "prefab" as its single key counts as a reference: {"prefab":
        // "Towers/Cannon"} gives "Towers/Cannon", while null, a plain string or an object with a
        // second key gives nothing.
        if (v.is_object() && v.size() == 1 && v.contains("prefab") && v["prefab"].is_string())
            return v["prefab"].get<std::string>();
        return std::nullopt;
    }
    static std::vector<Found> Components(const Json& object, const std::string& pointer, const std::string& type);
    static double NumberAt(const Json& j, const char* key, double fallback) {
        // A missing key and a value that is no number both give the fallback, so the caller's
        // fallback decides whether an absent value passes. With a fallback of 1 a missing cooldown
        // passes the "above 0" test; with 0 a missing price fails it.
        return j.is_object() && j.contains(key) && j[key].is_number() ? j[key].get<double>() : fallback;
    }

    // Names: sprites, sounds, music, scenes.
    void WalkNames(const Doc& d, const Json& j, const std::string& pointer);
    void CheckScene(const Doc& d);
    void CheckRoute(const Doc& d, const Json& object, const std::string& objectAt, const Json& path,
                    const std::string& at, const std::map<std::string, const Json*>& ids);
    void CheckSpawner(const Doc& d, const Json& spawner, const std::string& at);
    void CheckUnit(const Doc& d, const Json& unit, const std::string& at, bool tower);
    void CheckStat(const Doc& d, const Json& stat, const std::string& at, bool tower, const std::string& type);
    void CheckChance(const Doc& d, const Json& j, const char* key, const std::string& at);
    void CheckAmounts(const Doc& d, const Json& list, const std::string& at, const char* what);
    void CheckTowerDB();
    void CheckTowerChain(const Doc& d, const Json& tower, const std::string& at);
    void CheckDamageTable();
    void CheckAbilities();
    void CheckPerks();
    void CheckWeaponsAndResources();
    void CheckSettings();
    void CheckCatalogue();

    const fs::path& dir_;
    ContentCheckReport& report_;
    // Keyed by resource path. The ordered map also makes the unit checks report in path order,
    // whatever order the file system lists the files in.
    std::map<std::string, Doc> resources_;
    std::vector<Doc> scenes_;
    std::set<std::string> sceneNames_, sounds_, music_;
    // Filled by the database checks. An empty set is taken as "not known", and the checks against
    // it are skipped, since otherwise each reference would be refused when a database is absent.
    std::set<int> towerIDs_, abilityIDs_, weaponIDs_;
    // Stay at -1 until their database has been read. The range checks run only for counts above 0,
    // so an absent or empty table switches them off.
    int resourceCount_ = -1, armourCount_ = -1, damageCount_ = -1;
    // Cleared when a recipe file cannot be read; WalkNames then judges no sound names at all,
    // because a name it misses may stand in that file.
    bool soundsKnown_ = true;
};

// Collects the entries of the object's "components" list whose "component" equals the type, in
// list order. The given pointer is the object's own place and is put in front, so "" suits the
// root of a resource. A missing or malformed list gives an empty result, which callers read as
// "has no such component".
std::vector<Found> Rules::Components(const Json& object, const std::string& pointer, const std::string& type) {
    std::vector<Found> found;
    if (!object.is_object() || !object.contains("components") || !object["components"].is_array())
        return found;
    const Json& list = object["components"];
    for (size_t i = 0; i < list.size(); ++i) {
        const Json& c = list[i];
        if (c.is_object() && c.value("component", "") == type)
            found.push_back({&c, pointer + "/components/" + std::to_string(i)});
    }
    return found;
}

// Fills resources_, sceneNames_ and scenes_, on which the later steps rest. A missing folder
// leaves its part empty, because the iterators are opened with an error code and then start at
// their end.
void Rules::Load() {
    std::error_code ec;
    const fs::path resourceFolder = dir_ / "resources";
    if (fs::is_directory(resourceFolder, ec)) {
        for (const auto& entry : fs::recursive_directory_iterator(resourceFolder, ec)) {
            if (!entry.is_regular_file(ec) || entry.path().extension() != ".json")
                continue;
            auto doc = ReadContentFile(entry.path());
            // A file that cannot be read is already refused by the loading pass.
            if (doc.IsError())
                continue;
            // The file resources/Towers/Cannon.json becomes "Towers/Cannon". The generic form uses
            // forward slashes on Windows too, as the prefab references do.
            std::string path = fs::relative(entry.path(), resourceFolder, ec).replace_extension().generic_string();
            resources_[path] = Doc{entry.path().string(), path, std::move(doc.Value())};
        }
    }
    std::vector<fs::path> scenes;
    for (const auto& entry : fs::directory_iterator(dir_ / "scenes", ec)) {
        if (entry.is_regular_file(ec) && entry.path().extension() == ".json") {
            // The name is noted before the file is read, so a scene that exists but cannot be
            // parsed still counts as a target and links to it raise no second fault.
            sceneNames_.insert(entry.path().stem().string());
            scenes.push_back(entry.path());
        }
    }
    // Directory order is unspecified; sorting keeps the order of the scene faults the same from
    // run to run.
    std::sort(scenes.begin(), scenes.end());
    for (const fs::path& file : scenes) {
        auto doc = ReadContentFile(file);
        if (!doc.IsError())
            scenes_.push_back(Doc{file.string(), file.stem().string(), std::move(doc.Value())});
    }
}

// Builds the sets WalkNames looks names up in. Sounds come from three sources: registered package
// items, the synth's effect names and the recipe files in sounds/. Music tracks are known by their
// file names alone.
void Rules::LoadNames() {
    AudioPackage package;
    package.RegisterStandardItems();
    // A name enters the set only if the package finds it, so the spelling here has to be exactly
    // that of the registered item.
    for (const char* probe : {"Victory", "Lose", "NewWave", "CreepEnd", "Buiding", "UpgradeTower", "Sell"})
        if (package.Find(probe))
            sounds_.insert(probe);
    for (std::string_view name : SoundSynth::EffectNames())
        sounds_.insert(std::string(name));
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir_ / "sounds", ec)) {
        if (entry.path().extension() != ".json")
            continue;
        // One recipe file can define several sounds, so the names come from its contents and not
        // from the file name.
        auto recipes = SoundSynth::LoadRecipes(entry.path());
        // A broken recipe file is refused on its own; without its names no sound could be judged.
        if (recipes.IsError())
            soundsKnown_ = false;
        else
            for (const SoundRecipe& r : recipes.Value())
                sounds_.insert(r.name);
    }
    // A track is listed by its name without the extension: music/Theme.mid would be known as
    // "Theme".
    for (const auto& entry : fs::directory_iterator(dir_ / "music", ec))
        if (entry.path().extension() == ".mid")
            music_.insert(entry.path().stem().string());
}

// Keys that hold names of other things, wherever they stand.
void Rules::WalkNames(const Doc& d, const Json& j, const std::string& pointer) {
    // Goes down through arrays and objects and builds the pointer on the way, so a name is found
    // at any depth. Scalars end the descent; strings are judged by the object that holds them,
    // because their key tells what they name.
    if (j.is_array()) {
        for (size_t i = 0; i < j.size(); ++i)
            WalkNames(d, j[i], pointer + "/" + std::to_string(i));
        return;
    }
    if (!j.is_object())
        return;
    for (const auto& [key, v] : j.items()) {
        const std::string at = pointer + "/" + key;
        if (v.is_string()) {
            const std::string s = v.get<std::string>();
            // The list of keys is exact: a new key that holds a sprite name is not checked until
            // it is added here. Empty strings pass as "no sprite".
            const bool sprite = key == "icon" || key == "iconSprite" || key == "iconUnavailable" ||
                                key == "iconPurchased" || key == "sprite";
            if (sprite && !s.empty() && !SpriteLibrary::IsKnown(s))
                Fault(d, at, "no sprite is named '" + s + "'");
            // Matches "sound" itself and longer keys with the ending, such as "shootSound". The
            // length test leaves out a bare "Sound", which has just the five characters of the
            // ending.
            const bool sound = key == "sound" || (key.size() > 5 && key.ends_with("Sound"));
            if (sound && soundsKnown_ && !s.empty() && !sounds_.contains(s))
                Fault(d, at, "no sound is named '" + s + "'");
            // Only these four keys are taken as links to scenes, and an empty one passes as
            // leading nowhere.
            const bool scene = key == "ScreenName" || key == "_BackLvName" || key == "nextScene" || key == "mainMenu";
            if (scene && !s.empty() && !sceneNames_.contains(s))
                Fault(d, at, "goes to the scene '" + s + "', which has no file in scenes/");
        } else if (key == "musicList" && v.is_array()) {
            // Tracks are judged here because the strings of an array have no key of their own when
            // the walk reaches them. Unlike the single names above, an empty entry is looked up
            // too and refused.
            for (size_t i = 0; i < v.size(); ++i)
                if (v[i].is_string() && !music_.contains(v[i].get<std::string>()))
                    Fault(d, at + "/" + std::to_string(i),
                          "no music track '" + v[i].get<std::string>() + "' (music/" + v[i].get<std::string>() +
                              ".mid)");
        }
        // Runs for each value, whatever the checks above found, so that nested objects are
        // reached; for a string or number it returns at once.
        WalkNames(d, v, at);
    }
}

// Works in two passes. All objects are gathered first, and routes and spawners are checked
// afterwards, because a waypoint may refer to an object that stands later in the file.
void Rules::CheckScene(const Doc& d) {
    if (!d.json.is_object() || !d.json.contains("objects") || !d.json["objects"].is_array())
        return;
    // Objects by id, for the routes' waypoints.
    std::map<std::string, const Json*> ids;
    // Parents come before their children, each with its pointer. The entries point into d.json,
    // which is not changed while they are in use.
    std::vector<std::pair<const Json*, std::string>> all;
    // A std::function, because the lambda has to call itself by name for the children. Of two
    // objects with the same id, the one visited later stays in the map.
    std::function<void(const Json&, const std::string&)> collect = [&](const Json& o, const std::string& at) {
        if (!o.is_object())
            return;
        all.emplace_back(&o, at);
        if (o.contains("id") && o["id"].is_string())
            ids[o["id"].get<std::string>()] = &o;
        if (o.contains("children") && o["children"].is_array())
            for (size_t i = 0; i < o["children"].size(); ++i)
                collect(o["children"][i], at + "/children/" + std::to_string(i));
    };
    for (size_t i = 0; i < d.json["objects"].size(); ++i)
        collect(d.json["objects"][i], "/objects/" + std::to_string(i));
    // Components can sit on an object at any depth, so nested children are looked at just like
    // top-level objects.
    for (const auto& [object, at] : all) {
        for (const Found& f : Components(*object, at, "PathTD"))
            CheckRoute(d, *object, at, *f.value, f.pointer, ids);
        for (const Found& f : Components(*object, at, "SpawnManager"))
            CheckSpawner(d, *f.value, f.pointer);
    }
}

// Resolves the route to a list of points, then tests that it has enough waypoints, covers some
// distance and loops back to a waypoint it has. The object is passed beside its path component
// because its children serve as waypoints when none are listed.
void Rules::CheckRoute(const Doc& d, const Json& object, const std::string& objectAt, const Json& path,
                       const std::string& at, const std::map<std::string, const Json*>& ids) {
    // A named value, so that the references below can bind to it as well as to parts of the
    // document, without copying either.
    const Json empty = Json::array();
    const Json& listed = path.contains("wpList") && path["wpList"].is_array() ? path["wpList"] : empty;
    // A route without a waypoint list walks its children in order.
    const bool byChildren = listed.empty();
    const Json& wp = byChildren
                         ? (object.contains("children") && object["children"].is_array() ? object["children"] : empty)
                         : listed;
    // Faults point to the list actually used: the object's children or the component's wpList.
    const std::string listAt = byChildren ? objectAt + "/children" : at + "/wpList";
    // Where each waypoint puts creeps: its own position, or the points of its sub-path.
    std::vector<std::vector<double>> points;
    for (size_t i = 0; i < wp.size(); ++i) {
        const std::string here = listAt + "/" + std::to_string(i);
        // The gap is reported and adds no point, but it still counts in the list size that the
        // length and loop checks use.
        if (wp[i].is_null()) {
            Fault(d, here, "the route has a gap: this waypoint is empty");
            continue;
        }
        const Json* target = nullptr;
        if (byChildren) {
            target = &wp[i];
        } else if (wp[i].is_object() && wp[i].contains("ref") && wp[i]["ref"].is_string()) {
            auto it = ids.find(wp[i]["ref"].get<std::string>());
            if (it != ids.end())
                target = it->second;
        }
        if (!target || !target->is_object())
            continue; // the loader names unknown ids
        const Json& o = *target;
        // A waypoint with a sub-path adds the sub-path's points and not its own position, so the
        // distance is measured over the places given in posList.
        bool sub = false;
        for (const Found& f : Components(o, "", "WPSubPath")) {
            sub = true;
            const Json& pos = f.value->contains("posList") ? (*f.value)["posList"] : empty;
            if (!pos.is_array() || pos.empty())
                Fault(d, here, "the waypoint's sub-path has no points, so the route stops there");
            for (const Json& p : pos)
                if (p.is_array() && p.size() == 3 && p[0].is_number())
                    points.push_back({p[0].get<double>(), p[1].get<double>(), p[2].get<double>()});
        }
        if (!sub) {
            // Without a usable position the waypoint counts as standing at the origin. Positions
            // are taken as written in the object, without adding those of its parents.
            std::vector<double> p{0, 0, 0};
            if (o.contains("transform") && o["transform"].contains("position") &&
                o["transform"]["position"].is_array() && o["transform"]["position"].size() == 3)
                for (int k = 0; k < 3; ++k)
                    p[k] = o["transform"]["position"][k].get<double>();
            points.push_back(p);
        }
    }
    // Counts list entries, not resolved points: an entry whose id is unknown still counts, so the
    // author gets no misleading "too short" beside the loader's own fault.
    if (wp.size() < 2) {
        Fault(d, byChildren ? at + "/wpList" : listAt,
              "the route stops short: it needs a start and at least one more waypoint (listed, or its children), "
              "got " +
                  std::to_string(wp.size()));
        return;
    }
    // Sums the straight legs between neighbouring points. Two points 0.005 apart give 0.005 and
    // are refused, while a way out of 5 and back again gives 10 and passes although it ends at its
    // start. Fewer than two resolved points are not judged.
    double length = 0;
    for (size_t i = 1; i < points.size(); ++i)
        length += std::hypot(points[i][0] - points[i - 1][0], points[i][1] - points[i - 1][1],
                             points[i][2] - points[i - 1][2]);
    if (points.size() >= 2 && length < 0.01)
        Fault(d, listAt, "the route ends where it starts: its waypoints all stand on one spot");
    if (path.value("loop", false)) {
        // An index into the waypoint list, starting at 0: with three waypoints 0, 1 and 2 are
        // accepted and 3 is refused. It is read only when the route loops.
        int loopPoint = path.value("loopPoint", 0);
        if (loopPoint < 0 || loopPoint >= static_cast<int>(wp.size()))
            Fault(d, at + "/loopPoint",
                  "the route loops back to waypoint " + std::to_string(loopPoint) + " of " + std::to_string(wp.size()));
    }
}

// A spawner either generates its waves or sends listed ones, and only the part in use is judged:
// with generation on, the method returns before it looks at waveList.
void Rules::CheckSpawner(const Doc& d, const Json& spawner, const std::string& at) {
    const bool procedural = spawner.value("procedurallyGenerateWave", false);
    // A default route serves each group that names none, so one set here silences the
    // missing-route fault below.
    const bool hasDefaultPath = spawner.contains("defaultPath") && !spawner["defaultPath"].is_null();
    if (procedural) {
        const Json* gen = spawner.contains("waveGenerator") ? &spawner["waveGenerator"] : nullptr;
        const Json* units = gen && gen->contains("unitSettingList") ? &(*gen)["unitSettingList"] : nullptr;
        bool any = false;
        // One usable entry is enough. An entry without an "enabled" key counts as enabled.
        if (units && units->is_array())
            for (const Json& u : *units)
                any |= u.is_object() && u.value("enabled", true) && u.contains("unit") && !u["unit"].is_null();
        if (!any)
            Fault(d, at + "/waveGenerator/unitSettingList",
                  "the wave generator has no creep to send: no enabled entry names a unit");
        return;
    }
    // When the key is absent the conditional yields a temporary, whose life the reference extends
    // to the end of the method.
    const Json& waves = spawner.contains("waveList") ? spawner["waveList"] : Json::array();
    if (!waves.is_array() || waves.empty()) {
        Fault(d, at + "/waveList", "the spawner has no waves, so the level can never be won");
        return;
    }
    for (size_t w = 0; w < waves.size(); ++w) {
        const std::string wAt = at + "/waveList/" + std::to_string(w);
        const Json& subs = waves[w].contains("subWaveList") ? waves[w]["subWaveList"] : Json::array();
        // Adds up only groups that name a unit and have a positive count: groups of 5, 0 and 3
        // give 8. A total of 0 means the wave would send nobody.
        int creeps = 0;
        for (size_t s = 0; s < subs.size(); ++s) {
            const Json& sw = subs[s];
            const std::string sAt = wAt + "/subWaveList/" + std::to_string(s);
            const bool hasUnit = sw.contains("unit") && !sw["unit"].is_null();
            // A group without a count is one creep. With a count of 0 it may leave out its unit,
            // but it adds nothing to the wave.
            const int count = sw.value("count", 1);
            if (!hasUnit && count > 0)
                Fault(d, sAt + "/unit", "names no creep to send");
            if (hasUnit && count > 0)
                creeps += count;
            if (hasUnit && !hasDefaultPath && (!sw.contains("path") || sw["path"].is_null()))
                Fault(d, sAt + "/path", "these creeps have no route: neither the group nor the spawner names one");
            // The type test needs the loaded resource. A reference with no document behind it
            // raises no fault at this point.
            if (auto prefab = PrefabOf(sw.value("unit", Json())); prefab) {
                const Doc* unit = Resource(*prefab);
                if (unit && Components(unit->json, "", "UnitCreep").empty())
                    Fault(d, sAt + "/unit", "'" + *prefab + "' is no creep (it has no UnitCreep)");
            }
        }
        if (creeps == 0)
            Fault(d, wAt + "/subWaveList", "the wave sends no creeps");
    }
}

// Both ends are allowed, so 0 and 1 pass and 1.2 is refused. An absent or non-numeric value is
// left alone, as is a parent that is no object, so callers may pass optional records unchecked.
void Rules::CheckChance(const Doc& d, const Json& j, const char* key, const std::string& at) {
    if (j.is_object() && j.contains(key) && j[key].is_number()) {
        double v = j[key].get<double>();
        if (v < 0 || v > 1)
            Fault(d, at + "/" + key, "a chance is from 0 to 1, got " + Num(v));
    }
}

// Used for prices, gains and rewards, where position i stands for resource i. A shorter list is
// accepted; with two resources, a list of three amounts is refused. The length is judged only once
// CheckWeaponsAndResources has set the count.
void Rules::CheckAmounts(const Doc& d, const Json& list, const std::string& at, const char* what) {
    if (!list.is_array())
        return;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].is_number() && list[i].get<double>() < 0)
            Fault(d, at + "/" + std::to_string(i),
                  std::string(what) + " may not be negative, got " + Num(list[i].get<double>()));
    if (resourceCount_ > 0 && static_cast<int>(list.size()) > resourceCount_)
        Fault(d, at,
              std::string(what) + " lists " + std::to_string(list.size()) + " amounts but the game has " +
                  std::to_string(resourceCount_) + " resources");
}

void Rules::CheckStat(const Doc& d, const Json& s, const std::string& at, bool tower, const std::string& type) {
    if (!s.is_object())
        return;
    // The two fallbacks take part in the comparison: a block that sets only damageMin to 8 is
    // judged as 8 to 6 and refused, while one that sets neither passes as 5 to 6.
    const double dMin = NumberAt(s, "damageMin", 5), dMax = NumberAt(s, "damageMax", 6);
    if (dMin < 0)
        Fault(d, at + "/damageMin", "damage may not be negative, got " + Num(dMin));
    if (dMax < dMin)
        Fault(d, at + "/damageMax", "the damage range is upside down: " + Num(dMin) + " to " + Num(dMax));
    // The two lists differ on purpose of the checks: a Resource tower needs a cooldown but no
    // range, a Mine a range but no cooldown. Creeps arrive with an empty type, so neither rule
    // applies to them.
    const bool acts = type == "Turret" || type == "AOE" || type == "Support" || type == "Resource";
    if (acts && NumberAt(s, "cooldown", 1) <= 0)
        Fault(d, at + "/cooldown",
              "a " + type + " tower needs a cooldown above 0, got " + Num(NumberAt(s, "cooldown", 1)));
    const bool reaches = type == "Turret" || type == "AOE" || type == "Support" || type == "Mine";
    if (reaches && NumberAt(s, "range", 10) <= 0)
        Fault(d, at + "/range", "a " + type + " tower needs a range above 0, got " + Num(NumberAt(s, "range", 10)));
    for (const char* k : {"minRange", "aoeRadius", "buildDuration", "unBuildDuration"})
        if (NumberAt(s, k, 0) < 0)
            Fault(d, at + "/" + k, std::string(k) + " may not be negative, got " + Num(NumberAt(s, k, 0)));
    for (const char* k : {"hit", "shieldBreak", "shieldPierce"})
        CheckChance(d, s, k, at);
    // These records are optional, and CheckChance itself passes over one that is no object.
    for (const char* rec : {"crit", "stun", "instantKill"})
        if (s.contains(rec))
            CheckChance(d, s[rec], "chance", at + "/" + rec);
    if (s.contains("slow") && s["slow"].is_object()) {
        // A factor on speed, so 1 leaves the creep's pace unchanged and 0.3 leaves 30 percent of
        // it; a missing factor counts as 1 and passes.
        double m = NumberAt(s["slow"], "slowMultiplier", 1);
        if (m < 0 || m > 1)
            Fault(d, at + "/slow/slowMultiplier", "a slow's speed factor is from 0 to 1, got " + Num(m));
    }
    // Matters only when the effect lasts: a duration of 3 without an interval falls back to 0 and
    // is refused, while a duration of 0 asks for no interval.
    if (s.contains("dot") && s["dot"].is_object() && NumberAt(s["dot"], "duration", 0) > 0 &&
        NumberAt(s["dot"], "interval", 0) <= 0)
        Fault(d, at + "/dot/interval", "damage over time needs an interval above 0");
    if (s.contains("cost"))
        CheckAmounts(d, s["cost"], at + "/cost", "a price");
    if (s.contains("rscGain"))
        CheckAmounts(d, s["rscGain"], at + "/rscGain", "a resource gain");
    (void)tower;
}

// Judges the values towers and creeps share, then splits: a tower goes on to its upgrade links and
// returns, and the rest applies to creeps alone. The armour and damage checks need the counts
// CheckDamageTable leaves behind.
void Rules::CheckUnit(const Doc& d, const Json& u, const std::string& at, bool tower) {
    const std::string type = tower ? u.value("type", std::string("Turret")) : "";
    if (NumberAt(u, "defaultHP", 10) <= 0)
        Fault(d, at + "/defaultHP", "hit points must be above 0, got " + Num(NumberAt(u, "defaultHP", 10)));
    if (NumberAt(u, "defaultShield", 0) < 0)
        Fault(d, at + "/defaultShield", "a shield may not be negative");
    CheckChance(d, u, "dodgeChance", at);
    // The type is an index into the table, so with three armour types 0 to 2 are valid. A unit
    // that names none is judged as type 0.
    if (armourCount_ > 0 && (NumberAt(u, "armorType", 0) < 0 || NumberAt(u, "armorType", 0) >= armourCount_))
        Fault(d, at + "/armorType",
              "no armour type " + Num(NumberAt(u, "armorType", 0)) + " in the damage table (it has " +
                  std::to_string(armourCount_) + ")");
    if (damageCount_ > 0 && (NumberAt(u, "damageType", 0) < 0 || NumberAt(u, "damageType", 0) >= damageCount_))
        Fault(d, at + "/damageType",
              "no damage type " + Num(NumberAt(u, "damageType", 0)) + " in the damage table (it has " +
                  std::to_string(damageCount_) + ")");
    const Json& stats = u.contains("stats") ? u["stats"] : Json::array();
    if (!stats.is_array() || stats.empty())
        Fault(d, at + "/stats", "a unit needs at least one stat block");
    // One shootObject in any stat block, or a localShootObject on the unit, is enough to count as
    // able to fire.
    bool shoots = false;
    for (size_t i = 0; stats.is_array() && i < stats.size(); ++i) {
        CheckStat(d, stats[i], at + "/stats/" + std::to_string(i), tower, type);
        shoots |= stats[i].is_object() && stats[i].contains("shootObject") && !stats[i]["shootObject"].is_null();
    }
    shoots |= u.contains("localShootObject") && !u["localShootObject"].is_null();
    if (tower) {
        if (type == "Turret" && !shoots)
            Fault(d, at + "/stats", "a turret needs a shootObject to fire");
        // A negative ID, also the fallback for a missing key, means no weapon is named; 0 is an
        // ordinary ID and is looked up.
        const int weapon = static_cast<int>(NumberAt(u, "FPSWeaponID", -1));
        if (weapon >= 0 && !weaponIDs_.empty() && !weaponIDs_.contains(weapon))
            Fault(d, at + "/FPSWeaponID", "no first-person weapon has the ID " + std::to_string(weapon));
        CheckTowerChain(d, u, at);
        return;
    }
    const std::string creepType = u.value("type", std::string("Default"));
    if (NumberAt(u, "moveSpeed", 3) <= 0)
        Fault(d, at + "/moveSpeed", "a creep must move: speed above 0, got " + Num(NumberAt(u, "moveSpeed", 3)));
    if (NumberAt(u, "lifeCost", 1) < 0)
        Fault(d, at + "/lifeCost", "may not be negative");
    if (creepType == "Offense" && !shoots)
        Fault(d, at + "/stats", "a creep that attacks towers needs a shootObject");
    const Json& lo = u.contains("valueRscMin") ? u["valueRscMin"] : Json::array();
    const Json& hi = u.contains("valueRscMax") ? u["valueRscMax"] : Json::array();
    CheckAmounts(d, lo, at + "/valueRscMin", "a reward");
    CheckAmounts(d, hi, at + "/valueRscMax", "a reward");
    // Compares only the positions both lists have: with three lower and two upper amounts the
    // third is not judged. Equal ends are a fixed reward and pass.
    for (size_t i = 0; lo.is_array() && hi.is_array() && i < std::min(lo.size(), hi.size()); ++i)
        if (lo[i].is_number() && hi[i].is_number() && lo[i].get<double>() > hi[i].get<double>())
            Fault(d, at + "/valueRscMax/" + std::to_string(i), "the reward's upper end is below its lower end");
    // A creep that releases nothing has a count of 0 and needs no target; above 0 it must name
    // one.
    if (NumberAt(u, "spawnUponDestroyedCount", 0) > 0 &&
        (!u.contains("spawnUponDestroyed") || u["spawnUponDestroyed"].is_null()))
        Fault(d, at + "/spawnUponDestroyed", "the creep splits into nothing: name the creep it releases");
}

// Checks each upgrade link from the lower tower's side: the target must be a tower, name this one
// as its predecessor and stand exactly one level higher. Links whose resource was not loaded are
// passed over.
void Rules::CheckTowerChain(const Doc& d, const Json& u, const std::string& at) {
    const int level = static_cast<int>(NumberAt(u, "level", 1));
    if (!u.contains("nextLevelTowerList") || !u["nextLevelTowerList"].is_array())
        return;
    const Json& next = u["nextLevelTowerList"];
    for (size_t i = 0; i < next.size(); ++i) {
        auto path = PrefabOf(next[i]);
        const Doc* n = path ? Resource(*path) : nullptr;
        if (!n)
            continue;
        auto towers = Components(n->json, "", "UnitTower");
        if (towers.empty()) {
            Fault(d, at + "/nextLevelTowerList/" + std::to_string(i), "'" + *path + "' is no tower");
            continue;
        }
        const Json& nt = *towers.front().value;
        auto back = nt.contains("prevLevelTower") ? PrefabOf(nt["prevLevelTower"]) : std::nullopt;
        // Compares an optional with a string, so a target without any prevLevelTower is unequal
        // too and refused. The message adds the other name only when there is one.
        if (back != d.path)
            Fault(d, at + "/nextLevelTowerList/" + std::to_string(i),
                  "'" + *path + "' does not name this tower as its prevLevelTower" +
                      (back ? " (it names '" + *back + "')" : ""));
        // A level 2 tower must lead to level 3; a target at 2 or 4 is refused. Missing levels
        // count as 1 on both sides.
        if (static_cast<int>(NumberAt(nt, "level", 1)) != level + 1)
            Fault(d, at + "/nextLevelTowerList/" + std::to_string(i),
                  "'" + *path + "' is level " + Num(NumberAt(nt, "level", 1)) + ", one above this tower's " +
                      std::to_string(level) + " expected");
    }
}

// Checks the tower list and gathers towerIDs_ for CheckPerks. The position in the list matters as
// well as the ID, because the families are runs of four neighbouring entries.
void Rules::CheckTowerDB() {
    const Doc* db = Resource("DB_Kelvo/TowerDB");
    if (!db)
        return;
    auto comps = Components(db->json, "", "TowerDB");
    if (comps.empty())
        return;
    const Json& list = comps.front().value->contains("towerList") ? (*comps.front().value)["towerList"] : Json();
    const std::string listAt = comps.front().pointer + "/towerList";
    if (!list.is_array())
        return;
    if (list.size() < UpgradeLevels::kFamilyTowerCount)
        Fault(*db, listAt,
              "the upgrade tables address seven families of four towers: the list needs at least 28 towers, has " +
                  std::to_string(list.size()));
    // Maps each prefabID to the first entry that has it, so the fault for a repeated ID can name
    // that entry.
    std::map<int, size_t> seen;
    // Gets one element for each list entry, including those that are no reference, so that
    // paths[i] always belongs to list[i] in the family check below.
    std::vector<std::optional<std::string>> paths;
    for (size_t i = 0; i < list.size(); ++i) {
        const std::string at = listAt + "/" + std::to_string(i);
        auto path = PrefabOf(list[i]);
        paths.push_back(path);
        const Doc* t = path ? Resource(*path) : nullptr;
        auto towers = t ? Components(t->json, "", "UnitTower") : std::vector<Found>{};
        if (!path || towers.empty()) {
            if (path && t)
                Fault(*db, at, "'" + *path + "' is no tower");
            continue;
        }
        const int id = static_cast<int>(NumberAt(*towers.front().value, "prefabID", -1));
        if (id < 0)
            Fault(*db, at, "'" + *path + "' has no prefabID; perks and build lists name towers by it");
        else if (auto [it, fresh] = seen.emplace(id, i); !fresh)
            Fault(*db, at,
                  "'" + *path + "' has the prefabID " + std::to_string(id) + " of entry " + std::to_string(it->second));
        towerIDs_.insert(id);
    }
    // Within a family each tier upgrades into the next one.
    for (size_t i = 0; i + 1 < std::min(list.size(), UpgradeLevels::kFamilyTowerCount); ++i) {
        // The last of each four has no next tier: indexes 3 and 7 are skipped, as 4 and 8 divide
        // by 4. Pairs with an entry that is no reference are skipped too.
        if ((i + 1) % 4 == 0 || !paths[i] || !paths[i + 1])
            continue;
        const Doc* t = Resource(*paths[i]);
        auto towers = t ? Components(t->json, "", "UnitTower") : std::vector<Found>{};
        if (towers.empty())
            continue;
        const Json& u = *towers.front().value;
        bool links = false;
        if (u.contains("nextLevelTowerList") && u["nextLevelTowerList"].is_array())
            for (const Json& n : u["nextLevelTowerList"])
                links |= PrefabOf(n) == paths[i + 1];
        if (!links)
            Fault(*db, listAt + "/" + std::to_string(i),
                  "'" + *paths[i] + "' is tier " + std::to_string(i % 4 + 1) +
                      " of its family but does not upgrade into '" + *paths[i + 1] + "', the next tier");
    }
}

// Sets the two counts CheckUnit uses as index limits, then tests that the table is complete: each
// armour type's modifiers run in step with the damage types. With four damage types, three
// modifiers are refused.
void Rules::CheckDamageTable() {
    const Doc* db = Resource("DB_Kelvo/DamageTableDB");
    if (!db)
        return;
    auto comps = Components(db->json, "", "DamageTableDB");
    if (comps.empty())
        return;
    const Json& c = *comps.front().value;
    const Json& damage = c.contains("damageTypeList") ? c["damageTypeList"] : Json::array();
    const Json& armour = c.contains("armorTypeList") ? c["armorTypeList"] : Json::array();
    damageCount_ = static_cast<int>(damage.size());
    armourCount_ = static_cast<int>(armour.size());
    for (size_t i = 0; i < armour.size(); ++i) {
        const std::string at = comps.front().pointer + "/armorTypeList/" + std::to_string(i) + "/modifiers";
        const Json& m = armour[i].contains("modifiers") ? armour[i]["modifiers"] : Json::array();
        if (m.size() != damage.size())
            Fault(*db, at,
                  "an armour type needs one multiplier per damage type (" + std::to_string(damage.size()) + "), has " +
                      std::to_string(m.size()));
        for (size_t k = 0; k < m.size(); ++k)
            if (m[k].is_number() && m[k].get<double>() < 0)
                Fault(*db, at + "/" + std::to_string(k), "a damage multiplier may not be negative");
    }
}

// Checks the ability list and fills abilityIDs_ for CheckPerks, so it has to run before it.
void Rules::CheckAbilities() {
    const Doc* db = Resource("DB_Kelvo/AbilityDB");
    auto comps = db ? Components(db->json, "", "AbilityDB") : std::vector<Found>{};
    if (comps.empty())
        return;
    const Json& list = comps.front().value->contains("abilityList") ? (*comps.front().value)["abilityList"] : Json();
    const std::string listAt = comps.front().pointer + "/abilityList";
    if (!list.is_array())
        return;
    // A prefix test: rfind from position 0 can match only at the start, so "Atom" followed by
    // anything passes. An empty list is refused here as well, before list[0] would be read.
    if (list.empty() || list[0].value("name", std::string()).rfind("Atom", 0) != 0)
        Fault(*db, listAt + "/0", "the first ability takes the bought Atom upgrade levels: put the Atom ability first");
    for (size_t i = 0; i < list.size(); ++i) {
        const Json& a = list[i];
        const std::string at = listAt + "/" + std::to_string(i);
        // A missing ID counts as 0, so of two abilities without one the second is reported as a
        // repeat.
        const int id = static_cast<int>(NumberAt(a, "ID", 0));
        if (!abilityIDs_.insert(id).second)
            Fault(*db, at + "/ID", "another ability has the ID " + std::to_string(id));
        for (const char* k : {"cost", "cooldown", "aoeRadius", "effectDelay"})
            if (NumberAt(a, k, 0) < 0)
                Fault(*db, at + "/" + k, std::string(k) + " may not be negative, got " + Num(NumberAt(a, k, 0)));
        if (a.contains("effect") && a["effect"].is_object()) {
            const Json& e = a["effect"];
            CheckChance(*db, e, "stunChance", at + "/effect");
            // Both ends fall back to 0, so an effect that gives only a damageMin of 5 is judged as
            // 5 to 0 and refused. The healing range below works the same way.
            if (NumberAt(e, "damageMax", 0) < NumberAt(e, "damageMin", 0))
                Fault(*db, at + "/effect/damageMax", "the damage range is upside down");
            if (NumberAt(e, "HPGainMax", 0) < NumberAt(e, "HPGainMin", 0))
                Fault(*db, at + "/effect/HPGainMax", "the healing range is upside down");
        }
    }
}

// Needs the tower, ability and weapon IDs and the resource count, which is why Run calls it after
// the other databases.
void Rules::CheckPerks() {
    const Doc* db = Resource("DB_Kelvo/PerkDB");
    auto comps = db ? Components(db->json, "", "PerkDB") : std::vector<Found>{};
    if (comps.empty())
        return;
    const Json& list = comps.front().value->contains("perkList") ? (*comps.front().value)["perkList"] : Json();
    const std::string listAt = comps.front().pointer + "/perkList";
    if (!list.is_array())
        return;
    // Gathered in a pass of its own, so that a perk may require one that stands later in the list.
    std::set<int> ids;
    for (const Json& p : list)
        ids.insert(static_cast<int>(NumberAt(p, "ID", 0)));
    std::set<int> seen;
    for (size_t i = 0; i < list.size(); ++i) {
        const Json& p = list[i];
        const std::string at = listAt + "/" + std::to_string(i);
        const int id = static_cast<int>(NumberAt(p, "ID", 0));
        if (!seen.insert(id).second)
            Fault(*db, at + "/ID", "another perk has the ID " + std::to_string(id));
        if (p.contains("cost"))
            CheckAmounts(*db, p["cost"], at + "/cost", "a price");
        if (p.contains("prereq") && p["prereq"].is_array())
            for (size_t k = 0; k < p["prereq"].size(); ++k) {
                // An entry that is no number becomes -1 and is refused unless some perk carries
                // that ID.
                const int need = p["prereq"][k].is_number() ? p["prereq"][k].get<int>() : -1;
                if (need == id || !ids.contains(need))
                    Fault(*db, at + "/prereq/" + std::to_string(k),
                          need == id ? "a perk cannot require itself" : "no perk has the ID " + std::to_string(need));
            }
        const std::string type = p.value("type", std::string("NewTower"));
        // Stays null for perk types that act on no listed item; their itemIDList is then not
        // judged at all.
        const std::set<int>* targets = nullptr;
        const char* what = "";
        if (type == "NewTower" || type == "TowerSpecific")
            targets = &towerIDs_, what = "tower prefabID";
        else if (type == "NewAbility" || type == "AbilitySpecific")
            targets = &abilityIDs_, what = "ability ID";
        else if (type == "NewFPSWeapon" || type == "FPSWeaponSpecific")
            targets = &weaponIDs_, what = "first-person weapon ID";
        const Json& items = p.contains("itemIDList") ? p["itemIDList"] : Json::array();
        if (targets && items.empty())
            Fault(*db, at + "/itemIDList", "a " + type + " perk needs the IDs it acts on");
        // With an empty target set only the presence of IDs is asked for, not whether they exist,
        // since the database behind it gave none to compare with.
        for (size_t k = 0; targets && !targets->empty() && k < items.size(); ++k)
            if (items[k].is_number() && !targets->contains(items[k].get<int>()))
                Fault(*db, at + "/itemIDList/" + std::to_string(k),
                      std::string("no ") + what + " " + std::to_string(items[k].get<int>()));
    }
}

// Sets resourceCount_ for the price and reward checks and weaponIDs_ for towers and perks, so it
// must run before the checks that use them.
void Rules::CheckWeaponsAndResources() {
    if (const Doc* db = Resource("DB_Kelvo/ResourceDB")) {
        for (const Found& f : Components(db->json, "", "ResourceDB")) {
            const Json& list = f.value->contains("rscList") ? (*f.value)["rscList"] : Json::array();
            resourceCount_ = static_cast<int>(list.size());
            if (list.empty())
                Fault(*db, f.pointer + "/rscList", "a level needs at least one resource to build with");
            for (size_t i = 0; i < list.size(); ++i)
                if (NumberAt(list[i], "value", 0) < 0)
                    Fault(*db, f.pointer + "/rscList/" + std::to_string(i) + "/value", "may not be negative");
        }
    }
    if (const Doc* db = Resource("DB_Kelvo/FPSWeaponDB")) {
        for (const Found& f : Components(db->json, "", "FPSWeaponDB")) {
            const Json& list = f.value->contains("weaponList") ? (*f.value)["weaponList"] : Json::array();
            for (size_t i = 0; i < list.size(); ++i) {
                auto path = PrefabOf(list[i]);
                const Doc* w = path ? Resource(*path) : nullptr;
                auto weapons = w ? Components(w->json, "", "FPSWeapon") : std::vector<Found>{};
                // A weapon whose resource was not loaded, or has no FPSWeapon component, adds no
                // ID.
                if (weapons.empty())
                    continue;
                const int id = static_cast<int>(NumberAt(*weapons.front().value, "prefabID", -1));
                if (!weaponIDs_.insert(id).second)
                    Fault(*db, f.pointer + "/weaponList/" + std::to_string(i),
                          "'" + *path + "' has the prefabID " + std::to_string(id) + " of another weapon");
            }
        }
    }
}

// Only the shop's items are judged. The settings file may be absent, and one without a shop passes
// as well.
void Rules::CheckSettings() {
    std::error_code ec;
    const fs::path file = dir_ / "settings.json";
    if (!fs::exists(file, ec))
        return;
    auto doc = ReadContentFile(file);
    if (doc.IsError() || !doc.Value().is_object())
        return; // refused by the settings reader already
    // Takes the JSON out of the read result, which must not be used after this. The file is no
    // resource, so its document is made here just to give faults a label.
    Doc d{file.string(), "settings", std::move(doc.Value())};
    const Json& shop = d.json.contains("shop") ? d.json["shop"] : Json();
    if (!shop.is_object() || !shop.contains("items") || !shop["items"].is_array())
        return;
    std::set<std::string> ids;
    for (size_t i = 0; i < shop["items"].size(); ++i) {
        const Json& item = shop["items"][i];
        const std::string at = "/shop/items/" + std::to_string(i);
        const std::string id = item.value("id", std::string());
        if (!UpgradeLevels::ParseItem(id))
            Fault(d, at + "/id", "'" + id + "' is no upgrade item (a key such as CannonDamage and a level)");
        // insert tells whether the id was new, so the second and later uses of an id are reported,
        // each at its own entry.
        if (!ids.insert(id).second)
            Fault(d, at + "/id", "the shop lists '" + id + "' twice");
        // The fallback of 0 makes a missing price a fault, unlike the checks where an absent value
        // passes.
        if (NumberAt(item, "price", 0) <= 0)
            Fault(d, at + "/price", "an upgrade costs at least 1 gear, got " + Num(NumberAt(item, "price", 0)));
    }
}

// Goes to a list apart from the refusals, because here a file is absent and no content is faulty.
// A scene file that exists but cannot be read does not count as missing.
void Rules::CheckCatalogue() {
    for (const LevelInfo& level : DefaultLevelCatalog())
        if (!sceneNames_.contains(level.name))
            report_.missingScenes.push_back(level.name);
}

// The earlier refusals are copied before any check runs, because Fault appends to the same list.
// Read live, a fault from CheckTowerDB would make the TowerDB document look refused, and its names
// would no longer be walked.
void Rules::Run() {
    // A file the loading pass refused has its faults named already; its content is not judged again.
    const std::vector<std::string> refusedByLoading = report_.refused;
    auto refused = [&](const Doc& d) {
        // Matches only at the start of the line and with the colon included, so a label that is
        // merely the beginning of a longer path is not mistaken for it.
        return std::any_of(refusedByLoading.begin(), refusedByLoading.end(),
                           [&](const std::string& r) { return r.rfind(d.label + ":", 0) == 0; });
    };
    Load();
    LoadNames();
    // The databases first: the unit checks read their counts and IDs.
    CheckDamageTable();
    CheckWeaponsAndResources();
    CheckTowerDB();
    CheckAbilities();
    // Comes last among the databases, since it looks up IDs gathered by the three calls before it.
    CheckPerks();
    for (const auto& [path, d] : resources_) {
        if (refused(d))
            continue;
        WalkNames(d, d.json, "");
        // One resource may hold several unit components; each is judged by itself, with its own
        // pointer.
        for (const Found& f : Components(d.json, "", "UnitTower"))
            CheckUnit(d, *f.value, f.pointer, true);
        for (const Found& f : Components(d.json, "", "UnitCreep"))
            CheckUnit(d, *f.value, f.pointer, false);
    }
    for (const Doc& d : scenes_) {
        if (refused(d))
            continue;
        WalkNames(d, d.json, "");
        CheckScene(d);
    }
    CheckSettings();
    CheckCatalogue();
}

} // namespace

// Adds to the given report and clears nothing. Files already refused in it are skipped in the
// resource and scene loops, so it should hold the loading pass's result. A directory that does not
// exist adds no fault.
void CheckContentRules(const fs::path& contentDirectory, ContentCheckReport& report) {
    std::error_code ec;
    if (!fs::is_directory(contentDirectory, ec))
        return;
    Rules(contentDirectory, report).Run();
}

ContentCheckReport CheckGameContent(const fs::path& contentDirectory) {
    // The loading pass must come first: the rules read its refusals to decide which files to leave
    // out.
    ContentCheckReport report = CheckContent(GameContentRegistry(), contentDirectory);
    CheckContentRules(contentDirectory, report);
    return report;
}

} // namespace vh

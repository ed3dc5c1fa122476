// Content checking on a copy of the shipped content with one thing broken at a time: each fault is refused
// with its file and its place (a JSON pointer, or a line and column when the text cannot be read), and a
// broken file never hides the faults of another. The faults of kind go past syntax: a reference to nothing,
// a route that stops short, a wave without creeps, a level name with no scene, a price below zero.
#include "platform/assets/ContentCheck.h"

#include "core/ContentRules.h"
#include "core/GameTypes.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sstream>
#include <unistd.h>

namespace vh {
namespace {

namespace fs = std::filesystem;

// Runs the content check over a private copy of the content folder that a case has damaged. A case
// reads a copied file as a Json tree, changes one value and writes the tree back, or writes raw
// text when the fault is one a tree cannot hold. CheckGameContent then walks the whole copy, and
// its refusals are compared with the texts the case returned. The constructor makes the copy and
// the destructor deletes it, so no case sees the fault of another.
class BrokenContent {
public:
    // The process id keeps test processes that run side by side out of each other's folder. Within
    // one process the path is the same for each instance, so two must not be alive at once: the
    // second would delete the files of the first.
    BrokenContent() : dir_(fs::temp_directory_path() / ("vh-broken-content-" + std::to_string(::getpid()))) {
        // A folder left by an aborted run with the same id has to go first, since fs::copy without
        // an overwrite option fails on files that already exist.
        fs::remove_all(dir_);
        fs::copy(fs::path(VH_SOURCE_DIR) / "content", dir_, fs::copy_options::recursive);
    }
    ~BrokenContent() { fs::remove_all(dir_); }
    const fs::path& dir() const { return dir_; }

    Json Read(const std::string& file) const {
        std::ifstream in(dir_ / file);
        return Json::parse(in);
    }
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before the check reads it. The old content is truncated, and NUL bytes inside the string are
    // written too because its length is used.
    void WriteText(const std::string& file, const std::string& text) const { std::ofstream(dir_ / file) << text; }
    // The dump escapes control characters, so a NUL in a name leaves the file valid JSON and the
    // fault is found in the value, not by the parser.
    void Write(const std::string& file, const Json& doc) const { WriteText(file, doc.dump(2)); }

private:
    fs::path dir_;
};

// The pointer of the first value under `key` in document order, or "" when there is none.
std::string FirstPointer(const Json& j, const std::string& key, const std::string& at = "") {
    // The search goes depth first and returns at the first match. In {"a": [{"cost": [5]}]} the
    // key "cost" is reached through "/a" and "/a/0", giving "/a/0/cost". Keys are appended
    // unescaped, so the result is a right pointer for keys without '/' or '~'. Callers rely on the
    // key being present, because an empty pointer addresses the whole document.
    if (j.is_object()) {
        for (const auto& [k, v] : j.items()) {
            if (k == key)
                return at + "/" + k;
            if (std::string found = FirstPointer(v, key, at + "/" + k); !found.empty())
                return found;
        }
    } else if (j.is_array()) {
        for (size_t i = 0; i < j.size(); ++i) {
            if (std::string found = FirstPointer(j[i], key, at + "/" + std::to_string(i)); !found.empty())
                return found;
        }
    }
    return "";
}

// Line and column (from 1) where `needle` first appears in `text`.
std::string LineAndColumn(const std::string& text, const std::string& needle) {
    // The needle must occur in the text: its offset is used below without a test for npos.
    size_t at = text.find(needle);
    size_t lineStart = text.rfind('\n', at);
    size_t line = 1 + static_cast<size_t>(std::count(text.begin(), text.begin() + static_cast<long>(at), '\n'));
    size_t column = lineStart == std::string::npos ? at + 1 : at - lineStart;
    return "at line " + std::to_string(line) + ", column " + std::to_string(column);
}

// The test is driven by a table. Each case damages a fresh copy and returns one list of texts per
// file it expects to be refused, in the order the report gives them; the loop at the end does all
// the checking.
TEST(ContentCheckTest, EachKindOfFaultIsRefusedWithItsFileAndPlace) {
    GameContentRegistry();
    const std::string spine = "scenes/Spine Test.json";
    const std::string waves = "scenes/Waves Test.json";
    const std::string rsc = "resources/DB_Kelvo/ResourceDB.json";
    const std::string defence = "scenes/Defence Test.json";
    const std::string levelSelect = "scenes/LevelSelect.json";
    const std::string cannon = "resources/Towers/Cannon.json";
    const std::string perks = "resources/DB_Kelvo/PerkDB.json";
    const std::string table = "resources/DB_Kelvo/DamageTableDB.json";
    struct Case {
        const char* what;
        // Breaks the copy and returns the texts each refusal must hold, one list per refused file.
        std::function<std::vector<std::vector<std::string>>(const BrokenContent&)> breakIt;
    };
    // The lambdas hold the file names above by reference, so the table must not outlive this test
    // body.
    const Case cases[] = {
        {"a NUL byte in an object's name",
         [&](const BrokenContent& c) {
             Json doc = c.Read(spine);
             // The length is passed because a string built from the literal alone would stop at
             // the NUL: 4 bytes, the NUL and 7 more make 12.
             doc["objects"][0]["name"] = std::string("Game\0Control", 12);
             c.Write(spine, doc);
             return std::vector<std::vector<std::string>>{
                 {"Spine Test.json: /objects/0/name: the text contains a NUL byte"}};
         }},
        {"a 10 MB object name",
         [&](const BrokenContent& c) {
             Json doc = c.Read(spine);
             // 10 << 20 is 10485760, the byte count the refusal has to quote. Object names have a
             // limit of 256 bytes, while the database text in the next case is held to 4096.
             doc["objects"][0]["name"] = std::string(10 << 20, 'n');
             c.Write(spine, doc);
             return std::vector<std::vector<std::string>>{
                 {"Spine Test.json: /objects/0/name: the text is longer than 256 bytes (10485760)"}};
         }},
        {"a 10 MB item name in a database",
         [&](const BrokenContent& c) {
             Json doc = c.Read(rsc);
             std::string at = FirstPointer(doc, "rscList") + "/0/name";
             doc[Json::json_pointer(at)] = std::string(10 << 20, 'g');
             c.Write(rsc, doc);
             return std::vector<std::vector<std::string>>{
                 {"ResourceDB.json: " + at + ": the text is longer than 4096 bytes"}};
         }},
        {"a key given twice",
         [&](const BrokenContent& c) {
             Json doc = c.Read(spine);
             std::string text = doc.dump(2);
             // A Json object cannot hold a key twice, so the second pair is spliced into the
             // dumped text. It goes just before the first "name", which must belong to the first
             // object for the expected pointer /objects/0 to hold.
             size_t first = text.find("\"name\"");
             text.insert(first, "\"name\": \"Twice\", ");
             c.WriteText(spine, text);
             return std::vector<std::vector<std::string>>{
                 {"Spine Test.json: invalid JSON: /objects/0: the key 'name' appears twice"}};
         }},
        {"a negative creep count in a wave",
         [&](const BrokenContent& c) {
             Json doc = c.Read(waves);
             std::string at = FirstPointer(doc, "subWaveList") + "/0/count";
             doc[Json::json_pointer(at)] = -3;
             c.Write(waves, doc);
             return std::vector<std::vector<std::string>>{{"Waves Test.json: " + at + ": may not be negative, got -3"}};
         }},
        {"a negative spawn interval in a wave",
         [&](const BrokenContent& c) {
             Json doc = c.Read(waves);
             std::string at = FirstPointer(doc, "subWaveList") + "/0/interval";
             doc[Json::json_pointer(at)] = -0.5;
             c.Write(waves, doc);
             return std::vector<std::vector<std::string>>{
                 {"Waves Test.json: " + at + ": may not be negative, got -0.5"}};
         }},
        {"a number beyond any number type",
         [&](const BrokenContent& c) {
             Json doc = c.Read(waves);
             std::string at = FirstPointer(doc, "subWaveList") + "/0/count";
             // 1e400 is beyond the largest double, about 1.8e308, so it cannot be stored in the
             // tree. A marker of 6 digits is stored instead and swapped in the text; it must not
             // occur earlier in the file. The expected position is taken from the text after the
             // swap.
             doc[Json::json_pointer(at)] = 987654;
             std::string text = doc.dump(2);
             text.replace(text.find("987654"), 6, "1e400");
             c.WriteText(waves, text);
             return std::vector<std::vector<std::string>>{
                 {"Waves Test.json: invalid JSON: number overflow parsing '1e400' " + LineAndColumn(text, "1e400")}};
         }},
        {"nesting 100,000 deep, next to another broken file",
         [&](const BrokenContent& c) {
             c.WriteText("scenes/Empty.json", "{\"objects\":\n" + std::string(100000, '['));
             Json doc = c.Read(spine);
             doc["objects"][0]["name"] = std::string("\0", 1);
             c.Write(spine, doc);
             return std::vector<std::vector<std::string>>{
                 {"Empty.json: invalid JSON: parse error at line 2, column 256: nested deeper than 256 levels"},
                 {"Spine Test.json: /objects/0/name: the text contains a NUL byte"}};
         }},
        {"a prefab reference to a file that does not exist",
         [&](const BrokenContent& c) {
             Json doc = c.Read(waves);
             std::string at = FirstPointer(doc, "subWaveList") + "/0/unit";
             doc[Json::json_pointer(at)] = Json{{"prefab", "Creeps/Nobody"}};
             c.Write(waves, doc);
             // Two separate texts for one refusal: both the place and the missing prefab's name
             // must be in it, while the wording between them is left free.
             return std::vector<std::vector<std::string>>{{"Waves Test.json: " + at, "Creeps/Nobody"}};
         }},
        {"a route that stops at its first waypoint",
         [&](const BrokenContent& c) {
             Json doc = c.Read(defence);
             std::string at = FirstPointer(doc, "wpList");
             // The one-element array is built from a copy of the first waypoint before it replaces
             // the list, so the route keeps its start and loses the rest.
             doc[Json::json_pointer(at)] = Json::array({doc[Json::json_pointer(at)][0]});
             c.Write(defence, doc);
             return std::vector<std::vector<std::string>>{
                 {"Defence Test.json: " + at +
                  ": the route stops short: it needs a start and at least one more "
                  "waypoint (listed, or its children), got 1"}};
         }},
        {"a wave without creeps",
         [&](const BrokenContent& c) {
             Json doc = c.Read(waves);
             std::string at = FirstPointer(doc, "subWaveList");
             doc[Json::json_pointer(at)] = Json::array();
             c.Write(waves, doc);
             return std::vector<std::vector<std::string>>{{"Waves Test.json: " + at + ": the wave sends no creeps"}};
         }},
        {"a menu link to a level that has no scene",
         [&](const BrokenContent& c) {
             Json doc = c.Read(levelSelect);
             std::string at = FirstPointer(doc, "ScreenName");
             // A link to a scene without a file is a fault of the file that holds the link, so it
             // is expected among the refusals. Missing scenes of the campaign itself go to
             // missingScenes, which the second test covers.
             doc[Json::json_pointer(at)] = "Level 99";
             c.Write(levelSelect, doc);
             return std::vector<std::vector<std::string>>{
                 {"LevelSelect.json: " + at + ": goes to the scene 'Level 99', which has no file in scenes/"}};
         }},
        {"a negative build price",
         [&](const BrokenContent& c) {
             Json doc = c.Read(cannon);
             std::string at = FirstPointer(doc, "cost") + "/0";
             doc[Json::json_pointer(at)] = -5;
             c.Write(cannon, doc);
             return std::vector<std::vector<std::string>>{
                 {"Cannon.json: " + at + ": a price may not be negative, got -5"}};
         }},
        {"a tier that no longer upgrades into the next",
         [&](const BrokenContent& c) {
             Json doc = c.Read("resources/Towers/Laser2.json");
             // The edit is in Laser2.json but the refusal names TowerDB.json, because the rule is
             // about how the listed towers follow each other. The pointer contains the tower's
             // index, so adding or removing a tower ahead of it in towerList changes the expected
             // text.
             doc["components"][0].erase("nextLevelTowerList");
             c.Write("resources/Towers/Laser2.json", doc);
             return std::vector<std::vector<std::string>>{
                 {"TowerDB.json: /components/0/towerList/13: 'Towers/Laser2' is tier 2 of its family but does not "
                  "upgrade into 'Towers/Laser3'"}};
         }},
        {"an icon no sprite is drawn for",
         [&](const BrokenContent& c) {
             Json doc = c.Read(cannon);
             std::string at = FirstPointer(doc, "iconSprite");
             doc[Json::json_pointer(at)] = "Towers/Teapot";
             c.Write(cannon, doc);
             return std::vector<std::vector<std::string>>{
                 {"Cannon.json: " + at + ": no sprite is named 'Towers/Teapot'"}};
         }},
        {"a perk that requires a perk that does not exist",
         [&](const BrokenContent& c) {
             Json doc = c.Read(perks);
             std::string at = FirstPointer(doc, "prereq") + "/0";
             // Writing index 0 through a pointer also works on an empty list, which the JSON
             // library grows to fit, so the first perk found does not need a prerequisite of its
             // own.
             doc[Json::json_pointer(at)] = 999;
             c.Write(perks, doc);
             return std::vector<std::vector<std::string>>{{"PerkDB.json: " + at + ": no perk has the ID 999"}};
         }},
        {"an armour type short of one multiplier",
         [&](const BrokenContent& c) {
             Json doc = c.Read(table);
             std::string at = FirstPointer(doc, "modifiers");
             // Removing the first multiplier leaves 3 where there are 4 damage types; a new damage
             // type changes both numbers in the expected text.
             doc[Json::json_pointer(at)].erase(0);
             c.Write(table, doc);
             return std::vector<std::vector<std::string>>{
                 {"DamageTableDB.json: " + at + ": an armour type needs one multiplier per damage type (4), has 3"}};
         }},
        {"a shop item that is no upgrade",
         [&](const BrokenContent& c) {
             Json doc = c.Read("settings.json");
             doc["shop"]["items"][0]["id"] = "CannonColour2";
             c.Write("settings.json", doc);
             return std::vector<std::vector<std::string>>{
                 {"settings.json: /shop/items/0/id: 'CannonColour2' is no upgrade item"}};
         }},
        {"a settings field out of range",
         [&](const BrokenContent& c) {
             Json doc = c.Read("settings.json");
             // Port 0 is just under the lower bound, so this also pins that the range starts at 1.
             doc["network"]["port"] = 0;
             c.Write("settings.json", doc);
             return std::vector<std::vector<std::string>>{{"settings.json: /network/port: must be from 1 to 65535"}};
         }},
        {"a settings file that is not JSON",
         [&](const BrokenContent& c) {
             // The text is written raw because the tree cannot hold a repeated key. Settings
             // faults of this kind start with "not valid JSON", scene faults with "invalid JSON",
             // and the expected texts must keep them apart.
             c.WriteText("settings.json", "{\"ads\": {\"appid_android\": \"a\", \"appid_android\": \"b\"}}");
             return std::vector<std::vector<std::string>>{
                 {"settings.json: not valid JSON: /ads: the key 'appid_android' appears twice"}};
         }},
        {"a sound recipe with an unknown waveform",
         [&](const BrokenContent& c) {
             Json doc = c.Read("sounds/Effects.json");
             doc["sounds"][2]["layers"][0]["kind"] = "kazoo";
             c.Write("sounds/Effects.json", doc);
             return std::vector<std::vector<std::string>>{
                 {"Effects.json: /sounds/2/layers/0/kind: expected tone, square, triangle or noise"}};
         }},
        {"a music track cut short",
         [&](const BrokenContent& c) {
             // The explicit length of 22 keeps the zero bytes that would otherwise end the string.
             // The data stops right after the track header's length field, so nothing follows of
             // the track it announces.
             c.WriteText("music/Siege.mid", std::string("MThd\0\0\0\6\0\1\0\1\0\x60MTrk\0\0\1\0", 22));
             return std::vector<std::vector<std::string>>{{"Siege.mid: track 0 runs past the end of the file"}};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The copy is made inside the loop and destroyed at the end of each pass, before the next
        // one is made at the same path. Each case therefore starts from undamaged content.
        BrokenContent content;
        std::vector<std::vector<std::string>> expected = c.breakIt(content);
        ContentCheckReport report = CheckGameContent(content.dir());
        EXPECT_FALSE(report.ok());
        EXPECT_FALSE(report.refused.empty());
        // The count must match exactly: one more refusal means a fault spilled over into another
        // file, one fewer means it was missed or hidden. The joined text is built just when the
        // check fails.
        EXPECT_EQ(report.refused.size(), expected.size()) << [&] {
            std::string all;
            for (const std::string& r : report.refused)
                all += r.substr(0, 300) + "\n";
            return all;
        }();
        // A wrong count does not stop the test, so the shorter length bounds the loop. Refusal i
        // is compared with list i, which makes the order of the report part of what is tested.
        for (size_t i = 0; i < std::min(expected.size(), report.refused.size()); ++i) {
            for (const std::string& text : expected[i])
                EXPECT_NE(report.refused[i].find(text), std::string::npos)
                    << "expected: " << text << "\n got: " << report.refused[i].substr(0, 300);
        }
    }
}

// A level of the campaign's catalogue without its scene is named on its own list, and the check fails.
TEST(ContentCheckTest, ALevelTheCampaignGoesToWithoutItsSceneIsListed) {
    GameContentRegistry();
    BrokenContent content;
    fs::remove(content.dir() / "scenes" / "Level 7.json");
    fs::remove(content.dir() / "scenes" / "Level 15 EndLess.json");
    ContentCheckReport report = CheckGameContent(content.dir());
    EXPECT_FALSE(report.ok());
    // The list is compared whole, so no other level may be missing, and its order matters: Level 7
    // comes before Level 15, which sorting by text would turn round. Refusals are not looked at
    // here, since a removed scene may also be the target of a link.
    EXPECT_EQ(report.missingScenes, (std::vector<std::string>{"Level 7", "Level 15 EndLess"}));
}

} // namespace
} // namespace vh

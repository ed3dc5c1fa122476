// Reading settings.json field by field, so each error can name the field it is about.
#include "platform/services/Settings.h"

#include "platform/JsonText.h"
#include "platform/services/UrlLauncher.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace vh {

namespace {

using Json = nlohmann::json;

// Looks up fields by JSON pointer and checks type and range before handing out a value. The
// methods share one pattern: find the node, report it missing, report a wrong type, then report a
// bad value. It keeps its own copy of the file name for the messages.
class Reader {
public:
    explicit Reader(std::string_view file) : file_(file) {}

    Error Fail(const std::string& pointer, const std::string& reason) const {
        return MakeError(file_ + ": " + pointer + ": " + reason);
    }

    // The result points into `parent`, so it is valid only while that document lives unchanged.
    ErrorOr<const Json*> Object(const Json& parent, const std::string& pointer) const {
        const Json* node = Find(parent, pointer);
        if (!node)
            return Fail(pointer, "missing");
        if (!node->is_object())
            return Fail(pointer, "expected an object");
        return node;
    }

    // An empty string is refused unless the caller allows it, but even then the field itself must
    // be present.
    ErrorOr<std::string> String(const Json& parent, const std::string& pointer, bool allowEmpty = false) const {
        const Json* node = Find(parent, pointer);
        if (!node)
            return Fail(pointer, "missing");
        if (!node->is_string())
            return Fail(pointer, "expected a string");
        std::string value = node->get<std::string>();
        if (value.empty() && !allowEmpty)
            return Fail(pointer, "must not be empty");
        return value;
    }

    // Both bounds are included. A number written as 5.0 is refused, since the JSON library stores
    // it as floating point.
    ErrorOr<int> Int(const Json& parent, const std::string& pointer, int low, int high) const {
        const Json* node = Find(parent, pointer);
        if (!node)
            return Fail(pointer, "missing");
        if (!node->is_number_integer())
            return Fail(pointer, "expected a whole number");
        // Compared as 64-bit before narrowing, so 4294967297 is refused as out of range; cast to
        // int first, it would turn into 1.
        int64_t value = node->get<int64_t>();
        if (value < low || value > high)
            return Fail(pointer, "must be from " + std::to_string(low) + " to " + std::to_string(high));
        return static_cast<int>(value);
    }

    // Accepts whole and fractional numbers: 5 and 0.5 pass, 3600 is the last value allowed, and 0
    // is refused.
    ErrorOr<float> Seconds(const Json& parent, const std::string& pointer) const {
        const Json* node = Find(parent, pointer);
        if (!node)
            return Fail(pointer, "missing");
        if (!node->is_number())
            return Fail(pointer, "expected a number");
        double value = node->get<double>();
        // Written as a negated range so that a value which compares false with everything, such as
        // NaN, would be refused too.
        if (!(value > 0.0 && value <= 3600.0))
            return Fail(pointer, "must be above 0 and at most 3600 seconds");
        return static_cast<float>(value);
    }

    ErrorOr<bool> Bool(const Json& parent, const std::string& pointer) const {
        const Json* node = Find(parent, pointer);
        if (!node)
            return Fail(pointer, "missing");
        if (!node->is_boolean())
            return Fail(pointer, "expected true or false");
        return node->get<bool>();
    }

    // Reads the text through String first, so a missing or empty page gets the usual message. The
    // reason from ValidateWebUrl is then wrapped with the file and field.
    ErrorOr<std::string> WebPage(const Json& parent, const std::string& pointer) const {
        std::string url = VH_TRY(String(parent, pointer));
        if (auto valid = ValidateWebUrl(url); valid.IsError())
            return Fail(pointer, valid.GetError().message);
        return url;
    }

private:
    // Tests with contains first because at() throws when the path is absent. A field set to null
    // is still found, so it is reported as the wrong type and not as missing.
    static const Json* Find(const Json& parent, const std::string& pointer) {
        Json::json_pointer path(pointer);
        return parent.contains(path) ? &parent.at(path) : nullptr;
    }

    std::string file_;
};

// Reads the items in file order and stops at the first bad one. An empty list is accepted and
// gives no items.
ErrorOr<std::vector<ShopItem>> ReadShopItems(const Reader& read, const Json& root) {
    const Json* shop = VH_TRY(read.Object(root, "/shop"));
    // The contains test has to come first: operator[] on a const object must not be used with a
    // key that is absent.
    if (!shop->contains("items") || !(*shop)["items"].is_array())
        return read.Fail("/shop/items", "expected a list of items");
    std::vector<ShopItem> items;
    std::set<std::string> ids;
    const Json& list = (*shop)["items"];
    for (size_t i = 0; i < list.size(); ++i) {
        // The index becomes part of the pointer, so a bad price in the third item is reported at
        // /shop/items/2/price.
        std::string at = "/shop/items/" + std::to_string(i);
        if (!list[i].is_object())
            return read.Fail(at, "expected an object");
        ShopItem item;
        item.id = VH_TRY(read.String(root, at + "/id"));
        item.name = VH_TRY(read.String(root, at + "/name"));
        item.price = VH_TRY(read.Int(root, at + "/price", 0, 1000000000));
        item.once = VH_TRY(read.Bool(root, at + "/once"));
        // insert gives false in its second part when the id is already in the set. The comparison
        // is exact, so ids that differ in case count as different.
        if (!ids.insert(item.id).second)
            return read.Fail(at + "/id", "\"" + item.id + "\" is listed twice");
        items.push_back(std::move(item));
    }
    return items;
}

} // namespace

// Reads each field from the root with its full pointer, so messages carry the complete path. The
// first failure ends the parse and no partly filled settings are returned. The default values in
// the structs do not stand in for absent fields: leaving out /network/port is an error, not 443.
ErrorOr<Settings> ParseSettings(std::string_view text, std::string_view fileName) {
    Reader read(fileName);
    Json root = VH_TRY(ParseJson(text, fileName, "not valid JSON"));
    if (!root.is_object())
        return read.Fail("/", "expected an object");

    Settings s;
    s.ads.appIdAndroid = VH_TRY(read.String(root, "/ads/appid_android"));
    s.ads.bannerAndroid = VH_TRY(read.String(root, "/ads/banner_adid_android"));
    s.ads.interstitialAndroid = VH_TRY(read.String(root, "/ads/inter_adid_android"));
    s.ads.rewardedAndroid = VH_TRY(read.String(root, "/ads/reward_adid_android"));
    s.ads.appIdIos = VH_TRY(read.String(root, "/ads/appid_ios"));
    s.ads.bannerIos = VH_TRY(read.String(root, "/ads/banner_adid_ios"));
    s.ads.interstitialIos = VH_TRY(read.String(root, "/ads/inter_adid_ios"));
    s.ads.rewardedIos = VH_TRY(read.String(root, "/ads/reward_adid_ios"));
    // The keyword may be empty, as may the three share texts below; the other strings must have
    // content.
    s.ads.requestKeyword = VH_TRY(read.String(root, "/ads/requestKeyword", true));
    s.ads.fullScreenSeconds = VH_TRY(read.Seconds(root, "/ads/fullScreenSeconds"));
    s.ads.rewardedSeconds = VH_TRY(read.Seconds(root, "/ads/rewardedSeconds"));

    s.slotMachine.fullScreenUnit = VH_TRY(read.String(root, "/slotMachine/AdmobID"));
    s.slotMachine.rewardedUnit = VH_TRY(read.String(root, "/slotMachine/RewardAdsID"));
    s.slotMachine.videoGameId = VH_TRY(read.String(root, "/slotMachine/VideoRewardID"));

    s.gameServices.leaderboardAndroid = VH_TRY(read.String(root, "/gameServices/leaderboardAndroid"));
    s.gameServices.leaderboardIos = VH_TRY(read.String(root, "/gameServices/leaderboardiOS"));
    s.gameServices.localPlayerName = VH_TRY(read.String(root, "/gameServices/localPlayerName"));

    s.pages.social = VH_TRY(read.WebPage(root, "/pages/social"));
    s.pages.twitter = VH_TRY(read.WebPage(root, "/pages/twitter"));
    s.pages.store = VH_TRY(read.WebPage(root, "/pages/store"));

    s.network.host = VH_TRY(read.String(root, "/network/host"));
    // Zero is refused along with anything above 65535, the largest TCP port number.
    s.network.port = VH_TRY(read.Int(root, "/network/port", 1, 65535));
    s.network.timeoutMs = VH_TRY(read.Int(root, "/network/timeoutMs", 1, 60000));

    s.urlOpener = VH_TRY(read.String(root, "/urlOpener"));

    s.share.caption = VH_TRY(read.String(root, "/share/caption", true));
    s.share.message = VH_TRY(read.String(root, "/share/message", true));
    s.share.packageFilter = VH_TRY(read.String(root, "/share/packageFilter", true));

    s.shopItems = VH_TRY(ReadShopItems(read, root));
    return s;
}

// Reads the whole file into memory and leaves the checks to ParseSettings, passing the path as the
// name shown in errors.
ErrorOr<Settings> LoadSettings(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return MakeError(file.string() + ": cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    return ParseSettings(text.str(), file.string());
}

namespace {

// One object for the whole process, built on first use, so it is ready even if another static
// initializer asks for it.
Settings& Installed() {
    static Settings settings;
    return settings;
}

} // namespace

const Settings& GameSettings() {
    return Installed();
}

// Assigns into the same object, so references from GameSettings stay valid but show the new
// values. References to strings or items inside it should not be kept across this call.
void SetGameSettings(Settings settings) {
    Installed() = std::move(settings);
}

} // namespace vh

// Service identifiers, pages, hosts and shop items, read from content/settings.json. Nothing of this is
// built into the code: a broken file is refused with the file and the field (a JSON pointer) named.
#pragma once

#include "platform/ErrorOr.h"
#include "platform/store/Shop.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vh {

struct AdSettings {
    std::string appIdAndroid, bannerAndroid, interstitialAndroid, rewardedAndroid;
    std::string appIdIos, bannerIos, interstitialIos, rewardedIos;
    std::string requestKeyword;
    // How long the house ads stay up: a full-screen ad closes itself, a video pays when it runs out.
    float fullScreenSeconds = 5.0f;
    float rewardedSeconds = 15.0f;
};

// The slot machine's own ad paths.
struct SlotMachineAdSettings {
    std::string fullScreenUnit, rewardedUnit, videoGameId;
};

struct GameServicesSettings {
    std::string leaderboardAndroid, leaderboardIos, localPlayerName;
};

struct PageSettings {
    std::string social, twitter, store;
};

struct NetworkSettings {
    std::string host;
    int port = 443;
    int timeoutMs = 2000;
};

struct ShareSettings {
    std::string caption, message, packageFilter;
};

struct Settings {
    AdSettings ads;
    SlotMachineAdSettings slotMachine;
    GameServicesSettings gameServices;
    PageSettings pages;
    NetworkSettings network;
    // The program that opens a page in the browser (found on PATH unless absolute).
    std::string urlOpener;
    ShareSettings share;
    std::vector<ShopItem> shopItems;
};

ErrorOr<Settings> LoadSettings(const std::filesystem::path& file);

// The settings the game read at start (built-in empty ones before that); services take their identifiers
// and pages from here.
const Settings& GameSettings();
void SetGameSettings(Settings settings);
// `fileName` is only used in error messages.
ErrorOr<Settings> ParseSettings(std::string_view text, std::string_view fileName);

} // namespace vh

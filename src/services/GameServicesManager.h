// Sign-in, the endless best-wave leaderboard and its screen. One manager lives for the whole run: the first
// one to wake survives scene loads and any later one destroys itself.
#pragma once

#include "platform/Component.h"

#include <cstdint>
#include <string>

namespace vh {

class GameServices;

class GameServicesManager : public Component {
public:
    // Leaderboard identifiers are settings; a scene may leave them empty.
    std::string leaderboardAndroid, leaderboardiOS;
    std::string leaderboardid;

    static inline GameServicesManager* Instance = nullptr;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Dropped unless the player is signed in.
    void submitLeaderboardScore(int score);
    void showLeaderboard();
    void scoreCallBack(bool flag);
    void unlockAchievement(int /*score*/) {}

    bool IsSignedIn() const;

private:
    GameServices* Provider() const;
};

// A start-screen route to the same sign-in and leaderboard.
class GoogleLogin : public Component {
public:
    void Awake() override;
    void ConnectBtn();
    void BxhBtn();
};

// Screen-view analytics: one view per screen, named after the current level of the level-progress store.
class googleAnalytic : public Component {
public:
    void Awake() override;
    void Start() override;
};

} // namespace vh

// The level-end and pause canvas of a campaign level: on a win it awards one to three stars by the life left,
// records them with the level's completion and pays star count × the level's gear base, all in one write; a
// rewarded video pays twice that again. It carries the pause and navigation buttons and schedules the
// full-screen ad a few seconds after the end.
#pragma once

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Ref.h"

#include <optional>
#include <string_view>
#include <vector>

namespace vh {

class Admobs;
class Text;

class MyCanvasControl final : public Component {
public:
    SceneObject* VicCanvas = nullptr;
    SceneObject* LoseCanvas = nullptr;
    SceneObject* PauseCanvas = nullptr;
    std::vector<SceneObject*> StarList;
    Text* RewardText = nullptr;
    int StarNum = 0;
    int ScoreNum = 0;
    Ref<Admobs> admob;
    int reward = 0;

    // Base gears of a campaign level by its exact name; none for any other name.
    static std::optional<int> GetGear(std::string_view levelName);
    // Stars for the life left: below 10 one, below 20 two, else three.
    static int StarsForLife(int life);

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    void OnShow(bool won);
    void OnGameOver(bool playerWon);

    void NextLvFc();
    void GotoMenu();
    void OnGOUpgrade();
    void OnRestartFc();
    void onPauseFc();
    void OnResume();
    void WatchVideoAds();
    void X2ScoreReward();
    void OnviewFullAds();
    void Hotdemo();

    bool OnMessage(std::string_view name) override;

private:
    void AwardStars(int life);
    Routine FullAdRoutine();
    Routine ReloadAdRoutine();

    std::vector<EventToken> tokens_;
    EventToken victory_;
};

} // namespace vh

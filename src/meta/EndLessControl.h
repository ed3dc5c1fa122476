// The result panels of an endless run. EndLessControl scores the wave reached, keeps and submits the best
// wave and pays a randomised reward that a video pays twice again; ScoreEndless pays into the saved "Gear"
// counter and shares a screenshot of the result.
#pragma once

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Ref.h"

#include <vector>

namespace vh {

class Text;

class EndLessControl final : public Component {
public:
    Text* TextWave = nullptr;
    Text* TextGear = nullptr;
    Text* TextBest = nullptr;
    SceneObject* BestTag = nullptr;
    int Score = 0;
    int HighScore = 0;

    void Awake() override;
    void Start() override;

    // The best wave after this run; a wave equal to the stored best counts as a new best.
    int GetHighScore(int score);
    void SubmitScore(int score);
    void WatchVideoAds();
    void X2ScoreReward();
    void showLeaderBoard();
    bool OnMessage(std::string_view name) override;

    int runReward() const { return runReward_; }

private:
    int runReward_ = 0;
    std::vector<EventToken> tokens_;
};

class ScoreEndless final : public Component {
public:
    Text* TextWave = nullptr;
    Text* TextGear = nullptr;

    void Awake() override;
    void Start() override;
    void ShareFB();
    // Where the last share went; empty before one succeeded.
    const std::string& sharedTo() const { return sharedTo_; }

private:
    Routine ShareRoutine();
    std::string sharedTo_;
    std::vector<EventToken> tokens_;
};

// Shows the endless result panel when the run ends (the panel acts on its first frame).
class EndLessPanelShow final : public Component {
public:
    Ref<SceneObject> panel;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    EventToken token_;
};

} // namespace vh

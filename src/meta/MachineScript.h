// The slot machine: a spin of 3.9 s for 2, 5, 10 or 50 gears, only online, a full-screen ad every third
// spin, a one-time 200-gear reward for rating, and three bonus spins for a completed video.
#pragma once

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/services/SlotAds.h"

#include <string>
#include <vector>

namespace vh {

class Image;
class Button;
class NetworkPing;
class Text;

class MachineScript final : public Component {
public:
    static constexpr float kSpinSeconds = 3.9f;
    static constexpr float kPingWaitSeconds = 5.0f;

    SceneObject* Candy = nullptr;
    Image* ChangeSkin = nullptr;
    SceneObject* SpinFx = nullptr;
    float _SpinTime = kSpinSeconds;
    bool SpinStart = false;
    int SpinAds = 0;
    int KetQua = 0;
    int SpinNum = 0;
    Text* TextSpinNum = nullptr;
    Text* SpinAdsPanelTxt = nullptr;
    Text* CheckInternet = nullptr;
    Text* PrizeTxt = nullptr;
    SceneObject* SpinAdsPanel = nullptr;
    SceneObject* RateBtn = nullptr;
    bool internetStatus = true;
    std::string AdmobID, RewardAdsID, VideoRewardID;

    // The prize of a roll from 0 to 999 (gears), and its picture tier (0 to 3).
    static int PrizeForRoll(int roll);
    static int TierForRoll(int roll);

    void Awake() override;
    void Start() override;
    void Update() override;

    void SpinBtn();
    void ShowBanner();
    void CloseAdsPanel();
    void RateBtnFc();
    void ShowRewardedVideo();
    using ShowResult = VideoAds::ShowResult;
    void HandleShowResult(ShowResult result);
    void EscapeBtn();
    // What a finished connectivity check reported, in milliseconds (-1 when it failed).
    void OnPing(int timeMs);

private:
    Routine ConnectivityRoutine();
    void EndSpin();
    // Offline or mid-spin a press does nothing, so the button says so by looking pressed out.
    void RefreshSpinButton();

    Button* spinButton_ = nullptr;

    std::vector<EventToken> tokens_;
};

} // namespace vh

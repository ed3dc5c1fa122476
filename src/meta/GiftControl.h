// The daily gift on the start screen: a larger first gift, then gears for the time since the last
// collection (half a gear a minute, at most 2000), refused with a blocking error when the clock went back.
#pragma once

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/store/SaveStore.h"

#include <vector>

namespace vh {

class Button;
class Text;

class GiftControl final : public Component {
public:
    Text* TitleGift = nullptr;
    Text* NumgearTxt = nullptr;
    SceneObject* ErrorCanvas = nullptr;
    SceneObject* GiftPanel = nullptr;
    int NumGearGift = 0;
    int StartGearGift = 400;
    DateTime _Lasttime;
    DateTime _NowTime;

    static constexpr int kGiftCap = 2000;
    // Gears for the elapsed time: whole minutes halved, capped. Elapsed time is measured on the wall-clock
    // instant (not the local time of day), so a daylight-saving change moves nothing.
    static int GiftForMinutes(double minutes);

    void Awake() override;
    void Start() override;

    void CheckGift();
    void CheckHack();
    void CollectGift();
    void ExitGame();
    void OpenPanel();

private:
    // The collect button is live only while a gift waits, and says so when there is none.
    void RefreshCollectButton();
    Button* collectButton_ = nullptr;
    Text* collectLabel_ = nullptr;
    Text* closeLabel_ = nullptr;

    std::vector<EventToken> tokens_;
};

} // namespace vh

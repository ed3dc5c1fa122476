// The house ads on screen: while the local ad provider shows an ad, a full-screen panel of the game's own
// advertises the game, counts down and offers a close button. A video closed early pays nothing; the
// provider decides, the panel only shows and forwards the press.
#pragma once

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"

#include <string>

namespace vh {

class RectTransform;
class Text;
class World;

class HouseAdPanel : public Component {
public:
    // Above every other canvas of the game.
    int sortingOrder = 1000;

    // The one panel of the run, made when the world's ad provider is the local one and none exists yet.
    static void EnsureFor(World& world);

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

    // The close button: a full-screen ad closes, a video closes without its reward.
    void Close();

    bool isShown() const;
    bool isBannerShown() const;
    const std::string& headline() const;
    const std::string& countdown() const;
    const std::string& closeLabel() const;
    SceneObject* closeButton() const { return closeButton_.Get(); }

private:
    Ref<SceneObject> root_;
    // The house banner, drawn along its edge while one is up.
    Ref<SceneObject> bannerCanvas_;
    RectTransform* bannerStrip_ = nullptr;
    Ref<SceneObject> closeButton_;
    Text* headline_ = nullptr;
    Text* body_ = nullptr;
    Text* countdown_ = nullptr;
    Text* closeText_ = nullptr;
    Text* tag_ = nullptr;
    EventToken clickToken_;
};

} // namespace vh

// The first-person panel: ammunition, a reticle that widens with the recoil, the reload indicator, the
// weapon buttons of touch play and the keyboard and mouse shortcuts. Shown while the player holds a tower's
// weapon; scene taps are off meanwhile.
#pragma once

#include "platform/Routine.h"
#include "platform/Vector2.h"
#include "ui/UI.h"
#include "ui/UIPanel.h"

#include <string>

namespace vh {

class Image;
class RectTransform;
class Text;

class UIFPS : public UIPanel {
public:
    bool touchMode = false;
    Ref<SceneObject> buttonGroupObj;
    Ref<SceneObject> buttonFireObj;
    UIButton buttonExit;
    Ref<Text> lbReloading;
    UIObject fpsItem;
    Ref<SceneObject> recticleObj;
    Ref<RectTransform> recticleSpreadRectT;
    Vector2 recticleSpreadDefaultSize;
    Ref<Image> imgReloadProgress;
    Ref<SceneObject> reloadProgressObj;
    static inline UIFPS* instance = nullptr;
    float scrollCD = 0.0f;
    bool reloading = false;
    bool touchFiring = false;
    // Authored: the element of the weapon icon and ammunition, the exit button and the weapon buttons.
    Ref<SceneObject> fpsItemObj;
    Ref<SceneObject> buttonExitObj;
    Ref<SceneObject> buttonReloadObj;
    Ref<SceneObject> buttonPrevObj;
    Ref<SceneObject> buttonNextObj;
    // The line of mouse and keyboard shortcuts; fingers have the buttons instead.
    Ref<SceneObject> mouseHintObj;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;

    static void Show();
    static void Hide();
    static bool IsOn() { return instance && instance->isOn; }
    virtual void _Show();
    virtual void _Hide();

    void OnFireButtonDown();
    void OnFireButtonUp();
    void OnReloadButton();
    void OnPrevWeaponButton();
    void OnNextWeaponButton();
    void OnExitFPSButton();

    void OnShoot();
    void OnReload(bool flag);
    void OnSwitchWeapon();
    // Touch play (set, or the player is using fingers): the on-screen weapon buttons are shown and only the
    // fire button fires.
    bool InTouchMode() const;

    // The texts shown, for the display and for tests.
    static std::string AmmoText(int current, int total);
    static std::string ReloadingText(int dots);
    // The reticle's spread for a recoil modifier: it widens by 40 units per unit of recoil, at most 500.
    static Vector2 SpreadSize(Vector2 defaultSize, float recoilModifier);

private:
    void UpdateAmmo();
    void ShowTouchButtons();
    // Captures the mouse for aiming, or gives the cursor back: in touch play, and while Alt is held.
    void UpdateCursor();
    Routine ReloadRoutine();

    // The player's last pointer was a finger: the touch buttons come up without touch mode being set.
    bool usingTouch_ = false;

    EventToken shootToken_;
    EventToken reloadToken_;
    EventToken switchToken_;
};

} // namespace vh

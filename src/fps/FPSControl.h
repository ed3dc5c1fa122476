// First-person mode: a camera rig that flies from the level camera to a point above a tower, aims from the
// pointer axes, fires the current weapon's shots along the aim with recoil and shake, and flies back. One per
// level; its statics act on the instance and give neutral answers without one.
#pragma once

#include "core/LevelManager.h"
#include "platform/Ref.h"
#include "platform/Routine.h"
#include "platform/Transform.h"
#include "platform/Vector3.h"

#include <string>
#include <vector>

namespace vh {

class Camera;
class FPSWeapon;
class SceneObject;
class UnitTower;

class FPSControl : public LevelManager {
public:
    int recoilMode = 1;
    float aimSensitivity = 2.0f;
    std::vector<int> unavailableIDList;
    std::vector<int> availableIDList;
    std::vector<Ref<FPSWeapon>> weaponList;
    int currentWeaponID = 0;
    Ref<FPSWeapon> currentWeapon;
    Ref<Transform> weaponPivot;
    Ref<Transform> cameraPivot;
    Ref<Transform> camT;
    Ref<Camera> camFPS;
    Ref<Camera> camMain;
    bool isInFPSMode = false;
    Ref<SceneObject> thisObj;
    Ref<Transform> thisT;
    static inline FPSControl* instance = nullptr;
    Vector3 recoilDir;
    bool recoiling = false;
    float recoilModifier = 0.0f;
    bool shaking = false;
    float shakeMagnitude = 0.0f;
    bool useTowerWeapon = false;
    Ref<UnitTower> anchorTower;
    bool lerping = false;
    // The player has the cursor out to press the panel's buttons: the view holds still meanwhile.
    bool aimPaused = false;

    InitOrder GetInitOrder() const override { return InitOrder::FPS; }
    void Init() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    static bool IsInFPSMode() { return instance && instance->isInFPSMode; }
    static bool ActiveInScene() { return instance != nullptr; }
    // Aiming and firing are taken only once the camera has arrived.
    static bool EnableInput();
    static bool IsIDAvailable(int ID);
    static bool UseTowerWeapon() { return instance && instance->useTowerWeapon; }
    static void Show(UnitTower* tower);
    static void Hide();
    static void Fire();
    static void Reload();
    static void SelectNextWeapon();
    static void SelectPrevWeapon();
    static void AddNewWeapon(FPSWeapon* weaponTemplate);
    static float GetReloadProgress();
    static void SetAimPaused(bool paused) {
        if (instance)
            instance->aimPaused = paused;
    }
    static float GetRecoilModifier() { return instance ? instance->recoilModifier : 0.0f; }
    static int GetTotalAmmoCount();
    static int GetCurrentAmmoCount();
    static std::string GetCurrentWeaponIcon();
    static FPSWeapon* GetCurrentWeapon();
    // Called by the weapons; the hub hears only about the current weapon.
    static void StartReload(FPSWeapon* weapon);
    static void ReloadComplete(FPSWeapon* weapon);

    void SelectWeapon(int step);
    void SetAnchorTower(UnitTower* tower);
    void Recoil(float magnitude);
    FPSWeapon* CreateWeaponInstance(const FPSWeapon& weaponTemplate);

    // The shots of the last pull, for whoever inspects them before they fly off (tests, the runner).
    const std::vector<Ref<SceneObject>>& LastShots() const { return lastShots_; }

private:
    void _Show(UnitTower* tower);
    void _Hide();
    void _Fire();
    void _AddNewWeapon(FPSWeapon* weaponTemplate);
    void ActivateCurrent();
    FPSWeapon* FindWeapon(int prefabID) const;
    void SwapCameras(bool toFirstPerson);
    void StartFlight(Routine routine);
    Routine FlyInRoutine();
    static float DrawnFieldOfView(const Camera& cam);
    static void DrawFlightFieldOfView(Camera& fps, float drawn);
    void RestoreFirstPersonView(Camera& fps) const;
    Quaternion ArrivalRotation(Quaternion levelRotation, float drawnFieldOfView) const;
    Routine FlyOutRoutine();
    Routine RecoilRoutine();
    Routine ShakeRoutine();

    bool instancesCreated_ = false;
    float fpsFieldOfView_ = 60.0f;
    float fpsKeepWidthAspect_ = 0.0f;
    RoutineHandle flight_;
    std::vector<Ref<SceneObject>> lastShots_;
};

} // namespace vh

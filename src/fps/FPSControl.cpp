// The first-person rig: weapon list, camera flights, aiming, firing, recoil and shake.
#include "fps/FPSControl.h"

#include "core/Kelvo.h"
#include "fps/FPSWeapon.h"
#include "platform/Log.h"
#include "platform/Mathf.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/assets/Resources.h"
#include "platform/audio/AudioListener.h"
#include "platform/render/Camera.h"
#include "powers/PerkManager.h"
#include "powers/PowerHooks.h"
#include "shots/ShootObject.h"
#include "units/UnitTower.h"

#include <algorithm>
#include <cmath>

namespace vh {

namespace {

// Height in world units added to the tower's position when the rig is placed: a tower at y 2 puts
// the rig at y 7.
constexpr float kRigHeight = 5.0f;
// Degrees up or down from level. Mouse aiming and the arrival of the flight in both clamp to it,
// so the first aimed frame does not snap back from a steeper pitch.
constexpr float kPitchLimit = 70.0f;

// A missing camera, or one without a listener, is passed over, so callers need not check first.
void SetListener(Camera* cam, bool on) {
    if (!cam)
        return;
    if (auto* listener = cam->GetComponent<AudioListener>())
        listener->SetEnabled(on);
}

} // namespace

// Builds the weapon list from templates and parks the first-person camera. Start then turns the
// templates into instances and puts the rig to sleep; after that _Show and _Hide wake it and send
// it back, each through a camera flight.
void FPSControl::Init() {
    // Must come before the weapon loop: IsIDAvailable answers false while there is no instance,
    // which would leave the database weapons out.
    instance = this;
    thisObj = &sceneObject();
    thisT = &transform();
    camMain = Camera::main(world());
    if (Transform* t = camT.Get())
        camFPS = t->GetComponent<Camera>();
    if (Camera* cam = camFPS.Get()) {
        // Kept aside because the flights overwrite both fields on the camera;
        // RestoreFirstPersonView writes these values back.
        fpsFieldOfView_ = cam->fieldOfView;
        fpsKeepWidthAspect_ = cam->keepWidthAspect;
        cam->SetEnabled(false);
        cam->sceneObject().tag = "Untagged";
        SetListener(cam, false);
    } else {
        Log::Warning("FPSControl has no first-person camera (camT without a Camera)", this);
    }
    // 0 is no recoil, 1 turns the weapon pivot, 2 kicks the camera. A setting outside the range
    // goes to the nearest end, so 5 acts as 2.
    recoilMode = std::clamp(recoilMode, 0, 2);
    // In camera-kick mode the weapon is carried by the camera so it kicks with it.
    if (recoilMode == 2 && weaponPivot && camT)
        weaponPivot->SetParent(camT.Get(), false);

    weaponList.clear();
    availableIDList.clear();
    for (FPSWeapon* weapon : Kelvo::GetFpsWeaponDBList()) {
        if (!weapon || weapon->disableInFPSControl || !IsIDAvailable(weapon->prefabID))
            continue;
        // Still the shared template here, not a copy that may be fired or changed.
        weaponList.push_back(weapon);
        availableIDList.push_back(weapon->prefabID);
    }
    // A perk's weapon is tested only for being in the list already, so an unlock can bring in one
    // that the loop above left out.
    for (FPSWeapon* weapon : PerkManager::GetUnlockedWeaponList()) {
        if (weapon && !FindWeapon(weapon->prefabID))
            weaponList.push_back(weapon);
    }
    // The hook captures nothing and goes through the static call, which looks up the instance each
    // time.
    PowerHooks::addNewWeapon = [](FPSWeapon* weapon) { AddNewWeapon(weapon); };
}

// Swaps each template for its own instance in place, so positions in the list keep their meaning.
void FPSControl::Start() {
    if (instance != this)
        return;
    // The level wakes its managers before its cameras, so the level camera may only be known now.
    if (!camMain)
        camMain = Camera::main(world());
    if (!weaponList.empty()) {
        for (Ref<FPSWeapon>& entry : weaponList) {
            if (FPSWeapon* weaponTemplate = entry.Get())
                entry = CreateWeaponInstance(*weaponTemplate);
        }
        // With three weapons a configured index of 7 becomes 2. The upper bound is valid only
        // because the list is known not to be empty here.
        currentWeaponID = std::clamp(currentWeaponID, 0, static_cast<int>(weaponList.size()) - 1);
        currentWeapon = weaponList[static_cast<size_t>(currentWeaponID)];
        ActivateCurrent();
    }
    // From here on _AddNewWeapon has to create instances itself, since this loop will not run over
    // its additions.
    instancesCreated_ = true;
    sceneObject().SetActive(false);
}

void FPSControl::OnDestroy() {
    // Only the rig that is still the instance clears the globals; one replaced by a later Init
    // must not take down its successor's hook.
    if (instance != this)
        return;
    instance = nullptr;
    PowerHooks::addNewWeapon = nullptr;
}

// Returns an inactive copy under the weapon pivot with a full clip, or null if the copy fails.
// ActivateCurrent is what makes a weapon visible, so the rest of the list stays hidden.
FPSWeapon* FPSControl::CreateWeaponInstance(const FPSWeapon& weaponTemplate) {
    FPSWeapon* weapon = Instantiate(weaponTemplate, Vector3::zero(), Quaternion::identity(), weaponPivot.Get());
    if (!weapon)
        return nullptr;
    weapon->transform().SetLocalPosition(Vector3::zero());
    weapon->transform().SetLocalRotation(Quaternion::identity());
    weapon->currentAmmo = weapon->GetClipSize();
    weapon->sceneObject().SetActive(false);
    return weapon;
}

// Matches on prefabID rather than on the pointer, so the search serves both while the list holds
// templates and once it holds instances. Empty references are skipped, and no match gives null.
FPSWeapon* FPSControl::FindWeapon(int prefabID) const {
    FPSWeapon* found = nullptr;
    for (const Ref<FPSWeapon>& w : weaponList) {
        if (w && w->prefabID == prefabID)
            found = w.Get(); // the last match, when several share an ID
    }
    return found;
}

// Only switches on. Callers hide the previous weapon before they change currentWeapon, or both
// would show.
void FPSControl::ActivateCurrent() {
    if (FPSWeapon* w = currentWeapon.Get())
        w->sceneObject().SetActive(true);
}

// False during either flight as well as outside the mode, so aiming cannot fight the flight over
// the camera.
bool FPSControl::EnableInput() {
    if (!instance)
        return false;
    Camera* cam = instance->camFPS.Get();
    return cam && cam->isActiveAndEnabled() && !instance->lerping;
}

// The list names what is barred: an empty one allows every ID.
bool FPSControl::IsIDAvailable(int ID) {
    if (!instance)
        return false;
    const std::vector<int>& list = instance->unavailableIDList;
    return std::find(list.begin(), list.end(), ID) == list.end();
}

// ---- weapons

void FPSControl::SelectNextWeapon() {
    if (instance)
        instance->SelectWeapon(1);
}

void FPSControl::SelectPrevWeapon() {
    if (instance)
        instance->SelectWeapon(-1);
}

void FPSControl::SelectWeapon(int step) {
    // With tower weapons the choice belongs to SetAnchorTower, so stepping through the list does
    // nothing.
    if (useTowerWeapon || weaponList.empty())
        return;
    if (FPSWeapon* w = currentWeapon.Get())
        w->sceneObject().SetActive(false);
    int count = static_cast<int>(weaponList.size());
    currentWeaponID += step;
    // Wraps round the ends: of three weapons, stepping on from 2 gives 3 and then 0, stepping back
    // from 0 gives -1 and then 2. A longer step would also land on the end entry instead of
    // carrying the remainder over.
    if (currentWeaponID < 0)
        currentWeaponID = count - 1;
    else if (currentWeaponID >= count)
        currentWeaponID = 0;
    currentWeapon = weaponList[static_cast<size_t>(currentWeaponID)];
    ActivateCurrent();
    Kelvo::OnFPSSwitchWeapon();
}

void FPSControl::SetAnchorTower(UnitTower* tower) {
    if (!useTowerWeapon)
        return;
    anchorTower = tower;
    if (FPSWeapon* w = currentWeapon.Get())
        w->sceneObject().SetActive(false);
    // Cleared before the lookup, so no tower, or one with a negative weapon ID, leaves the rig
    // holding nothing.
    currentWeapon = nullptr;
    if (tower && tower->FPSWeaponID >= 0) {
        currentWeapon = FindWeapon(tower->FPSWeaponID);
        for (size_t i = 0; i < weaponList.size(); ++i) {
            // Keeps the index in line with the weapon. The second test stops an empty list entry
            // from matching when no weapon was found.
            if (weaponList[i] == currentWeapon && currentWeapon)
                currentWeaponID = static_cast<int>(i);
        }
        ActivateCurrent();
    }
}

void FPSControl::AddNewWeapon(FPSWeapon* weaponTemplate) {
    if (instance && weaponTemplate)
        instance->_AddNewWeapon(weaponTemplate);
}

void FPSControl::_AddNewWeapon(FPSWeapon* weaponTemplate) {
    // A weapon whose prefabID is already listed is dropped, so repeated unlocks add nothing.
    if (FindWeapon(weaponTemplate->prefabID))
        return;
    // Before the first frame the list still holds templates; the new one is instanced with them.
    if (!instancesCreated_) {
        weaponList.push_back(weaponTemplate);
        return;
    }
    if (FPSWeapon* weapon = CreateWeaponInstance(*weaponTemplate)) {
        weaponList.push_back(weapon);
        // A level that had no weapon gets one to hold.
        if (!currentWeapon && !useTowerWeapon) {
            // The entry just pushed is the last one, so in a list that was empty this gives 0.
            currentWeaponID = static_cast<int>(weaponList.size()) - 1;
            currentWeapon = weapon;
            ActivateCurrent();
        }
    }
}

// ---- entering and leaving

void FPSControl::Show(UnitTower* tower) {
    if (instance)
        instance->_Show(tower);
}

// All refusals come before the first change of state, so a refused call leaves the cursor, the
// mode and the current weapon as they were.
void FPSControl::_Show(UnitTower* tower) {
    if (weaponList.empty()) {
        Kelvo::OnGameMessage("No available weapon");
        return;
    }
    if (!tower) {
        Log::Warning("FPSControl.Show needs a tower to take over", this);
        return;
    }
    // A tower whose weapon the level does not have would enter the mode unarmed.
    if (useTowerWeapon && (tower->FPSWeaponID < 0 || !FindWeapon(tower->FPSWeaponID))) {
        Kelvo::OnGameMessage("Tower doesn't have a weapon");
        return;
    }
    SetAnchorTower(tower);

    Camera* main = camMain.Get();
    thisT->SetPosition(tower->transform().position() + Vector3(0.0f, kRigHeight, 0.0f));
    // Starts the rig facing the way the level camera looks.
    if (main)
        thisT->SetRotation(main->transform().rotation());
    world().input.cursorLocked = true;
    isInFPSMode = true;
    Kelvo::OnFPSMode(true);
    // The rig sleeps outside the mode, so it is woken before its flight is started.
    thisObj->SetActive(true);
    StartFlight(FlyInRoutine());
}

void FPSControl::Hide() {
    if (instance)
        instance->_Hide();
}

void FPSControl::_Hide() {
    // Makes a second call harmless: no repeated event and no second flight.
    if (!isInFPSMode)
        return;
    world().input.cursorLocked = false;
    aimPaused = false;
    // Cleared before the flight starts, because FlyOutRoutine ends by setting the rig active or
    // not from this flag.
    isInFPSMode = false;
    Kelvo::OnFPSMode(false);
    StartFlight(FlyOutRoutine());
}

void FPSControl::StartFlight(Routine routine) {
    // One flight at a time: leaving during the flight in turns straight round.
    if (flight_.IsValid() && IsRoutineRunning(flight_))
        StopRoutine(flight_);
    // A stopped flight never reaches its own end, so lerping is still set at this point; the new
    // routine takes it over and clears it.
    flight_ = StartRoutine(std::move(routine));
}

// Moves the main-camera tag and the listener together, so sound is heard from the camera that is
// drawn. It does not enable or disable a camera: the flights do that around the call.
void FPSControl::SwapCameras(bool toFirstPerson) {
    Camera* fps = camFPS.Get();
    Camera* main = camMain.Get();
    if (fps)
        fps->sceneObject().tag = toFirstPerson ? "MainCamera" : "Untagged";
    if (main)
        main->sceneObject().tag = toFirstPerson ? "Untagged" : "MainCamera";
    SetListener(fps, toFirstPerson);
    SetListener(main, !toFirstPerson);
    Kelvo::OnFPSSwitchCamera();
}

// A camera widens its view on a narrow screen by its own rules, so the flights move the view as drawn: the
// first-person camera draws exactly the blended angle (its widening off) and takes its own settings back
// only where they draw that same angle, so nothing jumps at either end.
float FPSControl::DrawnFieldOfView(const Camera& cam) {
    return cam.FieldOfViewAt(cam.aspect());
}

void FPSControl::DrawFlightFieldOfView(Camera& fps, float drawn) {
    fps.keepWidthAspect = 0.0f;
    fps.fieldOfView = drawn;
}

// Restoring and then calling DrawnFieldOfView tells which angle the first-person view would draw
// at the present aspect. The flight in uses this to find its target.
void FPSControl::RestoreFirstPersonView(Camera& fps) const {
    fps.keepWidthAspect = fpsKeepWidthAspect_;
    fps.fieldOfView = fpsFieldOfView_;
}

// Blends from the level camera's view to the rig's over one second of game time. Position goes to
// camT, but rotation goes to cameraPivot, the transform that Update aims, so mouse aiming carries
// on from where the flight ends.
Routine FPSControl::FlyInRoutine() {
    lerping = true;
    Camera* fps = camFPS.Get();
    Camera* main = camMain.Get();
    if (!fps || !camT || !cameraPivot) {
        lerping = false;
        co_return;
    }
    fps->SetEnabled(true);
    SwapCameras(true);
    const Vector3 startPos = main ? main->transform().position() : camT->position();
    // A flight out leaves the level camera's angle on this camera, so its own settings must be
    // back before it is measured.
    RestoreFirstPersonView(*fps);
    const float startFov = main ? DrawnFieldOfView(*main) : DrawnFieldOfView(*fps);
    const Quaternion startRot = main ? main->transform().rotation() : cameraPivot->rotation();
    // The pose and angle are matched before the first wait, so the change of camera does not show.
    cameraPivot->SetRotation(startRot);
    camT->SetPosition(startPos);
    DrawFlightFieldOfView(*fps, startFov);
    float t = 0.0f;
    while (t < 1.0f) {
        co_await NextFrame();
        // Counts seconds, so the loop ends at one second whatever the frame rate.
        t += world().time.deltaTime;
        if (Camera* cam = camFPS.Get()) {
            // The targets read each frame: a window turned during the flight still lands where it draws.
            RestoreFirstPersonView(*cam);
            const float targetFov = DrawnFieldOfView(*cam);
            // For example, from 60 to a target of 80 degrees, a quarter of the way in draws 65.
            DrawFlightFieldOfView(*cam, Mathf::Lerp(startFov, targetFov, t));
            if (cameraPivot)
                cameraPivot->SetRotation(Quaternion::Slerp(startRot, ArrivalRotation(startRot, targetFov), t));
        }
        if (camT)
            camT->SetPosition(Vector3::Lerp(startPos, thisT->position(), t));
    }
    // The last step can carry t past 1, so the exact end values are written once more here.
    if (Camera* cam = camFPS.Get()) {
        RestoreFirstPersonView(*cam);
        if (cameraPivot)
            cameraPivot->SetRotation(ArrivalRotation(startRot, DrawnFieldOfView(*cam)));
    }
    if (camT)
        camT->SetPosition(thisT->position());
    lerping = false;
}

// Widened on a narrow screen, the view reaches further down than on a wide one: onto the tower's own base
// under the rig. The rig arrives looking up by the widening's extra half angle, so the view's lower edge is
// where a wide screen has it and the extra angle goes to the sky.
Quaternion FPSControl::ArrivalRotation(Quaternion levelRotation, float drawnFieldOfView) const {
    // Half, because a wider angle opens equally above and below the centre.
    const float extra = (drawnFieldOfView - fpsFieldOfView_) * 0.5f;
    if (extra < 0.01f)
        return levelRotation;
    const Vector3 e = levelRotation.eulerAngles();
    // Euler angles may come as 0 to 360; 350 is read as -10, ten degrees above level.
    const float pitch = e.x > 180.0f ? e.x - 360.0f : e.x;
    // Positive pitch looks down. With an own angle of 60, a drawn angle of 80 and a pitch of 30,
    // extra is 10 and the result 20: the lower edge stays at 20 + 40 = 60, the same as 30 + 30.
    return Quaternion::AngleAxis(e.y, Vector3::up()) *
           Quaternion::AngleAxis(Mathf::Clamp(pitch - extra, -kPitchLimit, kPitchLimit), Vector3::right());
}

// Starts from wherever the camera is now, so it also works when it cuts a flight in short.
Routine FPSControl::FlyOutRoutine() {
    lerping = true;
    Camera* fps = camFPS.Get();
    Camera* main = camMain.Get();
    if (!fps || !camT) {
        lerping = false;
        // With no camera to fly, the rig goes to sleep at once, unless the mode is on.
        thisObj->SetActive(isInFPSMode);
        co_return;
    }
    const Vector3 startPos = camT->position();
    const Quaternion startRot = camT->rotation();
    const float startFov = DrawnFieldOfView(*fps);
    const Vector3 endPos = main ? main->transform().position() : startPos;
    const Quaternion endRot = main ? main->transform().rotation() : startRot;
    // Asked anew on each use, so a window resized during the flight is followed.
    auto endFov = [&] { return main ? DrawnFieldOfView(*main) : startFov; };
    DrawFlightFieldOfView(*fps, startFov);
    float t = 0.0f;
    while (t < 1.0f) {
        co_await NextFrame();
        t += world().time.deltaTime;
        camT->SetPosition(Vector3::Lerp(startPos, endPos, t));
        camT->SetRotation(Quaternion::Lerp(startRot, endRot, t));
        DrawFlightFieldOfView(*fps, Mathf::Lerp(startFov, endFov(), t));
    }
    camT->SetPosition(endPos);
    camT->SetRotation(endRot);
    // Left drawing the level camera's view; the next flight in takes the first-person settings back.
    DrawFlightFieldOfView(*fps, endFov());
    // Handed over only now, when both cameras draw the same view.
    SwapCameras(false);
    fps->SetEnabled(false);
    lerping = false;
    // This flight turned camT itself, while aiming turns cameraPivot. A rotation left here would
    // tilt every later first-person view.
    camT->SetLocalRotation(Quaternion::identity());
    // Entered again meanwhile: the rig stays.
    thisObj->SetActive(isInFPSMode);
}

// ---- aiming

void FPSControl::Update() {
    if (!EnableInput() || !cameraPivot)
        return;
    const float dt = world().time.deltaTime;
    if (!aimPaused) {
        Vector3 e = cameraPivot->eulerAngles();
        // Without this, looking slightly up at 350 would be clamped to 70, straight to the lowest
        // view.
        float pitch = e.x > 180.0f ? e.x - 360.0f : e.x;
        float yaw = e.y + world().input.GetAxis("Mouse X") * aimSensitivity;
        pitch = Mathf::Clamp(pitch - world().input.GetAxis("Mouse Y") * aimSensitivity, -kPitchLimit, kPitchLimit);
        // Rebuilt from yaw and pitch alone, so no roll builds up.
        cameraPivot->SetRotation(Quaternion::AngleAxis(yaw, Vector3::up()) *
                                 Quaternion::AngleAxis(pitch, Vector3::right()));
    }
    // Lets the weapon settle after recoil: a frame of 0.02 seconds takes away 6 percent of the
    // remaining turn.
    if (weaponPivot)
        weaponPivot->SetLocalRotation(
            Quaternion::Lerp(weaponPivot->localRotation(), Quaternion::identity(), 3.0f * dt));
    // Fades the build-up from earlier shots, by half in about 0.35 seconds, so only rapid fire
    // makes mode 1 kick harder.
    recoilModifier *= 1.0f - 2.0f * dt;
}

// ---- firing

void FPSControl::Fire() {
    if (instance)
        instance->_Fire();
}

void FPSControl::_Fire() {
    FPSWeapon* weapon = currentWeapon.Get();
    // The weapon itself decides whether it can fire; a refusal gives no shot, no recoil and no
    // event.
    if (!weapon || !weapon->Shoot())
        return;
    AttackInstance attack;
    attack.srcWeapon = weapon;
    // Holds the shots of the latest pull only.
    lastShots_.clear();
    ShootObject* shotTemplate = weapon->GetShootObject();
    if (!shotTemplate) {
        Log::Warning("Weapon '" + weapon->weaponName + "' has no shoot object", weapon);
    } else {
        std::vector<Transform*> points;
        for (const Ref<Transform>& sp : weapon->shootPoints) {
            if (sp)
                points.push_back(sp.Get());
        }
        // A weapon without usable shoot points fires a single shot from its own transform.
        if (points.empty())
            points.push_back(&weapon->transform());
        for (Transform* sp : points) {
            // Fresh each pull, never pooled: returning such a shot destroys it.
            ShootObject* shot = Instantiate(*shotTemplate, sp->position(), sp->rotation());
            if (!shot)
                continue;
            shot->sceneObject().SetActive(true);
            lastShots_.push_back(&shot->sceneObject());
            shot->ShootFPS(attack, sp);
        }
    }
    Recoil(weapon->recoil);
    Kelvo::OnFPSShoot();
}

void FPSControl::Reload() {
    if (instance && instance->currentWeapon)
        instance->currentWeapon->Reload();
}

void FPSControl::Recoil(float magnitude) {
    if (recoilMode == 0)
        return;
    // The world's generator is shared, so adding, removing or reordering a draw here changes what
    // later draws return.
    Random& random = world().random;
    shakeMagnitude = magnitude * 0.1f;
    // A running shake is not started twice; it reads shakeMagnitude each frame and so picks up the
    // new value.
    if (!shaking)
        StartRoutine(ShakeRoutine());
    if (recoilMode == 1) {
        // From rest, a magnitude of 1 makes this 1, so each axis gets 0.5 to 1 with a random sign,
        // then 2.5 to 5 after scaling.
        recoilModifier += magnitude;
        float a = random.Range(recoilModifier * 0.5f, recoilModifier);
        a *= random.Value() < 0.5f ? 1.0f : -1.0f;
        float b = random.Range(recoilModifier * 0.5f, recoilModifier);
        b *= random.Value() < 0.5f ? 1.0f : -1.0f;
        recoilDir = Vector3(a * magnitude * 5.0f, -b * magnitude * 5.0f, 0.0f);
    } else {
        float a = random.Range(0.3f, 1.0f);
        float b = random.Range(-0.3f, 0.3f);
        // Negative X turns the view up, so this kick is always upward for a positive magnitude: 9
        // to 30 at magnitude 1, with up to 9 to either side.
        recoilDir = Vector3(-a * magnitude * 30.0f, b * magnitude * 30.0f, 0.0f);
    }
    if (!recoiling)
        StartRoutine(RecoilRoutine());
}

Routine FPSControl::RecoilRoutine() {
    recoiling = true;
    while (recoilDir.magnitude() > 0.01f) {
        const float dt = world().time.deltaTime;
        if (recoilMode == 1 && weaponPivot)
            weaponPivot->Rotate(recoilDir * 2.0f * dt, Space::Self);
        else if (recoilMode == 2 && camT)
            camT->Rotate(recoilDir * dt, Space::Self);
        recoilDir = recoilDir * (1.0f - 20.0f * dt);
        co_await NextFrame();
    }
    recoiling = false;
}

Routine FPSControl::ShakeRoutine() {
    shaking = true;
    Random& random = world().random;
    while (shakeMagnitude > 0.0f) {
        const float m = shakeMagnitude;
        // The depth offset is never positive, so the camera is only pushed back, not forward. At
        // 0.1 it moves up to 0.15 sideways or vertically and 0.225 back.
        if (camT)
            camT->SetLocalPosition(
                Vector3(1.5f * random.Range(-m, m), 1.5f * random.Range(-m, m), 1.5f * random.Range(-1.5f * m, 0.0f)));
        // Falls by 0.5 a second: a shot of magnitude 1 starts at 0.1 and shakes for 0.2 seconds.
        shakeMagnitude -= 0.5f * world().time.deltaTime;
        co_await NextFrame();
    }
    // During a flight the flight places camT, and centring it here would make the view jump.
    if (camT && !lerping)
        camT->SetLocalPosition(Vector3::zero());
    shaking = false;
}

// ---- getters

FPSWeapon* FPSControl::GetCurrentWeapon() {
    return instance ? instance->currentWeapon.Get() : nullptr;
}

float FPSControl::GetReloadProgress() {
    FPSWeapon* w = GetCurrentWeapon();
    // Reaches 1 as reloadDuration falls to 0: with 0.5 left of 2 seconds the result is 0.75.
    return w ? 1.0f - w->reloadDuration / w->GetReloadDuration() : 0.0f;
}

int FPSControl::GetTotalAmmoCount() {
    FPSWeapon* w = GetCurrentWeapon();
    // The total is the size of one clip, not a reserve.
    return w ? w->GetClipSize() : 0;
}

int FPSControl::GetCurrentAmmoCount() {
    FPSWeapon* w = GetCurrentWeapon();
    return w ? w->GetCurrentAmmo() : 0;
}

std::string FPSControl::GetCurrentWeaponIcon() {
    FPSWeapon* w = GetCurrentWeapon();
    return w ? w->icon : std::string();
}

void FPSControl::StartReload(FPSWeapon* weapon) {
    // Only the held weapon raises the event, so another one reloading does not affect what
    // listeners show; ReloadComplete applies the same test.
    if (instance && weapon && instance->currentWeapon.Get() == weapon)
        Kelvo::OnFPSReload(true);
}

void FPSControl::ReloadComplete(FPSWeapon* weapon) {
    if (instance && weapon && instance->currentWeapon.Get() == weapon)
        Kelvo::OnFPSReload(false);
}

} // namespace vh

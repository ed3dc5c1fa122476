// A level with a level camera, creeps and a first-person rig whose weapons are built in place, so each test
// states the stats it depends on.
#pragma once

#include "core/Kelvo.h"
#include "core/RunState.h"
#include "fps/FPSControl.h"
#include "fps/FPSWeapon.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/Camera.h"
#include "powers/PowerHooks.h"
#include "shots/ShootObject.h"
#include "support/UnitFixture.h"

#include <functional>
#include <string>
#include <vector>

namespace vh::test {

struct FPSFixture : UnitFixture {
    Camera* levelCam = nullptr;
    FPSControl* fps = nullptr;
    std::vector<std::string> messages;
    EventToken messageToken;

    void SetUp() override {
        UnitFixture::SetUp();
        g.world.time.fixedDeltaTime = 0.015f;
        SceneObject* cam = g.world.CreateObject("Main Camera");
        cam->tag = "MainCamera";
        cam->transform().SetPosition({0, 12, -12});
        cam->transform().SetRotation(Quaternion::Euler(40, 0, 0));
        levelCam = cam->AddComponent<Camera>();
        levelCam->fieldOfView = 60.0f;
        messageToken = Kelvo::onGameMessageE.Subscribe([this](const std::string& m) { messages.push_back(m); });
    }
    void TearDown() override { PowerHooks::Reset(); }

    // A shot template; the beam type never needs a target to end.
    ShootObject* ShotTemplate(_ShootObjectType type = _ShootObjectType::FPSBeam,
                              const std::function<void(ShootObject&)>& author = {}) {
        SceneObject* o = g.world.CreateObject("shot", nullptr, Creation::Dormant);
        auto* shot = o->AddComponent<ShootObject>();
        shot->type = type;
        if (author)
            author(*shot);
        return shot;
    }

    // A database weapon (a dormant template) with `muzzles` shoot points.
    FPSWeapon* WeaponTemplate(int id, const std::function<void(FPSWeapon&, UnitStat&)>& author = {}, int muzzles = 1,
                              ShootObject* shot = nullptr) {
        SceneObject* o = g.world.CreateObject("weapon " + std::to_string(id), nullptr, Creation::Dormant);
        auto* w = o->AddComponent<FPSWeapon>();
        w->prefabID = id;
        w->weaponName = "Weapon " + std::to_string(id);
        UnitStat& s = w->stats[0];
        s.damageMin = s.damageMax = 5;
        s.cooldown = 0.1f;
        s.clipSize = 10;
        s.reloadDuration = 1.0f;
        s.shootObject = shot ? shot : ShotTemplate();
        for (int i = 0; i < muzzles; ++i) {
            SceneObject* m = g.world.CreateObject("muzzle", &o->transform(), Creation::Dormant);
            m->transform().SetLocalPosition({0.2f * static_cast<float>(i), 0, 1});
            w->shootPoints.push_back(&m->transform());
        }
        if (author)
            author(*w, s);
        RunState::Of(g.world).fpsWeaponDBList.push_back(w);
        return w;
    }

    // The rig as a level authors it, brought up as the game controller would, then its first frame.
    FPSControl* Rig(const std::function<void(FPSControl&)>& author = {}) {
        RunState::Of(g.world).dbInit = true;
        SceneObject* root = g.world.CreateObject("FPSControl", nullptr, Creation::Dormant);
        fps = root->AddComponent<FPSControl>();
        SceneObject* pivot = g.world.CreateObject("CameraPivot", &root->transform(), Creation::Dormant);
        SceneObject* camObj = g.world.CreateObject("FPSCamera", &pivot->transform(), Creation::Dormant);
        camObj->AddComponent<Camera>()->fieldOfView = 45.0f;
        SceneObject* weaponPivot = g.world.CreateObject("WeaponPivot", &pivot->transform(), Creation::Dormant);
        fps->cameraPivot = &pivot->transform();
        fps->camT = &camObj->transform();
        fps->weaponPivot = &weaponPivot->transform();
        if (author)
            author(*fps);
        g.world.Wake(*root);
        fps->Init();
        Frames(1);
        return fps;
    }

    UnitTower* PlainTower(int weaponID = -1, Vector3 at = {0, 0, 0}) {
        UnitTower* t = Tower(UnitStat{}, [weaponID](UnitTower& tw) { tw.FPSWeaponID = weaponID; });
        t->transform().SetPosition(at);
        return t;
    }

    // A creep with a solid box on the creep layer, where shots can meet it.
    UnitCreep* SolidCreep(Vector3 at, float hp = 100.0f) {
        UnitCreep* c = Creep([hp](UnitCreep& u) { u.defaultHP = hp; });
        c->sceneObject().layer = Kelvo::GetLayerCreep();
        c->transform().SetPosition(at);
        c->sceneObject().AddComponent<BoxCollider>();
        return c;
    }

    void Frames(int n) { g.world.RunFrames(n, 1.0 / 60.0); }
    // Enters the mode on the tower and waits out the camera's flight.
    void Enter(UnitTower* tower) {
        FPSControl::Show(tower);
        Frames(70);
    }
};

} // namespace vh::test

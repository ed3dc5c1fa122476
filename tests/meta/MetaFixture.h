// A fresh world on the game's content with its own save database and an injected clock, so the screens
// around the levels run headless against stores a test can read back.
#pragma once

#include "meta/LoadingControl.h"
#include "meta/MetaServices.h"
#include "meta/MetaUi.h"
#include "platform/Application.h"
#include "platform/store/DataFolder.h"
#include "platform/store/StoreTestSupport.h"
#include "platform/store/Stores.h"
#include "platform/ui/Button.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UICanvasSystem.h"
#include "support/GameWorld.h"

#include <chrono>
#include <gtest/gtest.h>
#include <memory>

namespace vh::test {

// 2026-03-01 12:00:00 UTC, far from any daylight-saving change.
inline DateTime FixedNow() {
    return DateTime(std::chrono::seconds(1772366400));
}

class MetaFixture : public ::testing::Test {
protected:
    MetaFixture() {
        Application::ClearQuit();
        LoadingControl::_LevelName.clear();
        // Anything that opens the default stores lands in the scratch folder, never the player's own.
        SetDataDirOverride(folder.path());
        stores = OpenStores(folder / "vornhald.db");
        InstallServices();
    }
    ~MetaFixture() override {
        MetaServices::Reset();
        SetDataDirOverride({});
    }

    void InstallServices() {
        auto settings = LoadSettings(std::string(VH_SOURCE_DIR) + "/content/settings.json");
        EXPECT_FALSE(settings.IsError());
        auto services = std::make_unique<MetaServices>(*stores, settings.IsError() ? Settings{} : settings.Value());
        services->clock = [this] { return now; };
        // The network check answers at once with the fixture's ping time; -1 is a failed ping.
        services->ping = [this]() -> std::unique_ptr<NetworkPing> {
            struct Fixed : NetworkPing {
                int ms;
                explicit Fixed(int m) : ms(m) {}
                bool isDone() const override { return true; }
                int timeMs() const override { return ms; }
            };
            return std::make_unique<Fixed>(pingMs);
        };
        this->services = services.get();
        MetaServices::Install(std::move(services));
    }

    // Reopens the database file as a new run would.
    void Restart() {
        MetaServices::Reset();
        stores.reset();
        stores = OpenStores(folder / "vornhald.db");
        InstallServices();
    }

    SaveStore& save() { return stores->saveStore(); }
    int SavedInt(const char* key) {
        auto v = save().LoadInt(key);
        EXPECT_FALSE(v.IsError()) << key;
        return v.IsError() ? -1 : v.Value();
    }
    int Gears() { return stores->ledger().GetBalance("coins"); }

    // Hidden panels included.
    SceneObject* Find(const std::string& name) {
        SceneObject* found = nullptr;
        game.world.ForEachObject([&](SceneObject& o) {
            if (!found && o.name == name)
                found = &o;
        });
        return found;
    }
    Text* TextNamed(const std::string& name) {
        SceneObject* o = Find(name);
        return o ? o->GetComponent<Text>() : nullptr;
    }
    void Press(const std::string& name) {
        SceneObject* o = Find(name);
        ASSERT_NE(o, nullptr) << name;
        auto* button = o->GetComponent<Button>();
        ASSERT_NE(button, nullptr) << name;
        button->Press();
    }
    // A finger (or the mouse) pressed and lifted on the middle of a widget, as a player would.
    void Tap(const std::string& name, bool mouse = false) {
        SceneObject* o = Find(name);
        ASSERT_NE(o, nullptr) << name;
        UICanvasSystem::UpdateLayout(game.world);
        RectTransform* rt = GetRectTransform(*o);
        ASSERT_NE(rt, nullptr) << name;
        UiRect r = rt->GetWorldRect();
        Vector2 p(r.x + r.width / 2, r.y + r.height / 2);
        if (mouse) {
            game.world.input.QueueMouseMove(p);
            game.world.input.QueueMouseButton(0, true);
            game.world.RunFrames(1);
            game.world.input.QueueMouseButton(0, false);
        } else {
            game.world.input.QueueTouch(0, TouchPhase::Began, p);
            game.world.RunFrames(1);
            game.world.input.QueueTouch(0, TouchPhase::Ended, p);
        }
        game.world.RunFrames(1);
    }
    // Runs frames until the named scene is the active one (the loading screen takes a few).
    bool RunUntilScene(const std::string& scene, int frames = 120) {
        return game.world.RunUntil([&] { return ActiveScene() == scene && !game.world.FindScene("Loading2"); }, frames);
    }
    std::string ActiveScene() { return SceneManager::Get(game.world).activeSceneName(); }

    ScratchFolder folder;
    std::unique_ptr<Stores> stores;
    MetaServices* services = nullptr;
    DateTime now = FixedNow();
    int pingMs = 30;
    GameWorld game;
};

} // namespace vh::test

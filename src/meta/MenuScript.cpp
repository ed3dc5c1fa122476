/*
 * Connects the menu's buttons to their actions: the exit question, quitting, the store page and
 * the leaderboard. Changes of screen go through LoadingControl::GoVia, called by GotoScript, and
 * SceneLink lets a single button do the same for its own ScreenName.
 */
#include "meta/MenuScript.h"

#include "meta/KeySave.h"
#include "meta/LoadingControl.h"
#include "meta/MetaServices.h"
#include "meta/MetaUi.h"
#include "platform/Application.h"
#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/ui/Button.h"
#include "services/GameServicesManager.h"

namespace vh {

void MenuScript::GotoScript(const std::string& ScreenName) {
    LoadingControl::GoVia(ScreenName);
}

void MenuScript::Awake() {
    // The exit question's buttons live on the exit canvas; any of them may be left out of a screen.
    SceneObject& root = sceneObject();
    // A missing object or button is skipped without a message. The token goes into tokens_, so the
    // subscription is held as long as this component.
    auto bind = [&](const char* name, std::function<void()> fn) {
        if (SceneObject* found = FindDeep(root, name))
            if (auto* button = found->GetComponent<Button>())
                tokens_.push_back(button->onClick.Subscribe(std::move(fn)));
    };
    bind("EnableExitBtn", [this] { EnableExit(); });
    bind("ExitBtn", [this] { ExitBtn(); });
    // The canvas is looked up at the press, not when the button is bound.
    bind("ExitCancelBtn", [this] { SetShown(ExitCanvas.Get(), false); });
    bind("RateAppBtn", [this] { RateApp(); });
    bind("LeaderboardBtn", [this] { LBBtn(); });
}

void MenuScript::LBBtn() {
    if (GameServicesManager::Instance)
        GameServicesManager::Instance->showLeaderboard();
    else
        Log::Warning("no game-services manager; no leaderboard to show", this);
}

void MenuScript::EnableExit() {
    SetShown(ExitCanvas.Get(), true);
}

void MenuScript::ExitBtn() {
    Application::Quit();
}

void MenuScript::RateApp() {
    if (MetaServices* services = MetaServices::Get())
        services->OpenPage(services->settings().pages.store);
}

// Writes the amount straight to the save store under KeyGear, whereas the gift and slot-machine
// rewards go through the ledger. A failed save is only logged.
void MenuScript::GetGeat() {
    if (MetaServices* services = MetaServices::Get())
        if (auto saved = services->save().Save(500000, KeySave::KeyGear); saved.IsError())
            Log::Warning(saved.GetError().message, this);
}

void SceneLink::Awake() {
    auto* button = sceneObject().GetComponent<Button>();
    if (!button) {
        Log::Error("SceneLink on " + sceneObject().name + " needs a Button on the same object", this);
        return;
    }
    // ScreenName is read at the press, so a value set after Awake still counts.
    click_ = button->onClick.Subscribe([this] { MenuScript::GotoScript(ScreenName); });
}

} // namespace vh

/*
 * Handles the cancel key, or a button calling Back, by taking the first step that applies: hide
 * open panels, leave the screen, or show the exit panel.
 */
#include "meta/ExitGame.h"

#include "meta/LoadingControl.h"
#include "meta/MetaUi.h"
#include "platform/Application.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/assets/SceneManager.h"

namespace vh {

void ExitGame::Start() {
    if (_BackLvName.empty())
        _BackLvName = "Start";
}

void ExitGame::Update() {
    if (world().input.GetActionDown(InputAction::Cancel))
        Back();
}

void ExitGame::Back() {
    bool anyOpen = false;
    for (const Ref<SceneObject>& panel : ListPanel)
        anyOpen = anyOpen || IsShown(panel.Get());
    if (anyOpen) {
        // One press hides the whole list, and the return leaves going back to the next press.
        for (const Ref<SceneObject>& panel : ListPanel)
            SetShown(panel.Get(), false);
        return;
    }
    if (_Back) {
        if (SceneManager::Get(world()).activeSceneName() == "Shop")
            LoadingControl::LoadDirect("Start");
        else
            LoadingControl::GoVia(_BackLvName.empty() ? "Start" : _BackLvName);
        return;
    }
    SetShown(ExitPanel.Get(), true);
}

void ExitGame::ExitFc() {
    Application::Quit();
}

} // namespace vh

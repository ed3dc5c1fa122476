// Scenario operations and queries of the level interface. A script plays as a player does: it taps or
// clicks UI elements by name (at the element's centre on screen) and points of the scene, and reads back
// what the panels show.
#include "core/GameControl.h"
#include "core/ScenarioRegistry.h"
#include "platform/World.h"
#include "platform/render/Camera.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UICanvasSystem.h"
#include "ui/LevelStats.h"
#include "ui/UIBuildButton.h"
#include "ui/UIGameOver.h"
#include "ui/UIHUD.h"
#include "ui/UIMainControl.h"
#include "ui/UIMessage.h"
#include "ui/UIPauseMenu.h"
#include "ui/UIPerkMenu.h"
#include "ui/UITowerView.h"
#include "units/UnitTower.h"

namespace vh {

namespace {

// Whether `object` sits under ancestors named by the earlier parts of the path, in order.
bool MatchesPath(SceneObject& object, const std::vector<std::string>& parts) {
    if (parts.empty() || object.name != parts.back())
        return false;
    size_t next = parts.size() - 1;
    for (Transform* t = object.transform().parent(); t && next > 0; t = t->parent()) {
        if (t->sceneObject().name == parts[next - 1])
            --next;
    }
    return next == 0;
}

std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t slash = path.find('/', start);
        parts.push_back(path.substr(start, slash - start));
        if (slash == std::string::npos)
            break;
        start = slash + 1;
    }
    return parts;
}

// The centre of a shown UI element on the screen: active, under a root canvas, and on screen.
ErrorOr<Vector2> ElementPoint(const std::string& path) {
    World* w = World::Current();
    if (!w)
        return Error{"no world"};
    const std::vector<std::string> parts = SplitPath(path);
    std::optional<Vector2> found;
    UICanvasSystem::UpdateLayout(*w);
    UICanvasSystem::ForEachElement(*w, [&](SceneObject& o, const CanvasGroupState&) {
        if (found || !MatchesPath(o, parts))
            return;
        RectTransform* r = GetRectTransform(o);
        if (!r)
            return;
        UiRect rect = r->GetWorldRect();
        Vector2 c{rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f};
        if (c.x >= 0.0f && c.y >= 0.0f && c.x <= static_cast<float>(w->input.screenWidth) &&
            c.y <= static_cast<float>(w->input.screenHeight))
            found = c;
    });
    if (!found)
        return Error{"no UI element \"" + path + "\" shown on screen"};
    return *found;
}

void QueueTap(Vector2 p) {
    Input& in = World::Current()->input;
    in.QueueTouch(0, TouchPhase::Began, p);
    in.QueueTouch(0, TouchPhase::Ended, p);
}

void QueueClick(Vector2 p) {
    Input& in = World::Current()->input;
    in.QueueMouseMove(p);
    in.QueueMouseButton(0, true);
    in.QueueMouseButton(0, false);
}

ErrorOr<Vector2> WorldPoint(const Json& args) {
    const float x = VH_TRY(ArgFloat(args, 0));
    const float y = VH_TRY(ArgFloat(args, 1));
    const float z = VH_TRY(ArgFloat(args, 2));
    World* w = World::Current();
    Camera* cam = w ? Camera::main(*w) : nullptr;
    if (!cam)
        return Error{"no main camera"};
    Vector3 p = cam->WorldToScreenPoint({x, y, z});
    return Vector2(p.x, p.y);
}

Json Point(Vector2 p) {
    return Json::array({p.x, p.y});
}

std::string TextOf(const Ref<Text>& t) {
    return t ? t->text : "";
}

} // namespace

void RegisterUIScenarioOps(ScenarioRegistry& r) {
    r.AddOperation("UI.Tap", [](const Json& args) -> ErrorOr<Json> {
        VH_TRY(ArgCount(args, 1, 1));
        const std::string name = VH_TRY(ArgString(args, 0));
        QueueTap(VH_TRY(ElementPoint(name)));
        return Json();
    });
    r.AddOperation("UI.Click", [](const Json& args) -> ErrorOr<Json> {
        VH_TRY(ArgCount(args, 1, 1));
        const std::string name = VH_TRY(ArgString(args, 0));
        QueueClick(VH_TRY(ElementPoint(name)));
        return Json();
    });
    r.AddOperation("UI.TapWorld", [](const Json& args) -> ErrorOr<Json> {
        VH_TRY(ArgCount(args, 3, 3));
        QueueTap(VH_TRY(WorldPoint(args)));
        return Json();
    });
    r.AddOperation("UI.ClickWorld", [](const Json& args) -> ErrorOr<Json> {
        VH_TRY(ArgCount(args, 3, 3));
        QueueClick(VH_TRY(WorldPoint(args)));
        return Json();
    });
    r.AddQuery("UI.ElementPoint", [](const Json& args) -> ErrorOr<Json> {
        VH_TRY(ArgCount(args, 1, 1));
        const std::string name = VH_TRY(ArgString(args, 0));
        return Point(VH_TRY(ElementPoint(name)));
    });
    r.AddOperation("LevelStats.Begin", NoArgs([] {
                       if (World* world = World::Current())
                           LevelStats::Of(*world).Begin();
                       return Json();
                   }));
    r.AddQuery("LevelStats.Get", [](const Json& args) -> ErrorOr<Json> {
        VH_TRY(ArgCount(args, 0, 0));
        World* world = World::Current();
        if (!world)
            return Json();
        const LevelStats& stats = LevelStats::Of(*world);
        Json towers = Json::array();
        for (const LevelStats::TowerLine& t : stats.towers)
            towers.push_back({{"name", t.name}, {"damage", t.damage}, {"kills", t.kills}});
        Json life = Json::object();
        for (auto [wave, lost] : stats.lifeLost)
            life[std::to_string(wave)] = lost;
        return Json{{"towers", towers}, {"spent", stats.spent}, {"lifeLost", life}, {"lines", stats.Lines()}};
    });
    r.AddQuery("UI.IsShown", [](const Json& args) -> ErrorOr<Json> {
        VH_TRY(ArgCount(args, 1, 1));
        const std::string name = VH_TRY(ArgString(args, 0));
        return Json(!ElementPoint(name).IsError());
    });
    r.AddQuery("UI.GetText", [](const Json& args) -> ErrorOr<Json> {
        VH_TRY(ArgCount(args, 1, 1));
        const std::string name = VH_TRY(ArgString(args, 0));
        const std::vector<std::string> parts = SplitPath(name);
        Json out;
        UICanvasSystem::ForEachElement(*World::Current(), [&](SceneObject& o, const CanvasGroupState&) {
            if (out.is_null() && MatchesPath(o, parts))
                if (Text* t = o.GetComponent<Text>())
                    out = t->text;
        });
        return out;
    });
    r.AddQuery("UIMainControl.GetSelectedTower", NoArgs([]() -> ErrorOr<Json> {
                   UnitTower* t = UIMainControl::GetSelectedTower();
                   return t ? Json{{"name", t->unitName}, {"instance", t->instanceID}} : Json();
               }));
    r.AddQuery("UIMainControl.GetState", NoArgs([]() -> ErrorOr<Json> {
                   return Json{{"input", UIMainControl::IsInputEnabled()},
                               {"perkMenu", UIMainControl::IsPerkMenuOpen()},
                               {"paused", GameControl::IsGamePaused()},
                               {"pausePanel", UIPauseMenu::IsOn()},
                               {"gameOverPanel", UIGameOver::IsOn()}};
               }));
    r.AddOperation("UIMainControl.TogglePause", NoArgs([]() -> ErrorOr<Json> {
                       UIMainControl::TogglePause();
                       return Json();
                   }));
    r.AddQuery("UIBuildButton.GetState", NoArgs([]() -> ErrorOr<Json> {
                   UIBuildButton* bar = UIBuildButton::instance;
                   if (!bar)
                       return Json();
                   Json buttons = Json::array();
                   for (const UIButton& b : bar->activeButtonList)
                       if (SceneObject* o = b.rootObj.Get())
                           buttons.push_back(o->name);
                   Json out{{"on", bar->isOn}, {"buttons", buttons}, {"armed", bar->currentButtonID}};
                   if (bar->buildInfo)
                       out["status"] = static_cast<int>(bar->buildInfo->status);
                   return out;
               }));
    r.AddQuery("UITowerView.GetState", NoArgs([]() -> ErrorOr<Json> {
                   UITowerView* v = UITowerView::instance;
                   if (!v || !v->currentTower)
                       return Json{{"on", false}};
                   return Json{{"on", true},
                               {"name", TextOf(v->lbTowerName)},
                               {"level", TextOf(v->lbTowerLevel)},
                               {"sell", TextOf(v->butSell.label)},
                               {"upgrade1", TextOf(v->butUpgrade1.label)},
                               {"upgrade2", TextOf(v->butUpgrade2.label)},
                               {"priority", TextOf(v->lbPriority)}};
               }));
    r.AddQuery("UIHUD.GetState", NoArgs([]() -> ErrorOr<Json> {
                   UIHUD* h = UIHUD::instance;
                   if (!h)
                       return Json();
                   Json resources = Json::array();
                   for (const UIObject& item : h->rscItemList)
                       resources.push_back(TextOf(item.label));
                   return Json{{"life", TextOf(h->txtLife)},
                               {"wave", TextOf(h->txtWave)},
                               {"timer", TextOf(h->txtTimer)},
                               {"resources", resources}};
               }));
    r.AddQuery("UIMessage.GetShown", NoArgs([]() -> ErrorOr<Json> {
                   Json out = Json::array();
                   if (UIMessage* m = UIMessage::instance)
                       for (const UIMsgItem& item : m->msgList)
                           if (item.rootObj && item.rootObj->activeSelf())
                               out.push_back(item.label ? item.label->text : "");
                   return out;
               }));
    r.AddQuery("UIPerkMenu.GetState", NoArgs([]() -> ErrorOr<Json> {
                   UIPerkMenu* m = UIPerkMenu::instance;
                   if (!m)
                       return Json();
                   return Json{{"on", m->isOn},
                               {"selected", m->selectID},
                               {"name", TextOf(m->lbPerkName)},
                               {"requirement", TextOf(m->lbPerkReq)},
                               {"points", TextOf(m->lbPerkPoint)},
                               {"purchase", TextOf(m->butPurchase.label)}};
               }));
}

} // namespace vh

// Scenario operations and queries of the level interface. A script plays as a player does: it taps or
// clicks UI elements by name (at the element's centre on screen) and points of the scene, and reads back
// what the panels show.
#include "building/PlatformTD.h"
#include "core/GameControl.h"
#include "core/ScenarioRegistry.h"
#include "platform/World.h"
#include "platform/render/Camera.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UICanvasSystem.h"
#include "platform/ui/UIEventSystem.h"
#include "powers/Ability.h"
#include "powers/AbilityManager.h"
#include "ui/FieldRouteMarker.h"
#include "ui/IndicatorControl.h"
#include "ui/LevelStats.h"
#include "ui/UIAbilityButton.h"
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
    // The last part must be the object's own name; only the parts before it are looked for among
    // the ancestors.
    if (parts.empty() || object.name != parts.back())
        return false;
    // Counts the parts still to be found on the way up. Ancestors with other names are passed
    // over, so "Panel/Button" also fits a Button inside a Row inside Panel: next starts at 1, Row
    // leaves it there, Panel brings it to 0. A path of one part matches by name alone.
    size_t next = parts.size() - 1;
    for (Transform* t = object.transform().parent(); t && next > 0; t = t->parent()) {
        if (t->sceneObject().name == parts[next - 1])
            --next;
    }
    return next == 0;
}

// Empty parts are kept: "A/B" gives A and B, "A/" gives A and an empty part, and an empty path
// gives one empty part. The result therefore has at least one entry.
std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t slash = path.find('/', start);
        // At the last part slash is npos, and npos - start is still at least as long as what
        // remains, so substr stops at the end of the path.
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
    // Brings the layout up to date before any rectangle is read, so the point fits the elements as
    // they stand now.
    UICanvasSystem::UpdateLayout(*w);
    UICanvasSystem::ForEachElement(*w, [&](SceneObject& o, const CanvasGroupState&) {
        // The first match with its centre on screen wins. One that fails a later check does not
        // end the search, so an element of a parked panel does not hide another of the same name
        // that is on screen.
        if (found || !MatchesPath(o, parts))
            return;
        RectTransform* r = GetRectTransform(o);
        if (!r)
            return;
        UiRect rect = r->GetWorldRect();
        Vector2 c{rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f};
        // The edges count as on screen. Panels parked by UIPanel at -5000 or 99999 are meant to
        // drop out here, since they may stay active while hidden. Fading plays no part in this
        // test; Visible looks at that.
        if (c.x >= 0.0f && c.y >= 0.0f && c.x <= static_cast<float>(w->input.screenWidth) &&
            c.y <= static_cast<float>(w->input.screenHeight))
            found = c;
    });
    if (!found)
        return Error{"no UI element \"" + path + "\" shown on screen"};
    return *found;
}

void QueueTap(Vector2 p) {
    // Uses the current world unchecked: callers get their point from ElementPoint or WorldPoint
    // first, and both fail without a world.
    Input& in = World::Current()->input;
    // Press and release of the same finger are queued together at one point, so there is no
    // movement between them.
    in.QueueTouch(0, TouchPhase::Began, p);
    in.QueueTouch(0, TouchPhase::Ended, p);
}

void QueueClick(Vector2 p) {
    Input& in = World::Current()->input;
    // The button events carry no position, so the pointer has to be moved to the point before the
    // press.
    in.QueueMouseMove(p);
    in.QueueMouseButton(0, true);
    in.QueueMouseButton(0, false);
}

ErrorOr<Vector2> WorldPoint(const Json& args) {
    const float x = VH_TRY(ArgFloat(args, 0));
    const float y = VH_TRY(ArgFloat(args, 1));
    const float z = VH_TRY(ArgFloat(args, 2));
    World* w = World::Current();
    // A missing world and a missing main camera end in the same error. VH_TRY passes on an
    // argument error before either is looked up.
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
    // A label that is not set reads as empty text, so the queries below can list it without a
    // check of their own.
    return t ? t->text : "";
}

// Whether a player sees the element: active in the scene and not faded out by its canvas groups.
bool Visible(const SceneObject* o) {
    // The null test must come first, as Resolve needs an object. The margin of 0.01 makes an
    // element that has almost finished fading out count as gone.
    return o && o->activeInHierarchy() && CanvasGroup::Resolve(*o).alpha > 0.01f;
}

// Whether a button takes a press: shown, its own switch on, and no canvas group above it refusing input.
bool Pressable(const UIButton& b) {
    SceneObject* o = b.rootObj.Get();
    // Also turns away a null object, which the last line relies on when it dereferences o. A
    // UIButton without a Button component skips the second test and depends on the canvas groups
    // alone.
    if (!Visible(o))
        return false;
    if (b.button && !b.button->interactable)
        return false;
    return CanvasGroup::Resolve(*o).interactable;
}

bool ImageShown(const Ref<Image>& image) {
    // Looks only at whether the object is active in the scene, not at fading. The queries use it
    // for highlight images, which tell which button is armed.
    return image && image->sceneObject().activeInHierarchy();
}

const char* TowerTypeName(_TowerType type) {
    // With no default case, a compiler can warn when a new tower type has no name here. A value
    // outside the listed ones ends at "?".
    switch (type) {
    case _TowerType::Turret:
        return "Turret";
    case _TowerType::AOE:
        return "AOE";
    case _TowerType::Support:
        return "Support";
    case _TowerType::Resource:
        return "Resource";
    case _TowerType::Mine:
        return "Mine";
    case _TowerType::Block:
        return "Block";
    }
    return "?";
}

} // namespace

// Enters each operation and query under the name scripts call it by. Operations queue input or
// change state, queries answer with JSON. An operation that taps or clicks returns once the input
// is queued, so its return does not mean that the press has been handled. In the lambdas VH_TRY
// leaves with the error, so bad arguments stop a call before it acts.
void RegisterUIScenarioOps(ScenarioRegistry& r) {
    r.AddOperation("UI.Tap", [](const Json& args) -> ErrorOr<Json> {
        VH_TRY(ArgCount(args, 1, 1));
        const std::string name = VH_TRY(ArgString(args, 0));
        // An element that is not shown makes the operation fail with nothing queued, so a script
        // cannot press what lies off screen.
        QueueTap(VH_TRY(ElementPoint(name)));
        return Json();
    });
    // The mouse counterpart of UI.Tap: the same lookup by path, but with a pointer move and a
    // button press instead of a touch.
    r.AddOperation("UI.Click", [](const Json& args) -> ErrorOr<Json> {
        VH_TRY(ArgCount(args, 1, 1));
        const std::string name = VH_TRY(ArgString(args, 0));
        QueueClick(VH_TRY(ElementPoint(name)));
        return Json();
    });
    // The scene point becomes a screen point and then an ordinary touch, so a UI element lying
    // over it can take the tap. UI.IsOverUI can tell beforehand.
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
    // [x, y, z] -> where a point of the scene shows on the screen, [screenX, screenY], or null behind the camera.
    r.AddQuery(
        "UI.WorldToScreen",
        [](const Json& args) -> ErrorOr<Json> {
            VH_TRY(ArgCount(args, 3, 3));
            const Vector3 at{VH_TRY(ArgFloat(args, 0)), VH_TRY(ArgFloat(args, 1)), VH_TRY(ArgFloat(args, 2))};
            World* w = World::Current();
            Camera* cam = w ? Camera::main(*w) : nullptr;
            if (!cam)
                return Error{"no main camera"};
            const Vector3 p = cam->WorldToScreenPoint(at);
            // Zero or negative depth means the point is not in front of the camera, where x and y
            // name no place on the screen. A point in front but beyond the edges still gets its
            // coordinates, which then lie outside the screen size.
            if (p.z <= 0.0f)
                return Json();
            return Point(Vector2(p.x, p.y));
        },
        "[x, y, z]");
    // Answers the point that UI.Tap and UI.Click would press, without pressing it, and fails with
    // the same error if the element is not shown.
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
        // JSON object keys are strings, so the wave number is written as text: 2 lives lost in
        // wave 3 become "3": 2.
        for (auto [wave, lost] : stats.lifeLost)
            life[std::to_string(wave)] = lost;
        return Json{{"towers", towers}, {"spent", stats.spent}, {"lifeLost", life}, {"lines", stats.Lines()}};
    });
    r.AddQuery("UI.IsShown", [](const Json& args) -> ErrorOr<Json> {
        VH_TRY(ArgCount(args, 1, 1));
        const std::string name = VH_TRY(ArgString(args, 0));
        // Any error of the lookup becomes false, so an element that does not exist and one that is
        // off screen answer alike.
        return Json(!ElementPoint(name).IsError());
    });
    r.AddQuery("UI.GetText", [](const Json& args) -> ErrorOr<Json> {
        VH_TRY(ArgCount(args, 1, 1));
        const std::string name = VH_TRY(ArgString(args, 0));
        const std::vector<std::string> parts = SplitPath(name);
        Json out;
        UICanvasSystem::ForEachElement(*World::Current(), [&](SceneObject& o, const CanvasGroupState&) {
            // The first match that has a Text wins; a match without one lets the search go on. An
            // empty text is still a string, not null, so it ends the search too, and null is left
            // to mean that no text was found. The position is not checked, so unlike
            // UI.ElementPoint this can read an element outside the screen.
            if (out.is_null() && MatchesPath(o, parts))
                if (Text* t = o.GetComponent<Text>())
                    out = t->text;
        });
        return out;
    });
    // [screenX, screenY] -> whether a UI element lies under the point, so a tap there would not reach the scene.
    r.AddQuery(
        "UI.IsOverUI",
        [](const Json& args) -> ErrorOr<Json> {
            VH_TRY(ArgCount(args, 2, 2));
            const Vector2 p{VH_TRY(ArgFloat(args, 0)), VH_TRY(ArgFloat(args, 1))};
            World* w = World::Current();
            // Without a world the answer is false. The point takes the form that UI.WorldToScreen
            // answers, so a script can pass that result on.
            return Json(w && UIEventSystem::Raycast(*w, p) != nullptr);
        },
        "[screenX, screenY]");
    // What the open build bar offers, button by button: the tooltip's name, description and cost, and what
    // the preview of the tower on the build point shows (its stat text and range marker).
    r.AddQuery("UIBuildButton.GetOffer", NoArgs([]() -> ErrorOr<Json> {
                   UIBuildButton* bar = UIBuildButton::instance;
                   Json out = Json::array();
                   // A closed or missing bar gives an empty list, not null, so a script can count
                   // the offers either way.
                   if (!bar || !bar->isOn)
                       return out;
                   for (const UIButton& b : bar->activeButtonList) {
                       SceneObject* o = b.rootObj.Get();
                       if (!o || !o->activeInHierarchy())
                           continue;
                       // The button's ID leads to the sample tower whose figures are reported. A
                       // button without a sample is left out, so the list can be shorter than the
                       // bar.
                       UnitTower* t = BuildManager::GetSampleTower(bar->GetButtonID(o));
                       if (!t)
                           continue;
                       out.push_back({{"button", o->name},
                                      {"name", t->unitName},
                                      {"desp", t->desp},
                                      {"cost", t->GetCost(0)},
                                      {"type", TowerTypeName(t->type)},
                                      {"stats", t->GetDespStats()},
                                      {"range", t->GetRange()}});
                   }
                   return out;
               }));
    // The tower panel's buttons as a player sees them: how many upgrade buttons show, whether sell shows,
    // which button is armed (touch mode), the stat text and the range marker of the shown tower.
    r.AddQuery("UITowerView.GetButtons", NoArgs([]() -> ErrorOr<Json> {
                   UITowerView* v = UITowerView::instance;
                   if (!v || !v->currentTower)
                       return Json{{"on", false}};
                   UnitTower* t = v->currentTower.Get();
                   // An upgrade button counts only at full alpha, so one still fading in is not
                   // reported yet. Visible adds the test that the object is active and not hidden
                   // by its canvas groups.
                   const bool up1 =
                       v->butUpgrade1Canvas && v->butUpgrade1Canvas->alpha >= 1.0f && Visible(v->butUpgradeObj1.Get());
                   const bool up2 =
                       v->butUpgrade2Canvas && v->butUpgrade2Canvas->alpha >= 1.0f && Visible(v->butUpgradeObj2.Get());
                   // The second upgrade button counts only together with the first: both give 2,
                   // the first alone 1, and without the first the count is 0.
                   return Json{{"on", true},
                               {"upgrades", up1 ? (up2 ? 2 : 1) : 0},
                               {"sell", Visible(v->butSellObj.Get())},
                               {"armedSell", ImageShown(v->butSell.imgHighlight)},
                               {"armedUpgrade1", ImageShown(v->butUpgrade1.imgHighlight)},
                               {"armedUpgrade2", ImageShown(v->butUpgrade2.imgHighlight)},
                               {"stats", TextOf(v->lbTowerDesp1)},
                               {"range", t->GetRange()}};
               }));
    // The ability bar: the energy text, each button's label (uses left or cooldown), whether it takes a
    // press, its tooltip's name and cost, and whether an ability waits for its target.
    r.AddQuery("UIAbilityButton.GetState", NoArgs([]() -> ErrorOr<Json> {
                   UIAbilityButton* bar = UIAbilityButton::instance;
                   if (!bar || !Visible(bar->thisObj.Get()))
                       return Json{{"on", false}};
                   const std::vector<Ability*> abilities = AbilityManager::GetAbilityList();
                   Json buttons = Json::array();
                   for (size_t i = 0; i < bar->buttonList.size(); ++i) {
                       const UIButton& b = bar->buttonList[i];
                       SceneObject* o = b.rootObj.Get();
                       // Skipping a button without an object still moves i on, so the buttons
                       // after it keep their own abilities.
                       if (!o)
                           continue;
                       // Buttons and abilities are paired by position. A button past the end of
                       // the ability list is still reported, with an empty name and a cost of 0.
                       const Ability* a = i < abilities.size() ? abilities[i] : nullptr;
                       buttons.push_back({{"button", o->name},
                                          {"name", a ? a->name : ""},
                                          {"cost", a ? a->GetCost() : 0.0f},
                                          {"label", TextOf(b.label)},
                                          {"pressable", Pressable(b)},
                                          {"armed", ImageShown(b.imgHighlight)}});
                   }
                   // The cancel button's alpha serves as the sign of target selection: above one
                   // half counts as selecting, so the answer changes midway through a fade.
                   const bool cancel = bar->butCancelCanvasG && bar->butCancelCanvasG->alpha > 0.5f;
                   return Json{{"on", true},
                               {"energy", TextOf(bar->lbEnergy)},
                               {"buttons", buttons},
                               {"selectingTarget", cancel}};
               }));
    // The perk menu's items, each button with whether it shows as bought or unavailable, and the selected
    // perk's cost (empty when hidden) and description as the detail area shows them.
    r.AddQuery("UIPerkMenu.GetItems", NoArgs([]() -> ErrorOr<Json> {
                   UIPerkMenu* m = UIPerkMenu::instance;
                   Json items = Json::array();
                   Json cost = Json::array();
                   // Without a menu the answer has the two empty lists but no description.
                   if (!m)
                       return Json{{"items", items}, {"cost", cost}};
                   // UpdateDisplay switches this row off for a perk that is bought or cannot be
                   // bought, so the cost then comes back empty although the labels keep their old
                   // numbers.
                   if (Visible(m->rscRootObj.Get()))
                       for (const UIObject& c : m->rscItemList)
                           cost.push_back(TextOf(c.label));
                   for (const UIPerkItem& item : m->perkItemList) {
                       SceneObject* o = item.rootObj.Get();
                       if (!o)
                           continue;
                       // Both flags come from the highlights on screen, not from PerkManager, so
                       // the answer is what the player sees. While the whole menu is faded out
                       // both read false.
                       items.push_back({{"button", o->name},
                                        {"purchased", Visible(item.purchasedHighlight.Get())},
                                        {"unavailable", Visible(item.unavailableHighlight.Get())}});
                   }
                   return Json{{"items", items}, {"cost", cost}, {"description", TextOf(m->lbPerkDesp)}};
               }));
    // What the walkable fields' route bands show now: per crossing, the current way and the previewed one.
    r.AddQuery("FieldRouteMarker.GetLines", NoArgs([]() -> ErrorOr<Json> {
                   Json out = Json::array();
                   FieldRouteMarker* m = FieldRouteMarker::instance;
                   if (!m)
                       return out;
                   auto points = [](const std::vector<Vector3>& list) {
                       Json j = Json::array();
                       for (Vector3 p : list)
                           j.push_back(Json::array({p.x, p.y, p.z}));
                       return j;
                   };
                   for (const FieldRouteMarker::Line& l : m->lines()) {
                       const SceneObject* current = l.current.Get();
                       const SceneObject* preview = l.preview.Get();
                       // A band that is switched off gives an empty list even if its line still
                       // holds points from before. A line without a platform has null in its
                       // place.
                       out.push_back(
                           {{"platform", l.platform ? Json(l.platform->sceneObject().name) : Json()},
                            {"crossing", l.crossing},
                            {"route", current && current->activeSelf() ? points(l.shown) : Json::array()},
                            {"preview", preview && preview->activeSelf() ? points(l.previewShown) : Json::array()}});
                   }
                   return out;
               }));
    // The tile marker: shown, where, and whether it wears the cross of a tile that takes no tower.
    r.AddQuery(
        "IndicatorControl.GetTileMarker", NoArgs([]() -> ErrorOr<Json> {
            IndicatorControl* ic = IndicatorControl::instance;
            // A missing control and a missing marker object both end in null, which differs from a
            // marker that exists but is hidden: that one answers with "shown" false.
            SceneObject* tile = ic ? ic->indicatorSelectedObj.Get() : nullptr;
            if (!tile)
                return Json();
            bool cross = false;
            // Only direct children are searched. The cross is read by its own switch, so it can be
            // true while the marker itself is hidden; a marker without such a child reads false.
            for (Transform* child : tile->transform().children())
                if (child->sceneObject().name == "BlockedCross")
                    cross = child->sceneObject().activeSelf();
            const Vector3 p = tile->transform().position();
            return Json{{"shown", tile->activeSelf()}, {"position", Json::array({p.x, p.y, p.z})}, {"cross", cross}};
        }));
    r.AddQuery("UIMainControl.GetSelectedTower", NoArgs([]() -> ErrorOr<Json> {
                   UnitTower* t = UIMainControl::GetSelectedTower();
                   // Null means that no tower is selected. The instance number tells apart two
                   // towers of the same name.
                   return t ? Json{{"name", t->unitName}, {"instance", t->instanceID}} : Json();
               }));
    r.AddQuery("UIMainControl.GetState", NoArgs([]() -> ErrorOr<Json> {
                   // The game's pause and the pause panel are answered separately, since one is
                   // the state of the game and the other that of the panel, and a script may need
                   // to see that they agree.
                   return Json{{"input", UIMainControl::IsInputEnabled()},
                               {"perkMenu", UIMainControl::IsPerkMenuOpen()},
                               {"paused", GameControl::IsGamePaused()},
                               {"pausePanel", UIPauseMenu::IsOn()},
                               {"gameOverPanel", UIGameOver::IsOn()}};
               }));
    // The screen as the game sees it: its size in pixels, the pixels per point it reported, and the canvas
    // units per pixel the level's interface is drawn at.
    r.AddQuery("UIMainControl.GetScreen", NoArgs([]() -> ErrorOr<Json> {
                   World* world = World::Current();
                   if (!world)
                       return Json();
                   return Json{{"width", world->input.screenWidth},
                               {"height", world->input.screenHeight},
                               {"pixelsPerPoint", world->input.pixelsPerPoint},
                               {"unitsPerPixel", UIMainControl::GetScaleFactor()}};
               }));
    r.AddOperation("UIMainControl.TogglePause", NoArgs([]() -> ErrorOr<Json> {
                       // Calls the toggle directly instead of queueing a tap, so it needs no
                       // button on the screen.
                       UIMainControl::TogglePause();
                       return Json();
                   }));
    r.AddQuery("UIBuildButton.GetState", NoArgs([]() -> ErrorOr<Json> {
                   UIBuildButton* bar = UIBuildButton::instance;
                   if (!bar)
                       return Json();
                   Json buttons = Json::array();
                   // Unlike UIBuildButton.GetOffer, this lists inactive buttons too, and does so
                   // even while the bar is closed.
                   for (const UIButton& b : bar->activeButtonList)
                       if (SceneObject* o = b.rootObj.Get())
                           buttons.push_back(o->name);
                   Json out{{"on", bar->isOn}, {"buttons", buttons}, {"armed", bar->currentButtonID}};
                   // The status is present only while the bar has build information; it is the
                   // enum's number, not a name.
                   if (bar->buildInfo)
                       out["status"] = static_cast<int>(bar->buildInfo->status);
                   return out;
               }));
    r.AddQuery("UITowerView.GetState", NoArgs([]() -> ErrorOr<Json> {
                   UITowerView* v = UITowerView::instance;
                   if (!v || !v->currentTower)
                       return Json{{"on", false}};
                   // Gives the label texts whether or not their buttons show.
                   // UITowerView.GetButtons answers what can be seen.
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
                   // The amounts come as the label texts, in the order of the HUD's items.
                   for (const UIObject& item : h->rscItemList)
                       resources.push_back(TextOf(item.label));
                   return Json{{"life", TextOf(h->txtLife)},
                               {"wave", TextOf(h->txtWave)},
                               {"timer", TextOf(h->txtTimer)},
                               {"resources", resources}};
               }));
    r.AddQuery("UIMessage.GetShown", NoArgs([]() -> ErrorOr<Json> {
                   Json out = Json::array();
                   // The list can hold items that are switched off, so only active ones are
                   // answered. An active item without a label counts as an empty text, which keeps
                   // the number of entries equal to the messages shown.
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
                   // The labels are read even while the menu is closed and then hold what
                   // UpdateDisplay last wrote. The requirement is empty for a perk that can be
                   // bought and for one already bought; the purchase label, "Purchase" or
                   // "Purchased", tells these two apart.
                   return Json{{"on", m->isOn},
                               {"selected", m->selectID},
                               {"name", TextOf(m->lbPerkName)},
                               {"requirement", TextOf(m->lbPerkReq)},
                               {"points", TextOf(m->lbPerkPoint)},
                               {"purchase", TextOf(m->butPurchase.label)}};
               }));
}

} // namespace vh

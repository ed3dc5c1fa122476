#include "ui/UIBuildButton.h"

#include "core/Kelvo.h"
#include "core/ResourceManager.h"
#include "platform/World.h"
#include "platform/render/Camera.h"
#include "platform/store/LevelProgressStore.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"
#include "ui/UIAbilityButton.h"
#include "ui/UIHUD.h"
#include "ui/UIMainControl.h"
#include "ui/UIMessage.h"
#include "ui/UIWavePreview.h"
#include "units/UnitTower.h"

#include <algorithm>

namespace vh {

void UIBuildButton::Awake() {
    UIPanel::Awake();
    instance = this;
    if (saveStore)
        upgradeLevels = UpgradeLevels::Load(*saveStore);
    if (SceneObject* tip = tooltipObj.Get()) {
        CanvasGroup* g = tip->GetComponent<CanvasGroup>();
        if (!g)
            g = tip->AddComponent<CanvasGroup>();
        g->alpha = 0.0f;
        tooltipCanvasG = g;
    }
}

void UIBuildButton::OnDestroy() {
    if (instance == this)
        instance = nullptr;
}

void UIBuildButton::OnEnable() {
    newTowerToken_ = Kelvo::onNewBuildableTowerE.Subscribe([this](UnitTower* t) { OnNewBuildableTower(t); });
    dragToken_ = Kelvo::onDragNDropE.Subscribe([this](bool flag) { OnDragNDrop(flag); });
    resourceToken_ = Kelvo::onResourceE.Subscribe([this](const std::vector<int>&) { RefreshPrices(false); });
}

void UIBuildButton::OnDisable() {
    newTowerToken_.Reset();
    dragToken_.Reset();
    resourceToken_.Reset();
}

void UIBuildButton::Wire(UIButton& button, bool hover) {
    auto press = [this](SceneObject* o, int pointer) { OnTowerButton(o, pointer); };
    if (hover)
        button.SetCallback([this](SceneObject* o) { OnHoverButton(o); }, [this](SceneObject* o) { OnExitButton(o); },
                           press, nullptr);
    else
        button.SetCallback(nullptr, nullptr, press, nullptr);
}

void UIBuildButton::Start() {
    started_ = true;
    if (!BuildManager::instance)
        return;
    std::vector<UnitTower*> towers = BuildManager::GetTowerList();
    GetTowerUpdate();
    const bool touch = UIMainControl::InTouchMode();
    const bool endless = progressStore && progressStore->currentLevelName().find("EndLess") != std::string::npos;
    numUnlock = endless ? NumUnlockFor(CheckLevelComplete(), numUnlock) : 0;
    const int count = static_cast<int>(towers.size()) - numUnlock;
    for (int i = 0; i < count; ++i) {
        UIButton button = i == 0 ? UIButton(buttonTemplate.Get())
                                 : UIButton::Clone(buttonTemplate.Get(), "BuildButton" + std::to_string(i + 1));
        if (!button.rootObj)
            break;
        UI::SetIcon(button.imgIcon.Get(), towers[i]->iconSprite);
        if (Text* label = button.label.Get())
            label->text = towers[i]->unitName;
        UIButton::SetShown(button.imgHighlight, false);
        Wire(button, !touch);
        buttonList.push_back(button);
    }
    if (buttonList.empty())
        if (SceneObject* t = buttonTemplate.Get())
            t->SetActive(false);

    const bool dragNDrop = BuildManager::UseDragNDrop();
    if (!dragNDrop) {
        if (CanvasGroup* g = canvasGroup.Get())
            g->alpha = 0.0f;
        Park(kParkedAbove);
    } else {
        isOn = true;
    }
    if (LayoutGroup* layout = layoutGroup.Get()) {
        const bool pie = !dragNDrop && UIMainControl::UsePieMenu();
        layout->SetEnabled(!pie);
        // No bar row under the tooltip: it comes down by the row's height. Moved by its anchored place, which
        // holds on every screen; its local position depends on the screen it was last laid out for.
        if (pie)
            if (SceneObject* tip = tooltipObj.Get())
                if (RectTransform* r = GetRectTransform(*tip))
                    r->SetAnchoredPosition(r->anchoredPosition + Vector2(0.0f, -60.0f));
    }

    const std::vector<Rsc>& resources = ResourceManager::GetResourceList();
    for (size_t i = 0; i < resources.size(); ++i) {
        UIObject item = i == 0 ? UIObject(tooltipRscTemplate.Get())
                               : UIObject::Clone(tooltipRscTemplate.Get(), "Rsc" + std::to_string(i + 1));
        if (!item.rootObj)
            break;
        UI::SetIcon(item.imgIcon.Get(), resources[i].icon);
        if (Text* label = item.label.Get())
            label->text = std::to_string(resources[i].value);
        tooltipRscItemList.push_back(item);
    }

    if (SceneObject* cancel = butCancelObj.Get()) {
        if (dragNDrop) {
            CanvasGroup* g = cancel->GetComponent<CanvasGroup>();
            if (!g)
                g = cancel->AddComponent<CanvasGroup>();
            butCancelCanvasG = g;
            cancel->transform().SetAsLastSibling();
            OnDragNDrop(false);
        } else {
            cancel->SetActive(false);
        }
    }
    if (SceneObject* tip = tooltipObj.Get())
        tip->SetActive(false);
    RefreshPrices();
}

void UIBuildButton::RefreshPrices(bool readPrices) {
    constexpr Color kPayable(1.0f, 0.835f, 0.29f);
    constexpr Color kShort(1.0f, 0.48f, 0.42f);
    if (readPrices || prices_.size() != buttonList.size()) {
        prices_.resize(buttonList.size());
        for (size_t i = 0; i < buttonList.size(); ++i) {
            UnitTower* tower = BuildManager::GetSampleTower(static_cast<int>(i));
            prices_[i] = tower ? tower->GetCost(0) : std::vector<int>();
            if (Text* price = buttonList[i].labelAlt.Get())
                price->text = prices_[i].empty() ? "" : std::to_string(prices_[i][0]);
        }
    }
    for (size_t i = 0; i < buttonList.size(); ++i) {
        // A tower without a price is free; anything but "every value covers it" reads as short.
        const bool payable = prices_[i].empty() || ResourceManager::HasSufficientResource(prices_[i]) == -1;
        if (Text* price = buttonList[i].labelAlt.Get())
            price->color = payable ? kPayable : kShort;
        // Brightness tells it apart in every colour palette, not the hue alone.
        if (Image* icon = buttonList[i].imgIcon.Get())
            icon->color.a = payable ? 1.0f : 0.4f;
    }
}

// Where the ring may stand, in canvas units: the screen below the top bar, whose height depends on the
// screen's shape (two rows upright). Without a top bar on screen, the whole screen.
UiRect UIBuildButton::PieArea() const {
    const float scale = UIMainControl::GetScaleFactor();
    const float width = static_cast<float>(world().input.screenWidth) * scale;
    const float height = static_cast<float>(world().input.screenHeight) * scale;
    float top = height;
    if (UIHUD* hud = UIHUD::instance)
        if (hud->sceneObject().activeInHierarchy())
            if (RectTransform* bar = GetRectTransform(hud->sceneObject())) {
                bar->SyncChain();
                const UiRect r = bar->GetWorldRect();
                const float bottom = r.y * scale;
                if (r.width > 0.0f && r.height > 0.0f && bottom > 0.0f && bottom < height)
                    top = bottom;
            }
    return {0.0f, 0.0f, width, top};
}

void UIBuildButton::Update() {
    // A turn while the tooltip shows moves it to the new screen's place.
    if (SceneObject* tip = tooltipObj.Get())
        if (tip->activeSelf() && tooltipUpright_ != (world().input.screenHeight > world().input.screenWidth))
            PlaceTooltipAboveBar(*tip);
    if (BuildManager::UseDragNDrop() || !UIMainControl::UsePieMenu() || !buildInfo)
        return;
    Camera* cam = Camera::main(world());
    if (!cam)
        return;
    // The pie sits around the build point as the camera moves.
    Vector3 p = cam->WorldToScreenPoint(buildInfo->position) * UIMainControl::GetScaleFactor();
    p.z = 0.0f;
    const int count = static_cast<int>(activeButtonList.size());
    std::vector<Vector3> points = GetPieMenuPos(count, p, 120.0f, 50.0f);
    const float scale = UIMainControl::GetScaleFactor();
    float fit = 1.0f;
    if (!activeButtonList.empty())
        if (RectTransform* r = activeButtonList[0].rectT.Get())
            if (const Vector2 size = r->size(); size.x > 0.0f && size.y > 0.0f)
                fit = PlacePie(points, count, p, size, PieArea(), PieKeepClear());
    for (size_t i = 0; i < activeButtonList.size(); ++i) {
        Transform* t = activeButtonList[i].rootT.Get();
        if (!t)
            continue;
        t->SetLocalScale({fit, fit, 1.0f});
        // Canvas points back to screen pixels, which are world units under a root canvas.
        if (i < points.size())
            t->SetPosition(points[i] * (1.0f / scale));
        else
            t->SetLocalPosition({0.0f, 9999.0f, 0.0f});
    }
}

void UIBuildButton::GetTowerUpdate() {
    TowerDbList = Kelvo::GetTowerDBList();
    UpgradeLevels::Apply(TowerDbList, upgradeLevels);
}

int UIBuildButton::CheckLevelComplete() const {
    if (!progressStore)
        return -1;
    const std::string last = progressStore->LastUnlockedLevelName();
    if (last.size() <= 6)
        return -1;
    try {
        return std::stoi(last.substr(6));
    } catch (...) {
        return -1;
    }
}

int UIBuildButton::NumUnlockFor(int n, int current) {
    if (n >= 0 && n <= 3)
        return 4;
    if (n >= 4 && n <= 6)
        return 3;
    if (n >= 7 && n <= 9)
        return 2;
    if (n >= 10 && n <= 14)
        return 1;
    if (n >= 15 && n <= 49)
        return 0;
    return current;
}

std::vector<Vector3> UIBuildButton::GetPieMenuPos(int num, Vector3 screenPos, float cutoff, float size) {
    // screenPos is already a canvas point (the caller scaled it); scaling it again would misplace the pie
    // on any screen whose scale is not 1.
    std::vector<Vector3> points;
    if (num <= 0)
        return points;
    if (num == 1) {
        points.push_back(screenPos + Vector3(0.0f, 50.0f, 0.0f));
        return points;
    }
    if (num <= 2) {
        points.push_back(screenPos + Vector3(50.0f, 10.0f, 0.0f));
        points.push_back(screenPos + Vector3(-50.0f, 10.0f, 0.0f));
        return points;
    }
    // A pivot turned step by step about the screen's depth axis, a fixed distance below its centre.
    float angle = cutoff * 0.5f;
    const float step =
        cutoff > 0.0f ? (360.0f - cutoff) / static_cast<float>(num - 1) : 360.0f / static_cast<float>(num);
    const Vector3 arm(0.0f, -static_cast<float>(num) * 0.35f * size, 0.0f);
    for (int i = 0; i < num; ++i) {
        points.push_back(screenPos + Quaternion::Euler(0.0f, 0.0f, angle) * arm);
        angle += step;
    }
    return points;
}

float UIBuildButton::FitPieOnScreen(std::vector<Vector3>& points, Vector2 button, Vector2 canvas) {
    return FitPieOnScreen(points, button, UiRect{0.0f, 0.0f, canvas.x, canvas.y});
}

float UIBuildButton::FitPieOnScreen(std::vector<Vector3>& points, Vector2 button, const UiRect& area) {
    if (points.empty())
        return 1.0f;
    // Two neighbouring boxes part when they are apart along either axis by their width or height.
    float fit = 1.0f;
    if (button.x > 0.0f && button.y > 0.0f)
        for (size_t i = 1; i < points.size(); ++i) {
            const Vector3 d = points[i] - points[i - 1];
            fit = std::min(fit, std::max(std::fabs(d.x) / button.x, std::fabs(d.y) / button.y) * 0.95f);
        }
    fit = std::max(fit, 0.55f);
    // Shift the ring as one piece, so it keeps its shape around the build point while staying reachable.
    const Vector2 half = button * (fit * 0.5f);
    Vector2 lo = {points[0].x, points[0].y};
    Vector2 hi = lo;
    for (const Vector3& q : points) {
        lo = {std::min(lo.x, q.x), std::min(lo.y, q.y)};
        hi = {std::max(hi.x, q.x), std::max(hi.y, q.y)};
    }
    // A ring taller or wider than the area keeps its low side in it: the bottom and left edges are the ones a
    // finger reaches from the bar.
    auto shift = [](float low, float high, float from, float to) {
        if (low < from)
            return from - low;
        if (high > to)
            return std::max(to - high, from - low);
        return 0.0f;
    };
    const Vector3 move(shift(lo.x - half.x, hi.x + half.x, area.x, area.x + area.width),
                       shift(lo.y - half.y, hi.y + half.y, area.y, area.y + area.height), 0.0f);
    for (Vector3& q : points)
        q = q + move;
    return fit;
}

void UIBuildButton::Show(const std::optional<BuildInfo>& bInfo) {
    if (instance)
        instance->_Show(bInfo);
}

void UIBuildButton::_Show(const std::optional<BuildInfo>& bInfo) {
    if (!BuildManager::UseDragNDrop()) {
        if (!bInfo)
            return;
        ClearTouchModeButton();
        buildInfo = bInfo;
        UpdateActiveBuildButtonList();
    }
    // Perks can change a price without a payment.
    RefreshPrices();
    ShowOnScreen(0.25f);
}

void UIBuildButton::Hide() {
    if (instance)
        instance->_Hide();
}

void UIBuildButton::_Hide() {
    if (UIMainControl::InTouchMode())
        ClearTouchModeButton();
    if (!BuildManager::UseDragNDrop())
        buildInfo.reset();
    HideAndPark(kParkedAbove);
}

bool UIBuildButton::IsOn() {
    return instance && instance->isOn;
}

void UIBuildButton::UpdateActiveBuildButtonList() {
    activeButtonList.clear();
    std::vector<bool> active(buttonList.size(), false);
    // A build point may name a tower that has no button; it is skipped.
    if (buildInfo && buildInfo->status == _TileStatus::Available) {
        for (int id : buildInfo->availableTowerIDList) {
            if (id >= 0 && id < static_cast<int>(buttonList.size())) {
                activeButtonList.push_back(buttonList[id]);
                active[id] = true;
            }
        }
    }
    for (size_t i = 0; i < buttonList.size(); ++i)
        buttonList[i].SetActive(active[i]);
}

int UIBuildButton::GetButtonID(SceneObject* butObj) const {
    for (size_t i = 0; i < buttonList.size(); ++i) {
        if (buttonList[i].rootObj.Get() == butObj)
            return static_cast<int>(i);
    }
    return 0;
}

void UIBuildButton::OnHoverButton(SceneObject* butObj) {
    int id = GetButtonID(butObj);
    ShowTooltip(BuildManager::GetSampleTower(id));
    if (!BuildManager::UseDragNDrop() && buildInfo)
        BuildManager::ShowSampleTower(id, buildInfo);
}

void UIBuildButton::OnExitButton(SceneObject*) {
    HideTooltip();
    if (!BuildManager::UseDragNDrop())
        BuildManager::ClearSampleTower();
}

void UIBuildButton::ShowTooltip(UnitTower* tower) {
    if (!tower)
        return;
    if (Text* t = lbTooltipName.Get())
        t->text = tower->unitName;
    if (Text* t = lbTooltipDesp.Get())
        t->text = tower->desp;
    std::vector<int> cost = tower->GetCost(0);
    for (size_t i = 0; i < tooltipRscItemList.size(); ++i) {
        if (Text* label = tooltipRscItemList[i].label.Get())
            label->text = i < cost.size() ? std::to_string(cost[i]) : "0";
    }
    if (CanvasGroup* g = tooltipCanvasG.Get())
        g->alpha = 1.0f;
    if (SceneObject* tip = tooltipObj.Get()) {
        tip->SetActive(true);
        PlaceTooltipAboveBar(*tip);
    }
}

namespace {

bool RectsOverlap(const UiRect& a, const UiRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The screen rectangle a shown element takes with everything shown under it (a button's name may stand
// outside the button), if it is on the screen at all.
std::optional<UiRect> ShownRect(SceneObject* obj, float screenHeight) {
    if (!obj || !obj->activeInHierarchy())
        return std::nullopt;
    RectTransform* r = GetRectTransform(*obj);
    if (!r)
        return std::nullopt;
    r->SyncChain();
    UiRect box = r->GetWorldRect();
    for (int i = 0; i < obj->transform().childCount(); ++i)
        if (const std::optional<UiRect> child = ShownRect(&obj->transform().GetChild(i)->sceneObject(), screenHeight)) {
            const float right = std::max(box.x + box.width, child->x + child->width);
            const float top = std::max(box.y + box.height, child->y + child->height);
            box.x = std::min(box.x, child->x);
            box.y = std::min(box.y, child->y);
            box.width = right - box.x;
            box.height = top - box.y;
        }
    if (box.width <= 0.0f || box.height <= 0.0f || box.y >= screenHeight || box.y + box.height <= 0.0f)
        return std::nullopt;
    return box;
}

} // namespace

bool UIBuildButton::KeepPieClear(std::vector<Vector3>& points, Vector2 button, const UiRect& area,
                                 const std::vector<UiRect>& controls, const UiRect& spot) {
    if (points.empty())
        return true;
    const Vector2 half = button * 0.5f;
    auto box = [&](const Vector3& q, Vector2 move) {
        return UiRect{q.x + move.x - half.x, q.y + move.y - half.y, button.x, button.y};
    };
    // A step that would leave the area, in either axis, is not one the ring may take.
    constexpr float kSlack = 0.5f;
    auto inside = [&](Vector2 move) {
        for (const Vector3& q : points) {
            const UiRect b = box(q, move);
            if (b.x < area.x - kSlack || b.y < area.y - kSlack || b.x + b.width > area.x + area.width + kSlack ||
                b.y + b.height > area.y + area.height + kSlack)
                return false;
        }
        return true;
    };
    // The first rect a button of the moved ring covers, controls before the spot; null when clear.
    auto firstCovered = [&](Vector2 move, bool withSpot) -> const UiRect* {
        for (const UiRect& c : controls)
            for (const Vector3& q : points)
                if (RectsOverlap(box(q, move), c))
                    return &c;
        if (withSpot)
            for (const Vector3& q : points)
                if (RectsOverlap(box(q, move), spot))
                    return &spot;
        return nullptr;
    };
    // A few rounds of stepping off whatever the ring still covers, each way: a handful of candidates, and the
    // shortest clear one wins (clear of the spot too before clear of the controls alone).
    std::vector<Vector2> frontier{{0.0f, 0.0f}};
    std::vector<Vector2> seen = frontier;
    std::optional<Vector2> clearOfAll, clearOfControls;
    auto consider = [&](Vector2 move, std::optional<Vector2>& best) {
        if (!best || move.sqrMagnitude() < best->sqrMagnitude())
            best = move;
    };
    constexpr int kRounds = 4;
    for (int round = 0; round <= kRounds && !frontier.empty(); ++round) {
        std::vector<Vector2> next;
        for (Vector2 move : frontier) {
            if (!inside(move))
                continue;
            const UiRect* covered = firstCovered(move, true);
            if (!covered) {
                consider(move, clearOfAll);
                continue;
            }
            if (covered == &spot)
                consider(move, clearOfControls);
            if (round == kRounds)
                continue;
            // The steps that take every button now over it just off it, one per side.
            float up = 0.0f, down = 0.0f, left = 0.0f, right = 0.0f;
            for (const Vector3& q : points) {
                const UiRect b = box(q, move);
                if (!RectsOverlap(b, *covered))
                    continue;
                up = std::max(up, covered->y + covered->height - b.y);
                down = std::max(down, b.y + b.height - covered->y);
                right = std::max(right, covered->x + covered->width - b.x);
                left = std::max(left, b.x + b.width - covered->x);
            }
            for (Vector2 step : {Vector2{0.0f, up}, Vector2{0.0f, -down}, Vector2{right, 0.0f}, Vector2{-left, 0.0f}}) {
                const Vector2 to = move + step;
                if (std::none_of(seen.begin(), seen.end(),
                                 [&](Vector2 s) { return (s - to).sqrMagnitude() < 0.25f; })) {
                    seen.push_back(to);
                    next.push_back(to);
                }
            }
        }
        frontier = std::move(next);
    }
    // Off the spot too, unless that takes the ring more than twice as far from it.
    std::optional<Vector2> chosen = clearOfAll;
    if (clearOfControls && (!chosen || clearOfControls->sqrMagnitude() * 4.0f < chosen->sqrMagnitude()))
        chosen = clearOfControls;
    if (!chosen)
        return false;
    for (Vector3& q : points)
        q = q + Vector3(chosen->x, chosen->y, 0.0f);
    return true;
}

float UIBuildButton::PlacePie(std::vector<Vector3>& points, int num, Vector3 spot, Vector2 button, const UiRect& area,
                              const std::vector<UiRect>& controls) {
    // The chosen spot itself stays in sight when the ring has to stand aside.
    constexpr float kSpot = 12.0f;
    const UiRect spotBox{spot.x - kSpot * 0.5f, spot.y - kSpot * 0.5f, kSpot, kSpot};
    const std::vector<Vector3> laid = GetPieMenuPos(num, spot, 120.0f, 50.0f);
    float bestFit = 1.0f;
    float bestMove = -1.0f;
    bool bestClear = false;
    for (float turn : {0.0f, -45.0f, 45.0f, -90.0f, 90.0f, -135.0f, 135.0f, 180.0f}) {
        std::vector<Vector3> ring = laid;
        const Quaternion q = Quaternion::Euler(0.0f, 0.0f, turn);
        for (Vector3& point : ring)
            point = spot + q * (point - spot);
        const float fit = FitPieOnScreen(ring, button, area);
        const Vector3 fitted = ring.empty() ? spot : ring[0];
        const bool clear = KeepPieClear(ring, button * fit, area, controls, spotBox);
        const float move = ring.empty() ? 0.0f : (ring[0] - fitted).magnitude();
        if (bestMove < 0.0f || (clear && !bestClear) || (clear == bestClear && move + 0.5f < bestMove)) {
            points = ring;
            bestFit = fit;
            bestMove = move;
            bestClear = clear;
        }
        // Clear where the fit put it: no later turn does better.
        if (clear && move < 0.5f)
            break;
    }
    return bestFit;
}

std::vector<UiRect> UIBuildButton::PieKeepClear() const {
    const float scale = UIMainControl::GetScaleFactor();
    const float screenHeight = static_cast<float>(world().input.screenHeight);
    std::vector<UiRect> out;
    auto add = [&](SceneObject* obj) {
        if (const std::optional<UiRect> r = ShownRect(obj, screenHeight))
            out.push_back({r->x * scale, r->y * scale, r->width * scale, r->height * scale});
    };
    if (UIHUD* hud = UIHUD::instance)
        add(&hud->sceneObject());
    if (UIWavePreview* preview = UIWavePreview::instance)
        add(&preview->sceneObject());
    if (UIAbilityButton* abilities = UIAbilityButton::instance) {
        for (const UIButton& b : abilities->buttonList)
            add(b.rootObj.Get());
        if (Slider* bar = abilities->energyBar.Get())
            add(&bar->sceneObject());
        if (Text* label = abilities->lbEnergy.Get())
            add(&label->sceneObject());
    }
    return out;
}

// The bar grows a row for every few towers; the tooltip sits just above its top row, never over the
// buttons the pointer is choosing between.
void UIBuildButton::PlaceTooltipAboveBar(SceneObject& tip) {
    RectTransform* tipRect = GetRectTransform(tip);
    if (!tipRect)
        return;
    if (!tooltipPlaceKnown_) {
        tooltipPlace_ = tipRect->anchoredPosition;
        tooltipPlaceKnown_ = true;
    }
    tipRect->SetAnchoredPosition(tooltipPlace_);
    tooltipUpright_ = world().input.screenHeight > world().input.screenWidth;
    if (tooltipUpright_ || UIMainControl::UsePieMenu()) {
        PlaceTooltipClear(*tipRect);
        return;
    }
    float barTop = -1.0f;
    for (UIButton& b : buttonList) {
        SceneObject* obj = b.rootObj.Get();
        RectTransform* r = b.rectT.Get();
        if (obj && r && obj->activeInHierarchy()) {
            UiRect world = r->GetWorldRect();
            barTop = std::max(barTop, world.y + world.height);
        }
    }
    const UiRect world = tipRect->GetWorldRect();
    if (barTop < 0.0f || world.height <= 0.0f || tipRect->size().y <= 0.0f)
        return;
    const float scale = world.height / tipRect->size().y;
    const float gap = 8.0f * scale;
    Vector2 at = tooltipPlace_;
    at.y += (barTop + gap - world.y) / scale;
    tipRect->SetAnchoredPosition(at);
}

// Upright, the bars stack at the bottom (build buttons, energy, abilities) and the top (the two-row bar, the
// next wave's list) with the board between; the ring of buttons may stand anywhere. The tooltip takes the lowest place
// that covers no button and no figure of the bars, nor the chosen spot and the ring of buttons around it; where the
// ring leaves no such place, the one that covers least of the ring.
void UIBuildButton::PlaceTooltipClear(RectTransform& tipRect) {
    const float screenHeight = static_cast<float>(world().input.screenHeight);
    const UiRect authored = tipRect.GetWorldRect();
    if (authored.height <= 0.0f || tipRect.size().y <= 0.0f)
        return;
    const float scale = authored.height / tipRect.size().y;
    const float gap = 8.0f * scale;

    std::vector<UiRect> bars;
    std::vector<UiRect> board;
    auto add = [&](std::vector<UiRect>& to, SceneObject* obj) {
        if (const std::optional<UiRect> r = ShownRect(obj, screenHeight))
            to.push_back(*r);
    };
    const bool pie = UIMainControl::UsePieMenu();
    for (UIButton& b : activeButtonList)
        add(pie ? board : bars, b.rootObj.Get());
    if (UIAbilityButton* abilities = UIAbilityButton::instance) {
        for (UIButton& b : abilities->buttonList)
            add(bars, b.rootObj.Get());
        if (Slider* bar = abilities->energyBar.Get())
            add(bars, &bar->sceneObject());
        if (Text* label = abilities->lbEnergy.Get())
            add(bars, &label->sceneObject());
    }
    if (UIHUD* hud = UIHUD::instance)
        add(bars, &hud->sceneObject());
    if (UIWavePreview* preview = UIWavePreview::instance)
        add(bars, &preview->sceneObject());
    if (buildInfo)
        if (Camera* cam = Camera::main(world())) {
            const Vector3 spot = cam->WorldToScreenPoint(buildInfo->position);
            if (spot.z > 0.0f) {
                // The spot and the ground round it, where the tower's range shows.
                const float reach = 120.0f * scale;
                board.push_back({spot.x - reach, spot.y - reach, 2.0f * reach, 2.0f * reach});
            }
        }
    auto coveredOf = [&](const std::vector<UiRect>& rects, const UiRect& box) {
        float area = 0.0f;
        for (const UiRect& k : rects)
            if (RectsOverlap(box, k)) {
                const float w = std::min(box.x + box.width, k.x + k.width) - std::max(box.x, k.x);
                const float h = std::min(box.y + box.height, k.y + k.height) - std::max(box.y, k.y);
                area += w * h;
            }
        return area;
    };
    // A bar's control covered weighs more than any stretch of the board.
    auto cost = [&](float x, float y) {
        const UiRect box{x, y, authored.width, authored.height};
        return coveredOf(bars, box) * 1e4f + coveredOf(board, box);
    };
    // The authored side first, then the other side of the screen, then anywhere across it (a ring that stood
    // aside for the bars may fill a side).
    const float screenWidth = static_cast<float>(world().input.screenWidth);
    std::vector<float> sides = {authored.x, std::max(authored.x, screenWidth - authored.x - authored.width)};
    for (float across = gap; across + authored.width <= screenWidth - gap; across += 4.0f * gap)
        sides.push_back(across);
    const float highest = std::max(gap, screenHeight - gap - authored.height);
    float x = authored.x;
    float y = gap;
    float least = cost(x, y);
    for (float side : sides)
        for (float at = gap; least > 0.0f && at <= highest; at += gap) {
            const float c = cost(side, at);
            if (c < least) {
                least = c;
                x = side;
                y = at;
            }
        }
    Vector2 at = tooltipPlace_;
    at.x += (x - authored.x) / scale;
    at.y += (y - authored.y) / scale;
    tipRect.SetAnchoredPosition(at);
}

void UIBuildButton::HideTooltip() {
    if (CanvasGroup* g = tooltipCanvasG.Get())
        g->alpha = 0.0f;
    if (SceneObject* tip = tooltipObj.Get())
        tip->SetActive(false);
}

void UIBuildButton::SetHighlight(int id, bool on) {
    if (id >= 0 && id < static_cast<int>(buttonList.size()))
        UIButton::SetShown(buttonList[id].imgHighlight, on);
}

void UIBuildButton::ClearTouchModeButton() {
    SetHighlight(currentButtonID, false);
    currentButtonID = -1;
    HideTooltip();
    if (!BuildManager::UseDragNDrop())
        BuildManager::ClearSampleTower();
}

void UIBuildButton::OnTowerButton(SceneObject* butObj, int pointerID) {
    const int id = GetButtonID(butObj);
    const bool dragNDrop = BuildManager::UseDragNDrop();
    if (UIMainControl::InTouchMode() && !dragNDrop) {
        if (currentButtonID >= 0)
            SetHighlight(currentButtonID, false);
        if (currentButtonID != id) {
            currentButtonID = id;
            SetHighlight(id, true);
            ShowTooltip(BuildManager::GetSampleTower(id));
            if (buildInfo)
                BuildManager::ShowSampleTower(id, buildInfo);
            return;
        }
        ClearTouchModeButton();
    }
    std::string msg = BuildManager::BuildTower(id, buildInfo, pointerID);
    if (msg.empty()) {
        buildInfo.reset();
        if (!dragNDrop)
            _Hide();
    } else {
        UIMessage::DisplayMessage(msg);
    }
}

void UIBuildButton::OnNewBuildableTower(UnitTower* tower) {
    if (!tower || !started_)
        return;
    UIButton button = UIButton::Clone(buttonTemplate.Get(), "BuildButton" + std::to_string(buttonList.size() + 1));
    if (!button.rootObj)
        return;
    UI::SetIcon(button.imgIcon.Get(), tower->iconSprite);
    if (Text* label = button.label.Get())
        label->text = tower->unitName;
    Wire(button, true);
    buttonList.push_back(button);
    if (SceneObject* cancel = butCancelObj.Get())
        cancel->transform().SetAsLastSibling();
    RefreshPrices();
}

void UIBuildButton::OnDragNDrop(bool flag) {
    if (!BuildManager::UseDragNDrop())
        return;
    if (CanvasGroup* g = butCancelCanvasG.Get()) {
        g->alpha = flag ? 1.0f : 0.0f;
        g->interactable = flag;
        g->blocksRaycasts = flag;
    }
}

} // namespace vh

/*
 * Draws the local ads: a full-screen card with countdown and close button, and a banner strip,
 * both built in code. Awake builds the two canvases once and leaves them inactive. From then on
 * Update polls the HouseAds service each frame, switches the canvases to match it and rewrites the
 * texts. The panel decides nothing about an ad: the close button only asks the service to skip,
 * and the card disappears once the service stops reporting an ad as showing.
 */
#include "services/HouseAdPanel.h"

#include "platform/NumberFormat.h"
#include "platform/World.h"
#include "platform/services/HouseAds.h"
#include "platform/services/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "presentation/AudioManager.h"
#include "services/PanelParts.h"

#include <cmath>

namespace vh {

namespace {

using panel_parts::Element;
using panel_parts::kEmpty;
using panel_parts::Label;
using panel_parts::Panel;

} // namespace

// Does nothing when the world has no local ads or a panel already exists, so each ads controller
// can call it from its Start.
void HouseAdPanel::EnsureFor(World& world) {
    if (!Services::Of(world).houseAds() || world.FindObjectOfType<HouseAdPanel>(true))
        return;
    SceneObject* panel = world.CreateObject("HouseAdPanel");
    world.DontDestroyOnLoad(panel);
    panel->AddComponent<HouseAdPanel>();
}

void HouseAdPanel::Awake() {
    World& w = world();
    // Both canvases are children of the panel's object, so they survive scene loads and are
    // destroyed together with it.
    SceneObject* canvasObject = w.CreateObject("HouseAdCanvas", &transform());
    auto* canvas = canvasObject->AddComponent<Canvas>();
    canvas->sortingOrder = sortingOrder;
    auto* scaler = canvasObject->AddComponent<CanvasScaler>();
    scaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    // Positions and sizes below are in units of this 1280 by 720 reference screen, not in pixels.
    scaler->referenceResolution = {1280.0f, 720.0f};
    scaler->matchWidthOrHeight = 0.5f;
    Transform& c = canvasObject->transform();

    // A dark veil over the whole screen takes every pointer, so nothing behind the ad is pressed.
    Panel(w, "Veil", c, {0, 0}, {1, 1}, {0, 0}, {0, 0}, Color(0.02f, 0.03f, 0.06f, 0.92f));
    Transform& card =
        Panel(w, "Card", c, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 10}, {760, 470}, Color(0.09f, 0.13f, 0.22f, 1.0f))
            ->transform();
    // Stretched over the card's width and 120 high. The card is 470 high, so the strip runs from
    // 115 to 235 above its centre, and the headline at 175 sits in the middle of it.
    Panel(w, "Banner", card, {0, 1}, {1, 1}, {0, -60}, {0, 120}, Color(0.85f, 0.55f, 0.12f, 1.0f));
    Transform& towers = Element(w, "Towers", card, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -10}, {600, 120})->transform();
    // Three little towers drawn from rectangles: the game's own picture, no artwork needed.
    const Color towerColors[] = {Color(0.30f, 0.45f, 0.95f, 1), Color(0.90f, 0.30f, 0.25f, 1),
                                 Color(0.30f, 0.80f, 0.45f, 1)};
    for (int i = 0; i < 3; ++i) {
        float x = -180.0f + 180.0f * static_cast<float>(i);
        // The middle tower is taller: heights are 70, 90 and 70 at x -180, 0 and 180.
        float h = 70.0f + 20.0f * static_cast<float>(i % 2);
        // Half the height minus 50 puts every foot at -50, whatever the height. A tower of 70 is
        // centred at -15 and ends at 20.
        Panel(w, "Tower" + std::to_string(i), towers, {0.5f, 0.5f}, {0.5f, 0.5f}, {x, h / 2 - 50}, {46, h},
              towerColors[i]);
        // The cap overlaps the tower by 2 units so no gap shows: for height 70 it is centred at 26
        // and spans 18 to 34, over a tower top at 20.
        Panel(w, "Top" + std::to_string(i), towers, {0.5f, 0.5f}, {0.5f, 0.5f}, {x, h - 44}, {70, 16},
              Color(0.92f, 0.92f, 0.95f, 1));
    }
    Panel(w, "Ground", towers, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -56}, {600, 10}, Color(0.35f, 0.28f, 0.18f, 1));

    headline_ = Label(w, "Headline", card, {0, 175}, {700, 70}, 44, Color(0.08f, 0.07f, 0.1f, 1));
    body_ = Label(w, "Body", card, {0, 85}, {700, 50}, 22, Color(0.85f, 0.9f, 1.0f, 1));
    countdown_ = Label(w, "Countdown", card, {0, -150}, {700, 50}, 28, Color(1.0f, 0.85f, 0.35f, 1));
    tag_ = Label(w, "Tag", card, {-300, -205}, {140, 30}, 16, Color(0.6f, 0.65f, 0.75f, 1), UiTextAnchor::MiddleLeft);
    tag_->text = "House ad";

    RectTransform* close = Element(w, "Close", card, {1, 0}, {1, 0}, {-100, 45}, {160, 56});
    closeButton_ = &close->sceneObject();
    auto* closeImage = close->sceneObject().AddComponent<Image>();
    closeImage->color = Color(0.12f, 0.1f, 0.12f, 0.95f);
    auto* button = close->sceneObject().AddComponent<Button>();
    close->sceneObject().AddComponent<ButtonSound>();
    // The handler captures this, so the token is kept and reset in OnDestroy; otherwise a click
    // could reach a destroyed panel.
    clickToken_ = button->onClick.Subscribe([this] { Close(); });
    closeText_ = Label(w, "Label", close->transform(), {0, 0}, {160, 56}, 22, Color::white());

    root_ = canvasObject;
    // Only the canvas is switched off. The panel's own object stays active, so Update keeps
    // running and can switch the canvas on again.
    canvasObject->SetActive(false);

    // Below the full-screen ads; it takes pointers only on itself.
    SceneObject* bannerObject = w.CreateObject("HouseBannerCanvas", &transform());
    bannerObject->AddComponent<Canvas>()->sortingOrder = sortingOrder - 1;
    auto* bannerScaler = bannerObject->AddComponent<CanvasScaler>();
    bannerScaler->uiScaleMode = CanvasScaler::ScaleMode::ScaleWithScreenSize;
    bannerScaler->referenceResolution = {1280.0f, 720.0f};
    bannerScaler->matchWidthOrHeight = 0.5f;
    Image* strip = Panel(w, "BannerStrip", bannerObject->transform(), {0.5f, 0}, {0.5f, 0}, {0, 30}, {640, 60},
                         Color(0.85f, 0.55f, 0.12f, 1.0f));
    // Kept because Update moves the strip between the top and bottom edges.
    bannerStrip_ = GetRectTransform(strip->sceneObject());
    Label(w, "BannerText", strip->transform(), {20, 0}, {560, 50}, 22, Color(0.08f, 0.07f, 0.1f, 1))->text =
        "Vornhald: hold the routes, forty levels deep";
    Label(w, "BannerTag", strip->transform(), {-270, 0}, {80, 30}, 14, Color(0.2f, 0.15f, 0.1f, 1))->text = "Ad";
    bannerCanvas_ = bannerObject;
    bannerObject->SetActive(false);
}

void HouseAdPanel::OnDestroy() {
    clickToken_.Reset();
}

// Does not hide anything itself. The card stays until the service reports that no ad is showing,
// which Update picks up.
void HouseAdPanel::Close() {
    if (HouseAds* house = Services::Of(world()).houseAds())
        house->Skip();
}

void HouseAdPanel::Update() {
    SceneObject* root = root_.Get();
    if (!root)
        return;
    HouseAds* house = Services::Of(world()).houseAds();
    // The banner is handled before the full-screen part, which returns early when no such ad is
    // showing; the strip has to follow its own state regardless.
    if (SceneObject* banner = bannerCanvas_.Get()) {
        const BannerAd* shown = house ? house->shownBanner() : nullptr;
        // Switched only when the state differs, so SetActive is not called every frame.
        if (banner->activeSelf() != (shown != nullptr))
            banner->SetActive(shown != nullptr);
        if (shown && bannerStrip_) {
            bool top = shown->position() == BannerAd::Position::Top;
            // The strip is 60 high, so an offset of half that, inward from the anchored edge,
            // keeps it flush: -30 from the top or 30 from the bottom.
            bannerStrip_->anchorMin = bannerStrip_->anchorMax = {0.5f, top ? 1.0f : 0.0f};
            bannerStrip_->SetAnchoredPosition({0, top ? -30.0f : 30.0f});
        }
    }
    // With no HouseAds service this is false, so a card left on screen is hidden as well.
    bool showing = house && house->isShowing();
    if (root->activeSelf() != showing)
        root->SetActive(showing);
    if (!showing)
        return;
    // Rounded up, so 4.2 seconds reads as 5 and 0 appears only when no time is left.
    int seconds = static_cast<int>(std::ceil(house->secondsLeft()));
    if (house->isShowingRewarded()) {
        headline_->text = "Watch for a reward!";
        body_->text = "Watch to the end and the reward is yours.";
        countdown_->text = "Reward in " + std::to_string(seconds) + " s";
        closeText_->text = "Skip";
    } else {
        headline_->text = "Vornhald";
        body_->text = "Forty levels, eight tower families, endless waves.";
        countdown_->text = "Closes in " + std::to_string(seconds) + " s";
        closeText_->text = "Close";
    }
}

// Reports the canvas as the last Update left it, so a banner that has just begun counts only after
// the next one. isShown works the same way for the card.
bool HouseAdPanel::isBannerShown() const {
    SceneObject* banner = bannerCanvas_.Get();
    return banner && banner->activeSelf();
}

bool HouseAdPanel::isShown() const {
    SceneObject* root = root_.Get();
    return root && root->activeSelf();
}

// These getters return references, so the fallback for labels not yet built is the shared kEmpty
// and not a temporary that would be gone on return.
const std::string& HouseAdPanel::headline() const {
    return headline_ ? headline_->text : kEmpty;
}
const std::string& HouseAdPanel::countdown() const {
    return countdown_ ? countdown_->text : kEmpty;
}
const std::string& HouseAdPanel::closeLabel() const {
    return closeText_ ? closeText_->text : kEmpty;
}

} // namespace vh

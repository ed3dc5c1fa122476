/*
 * Keeps one PlayerSettings copy and sends each edit down the same path. OnEnable loads the copy
 * from the file; a setter changes it and calls Changed, which applies it to input, sound and
 * display, saves it and ends in Refresh, which redraws the widgets from it. Update handles what no
 * widget reports: a fullscreen change made elsewhere and the key a rebind is waiting for. Awake
 * has to run first, since it finds the sliders and pages the others use.
 */
#include "meta/SettingsPanel.h"

#include "meta/MetaUi.h"
#include "meta/SoundVolumes.h"
#include "platform/DisplayState.h"
#include "platform/Log.h"
#include "platform/NumberFormat.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

#include <array>
#include <cmath>

namespace vh {

namespace {

constexpr std::array<std::pair<int, int>, 4> kResolutions = {{{1280, 720}, {1600, 900}, {1920, 1080}, {2560, 1440}}};
constexpr std::array<int, 4> kMsaa = {0, 2, 4, 8};
// Quarter steps are exact in binary floating point, so the == in NextIndex can find them.
constexpr std::array<float, 5> kTextSizes = {1.0f, 1.25f, 1.5f, 1.75f, 2.0f};

// One row per action, in the order the actions are declared.
InputAction RowAction(int row) {
    return static_cast<InputAction>(row);
}

// Gives the index after the current value and wraps at the end: in kMsaa, 4 gives index 3 and 8
// gives index 0. A value that is not in the table, such as a 1000 x 700 window, also gives 0, so
// the next press lands on the first entry.
template <typename T, size_t N> size_t NextIndex(const std::array<T, N>& values, T current) {
    for (size_t i = 0; i < N; ++i)
        if (values[i] == current)
            return (i + 1) % N;
    return 0;
}

// The label children share one name, so the search starts at the button and not at the root. Null
// when the button, its label or the Text is absent.
Text* Label(SceneObject& root, const std::string& button) {
    SceneObject* b = FindDeep(root, button);
    SceneObject* label = b ? FindDeep(*b, "Label") : nullptr;
    return label ? label->GetComponent<Text>() : nullptr;
}

} // namespace

std::filesystem::path SettingsPanel::file() const {
    if (!fileOverride.empty())
        return fileOverride;
    auto dir = ResolveConfigDirectory();
    // An empty path means there is nowhere to save; OnEnable and Changed test for it and skip the
    // file.
    return dir.IsError() ? std::filesystem::path() : dir.Value() / "settings.json";
}

void SettingsPanel::Awake() {
    WidgetFinder find(*this, sceneObject());
    SceneObject* music = find.Object("MusicSlider");
    SceneObject* effects = find.Object("EffectsSlider");
    music_ = music ? music->GetComponent<Slider>() : nullptr;
    effects_ = effects ? effects->GetComponent<Slider>() : nullptr;
    find.Button(
        "FullscreenBtn", [this] { ToggleFullscreen(); }, tokens_);
    find.Button(
        "ResolutionBtn", [this] { NextResolution(); }, tokens_);
    find.Button(
        "ShadowsBtn", [this] { ToggleShadows(); }, tokens_);
    find.Button(
        "MsaaBtn", [this] { NextMsaa(); }, tokens_);
    find.Button(
        "TextSizeBtn", [this] { NextTextSize(); }, tokens_);
    find.Button(
        "PaletteBtn", [this] { NextPalette(); }, tokens_);
    find.Button(
        "TouchBtn", [this] { ToggleTouchMode(); }, tokens_);
    // The row is captured by value, so each handler keeps its own number after the loop has moved
    // on.
    for (int row = 0; row < kKeyRows; ++row)
        find.Button(
            "KeyBtn" + std::to_string(row), [this, row] { BeginRebind(row); }, tokens_);
    generalPage_ = find.Object("GeneralPage");
    keysPage_ = find.Object("KeysPage");
    generalTab_ = find.Object("GeneralTab");
    keysTab_ = find.Object("KeysTab");
    find.Button(
        "GeneralTab", [this] { ShowKeysPage(false); }, tokens_);
    find.Button(
        "KeysTab", [this] { ShowKeysPage(true); }, tokens_);
    find.Button(
        "SettingsCloseBtn", [this] { SetShown(&sceneObject(), false); }, tokens_);
    find.TextOf("SettingsProblem");
    find.Report();
    // Refresh moves the sliders too. The flag keeps such a move from counting as a player's edit,
    // which would save and refresh again from inside Refresh.
    if (music_)
        tokens_.push_back(music_->onValueChanged.Subscribe([this](float v) {
            if (!refreshing_)
                SetMusic(v);
        }));
    if (effects_)
        tokens_.push_back(effects_->onValueChanged.Subscribe([this](float v) {
            if (!refreshing_)
                SetEffects(v);
        }));
}

void SettingsPanel::OnEnable() {
    // Read afresh each time the panel opens, so the start screen and the pause panel show the same values.
    std::filesystem::path path = file();
    if (path.empty()) {
        problem_ = "No config folder: changes last until the game closes.";
    } else {
        // The loaded settings are taken whether or not a problem came with them; the problem only
        // adds the notice and the log line.
        SettingsLoad load = LoadPlayerSettings(path);
        settings_ = load.settings;
        problem_ = load.problem.empty() ? "" : "Settings file was broken and is kept aside; defaults in use.";
        if (!load.problem.empty())
            Log::Warning("settings: " + load.problem, this);
    }
    // A rebind still waiting when the panel was closed must not catch a key after it opens again.
    rebinding_.reset();
    ShowKeysPage(false);
    // Taken as the starting point, so Update reacts only to display changes made after the panel
    // opened.
    if (const DisplayState* display = world().GetSystem<DisplayState>())
        displayRevision_ = display->revision();
    Refresh();
}

void SettingsPanel::ShowKeysPage(bool keys) {
    SetShown(generalPage_, !keys);
    SetShown(keysPage_, keys);
    // The open page's tab is lit, the other one sits back.
    const Color lit{0.18f, 0.44f, 0.64f, 1.0f}, back{0.20f, 0.25f, 0.36f, 1.0f};
    if (Image* tab = generalTab_ ? generalTab_->GetComponent<Image>() : nullptr)
        tab->color = keys ? back : lit;
    if (Image* tab = keysTab_ ? keysTab_->GetComponent<Image>() : nullptr)
        tab->color = keys ? lit : back;
}

void SettingsPanel::SetMusic(float volume) {
    // Rounded to whole percents, as the label shows them: 0.537 becomes 53.7, then 54, and is
    // stored as 0.54.
    settings_.musicVolume = std::round(volume * 100.0f) / 100.0f;
    Changed();
}

void SettingsPanel::SetEffects(float volume) {
    settings_.effectsVolume = std::round(volume * 100.0f) / 100.0f;
    Changed();
}

void SettingsPanel::ToggleFullscreen() {
    settings_.fullscreen = !settings_.fullscreen;
    Changed();
}

void SettingsPanel::NextResolution() {
    size_t next = NextIndex(kResolutions, std::pair<int, int>(settings_.windowWidth, settings_.windowHeight));
    settings_.windowWidth = kResolutions[next].first;
    settings_.windowHeight = kResolutions[next].second;
    Changed();
}

void SettingsPanel::ToggleShadows() {
    settings_.shadows = !settings_.shadows;
    Changed();
}

void SettingsPanel::NextMsaa() {
    settings_.msaa = kMsaa[NextIndex(kMsaa, settings_.msaa)];
    Changed();
}

void SettingsPanel::NextTextSize() {
    settings_.textScale = kTextSizes[NextIndex(kTextSizes, settings_.textScale)];
    Changed();
}

void SettingsPanel::NextPalette() {
    // Steps through the values 0 to 3, with 3 going back to 0. The 4 is written by hand, so a
    // further palette needs it raised.
    settings_.palette = static_cast<ColourPalette>((static_cast<int>(settings_.palette) + 1) % 4);
    Changed();
}

void SettingsPanel::ToggleTouchMode() {
    settings_.touchMode = !settings_.touchMode;
    Changed();
}

void SettingsPanel::BeginRebind(int row) {
    if (row < 0 || row >= kKeyRows)
        return;
    // Nothing is applied or saved yet: the row shows its prompt and Update waits for a key.
    // Pressing another row while one is waiting moves the wait to that row.
    rebinding_ = row;
    Refresh();
}

void SettingsPanel::Update() {
    // F11 while the panel is open: show it, and keep it when the panel saves its next change.
    if (const DisplayState* display = world().GetSystem<DisplayState>();
        display && display->revision() != displayRevision_) {
        displayRevision_ = display->revision();
        if (display->request().fullscreen != settings_.fullscreen) {
            settings_.fullscreen = display->request().fullscreen;
            // Refresh is enough here, not Changed: the display already holds this state and only
            // the panel has to catch up.
            Refresh();
        }
    }
    if (!rebinding_)
        return;
    const Input& in = world().input;
    // Keys are tried in the order of their codes, so the lowest one wins when several go down in
    // the same frame.
    for (int k = 1; k < static_cast<int>(KeyCode::Count); ++k) {
        auto key = static_cast<KeyCode>(k);
        if (!in.GetKeyDown(key))
            continue;
        // Escape backs out of the rebind instead of taking it, unless the row is the cancel action itself.
        if (key != KeyCode::Escape || RowAction(*rebinding_) == InputAction::Cancel)
            settings_.keys.Set(RowAction(*rebinding_), 0, key);
        // Reached after backing out with Escape as well: the bindings are then unchanged, and the
        // Refresh inside Changed puts the old key name back on the row.
        rebinding_.reset();
        Changed();
        return;
    }
}

void SettingsPanel::Changed() {
    settings_.ApplyTo(world().input);
    SoundVolumes::SetMusicVolume(settings_.musicVolume);
    SoundVolumes::SetSFXVolume(settings_.effectsVolume);
    // The window, the renderer and every text read this each frame.
    DisplayState::Of(world()).Request(DisplayRequest::From(settings_));
    // Read after the request, so Update does not take the panel's own change for one made
    // elsewhere.
    displayRevision_ = DisplayState::Of(world()).revision();
    // The change is already live at this point, so a failed save undoes nothing; the message
    // reaches the panel through the Refresh below, which therefore comes last.
    std::filesystem::path path = file();
    if (!path.empty())
        if (auto saved = SavePlayerSettings(path, settings_); saved.IsError()) {
            problem_ = "Could not save the settings: " + saved.GetError().message;
            Log::Warning(problem_, this);
        }
    Refresh();
}

void SettingsPanel::Refresh() {
    SceneObject& root = sceneObject();
    refreshing_ = true;
    if (music_)
        music_->SetValue(settings_.musicVolume);
    if (effects_)
        effects_->SetValue(settings_.effectsVolume);
    refreshing_ = false;
    // Rounds instead of cutting off, since a stored fraction times 100 can land just under the
    // whole number and would show one percent less.
    auto percent = [](float v) { return std::to_string(static_cast<int>(std::lround(v * 100.0f))) + "%"; };
    if (SceneObject* t = FindDeep(root, "MusicValue"))
        SetText(t->GetComponent<Text>(), percent(settings_.musicVolume));
    if (SceneObject* t = FindDeep(root, "EffectsValue"))
        SetText(t->GetComponent<Text>(), percent(settings_.effectsVolume));
    SetText(Label(root, "FullscreenBtn"), settings_.fullscreen ? "Fullscreen" : "Window");
    SetText(Label(root, "ResolutionBtn"),
            std::to_string(settings_.windowWidth) + " x " + std::to_string(settings_.windowHeight));
    SetText(Label(root, "ShadowsBtn"), settings_.shadows ? "Shadows on" : "Shadows off");
    SetText(Label(root, "MsaaBtn"), settings_.msaa == 0 ? "MSAA off" : "MSAA " + std::to_string(settings_.msaa) + "x");
    SetText(Label(root, "TextSizeBtn"),
            "Text " + std::to_string(static_cast<int>(std::lround(settings_.textScale * 100))) + "%");
    SetText(Label(root, "PaletteBtn"), "Colours: " + std::string(ColourPaletteName(settings_.palette)));
    SetText(Label(root, "TouchBtn"), settings_.touchMode ? "Touch mode on" : "Touch mode off");
    for (int row = 0; row < kKeyRows; ++row) {
        InputAction action = RowAction(row);
        // While rebinding_ is empty it equals no row, so each row shows its key. Slot 0 is the one
        // Update writes.
        std::string key = rebinding_ == row ? "press a key..." : std::string(KeyCodeName(settings_.keys.Of(action)[0]));
        SetText(Label(root, "KeyBtn" + std::to_string(row)), std::string(InputActionName(action)) + ": " + key);
    }
    if (SceneObject* t = FindDeep(root, "SettingsProblem"))
        SetText(t->GetComponent<Text>(), problem_);
}

} // namespace vh

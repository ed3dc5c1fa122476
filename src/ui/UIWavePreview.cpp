/*
 * Presents the coming wave as a title, one row per preview entry and a tooltip with an entry's
 * traits. Update compares the spawner's wave number with the one last drawn and calls Refresh when
 * they differ; Refresh then rewrites the title, rows, trait texts and panel height together. The
 * row callbacks pass on no more than an index, so rows_ and traits_ have to keep the order of the
 * preview's entries.
 */
#include "ui/UIWavePreview.h"

#include "platform/NumberFormat.h"
#include "platform/World.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "units/UnitCreep.h"
#include "waves/SpawnManager.h"

#include <algorithm>

namespace vh {

namespace {
// Layout of the panel in canvas pixels: the title line, one row, and the margin below the last. Rows and
// lines are tall enough for the largest text size.
constexpr float kTitleHeight = 50.0f;
constexpr float kRowHeight = 42.0f;
constexpr float kPadding = 8.0f;
constexpr float kTooltipLine = 38.0f;
} // namespace

std::string UIWavePreview::TitleText(const WavePreview& preview) {
    return preview.waveNumber > 0 ? "Next: wave " + std::to_string(preview.waveNumber) : "No more waves";
}

std::string UIWavePreview::RowText(const WavePreviewEntry& e) {
    std::string text = std::to_string(e.count) + " x " + e.creepName;
    if (!e.routeName.empty())
        text += "  (" + e.routeName + ")";
    return text;
}

std::string UIWavePreview::TraitsText(const WavePreviewEntry& e) {
    const UnitCreep* creep = e.creep.Get();
    std::string text = e.creepName + "\nHP " + FormatFixed(e.hp, 0);
    if (e.shield > 0.0f)
        text += "  Shield " + FormatFixed(e.shield, 0);
    text += "  Speed " + FormatFixed(e.moveSpeed, 1);
    // The numbers above come from the entry, so they still show when the creep reference is empty;
    // the lines below need the creep itself.
    if (creep) {
        text += std::string("\n") + (creep->flying ? "Flying" : "Ground") + ", costs " +
                std::to_string(creep->lifeCost) + (creep->lifeCost == 1 ? " life" : " lives");
        if (!creep->desp.empty())
            text += "\n" + creep->desp;
    }
    return text;
}

void UIWavePreview::Awake() {
    instance = this;
    if (SceneObject* tip = tooltipObj.Get())
        tip->SetActive(false);
}

void UIWavePreview::OnDestroy() {
    // Another panel may have registered itself in the meantime, and its registration has to
    // survive this one's end.
    if (instance == this)
        instance = nullptr;
}

void UIWavePreview::Start() {
    Refresh();
}

void UIWavePreview::Update() {
    // The coming wave changes only when a wave starts; the spawner's wave number says when.
    int wave = SpawnManager::GetNextWavePreviewNumber();
    if (wave != shownWave_)
        Refresh();
    // Unscaled time lets the hold complete while game time is stopped. With 0.4 s, a press at 10.0
    // opens the tooltip in the first Update from 10.4 on, and the shownRow_ test keeps later
    // frames from opening it again.
    if (pressedRow_ >= 0 && shownRow_ != pressedRow_ && world().time.unscaledTimeD - pressedAt_ >= longPressTime)
        ShowTraits(pressedRow_);
}

void UIWavePreview::Refresh() {
    WavePreview preview = SpawnManager::GetNextWavePreview();
    shownWave_ = preview.waveNumber;
    if (Text* t = txtTitle.Get())
        t->text = TitleText(preview);
    SceneObject* source = rowTemplate.Get();
    if (!source)
        return;
    // Rows are kept once made and hidden when a wave has fewer lines.
    while (rows_.size() < preview.entries.size()) {
        const int index = static_cast<int>(rows_.size());
        UIObject row =
            index == 0 ? UIObject(source) : UIObject::Clone(source, "PreviewRow" + std::to_string(index + 1));
        row.Init();
        // The callbacks hold the index, not the entry, so a row kept for a later wave shows the
        // traits that the latest Refresh stored there.
        row.SetCallback([this, index](SceneObject*) { ShowTraits(index); }, [this](SceneObject*) { HideTraits(); },
                        [this, index](SceneObject*, int) {
                            pressedRow_ = index;
                            pressedAt_ = world().time.unscaledTimeD;
                        },
                        [this](SceneObject*, int) {
                            pressedRow_ = -1;
                            HideTraits();
                        });
        rows_.push_back(row);
    }
    traits_.clear();
    for (size_t i = 0; i < rows_.size(); ++i) {
        const bool used = i < preview.entries.size();
        if (SceneObject* o = rows_[i].rootObj.Get())
            o->SetActive(used);
        if (!used)
            continue;
        if (Text* label = rows_[i].label.Get())
            label->text = RowText(preview.entries[i]);
        traits_.push_back(TraitsText(preview.entries[i]));
    }
    // The panel grows with its lines instead of keeping room for the longest wave.
    if (RectTransform* rect = sceneObject().GetComponent<RectTransform>()) {
        // An empty preview still gets the height of one row: 50 + 42 + 8 = 100, against 184 for
        // three entries.
        const int lines = std::max<int>(1, static_cast<int>(preview.entries.size()));
        rect->sizeDelta = Vector2(rect->sizeDelta.x, kTitleHeight + lines * kRowHeight + kPadding);
    }
    // The open text may belong to the previous wave. pressedRow_ is left alone, so a finger still
    // holding a row brings the tooltip back with the new text.
    HideTraits();
}

void UIWavePreview::ShowTraits(int row) {
    // traits_ covers the used rows only, so an index left over from a longer wave is refused here.
    if (row < 0 || row >= static_cast<int>(traits_.size()))
        return;
    shownRow_ = row;
    const std::string& text = traits_[static_cast<size_t>(row)];
    if (Text* t = txtTooltip.Get())
        t->text = text;
    if (SceneObject* tip = tooltipObj.Get()) {
        if (RectTransform* rect = tip->GetComponent<RectTransform>()) {
            // Two breaks make three lines, and a height of 3 * 38 + 16 = 130.
            const int lines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
            rect->sizeDelta = Vector2(rect->sizeDelta.x, lines * kTooltipLine + kPadding * 2);
        }
    }
    if (SceneObject* tip = tooltipObj.Get())
        tip->SetActive(true);
}

void UIWavePreview::HideTraits() {
    shownRow_ = -1;
    if (SceneObject* tip = tooltipObj.Get())
        tip->SetActive(false);
}

} // namespace vh

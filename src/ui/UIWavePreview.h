// The coming wave on the HUD: one row per creep type and route with its count, and the type's traits in a
// tooltip while the pointer rests on the row (or a finger holds it).
#pragma once

#include "platform/Component.h"
#include "platform/Ref.h"
#include "ui/UI.h"

#include <string>
#include <vector>

namespace vh {

class Text;
struct WavePreview;
struct WavePreviewEntry;

class UIWavePreview : public Component {
public:
    // Authored: the title, the first row (its "Text" child is the label), the tooltip and its text.
    Ref<Text> txtTitle;
    Ref<SceneObject> rowTemplate;
    Ref<SceneObject> tooltipObj;
    Ref<Text> txtTooltip;
    // Seconds a finger holds a row before its traits show.
    float longPressTime = 0.4f;
    static inline UIWavePreview* instance = nullptr;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Rebuilds the rows from the spawner's coming wave.
    void Refresh();
    // The texts shown, for the display and for tests.
    static std::string TitleText(const WavePreview& preview);
    static std::string RowText(const WavePreviewEntry& entry);
    static std::string TraitsText(const WavePreviewEntry& entry);
    const std::vector<UIObject>& rows() const { return rows_; }
    // The row whose traits the tooltip shows; -1 when it is hidden.
    int shownRow() const { return shownRow_; }

private:
    void ShowTraits(int row);
    void HideTraits();
    std::vector<UIObject> rows_;
    std::vector<std::string> traits_;
    int shownWave_ = -2;
    int shownRow_ = -1;
    int pressedRow_ = -1;
    double pressedAt_ = 0.0;
};

} // namespace vh

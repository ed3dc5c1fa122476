// The creeps' current way across each walkable field, drawn on the pad as a band with arrows and redrawn
// whenever a tower changes it; while the player picks a tile of a field, the way a tower there would
// leave them is drawn beside it.
#pragma once

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Ref.h"
#include "platform/Vector3.h"

#include <vector>

namespace vh {

class PlatformCrossing;
class PlatformTD;
class SceneObject;
struct BuildInfo;

class FieldRouteMarker : public Component {
public:
    static inline FieldRouteMarker* instance = nullptr;
    // Band width and the spacing of its arrows, in world units.
    static constexpr float kWidth = 0.3f;
    static constexpr float kArrowSpacing = 1.5f;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // The tile the player is placing on: a field tile that keeps the route open previews the new way; any
    // other tile (or a tile that would cut the route) shows none.
    static void ShowPreview(const BuildInfo& info);
    static void ClearPreview();

    struct Line {
        Ref<PlatformTD> platform;
        int crossing = -1;
        Ref<SceneObject> current;
        Ref<SceneObject> preview;
        // What the band shows now, on the pad's top face.
        std::vector<Vector3> shown;
        std::vector<Vector3> previewShown;
    };
    const std::vector<Line>& lines() const { return lines_; }

private:
    Line* LineOf(PlatformCrossing& crossing);
    void Draw(SceneObject* obj, const std::vector<Vector3>& points, std::vector<Vector3>& shown) const;
    void OnRouteChanged(PlatformCrossing* crossing);
    void _ShowPreview(const BuildInfo& info);
    void _ClearPreview();

    std::vector<Line> lines_;
    EventToken routeToken_;
    // The tile the shown preview is of; none while no preview shows.
    PlatformTD* previewPlatform_ = nullptr;
    int previewNode_ = -1;
};

} // namespace vh

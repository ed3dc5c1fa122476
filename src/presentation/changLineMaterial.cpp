/*
 * Swaps the first material of the line renderer for a random one from the list, but only on an
 * enable that finds the countdown in LineTime used up.
 */
#include "presentation/changLineMaterial.h"

#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/render/LineRenderer.h"

namespace vh {

void changLineMaterial::Awake() {
    lineR4 = GetComponent<LineRenderer>();
}

// Counts enables, not frames: with a fixed step of 0.02, LineTime falls from 0.2 to about zero in
// some ten enables.
void changLineMaterial::OnEnable() {
    LineTime -= world().time.fixedDeltaTime;
    if (LineTime > 0.0f)
        return;
    LineRenderer* line = lineR4.Get();
    if (line && !LMaterial.empty()) {
        auto pick = LMaterial[static_cast<size_t>(world().random.Range(0, static_cast<int>(LMaterial.size())))];
        auto materials = line->sharedMaterials();
        if (materials.empty())
            materials.push_back(pick);
        else
            materials[0] = pick;
        line->SetSharedMaterials(std::move(materials));
    }
    LineTime = 0.2f;
}

} // namespace vh

// A flickering beam: every few enables its line renderer takes a random material of the list.
#pragma once

#include "platform/Component.h"
#include "platform/Ref.h"

#include <memory>
#include <vector>

namespace vh {

class LineRenderer;
class Material;

class changLineMaterial : public Component {
public:
    Ref<LineRenderer> lineR4;
    std::vector<std::shared_ptr<Material>> LMaterial;
    float LineTime = 0.2f;

    void Awake() override;
    void OnEnable() override;
};

} // namespace vh

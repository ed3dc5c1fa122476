// Base of every component that draws something in the 3D scene: its materials and whether it is drawn.
// The first material is shared until `material()` asks for this renderer's own copy.
#pragma once

#include "platform/Component.h"
#include "platform/render/Material.h"

#include <memory>
#include <vector>

namespace vh {

template <typename T> class TypeBuilder;

class Renderer : public Component {
public:
    enum class Kind { Mesh, Line, Trail, Particles };
    virtual Kind kind() const = 0;

    // Shared materials: writing to one changes every renderer that uses it.
    std::shared_ptr<Material> sharedMaterial() const { return materials_.empty() ? nullptr : materials_.front(); }
    void SetSharedMaterial(std::shared_ptr<Material> material);
    const std::vector<std::shared_ptr<Material>>& sharedMaterials() const { return materials_; }
    void SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials);

    // This renderer's own first material: copied from the shared one on first use (a new default material
    // when there is none), so changing it leaves the other users of the shared one alone.
    Material& material();
    // Replaces the first material with one this renderer owns from now on.
    void SetMaterial(std::shared_ptr<Material> material);
    bool HasOwnMaterial() const { return ownsFirst_; }

    // The colour drawn with: the first material's colour and tint, white without a material.
    Color DrawColor() const;

    void OnEnable() override;
    void OnDisable() override;
    ~Renderer() override;

    // Content authors a renderer's colour (and glow); it becomes the renderer's material when it is first enabled.
    static void Describe(TypeBuilder<Renderer>& t);

private:
    std::vector<std::shared_ptr<Material>> materials_;
    bool ownsFirst_ = false;
    bool registered_ = false;
    // Alpha below 0: no colour authored.
    Color authoredColor_{1.0f, 1.0f, 1.0f, -1.0f};
    // Alpha below 0: no glow authored.
    Color authoredEmission_{0.0f, 0.0f, 0.0f, -1.0f};
};

} // namespace vh

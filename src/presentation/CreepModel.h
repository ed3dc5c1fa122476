// A creep's look: the body of its shape from the model kit, hopping as it walks or hovering for flyers (with
// a blob shadow under it), a translucent bubble while its shield holds, a white flash when it is hit and a
// burst when it dies. It only reads the creep, so the game plays the same with or without it.
#pragma once

#include "platform/Component.h"
#include "platform/Ref.h"
#include "platform/render/MeshRenderer.h"
#include "presentation/ModelKit.h"

namespace vh {

class UnitCreep;

template <typename T> class TypeBuilder;

class CreepModel : public Component {
public:
    _CreepLook look = _CreepLook::Auto;
    float scale = 1.0f;
    // Body colour multiplier (white keeps the shape's own colours).
    Color tint = Color::white();

    static void Describe(TypeBuilder<CreepModel>& t);

    void Start() override;
    void LateUpdate() override;

    _CreepLook ShownLook() const { return shownLook_; }
    bool ShieldShown() const;

    // The type ring under the creep, shown in the colour-vision palettes only.
    const MeshRenderer* TypeRing() const { return typeRing_.Get(); }

private:
    void Build();
    void ShowPalette();

    Ref<UnitCreep> creep_;
    Ref<Transform> body_, shield_, shadow_;
    Ref<MeshRenderer> bodyRenderer_, shieldRenderer_, typeRing_;
    int paletteShown_ = -1;
    _CreepLook shownLook_ = _CreepLook::Ground;
    float lastHP_ = -1.0f;
    float flash_ = 0.0f;
    float phase_ = 0.0f;
    bool wasDestroyed_ = false;
};

} // namespace vh

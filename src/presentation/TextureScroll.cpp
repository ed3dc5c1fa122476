#include "presentation/TextureScroll.h"

#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/render/Renderer.h"

namespace vh {

void TextureScroll::Awake() {
    // The renderer's own copy, so other objects sharing the material keep still.
    Renderer* renderer = GetComponent<Renderer>();
    mat = renderer ? &renderer->material() : nullptr;
}

void TextureScroll::Update() {
    uvOffset = uvOffset + uvAnimationRate * world().time.deltaTime;
    if (mat)
        mat->SetTextureOffset("_MainTex", uvOffset);
}

} // namespace vh

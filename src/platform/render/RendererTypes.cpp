// Content fields of renderers that sit behind accessors.
#include "platform/assets/ContentRegistry.h"
#include "platform/render/MeshRenderer.h"

namespace vh {

void Renderer::Describe(TypeBuilder<Renderer>& t) {
    t.Field("color", &Renderer::authoredColor_);
    t.Field("emission", &Renderer::authoredEmission_);
}

void MeshRenderer::Describe(TypeBuilder<MeshRenderer>& t) {
    t.Base<Renderer>();
    t.Field("primitive", &MeshRenderer::primitive_);
}

} // namespace vh

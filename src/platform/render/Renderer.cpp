/*
 * Keeps each renderer's materials and its entry in the world's registry, and answers the
 * registry's questions about light, environment and blur. Renderers join the registry in OnEnable
 * and leave in OnDisable, with the destructor as a backstop. A flag records whether the first
 * material belongs to this renderer alone, which decides if material() must copy it before handing
 * it out for changes.
 */
#include "platform/render/Renderer.h"

#include "platform/World.h"
#include "platform/render/Environment.h"
#include "platform/render/Light.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/ScreenBlur.h"

#include <algorithm>

namespace vh {

RenderWorld& RenderWorld::Of(World& world) {
    if (auto* existing = world.GetSystem<RenderWorld>())
        return *existing;
    return world.AddSystem<RenderWorld>();
}

Light* RenderWorld::mainLight() const {
    for (Light* l : lights_) {
        if (l->type == LightType::Directional)
            return l;
    }
    return nullptr;
}

const EnvironmentSettings& RenderWorld::environment() const {
    if (environments_.empty())
        return EnvironmentSettings::Fallback();
    return *environments_.front();
}

float RenderWorld::blurStrength() const {
    // Starting from 0 means a negative strength never comes through.
    float strength = 0.0f;
    for (const ScreenBlur* b : blurs_)
        strength = std::max(strength, b->strength());
    return strength;
}

void Renderer::SetSharedMaterial(std::shared_ptr<Material> material) {
    // Only the first slot is replaced; further materials stay as they are.
    if (materials_.empty())
        materials_.push_back(std::move(material));
    else
        materials_.front() = std::move(material);
    ownsFirst_ = false;
}

void Renderer::SetSharedMaterials(std::vector<std::shared_ptr<Material>> materials) {
    materials_ = std::move(materials);
    ownsFirst_ = false;
}

Material& Renderer::material() {
    // The first call swaps the shared material for a private clone, so changes through the
    // returned reference leave other users of the shared one alone. Later calls return the same
    // clone until a shared material is set again.
    if (!ownsFirst_) {
        std::shared_ptr<Material> shared = sharedMaterial();
        auto own = shared ? shared->Clone() : std::make_shared<Material>();
        if (shared)
            own->name = shared->name + " (Instance)";
        if (materials_.empty())
            materials_.push_back(std::move(own));
        else
            materials_.front() = std::move(own);
        ownsFirst_ = true;
    }
    return *materials_.front();
}

void Renderer::SetMaterial(std::shared_ptr<Material> material) {
    SetSharedMaterial(std::move(material));
    // This must come after SetSharedMaterial, which clears the flag; otherwise material() would
    // clone the given material. The pointer must not be null, since material() would then
    // dereference it.
    ownsFirst_ = true;
}

Color Renderer::DrawColor() const {
    auto m = sharedMaterial();
    return m ? m->DrawColor() : Color::white();
}

Renderer::~Renderer() {
    // Normally OnDisable has unregistered already; a component freed without it must not leave a dangling entry.
    if (registered_)
        RenderWorld::Of(world()).Remove(this);
}

void Renderer::OnEnable() {
    // A negative alpha marks an authored colour as unset. Materials already assigned take
    // priority, and an authored emission alone gets a white base colour.
    if ((authoredColor_.a >= 0.0f || authoredEmission_.a >= 0.0f) && materials_.empty()) {
        auto authored =
            std::make_shared<Material>("Authored", authoredColor_.a >= 0.0f ? authoredColor_ : Color::white());
        if (authoredEmission_.a >= 0.0f)
            authored->SetColor("_EmissionColor", authoredEmission_);
        SetSharedMaterial(std::move(authored));
    }
    // The flag keeps a repeated enable from adding a second entry.
    if (!registered_) {
        RenderWorld::Of(world()).Add(this);
        registered_ = true;
    }
}

void Renderer::OnDisable() {
    if (registered_) {
        RenderWorld::Of(world()).Remove(this);
        registered_ = false;
    }
}

} // namespace vh

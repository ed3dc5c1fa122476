/*
 * Stores colours, floats and texture slots in separate maps keyed by property name. Reading an
 * unset name returns a default without adding an entry, and DrawColor folds two of the colours
 * into the one to draw with.
 */
#include "platform/render/Material.h"

namespace vh {

namespace {
constexpr Color kDefaultTint{0.5f, 0.5f, 0.5f, 0.5f};
}

Material::Material(std::string materialName, Color c) : name(std::move(materialName)) {
    // This entry makes HasProperty("_Color") true from the start, while "_TintColor" reads as grey
    // but counts as absent until it is set.
    colors_["_Color"] = c;
}

Color Material::GetColor(std::string_view property) const {
    auto it = colors_.find(property);
    if (it != colors_.end())
        return it->second;
    return property == "_TintColor" ? kDefaultTint : Color::white();
}

void Material::SetColor(std::string_view property, Color c) {
    colors_.insert_or_assign(std::string(property), c);
}

bool Material::HasProperty(std::string_view property) const {
    return colors_.contains(property) || floats_.contains(property) || textures_.contains(property);
}

float Material::GetFloat(std::string_view property) const {
    auto it = floats_.find(property);
    return it != floats_.end() ? it->second : 0.0f;
}

void Material::SetFloat(std::string_view property, float value) {
    floats_.insert_or_assign(std::string(property), value);
}

Vector2 Material::GetTextureOffset(std::string_view property) const {
    auto it = textures_.find(property);
    return it != textures_.end() ? it->second.offset : Vector2{0, 0};
}

void Material::SetTextureOffset(std::string_view property, Vector2 offset) {
    // A new slot starts with scale (1, 1), so writing only the offset leaves the scale neutral;
    // SetTextureScale likewise leaves a new slot's offset at (0, 0).
    auto it = textures_.find(property);
    if (it == textures_.end())
        it = textures_.emplace(std::string(property), TextureSlot{}).first;
    it->second.offset = offset;
}

Vector2 Material::GetTextureScale(std::string_view property) const {
    auto it = textures_.find(property);
    return it != textures_.end() ? it->second.scale : Vector2{1, 1};
}

void Material::SetTextureScale(std::string_view property, Vector2 scale) {
    auto it = textures_.find(property);
    if (it == textures_.end())
        it = textures_.emplace(std::string(property), TextureSlot{}).first;
    it->second.scale = scale;
}

Color Material::DrawColor() const {
    Color tint = GetColor("_TintColor");
    // Doubling makes 0.5 neutral: a red of 0.8 with tint 0.5 stays 0.8, while tint 0.75 gives 0.8
    // * 1.5 = 1.2, which clamps to 1.
    Color c = color() * Color{tint.r * 2.0f, tint.g * 2.0f, tint.b * 2.0f, tint.a * 2.0f};
    auto clamp = [](float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); };
    return {clamp(c.r), clamp(c.g), clamp(c.b), clamp(c.a)};
}

} // namespace vh

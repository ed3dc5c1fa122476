// How a surface is drawn: a colour and named properties ("_Color", "_TintColor", "_MainTex" offset and
// scale, floats). Materials are shared by default; a renderer's own instance is a copy made on first write.
#pragma once

#include "platform/Color.h"
#include "platform/Vector2.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace vh {

class Material {
public:
    explicit Material(std::string name = "Default-Material", Color color = Color::white());

    std::string name;

    // "_Color", the main colour.
    Color color() const { return GetColor("_Color"); }
    void SetColor(Color c) { SetColor("_Color", c); }

    // A colour property reads white until it is set ("_TintColor" defaults to the usual mid grey).
    Color GetColor(std::string_view property) const;
    void SetColor(std::string_view property, Color c);
    bool HasProperty(std::string_view property) const;

    float GetFloat(std::string_view property) const;
    void SetFloat(std::string_view property, float value);

    // Texture placement: offset (0, 0) and scale (1, 1) until set.
    Vector2 GetTextureOffset(std::string_view property) const;
    void SetTextureOffset(std::string_view property, Vector2 offset);
    Vector2 GetTextureScale(std::string_view property) const;
    void SetTextureScale(std::string_view property, Vector2 scale);
    Vector2 mainTextureOffset() const { return GetTextureOffset("_MainTex"); }
    void SetMainTextureOffset(Vector2 offset) { SetTextureOffset("_MainTex", offset); }
    Vector2 mainTextureScale() const { return GetTextureScale("_MainTex"); }
    void SetMainTextureScale(Vector2 scale) { SetTextureScale("_MainTex", scale); }

    // The colour the renderer draws with: "_Color" times "_TintColor" (the tint counts double, so the default
    // grey tint leaves the colour as it is).
    Color DrawColor() const;

    std::shared_ptr<Material> Clone() const { return std::make_shared<Material>(*this); }

private:
    struct TextureSlot {
        Vector2 offset{0, 0};
        Vector2 scale{1, 1};
    };
    std::map<std::string, Color, std::less<>> colors_;
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, TextureSlot, std::less<>> textures_;
};

} // namespace vh

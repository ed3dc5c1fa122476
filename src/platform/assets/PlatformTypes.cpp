// The engine's own content types. The transform is part of every object entry and needs no registration;
// each engine component that designers place in files gets one line here.
#include "platform/assets/ContentRegistry.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/Environment.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/ScreenBlur.h"
#include "platform/render/TrailRenderer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/CanvasScaler.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

namespace vh {

namespace {

// Passes no describe function for the colliders, so each type's fields come from its own static
// Describe if it has one. RegisterComponent tests for that at compile time, and a type without one
// is registered with an empty field list.
void RegisterPhysicsTypes(ContentRegistry& r) {
    // Has to come before the three shapes: a derived type's Base<Collider>() looks the base up in
    // the registry at that moment and asserts that it is found.
    r.RegisterComponent<Collider>("Collider");
    r.RegisterComponent<SphereCollider>("SphereCollider");
    r.RegisterComponent<BoxCollider>("BoxCollider");
    r.RegisterComponent<CapsuleCollider>("CapsuleCollider");
}

void RegisterRenderTypes(ContentRegistry& r) {
    // A describe function given here is used instead of any static Describe on the type; the two
    // are never combined. The lambda has to stay free of captures, since the parameter is a plain
    // function pointer.
    r.RegisterComponent<Camera>("Camera", [](TypeBuilder<Camera>& t) {
        // The string is the key used in content files, so changing it breaks files that use the
        // old key, while the C++ member can be renamed freely. The member's type selects the
        // content::Value loader at compile time, so changing that type also changes which JSON is
        // accepted.
        t.Field("fieldOfView", &Camera::fieldOfView);
        t.Field("keepWidthAspect", &Camera::keepWidthAspect);
        t.Field("maxWidenedFieldOfView", &Camera::maxWidenedFieldOfView);
        t.Field("nearClipPlane", &Camera::nearClipPlane);
        t.Field("farClipPlane", &Camera::farClipPlane);
        t.Field("orthographic", &Camera::orthographic);
        t.Field("orthographicSize", &Camera::orthographicSize);
        t.Field("backgroundColor", &Camera::backgroundColor);
        t.Field("depth", &Camera::depth);
    });
}

void RegisterDrawingTypes(ContentRegistry& r) {
    // Each number has to equal the value of the C++ enumerator, because the loader casts it
    // straight to the enum type and the compiler does not compare the two lists. When an
    // enumerator is added or renumbered, this table must change with it.
    r.RegisterEnum<PrimitiveType>("PrimitiveType", {{"Cube", 0},
                                                    {"Sphere", 1},
                                                    {"Cylinder", 2},
                                                    {"Cone", 3},
                                                    {"Plane", 4},
                                                    {"Quad", 5},
                                                    {"Disc", 6},
                                                    {"Tile", 7}});
    // Comes before the line, trail and particle types below, whose Base<Renderer>() calls look it
    // up while they are being registered.
    r.RegisterComponent<Renderer>("Renderer");
    r.RegisterComponent<MeshRenderer>("MeshRenderer");
    r.RegisterComponent<LineRenderer>("LineRenderer", [](TypeBuilder<LineRenderer>& t) {
        // Copies Renderer's field list as it stands now, wrapping each loader and copier in a cast
        // from LineRenderer to Renderer. A field added to Renderer's entry later would not appear
        // here. The names share one list, so a field below that repeats a Renderer name trips the
        // "registered twice" assert.
        t.Base<Renderer>();
        t.Field("useWorldSpace", &LineRenderer::useWorldSpace);
        t.Field("startWidth", &LineRenderer::startWidth);
        t.Field("endWidth", &LineRenderer::endWidth);
        t.Field("startColor", &LineRenderer::startColor);
        t.Field("endColor", &LineRenderer::endColor);
        t.Field("glow", &LineRenderer::glow);
    });
    r.RegisterComponent<TrailRenderer>("TrailRenderer", [](TypeBuilder<TrailRenderer>& t) {
        t.Base<Renderer>();
        t.Field("time", &TrailRenderer::time);
        t.Field("startWidth", &TrailRenderer::startWidth);
        t.Field("endWidth", &TrailRenderer::endWidth);
        t.Field("startColor", &TrailRenderer::startColor);
        t.Field("endColor", &TrailRenderer::endColor);
        t.Field("minVertexDistance", &TrailRenderer::minVertexDistance);
        t.Field("emitting", &TrailRenderer::emitting);
    });
    r.RegisterComponent<ParticleSystem>("ParticleSystem", [](TypeBuilder<ParticleSystem>& t) {
        // Renderer's fields go in first, followed by the thirteen below.
        t.Base<Renderer>();
        t.Field("duration", &ParticleSystem::duration);
        t.Field("loop", &ParticleSystem::loop);
        t.Field("playOnAwake", &ParticleSystem::playOnAwake);
        t.Field("startLifetime", &ParticleSystem::startLifetime);
        t.Field("startSpeed", &ParticleSystem::startSpeed);
        t.Field("startSize", &ParticleSystem::startSize);
        t.Field("startColor", &ParticleSystem::startColor);
        t.Field("gravityModifier", &ParticleSystem::gravityModifier);
        t.Field("maxParticles", &ParticleSystem::maxParticles);
        t.Field("emissionRate", &ParticleSystem::emissionRate);
        t.Field("colorOverLifetime", &ParticleSystem::colorOverLifetime);
        t.Field("colorOverLifetimeStart", &ParticleSystem::colorOverLifetimeStart);
        t.Field("colorOverLifetimeEnd", &ParticleSystem::colorOverLifetimeEnd);
    });
    // Light's "type" field would also work if this came after Light, because Field only stores the
    // member pointer and the enum is looked up when a value is loaded. For example, "Point"
    // becomes 1 and is then cast to LightType.
    r.RegisterEnum<LightType>("LightType", {{"Directional", 0}, {"Point", 1}});
    r.RegisterComponent<Light>("Light", [](TypeBuilder<Light>& t) {
        t.Field("type", &Light::type);
        t.Field("color", &Light::color);
        t.Field("intensity", &Light::intensity);
        t.Field("range", &Light::range);
    });
    r.RegisterComponent<Environment>("Environment", [](TypeBuilder<Environment>& t) {
        t.Field("drawSky", &Environment::drawSky);
        t.Field("skyZenith", &Environment::skyZenith);
        t.Field("skyHorizon", &Environment::skyHorizon);
        t.Field("skyAmbient", &Environment::skyAmbient);
        t.Field("groundAmbient", &Environment::groundAmbient);
        t.Field("fogDensity", &Environment::fogDensity);
        t.Field("shadows", &Environment::shadows);
        t.Field("shadowDistance", &Environment::shadowDistance);
    });
    // With no describe function and no static Describe, a type has no fields of its own to set,
    // but content can still name it as a component.
    r.RegisterComponent<ScreenBlur>("ScreenBlur");
    r.RegisterComponent<Animator>("Animator");
    r.RegisterComponent<AudioListener>("AudioListener");
    r.RegisterComponent<AudioSource>("AudioSource", [](TypeBuilder<AudioSource>& t) {
        t.Field("loop", &AudioSource::loop);
        t.Field("playOnAwake", &AudioSource::playOnAwake);
        t.Field("ignoreListenerVolume", &AudioSource::ignoreListenerVolume);
        t.Field("spatial", &AudioSource::spatial);
        t.Field("minDistance", &AudioSource::minDistance);
        t.Field("rolloff", &AudioSource::rolloff);
    });
}

// Order matters only where Base is called: Graphic before Image and Text, Selectable before Button
// and Slider, LayoutGroup before the two layout groups. Enums and records are looked up at load
// time, so they only need to be registered before content is loaded.
void RegisterUiTypes(ContentRegistry& r) {
    r.RegisterEnum<UiTextAnchor>("UiTextAnchor", {{"UpperLeft", 0},
                                                  {"UpperCenter", 1},
                                                  {"UpperRight", 2},
                                                  {"MiddleLeft", 3},
                                                  {"MiddleCenter", 4},
                                                  {"MiddleRight", 5},
                                                  {"LowerLeft", 6},
                                                  {"LowerCenter", 7},
                                                  {"LowerRight", 8}});
    r.RegisterEnum<UiFillMethod>("UiFillMethod", {{"None", 0}, {"Horizontal", 1}, {"Vertical", 2}, {"Radial360", 3}});
    // Enum names share one namespace across the whole registry, and RegisterEnum asserts that both
    // the name and the C++ type are new. The enclosing class is not part of the name, so a nested
    // enum of another class cannot also be registered as "ScaleMode".
    r.RegisterEnum<CanvasScaler::ScaleMode>("ScaleMode", {{"ConstantPixelSize", 0}, {"ScaleWithScreenSize", 1}});
    r.RegisterEnum<Selectable::Transition>("Transition", {{"None", 0}, {"ColorTint", 1}});
    r.RegisterEnum<Slider::Direction>("SliderDirection",
                                      {{"LeftToRight", 0}, {"RightToLeft", 1}, {"BottomToTop", 2}, {"TopToBottom", 3}});
    r.RegisterEnum<GridLayoutGroup::Constraint>("Constraint",
                                                {{"Flexible", 0}, {"FixedColumnCount", 1}, {"FixedRowCount", 2}});
    // A record is a plain value inside its owner: it gets no create function and cannot derive
    // from Object. Copying one assigns the whole struct first and then runs the copier of each
    // field listed here, so a member left off the list is still copied but has no key in content
    // files.
    r.RegisterRecord<ColorBlock>("ColorBlock", [](TypeBuilder<ColorBlock>& t) {
        t.Field("normalColor", &ColorBlock::normalColor);
        t.Field("highlightedColor", &ColorBlock::highlightedColor);
        t.Field("pressedColor", &ColorBlock::pressedColor);
        t.Field("disabledColor", &ColorBlock::disabledColor);
        t.Field("colorMultiplier", &ColorBlock::colorMultiplier);
    });
    r.RegisterRecord<RectOffset>("RectOffset", [](TypeBuilder<RectOffset>& t) {
        t.Field("left", &RectOffset::left);
        t.Field("right", &RectOffset::right);
        t.Field("top", &RectOffset::top);
        t.Field("bottom", &RectOffset::bottom);
    });
    r.RegisterComponent<RectTransform>("RectTransform", [](TypeBuilder<RectTransform>& t) {
        t.Field("anchorMin", &RectTransform::anchorMin);
        t.Field("anchorMax", &RectTransform::anchorMax);
        t.Field("pivot", &RectTransform::pivot);
        t.Field("anchoredPosition", &RectTransform::anchoredPosition);
        t.Field("sizeDelta", &RectTransform::sizeDelta);
    });
    r.RegisterComponent<Canvas>("Canvas",
                                [](TypeBuilder<Canvas>& t) { t.Field("sortingOrder", &Canvas::sortingOrder); });
    r.RegisterComponent<CanvasScaler>("CanvasScaler", [](TypeBuilder<CanvasScaler>& t) {
        t.Field("uiScaleMode", &CanvasScaler::uiScaleMode);
        t.Field("scaleFactor", &CanvasScaler::scaleFactor);
        t.Field("referenceResolution", &CanvasScaler::referenceResolution);
        t.Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight);
    });
    // Field names need to be unique only within one type, counting inherited ones, so
    // "interactable" here does not clash with the one on Selectable.
    r.RegisterComponent<CanvasGroup>("CanvasGroup", [](TypeBuilder<CanvasGroup>& t) {
        t.Field("alpha", &CanvasGroup::alpha);
        t.Field("interactable", &CanvasGroup::interactable);
        t.Field("blocksRaycasts", &CanvasGroup::blocksRaycasts);
        t.Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
    });
    // Base<Graphic>() needs only this field list. Were Graphic abstract or without a default
    // constructor, it would still be registered, just with no create function.
    r.RegisterComponent<Graphic>("Graphic", [](TypeBuilder<Graphic>& t) {
        t.Field("color", &Graphic::color);
        t.Field("raycastTarget", &Graphic::raycastTarget);
    });
    r.RegisterComponent<Image>("Image", [](TypeBuilder<Image>& t) {
        // Adds "color" and "raycastTarget", giving Image six fields in all.
        t.Base<Graphic>();
        t.Field("sprite", &Image::sprite);
        t.Field("fillMethod", &Image::fillMethod);
        t.Field("fillAmount", &Image::fillAmount);
        t.Field("preserveAspect", &Image::preserveAspect);
    });
    r.RegisterComponent<Text>("Text", [](TypeBuilder<Text>& t) {
        t.Base<Graphic>();
        t.Field("text", &Text::text);
        t.Field("fontSize", &Text::fontSize);
        t.Field("alignment", &Text::alignment);
    });
    // A field added here reaches both Button and Slider, provided neither already registers the
    // same name.
    r.RegisterComponent<Selectable>("Selectable", [](TypeBuilder<Selectable>& t) {
        t.Field("interactable", &Selectable::interactable);
        t.Field("transition", &Selectable::transition);
        t.Field("colors", &Selectable::colors);
        t.Field("targetGraphic", &Selectable::targetGraphic);
    });
    // Button adds nothing of its own, so its keys are exactly the four of Selectable.
    r.RegisterComponent<Button>("Button", [](TypeBuilder<Button>& t) { t.Base<Selectable>(); });
    r.RegisterComponent<Slider>("Slider", [](TypeBuilder<Slider>& t) {
        // Four inherited fields plus the seven below make eleven.
        t.Base<Selectable>();
        t.Field("minValue", &Slider::minValue);
        t.Field("maxValue", &Slider::maxValue);
        t.Field("wholeNumbers", &Slider::wholeNumbers);
        t.Field("value", &Slider::value);
        t.Field("direction", &Slider::direction);
        t.Field("fillRect", &Slider::fillRect);
        t.Field("handleRect", &Slider::handleRect);
    });
    r.RegisterComponent<LayoutGroup>("LayoutGroup", [](TypeBuilder<LayoutGroup>& t) {
        t.Field("padding", &LayoutGroup::padding);
        t.Field("childAlignment", &LayoutGroup::childAlignment);
    });
    r.RegisterComponent<HorizontalLayoutGroup>("HorizontalLayoutGroup", [](TypeBuilder<HorizontalLayoutGroup>& t) {
        t.Base<LayoutGroup>();
        // "spacing" is registered separately by this type and by GridLayoutGroup, each with its
        // own member. Adding the same name to LayoutGroup would trip the duplicate assert in both,
        // because Base brings the inherited fields in first.
        t.Field("spacing", &HorizontalLayoutGroup::spacing);
    });
    r.RegisterComponent<GridLayoutGroup>("GridLayoutGroup", [](TypeBuilder<GridLayoutGroup>& t) {
        t.Base<LayoutGroup>();
        t.Field("cellSize", &GridLayoutGroup::cellSize);
        t.Field("spacing", &GridLayoutGroup::spacing);
        t.Field("constraint", &GridLayoutGroup::constraint);
        t.Field("constraintCount", &GridLayoutGroup::constraintCount);
    });
    r.RegisterComponent<PointerEvents>("PointerEvents");
}

} // namespace

// Call once per registry, since RegisterEnum asserts that a type and name are not already present.
// The Base calls written in these four functions each find their base within the same function, so
// the groups do not depend on one another through them. Run this before registering game types
// that derive from a platform type and call Base on it.
void RegisterPlatformTypes(ContentRegistry& registry) {
    RegisterPhysicsTypes(registry);
    RegisterRenderTypes(registry);
    RegisterDrawingTypes(registry);
    RegisterUiTypes(registry);
}

} // namespace vh

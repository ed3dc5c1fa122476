// The drawable state of one world: every enabled renderer, light, blur and environment, in the order they were enabled.
// Components register themselves while enabled, so the renderer never walks the whole scene to find them.
#pragma once

#include "platform/World.h"

#include <vector>

namespace vh {

class Renderer;
class Light;
class ScreenBlur;
class Environment;
struct EnvironmentSettings;

class RenderWorld final : public WorldSystem {
public:
    // The world's registry, created on first use.
    static RenderWorld& Of(World& world);

    const std::vector<Renderer*>& renderers() const { return renderers_; }
    const std::vector<Light*>& lights() const { return lights_; }
    const std::vector<ScreenBlur*>& blurs() const { return blurs_; }

    void Add(Renderer* r) { renderers_.push_back(r); }
    void Remove(Renderer* r) { std::erase(renderers_, r); }
    void Add(Light* l) { lights_.push_back(l); }
    void Remove(Light* l) { std::erase(lights_, l); }
    void Add(ScreenBlur* b) { blurs_.push_back(b); }
    void Remove(ScreenBlur* b) { std::erase(blurs_, b); }
    void Add(Environment* e) { environments_.push_back(e); }
    void Remove(Environment* e) { std::erase(environments_, e); }

    // The first enabled directional light (the sun of the scene), or none.
    Light* mainLight() const;
    // The first enabled environment, or the fallback look.
    const EnvironmentSettings& environment() const;
    // The strongest enabled blur, 0 without one.
    float blurStrength() const;

private:
    std::vector<Renderer*> renderers_;
    std::vector<Light*> lights_;
    std::vector<ScreenBlur*> blurs_;
    std::vector<Environment*> environments_;
};

} // namespace vh

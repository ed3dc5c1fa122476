// The OpenGL side of drawing. Meshes are drawn instanced (one call per mesh), lines, trails and particles are
// built on the CPU into one vertex stream, the blur is two separable passes, the UI one textured stream.
#include "platform/backend/GlRenderer.h"

#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/backend/UiAtlas.h"
#include "platform/render/FontGlyphSource.h"
#include "platform/render/Light.h"
#include "platform/render/LineRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/TrailRenderer.h"
#include "platform/ui/Font.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <epoxy/gl.h>
#include <map>
#include <string>
#include <vector>

namespace vh {

namespace {

const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aModel0;
layout(location = 3) in vec4 aModel1;
layout(location = 4) in vec4 aModel2;
layout(location = 5) in vec4 aModel3;
layout(location = 6) in vec4 aColor;
layout(location = 7) in vec3 aInvScale;
uniform mat4 uViewProjection;
out vec3 vNormal;
out vec4 vColor;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    // For model = rotation * scale the normal matrix is rotation * inverse scale.
    vNormal = mat3(model) * (aNormal * aInvScale * aInvScale);
    vColor = aColor;
    gl_Position = uViewProjection * model * vec4(aPosition, 1.0);
}
)";

const char* kMeshFragment = R"(#version 330 core
in vec3 vNormal;
in vec4 vColor;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uAmbient;
out vec4 fragColor;
void main() {
    vec3 n = normalize(vNormal);
    float diffuse = max(dot(n, -uLightDirection), 0.0);
    fragColor = vec4(vColor.rgb * (uAmbient + uLightColor * diffuse), vColor.a);
}
)";

const char* kColorVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec4 aColor;
layout(location = 2) in vec2 aUv;
uniform mat4 uViewProjection;
out vec4 vColor;
out vec2 vUv;
void main() {
    vColor = aColor;
    vUv = aUv;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Particles carry quad coordinates and are cut to discs; ribbons carry a negative u and are drawn whole.
const char* kColorFragment = R"(#version 330 core
in vec4 vColor;
in vec2 vUv;
out vec4 fragColor;
void main() {
    if (vUv.x >= 0.0 && length(vUv - vec2(0.5)) > 0.5)
        discard;
    fragColor = vColor;
}
)";

const char* kFullscreenVertex = R"(#version 330 core
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

const char* kBlurFragment = R"(#version 330 core
in vec2 vUv;
uniform sampler2D uSource;
uniform vec2 uStep;
out vec4 fragColor;
void main() {
    const float w[5] = float[](0.227027, 0.1945946, 0.1216216, 0.054054, 0.016216);
    vec4 sum = texture(uSource, vUv) * w[0];
    for (int i = 1; i < 5; ++i) {
        sum += texture(uSource, vUv + uStep * float(i)) * w[i];
        sum += texture(uSource, vUv - uStep * float(i)) * w[i];
    }
    fragColor = vec4(sum.rgb, 1.0);
}
)";

const char* kUiVertex = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// One atlas serves glyphs, sprites and, through its white corner, plain quads.
const char* kUiFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 fragColor;
void main() {
    fragColor = vColor * texture(uAtlas, vUv);
}
)";

ErrorOr<GLuint> CompileShader(GLenum type, const char* source, const char* what) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        glDeleteShader(shader);
        return MakeError(std::string("shader '") + what + "' did not compile: " + log);
    }
    return shader;
}

ErrorOr<GLuint> LinkProgram(const char* vertex, const char* fragment, const char* what) {
    GLuint vs = VH_TRY(CompileShader(GL_VERTEX_SHADER, vertex, what));
    auto fsOr = CompileShader(GL_FRAGMENT_SHADER, fragment, what);
    if (fsOr.IsError()) {
        glDeleteShader(vs);
        return fsOr.ReleaseError();
    }
    GLuint fs = fsOr.ReleaseValue();
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(program, sizeof(log), nullptr, log);
        glDeleteProgram(program);
        return MakeError(std::string("shader '") + what + "' did not link: " + log);
    }
    return program;
}

void Multiply(const float* a, const float* b, float* out) {
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) {
            float s = 0.0f;
            for (int k = 0; k < 4; ++k)
                s += a[k * 4 + r] * b[c * 4 + k];
            out[c * 4 + r] = s;
        }
    }
}

// Model matrix translation * rotation * scale, column-major.
void ModelMatrix(Vector3 p, Quaternion q, Vector3 s, float* m) {
    float xx = q.x * q.x, yy = q.y * q.y, zz = q.z * q.z;
    float xy = q.x * q.y, xz = q.x * q.z, yz = q.y * q.z;
    float wx = q.w * q.x, wy = q.w * q.y, wz = q.w * q.z;
    m[0] = (1 - 2 * (yy + zz)) * s.x;
    m[1] = 2 * (xy + wz) * s.x;
    m[2] = 2 * (xz - wy) * s.x;
    m[3] = 0;
    m[4] = 2 * (xy - wz) * s.y;
    m[5] = (1 - 2 * (xx + zz)) * s.y;
    m[6] = 2 * (yz + wx) * s.y;
    m[7] = 0;
    m[8] = 2 * (xz + wy) * s.z;
    m[9] = 2 * (yz - wx) * s.z;
    m[10] = (1 - 2 * (xx + yy)) * s.z;
    m[11] = 0;
    m[12] = p.x;
    m[13] = p.y;
    m[14] = p.z;
    m[15] = 1;
}

struct GpuMesh {
    GLuint vao = 0;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    GLsizei indexCount = 0;
};

constexpr int kInstanceFloats = 16 + 4 + 3;
constexpr int kColorVertexFloats = 9;
constexpr int kUiVertexFloats = 8;

struct Target {
    GLuint fbo = 0;
    GLuint color = 0;
};

float SafeInverse(float v) {
    return std::fabs(v) > 1e-8f ? 1.0f / v : 0.0f;
}

// Decodes one UTF-8 character; malformed bytes come out as U+FFFD and advance by one.
char32_t NextCodepoint(const std::string& s, size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    if (extra < 0 || i + static_cast<size_t>(extra) >= s.size() + (extra == 0 ? 1 : 0)) {
        ++i;
        return 0xFFFD;
    }
    if (extra == 0) {
        ++i;
        return c;
    }
    char32_t cp = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
        if ((cc & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    i += static_cast<size_t>(extra) + 1;
    return cp;
}

} // namespace

struct GlRenderer::Impl {
    GLuint meshProgram = 0, colorProgram = 0, blurProgram = 0, uiProgram = 0;
    GLint meshViewProjection = -1, meshLightDirection = -1, meshLightColor = -1, meshAmbient = -1;
    GLint colorViewProjection = -1;
    GLint blurSource = -1, blurStep = -1;
    GLint uiScreen = -1, uiAtlas = -1;

    GpuMesh primitives[kPrimitiveTypeCount];
    std::map<const Mesh*, std::pair<std::weak_ptr<const Mesh>, GpuMesh>> customMeshes;
    GLuint instanceBuffer = 0;
    GLuint colorVao = 0, colorBuffer = 0;
    GLuint uiVao = 0, uiBuffer = 0;
    GLuint emptyVao = 0;

    int width = 0, height = 0;
    GLuint depth = 0;
    Target scene, blur, final;

    UiAtlas atlas;
    std::unique_ptr<FontGlyphSource> fontGlyphs;

    // Scratch kept between frames so a steady scene allocates nothing.
    std::vector<float> instances, transparentInstances;
    std::vector<float> colorVertices;
    std::vector<float> uiVertices;
    struct Group {
        const GpuMesh* mesh;
        size_t first;
        size_t count;
    };
    std::vector<std::pair<const GpuMesh*, const MeshRenderer*>> opaque, transparent;

    ~Impl() {
        for (GpuMesh& m : primitives)
            Free(m);
        for (auto& [key, entry] : customMeshes)
            Free(entry.second);
        glDeleteBuffers(1, &instanceBuffer);
        glDeleteBuffers(1, &colorBuffer);
        glDeleteBuffers(1, &uiBuffer);
        glDeleteVertexArrays(1, &colorVao);
        glDeleteVertexArrays(1, &uiVao);
        glDeleteVertexArrays(1, &emptyVao);
        FreeTargets();
        glDeleteProgram(meshProgram);
        glDeleteProgram(colorProgram);
        glDeleteProgram(blurProgram);
        glDeleteProgram(uiProgram);
    }

    static void Free(GpuMesh& m) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vertexBuffer);
        glDeleteBuffers(1, &m.indexBuffer);
        m = {};
    }

    void FreeTargets() {
        for (Target* t : {&scene, &blur, &final}) {
            glDeleteFramebuffers(1, &t->fbo);
            glDeleteTextures(1, &t->color);
            *t = {};
        }
        glDeleteRenderbuffers(1, &depth);
        depth = 0;
    }

    ErrorOr<void> EnsureTargets(int w, int h) {
        if (w == width && h == height && final.fbo)
            return {};
        FreeTargets();
        width = w;
        height = h;
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        for (Target* t : {&scene, &blur, &final}) {
            glGenTextures(1, &t->color);
            glBindTexture(GL_TEXTURE_2D, t->color);
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
            glGenFramebuffers(1, &t->fbo);
            glBindFramebuffer(GL_FRAMEBUFFER, t->fbo);
            glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->color, 0);
            if (t != &blur)
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
                return MakeError("offscreen target of " + std::to_string(w) + "x" + std::to_string(h) +
                                 " is incomplete");
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return {};
    }

    GpuMesh Upload(const Mesh& mesh) {
        GpuMesh g;
        std::vector<float> data;
        data.reserve(mesh.positions.size() * 6);
        for (size_t i = 0; i < mesh.positions.size(); ++i) {
            Vector3 p = mesh.positions[i];
            Vector3 n = i < mesh.normals.size() ? mesh.normals[i] : Vector3::up();
            data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
        }
        glGenVertexArrays(1, &g.vao);
        glBindVertexArray(g.vao);
        glGenBuffers(1, &g.vertexBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, g.vertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                     GL_STATIC_DRAW);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float),
                              reinterpret_cast<const void*>(3 * sizeof(float)));
        glGenBuffers(1, &g.indexBuffer);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
                     mesh.indices.data(), GL_STATIC_DRAW);
        g.indexCount = static_cast<GLsizei>(mesh.indices.size());
        // Per-instance attributes come from the shared instance buffer; their offsets are set per draw.
        for (GLuint a = 2; a <= 7; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribDivisor(a, 1);
        }
        glBindVertexArray(0);
        return g;
    }

    const GpuMesh& MeshFor(const MeshRenderer& r) {
        const auto& custom = r.customMesh();
        if (!custom)
            return primitives[static_cast<size_t>(r.primitive())];
        auto it = customMeshes.find(custom.get());
        if (it != customMeshes.end() && it->second.first.lock() == custom)
            return it->second.second;
        if (it != customMeshes.end())
            Free(it->second.second);
        auto& entry = customMeshes[custom.get()];
        entry = {custom, Upload(*custom)};
        return entry.second;
    }

    void DropDeadCustomMeshes() {
        for (auto it = customMeshes.begin(); it != customMeshes.end();) {
            if (it->second.first.expired()) {
                Free(it->second.second);
                it = customMeshes.erase(it);
            } else {
                ++it;
            }
        }
    }
};

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}
GlRenderer::~GlRenderer() = default;

ErrorOr<std::unique_ptr<GlRenderer>> GlRenderer::Create() {
    std::unique_ptr<GlRenderer> r(new GlRenderer());
    Impl& d = *r->impl_;
    d.meshProgram = VH_TRY(LinkProgram(kMeshVertex, kMeshFragment, "mesh"));
    d.colorProgram = VH_TRY(LinkProgram(kColorVertex, kColorFragment, "colour"));
    d.blurProgram = VH_TRY(LinkProgram(kFullscreenVertex, kBlurFragment, "blur"));
    d.uiProgram = VH_TRY(LinkProgram(kUiVertex, kUiFragment, "ui"));
    d.meshViewProjection = glGetUniformLocation(d.meshProgram, "uViewProjection");
    d.meshLightDirection = glGetUniformLocation(d.meshProgram, "uLightDirection");
    d.meshLightColor = glGetUniformLocation(d.meshProgram, "uLightColor");
    d.meshAmbient = glGetUniformLocation(d.meshProgram, "uAmbient");
    d.colorViewProjection = glGetUniformLocation(d.colorProgram, "uViewProjection");
    d.blurSource = glGetUniformLocation(d.blurProgram, "uSource");
    d.blurStep = glGetUniformLocation(d.blurProgram, "uStep");
    d.uiScreen = glGetUniformLocation(d.uiProgram, "uScreen");
    d.uiAtlas = glGetUniformLocation(d.uiProgram, "uAtlas");

    glGenBuffers(1, &d.instanceBuffer);
    for (int i = 0; i < kPrimitiveTypeCount; ++i)
        d.primitives[i] = d.Upload(PrimitiveMesh(static_cast<PrimitiveType>(i)));

    glGenVertexArrays(1, &d.colorVao);
    glBindVertexArray(d.colorVao);
    glGenBuffers(1, &d.colorBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, d.colorBuffer);
    const GLsizei cstride = kColorVertexFloats * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, cstride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, cstride, reinterpret_cast<const void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, cstride, reinterpret_cast<const void*>(7 * sizeof(float)));

    glGenVertexArrays(1, &d.uiVao);
    glBindVertexArray(d.uiVao);
    glGenBuffers(1, &d.uiBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, d.uiBuffer);
    const GLsizei ustride = kUiVertexFloats * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, ustride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, ustride, reinterpret_cast<const void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, ustride, reinterpret_cast<const void*>(4 * sizeof(float)));

    glGenVertexArrays(1, &d.emptyVao);
    glBindVertexArray(0);
    VH_TRY(d.atlas.Init());
    d.fontGlyphs = std::make_unique<FontGlyphSource>(Font::Default());
    d.atlas.SetGlyphSource(d.fontGlyphs.get());
    GLenum err = glGetError();
    if (err != GL_NO_ERROR)
        return MakeError("OpenGL error " + std::to_string(err) + " while setting up the renderer");
    return r;
}

void GlRenderer::SetGlyphSource(GlyphSource* source) {
    impl_->atlas.SetGlyphSource(source ? source : impl_->fontGlyphs.get());
}

namespace {

void PushColorVertex(std::vector<float>& out, Vector3 p, Color c, float u, float v) {
    out.insert(out.end(), {p.x, p.y, p.z, c.r, c.g, c.b, c.a, u, v});
}

// Appends a camera-facing ribbon through the points; width and colour at each point come from the callbacks.
template <typename WidthAt, typename ColorAt>
int AppendRibbon(std::vector<float>& out, const std::vector<Vector3>& pts, Vector3 eye, WidthAt widthAt,
                 ColorAt colorAt) {
    int segments = 0;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        Vector3 a = pts[i], b = pts[i + 1];
        Vector3 dir = b - a;
        if (dir.sqrMagnitude() < 1e-12f)
            continue;
        Vector3 toEye = eye - (a + b) * 0.5f;
        Vector3 side = Vector3::Cross(dir, toEye).normalized();
        if (side.sqrMagnitude() < 0.5f)
            side = Vector3::Cross(dir, Vector3::up()).normalized();
        Vector3 sa = side * (widthAt(i) * 0.5f), sb = side * (widthAt(i + 1) * 0.5f);
        Color ca = colorAt(i), cb = colorAt(i + 1);
        PushColorVertex(out, a - sa, ca, -1, -1);
        PushColorVertex(out, a + sa, ca, -1, -1);
        PushColorVertex(out, b + sb, cb, -1, -1);
        PushColorVertex(out, a - sa, ca, -1, -1);
        PushColorVertex(out, b + sb, cb, -1, -1);
        PushColorVertex(out, b - sb, cb, -1, -1);
        ++segments;
    }
    return segments;
}

struct UiBuilder {
    std::vector<float>& out;
    Vector2 white;

    void Vertex(float x, float y, float u, float v, Color c) {
        out.insert(out.end(), {x, y, u, v, c.r, c.g, c.b, c.a});
    }

    // A quad with its texture corners, cut to the clip rectangle (width 0: no clip) with the texture cut alike.
    void Quad(UiRect r, float u0, float v0, float u1, float v1, Color c, const UiRect& clip) {
        float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
        if (clip.width > 0.0f) {
            float cx0 = std::max(x0, clip.x), cy0 = std::max(y0, clip.y);
            float cx1 = std::min(x1, clip.x + clip.width), cy1 = std::min(y1, clip.y + clip.height);
            if (cx0 >= cx1 || cy0 >= cy1)
                return;
            auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
            float w = x1 - x0, h = y1 - y0;
            float nu0 = lerp(u0, u1, (cx0 - x0) / w), nu1 = lerp(u0, u1, (cx1 - x0) / w);
            float nv0 = lerp(v0, v1, (cy0 - y0) / h), nv1 = lerp(v0, v1, (cy1 - y0) / h);
            x0 = cx0, y0 = cy0, x1 = cx1, y1 = cy1, u0 = nu0, u1 = nu1, v0 = nv0, v1 = nv1;
        }
        if (x1 <= x0 || y1 <= y0)
            return;
        Vertex(x0, y0, u0, v0, c);
        Vertex(x1, y0, u1, v0, c);
        Vertex(x1, y1, u1, v1, c);
        Vertex(x0, y0, u0, v0, c);
        Vertex(x1, y1, u1, v1, c);
        Vertex(x0, y1, u0, v1, c);
    }

    struct UvRect {
        float u0, v0, u1, v1; // v0 at the bottom edge of the quad
    };

    // Plain and sprite quads, cut by their fill: horizontal and vertical fills crop the texture with the
    // rectangle, the radial one is a pie from twelve o'clock, clockwise (not clipped: dials sit inside
    // their buttons).
    void FilledQuad(const UiQuad& q, UvRect uv) {
        UiRect r = q.rect;
        float amount = std::clamp(q.fillAmount, 0.0f, 1.0f);
        switch (q.fill) {
        case UiFillMethod::None:
            Quad(r, uv.u0, uv.v0, uv.u1, uv.v1, q.color, q.clip);
            break;
        case UiFillMethod::Horizontal:
            r.width *= amount;
            Quad(r, uv.u0, uv.v0, uv.u0 + (uv.u1 - uv.u0) * amount, uv.v1, q.color, q.clip);
            break;
        case UiFillMethod::Vertical:
            r.height *= amount;
            Quad(r, uv.u0, uv.v0, uv.u1, uv.v0 + (uv.v1 - uv.v0) * amount, q.color, q.clip);
            break;
        case UiFillMethod::Radial360: {
            if (amount <= 0.0f)
                break;
            const int steps = std::max(1, static_cast<int>(std::ceil(48.0f * amount)));
            float cx = r.x + r.width * 0.5f, cy = r.y + r.height * 0.5f;
            float rx = r.width * 0.5f, ry = r.height * 0.5f;
            auto uvAt = [&](float x, float y) {
                float tx = r.width > 0.0f ? (x - r.x) / r.width : 0.0f;
                float ty = r.height > 0.0f ? (y - r.y) / r.height : 0.0f;
                return Vector2{uv.u0 + (uv.u1 - uv.u0) * tx, uv.v0 + (uv.v1 - uv.v0) * ty};
            };
            auto at = [&](float t) {
                float a = 6.2831853f * t;
                // Pushed out to the rectangle's edge so a full fill covers the whole quad.
                float dx = std::sin(a), dy = std::cos(a);
                float k = 1.0f / std::max(std::fabs(dx), std::fabs(dy));
                return Vector2{cx + dx * k * rx, cy + dy * k * ry};
            };
            Vector2 uc = uvAt(cx, cy);
            for (int i = 0; i < steps; ++i) {
                Vector2 p0 = at(amount * static_cast<float>(i) / steps);
                Vector2 p1 = at(amount * static_cast<float>(i + 1) / steps);
                Vector2 t0 = uvAt(p0.x, p0.y), t1 = uvAt(p1.x, p1.y);
                Vertex(cx, cy, uc.x, uc.y, q.color);
                Vertex(p0.x, p0.y, t0.x, t0.y, q.color);
                Vertex(p1.x, p1.y, t1.x, t1.y, q.color);
            }
            break;
        }
        }
    }
};

} // namespace

void GlRenderer::Render(World& world, const RenderView& view, const UiDrawList* ui, int width, int height) {
    using Clock = std::chrono::steady_clock;
    auto started = Clock::now();
    Impl& d = *impl_;
    stats_ = {};
    width = std::max(width, 1);
    height = std::max(height, 1);
    if (auto ok = d.EnsureTargets(width, height); ok.IsError()) {
        Log::Error("Renderer: " + ok.GetError().message);
        return;
    }
    RenderWorld& scene = RenderWorld::Of(world);
    float blurStrength = scene.blurStrength();
    bool blurred = blurStrength > 0.0f;

    float viewProjection[16];
    Multiply(view.projection, view.view, viewProjection);

    // Sort the meshes by mesh so each draws in one instanced call; transparent ones go after the opaque.
    d.opaque.clear();
    d.transparent.clear();
    d.colorVertices.clear();
    const std::vector<Renderer*>& renderers = scene.renderers();
    for (Renderer* r : renderers) {
        if (!r->sceneObject().activeInHierarchy())
            continue;
        switch (r->kind()) {
        case Renderer::Kind::Mesh: {
            auto* mr = static_cast<MeshRenderer*>(r);
            const GpuMesh& m = d.MeshFor(*mr);
            (mr->DrawColor().a < 0.999f ? d.transparent : d.opaque).push_back({&m, mr});
            break;
        }
        case Renderer::Kind::Line: {
            auto* lr = static_cast<LineRenderer*>(r);
            std::vector<Vector3> pts = lr->WorldPositions();
            Color tint = lr->DrawColor();
            float n = static_cast<float>(std::max<size_t>(pts.size(), 2) - 1);
            stats_.lineSegments += AppendRibbon(
                d.colorVertices, pts, view.position,
                [&](size_t i) {
                    return lr->startWidth + (lr->endWidth - lr->startWidth) * (static_cast<float>(i) / n);
                },
                [&](size_t i) { return Color::Lerp(lr->startColor, lr->endColor, static_cast<float>(i) / n) * tint; });
            break;
        }
        case Renderer::Kind::Trail: {
            auto* tr = static_cast<TrailRenderer*>(r);
            std::vector<Vector3> pts;
            std::vector<float> ages;
            double now = world.time.timeD;
            for (const auto& p : tr->points()) {
                pts.push_back(p.position);
                ages.push_back(tr->time > 0.0f ? static_cast<float>((now - p.birthTime) / tr->time) : 1.0f);
            }
            // The ribbon reaches the object itself, not only the last laid point.
            Vector3 here = tr->transform().position();
            if (!pts.empty() && Vector3::Distance(pts.back(), here) > 1e-4f) {
                pts.push_back(here);
                ages.push_back(0.0f);
            }
            Color tint = tr->DrawColor();
            stats_.lineSegments += AppendRibbon(
                d.colorVertices, pts, view.position,
                [&](size_t i) {
                    return tr->startWidth + (tr->endWidth - tr->startWidth) * std::clamp(ages[i], 0.0f, 1.0f);
                },
                [&](size_t i) { return Color::Lerp(tr->startColor, tr->endColor, ages[i]) * tint; });
            break;
        }
        case Renderer::Kind::Particles:
            break;
        }
    }
    const size_t ribbonFloats = d.colorVertices.size();

    // Particles last among the scene, as discs facing the eye.
    Vector3 camRight = view.right(), camUp = view.up();
    for (Renderer* r : renderers) {
        if (r->kind() != Renderer::Kind::Particles || !r->sceneObject().activeInHierarchy())
            continue;
        auto* ps = static_cast<ParticleSystem*>(r);
        Color tint = ps->DrawColor();
        for (const ParticleSystem::Particle& p : ps->particles()) {
            float half = p.size * 0.5f;
            float a = p.rotation * 0.017453292519943295f;
            Vector3 rx = camRight * std::cos(a) + camUp * std::sin(a);
            Vector3 ry = camUp * std::cos(a) - camRight * std::sin(a);
            Vector3 ox = rx * half, oy = ry * half;
            Color c = p.color(*ps) * tint;
            Vector3 c00 = p.position - ox - oy, c10 = p.position + ox - oy, c11 = p.position + ox + oy,
                    c01 = p.position - ox + oy;
            PushColorVertex(d.colorVertices, c00, c, 0, 0);
            PushColorVertex(d.colorVertices, c10, c, 1, 0);
            PushColorVertex(d.colorVertices, c11, c, 1, 1);
            PushColorVertex(d.colorVertices, c00, c, 0, 0);
            PushColorVertex(d.colorVertices, c11, c, 1, 1);
            PushColorVertex(d.colorVertices, c01, c, 0, 1);
            ++stats_.particles;
        }
    }

    // Instance data, sorted by mesh so each mesh draws in one instanced call.
    auto buildInstances = [&](std::vector<std::pair<const GpuMesh*, const MeshRenderer*>>& list,
                              std::vector<float>& instances) {
        std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        instances.clear();
        instances.reserve(list.size() * kInstanceFloats);
        for (const auto& [mesh, mr] : list) {
            const Transform& t = mr->transform();
            Vector3 s = t.lossyScale();
            float m[16];
            ModelMatrix(t.position(), t.rotation(), s, m);
            Color c = mr->DrawColor();
            instances.insert(instances.end(), m, m + 16);
            instances.insert(instances.end(),
                             {c.r, c.g, c.b, c.a, SafeInverse(s.x), SafeInverse(s.y), SafeInverse(s.z)});
        }
        stats_.meshInstances += static_cast<int>(list.size());
    };
    buildInstances(d.opaque, d.instances);
    buildInstances(d.transparent, d.transparentInstances);

    // UI vertices, in the list's order.
    d.uiVertices.clear();
    if (ui) {
        UiBuilder b{d.uiVertices, d.atlas.WhiteUv()};
        const Vector2 white = d.atlas.WhiteUv();
        for (const UiDrawCommand& cmd : ui->commands) {
            ++stats_.uiCommands;
            if (cmd.kind == UiDrawCommand::Kind::Quad) {
                UiBuilder::UvRect uv{white.x, white.y, white.x, white.y};
                if (!cmd.quad.sprite.empty()) {
                    if (const UiAtlas::Entry* e = d.atlas.Sprite(cmd.quad.sprite))
                        uv = {e->u0, e->v1, e->u1, e->v0};
                }
                b.FilledQuad(cmd.quad, uv);
                continue;
            }
            const UiText& t = cmd.text;
            if (!d.atlas.HasGlyphSource() || t.text.empty())
                continue;
            int px = std::max(1, t.fontSize);
            LineMetrics lm = d.atlas.Metrics(px);
            // Lines and their widths first, for the alignment.
            std::vector<std::u32string> lines(1);
            for (size_t i = 0; i < t.text.size();) {
                char32_t cp = NextCodepoint(t.text, i);
                if (cp == U'\n')
                    lines.emplace_back();
                else if (cp != U'\r')
                    lines.back().push_back(cp);
            }
            float blockHeight = lm.lineHeight() * static_cast<float>(lines.size()) - lm.lineGap;
            int column = static_cast<int>(t.alignment) % 3;
            int row = static_cast<int>(t.alignment) / 3;
            float top = t.rect.y + t.rect.height;
            if (row == 1)
                top = t.rect.y + (t.rect.height + blockHeight) * 0.5f;
            else if (row == 2)
                top = t.rect.y + blockHeight;
            float baseline = std::round(top - lm.ascent);
            for (const std::u32string& line : lines) {
                float lineWidth = 0.0f;
                for (char32_t cp : line) {
                    if (const UiAtlas::Entry* g = d.atlas.Glyph(cp, px))
                        lineWidth += g->advance;
                }
                float pen = t.rect.x;
                if (column == 1)
                    pen = t.rect.x + (t.rect.width - lineWidth) * 0.5f;
                else if (column == 2)
                    pen = t.rect.x + t.rect.width - lineWidth;
                pen = std::round(pen);
                for (char32_t cp : line) {
                    const UiAtlas::Entry* g = d.atlas.Glyph(cp, px);
                    if (!g)
                        continue;
                    if (g->width > 0 && g->height > 0) {
                        UiRect gr{pen + static_cast<float>(g->left), baseline + static_cast<float>(g->top - g->height),
                                  static_cast<float>(g->width), static_cast<float>(g->height)};
                        b.Quad(gr, g->u0, g->v1, g->u1, g->v0, t.color, t.clip);
                    }
                    pen += g->advance;
                }
                baseline -= std::round(lm.lineHeight());
            }
        }
    }
    // Everything above was the game's own work; what follows hands it to the driver.
    stats_.buildMilliseconds = std::chrono::duration<double, std::milli>(Clock::now() - started).count();

    glBindFramebuffer(GL_FRAMEBUFFER, blurred ? d.scene.fbo : d.final.fbo);
    glViewport(0, 0, width, height);
    glClearColor(view.background.r, view.background.g, view.background.b, 1.0f);
    glClearDepth(1.0);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    // Lit meshes.
    Vector3 lightDir{0.3f, -1.0f, 0.5f};
    Color lightColor = Color::white();
    if (Light* sun = scene.mainLight()) {
        lightDir = sun->transform().forward();
        lightColor = sun->color * sun->intensity;
    }
    lightDir = lightDir.normalized();
    glUseProgram(d.meshProgram);
    glUniformMatrix4fv(d.meshViewProjection, 1, GL_FALSE, viewProjection);
    glUniform3f(d.meshLightDirection, lightDir.x, lightDir.y, lightDir.z);
    glUniform3f(d.meshLightColor, lightColor.r, lightColor.g, lightColor.b);
    glUniform3f(d.meshAmbient, 0.35f, 0.35f, 0.38f);

    auto drawMeshes = [&](const std::vector<std::pair<const GpuMesh*, const MeshRenderer*>>& list,
                          const std::vector<float>& instances) {
        if (list.empty())
            return;
        glBindBuffer(GL_ARRAY_BUFFER, d.instanceBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(float)), instances.data(),
                     GL_STREAM_DRAW);
        const GLsizei stride = kInstanceFloats * sizeof(float);
        size_t i = 0;
        while (i < list.size()) {
            size_t j = i;
            while (j < list.size() && list[j].first == list[i].first)
                ++j;
            const GpuMesh& mesh = *list[i].first;
            glBindVertexArray(mesh.vao);
            size_t base = i * kInstanceFloats * sizeof(float);
            for (GLuint col = 0; col < 4; ++col)
                glVertexAttribPointer(2 + col, 4, GL_FLOAT, GL_FALSE, stride,
                                      reinterpret_cast<const void*>(base + col * 4 * sizeof(float)));
            glVertexAttribPointer(6, 4, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(base + 16 * sizeof(float)));
            glVertexAttribPointer(7, 3, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(base + 20 * sizeof(float)));
            glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr,
                                    static_cast<GLsizei>(j - i));
            ++stats_.drawCalls;
            i = j;
        }
    };
    drawMeshes(d.opaque, d.instances);
    glDepthMask(GL_FALSE);
    drawMeshes(d.transparent, d.transparentInstances);

    // Ribbons and particles blend over the meshes without hiding each other.
    if (!d.colorVertices.empty()) {
        glUseProgram(d.colorProgram);
        glUniformMatrix4fv(d.colorViewProjection, 1, GL_FALSE, viewProjection);
        glBindVertexArray(d.colorVao);
        glBindBuffer(GL_ARRAY_BUFFER, d.colorBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.colorVertices.size() * sizeof(float)),
                     d.colorVertices.data(), GL_STREAM_DRAW);
        GLsizei ribbonVertices = static_cast<GLsizei>(ribbonFloats / kColorVertexFloats);
        GLsizei total = static_cast<GLsizei>(d.colorVertices.size() / kColorVertexFloats);
        if (ribbonVertices > 0) {
            glDrawArrays(GL_TRIANGLES, 0, ribbonVertices);
            ++stats_.drawCalls;
        }
        if (total > ribbonVertices) {
            glDrawArrays(GL_TRIANGLES, ribbonVertices, total - ribbonVertices);
            ++stats_.drawCalls;
        }
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);

    // Blur: horizontal into the blur target, vertical into the final one; the tap spacing grows with strength.
    if (blurred) {
        glDisable(GL_BLEND);
        glUseProgram(d.blurProgram);
        glUniform1i(d.blurSource, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindVertexArray(d.emptyVao);
        float spread = 1.5f * blurStrength;
        glBindFramebuffer(GL_FRAMEBUFFER, d.blur.fbo);
        glBindTexture(GL_TEXTURE_2D, d.scene.color);
        glUniform2f(d.blurStep, spread / static_cast<float>(width), 0.0f);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindFramebuffer(GL_FRAMEBUFFER, d.final.fbo);
        glBindTexture(GL_TEXTURE_2D, d.blur.color);
        glUniform2f(d.blurStep, 0.0f, spread / static_cast<float>(height));
        glDrawArrays(GL_TRIANGLES, 0, 3);
        stats_.drawCalls += 2;
        glEnable(GL_BLEND);
    }

    // UI on top, in the list's order, in one call.
    d.atlas.Upload();
    {
        if (!d.uiVertices.empty()) {
            glUseProgram(d.uiProgram);
            glUniform2f(d.uiScreen, static_cast<float>(width), static_cast<float>(height));
            glUniform1i(d.uiAtlas, 0);
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, d.atlas.texture());
            glBindVertexArray(d.uiVao);
            glBindBuffer(GL_ARRAY_BUFFER, d.uiBuffer);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.uiVertices.size() * sizeof(float)),
                         d.uiVertices.data(), GL_STREAM_DRAW);
            glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(d.uiVertices.size() / kUiVertexFloats));
            ++stats_.drawCalls;
        }
    }
    glBindVertexArray(0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    d.DropDeadCustomMeshes();
    stats_.cpuMilliseconds = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    glFlush();
}

void GlRenderer::Present(int drawableWidth, int drawableHeight) {
    Impl& d = *impl_;
    if (!d.final.fbo)
        return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d.final.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, d.width, d.height, 0, 0, drawableWidth, drawableHeight, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void GlRenderer::WaitForGpu() {
    glFinish();
}

RgbImage GlRenderer::Capture() const {
    const Impl& d = *impl_;
    RgbImage image;
    if (!d.final.fbo)
        return image;
    image.width = d.width;
    image.height = d.height;
    std::vector<uint8_t> raw(static_cast<size_t>(d.width) * d.height * 3);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d.final.fbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, d.width, d.height, GL_RGB, GL_UNSIGNED_BYTE, raw.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL rows run bottom-up; images top-down.
    image.rgb.resize(raw.size());
    const size_t row = static_cast<size_t>(d.width) * 3;
    for (int y = 0; y < d.height; ++y)
        std::copy_n(raw.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(d.height - 1 - y) * row), row,
                    image.rgb.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y) * row));
    return image;
}

} // namespace vh

// The OpenGL side of drawing. Meshes are drawn instanced (one call per mesh), lines, trails and particles are
// built on the CPU into one vertex stream, the blur is two separable passes, the UI one textured stream.
#include "platform/backend/GlRenderer.h"

#include "platform/Log.h"
#include "platform/SceneObject.h"
#include "platform/World.h"
#include "platform/backend/GlApi.h"
#include "platform/backend/UiAtlas.h"
#include "platform/render/Environment.h"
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
#include <cstdlib>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace vh {

namespace {

// Instance attributes: model matrix, colour, inverse scale, emission, and (rim, ground detail, unused, unused).
const char* kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aVertexColor;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
layout(location = 7) in vec4 aColor;
layout(location = 8) in vec4 aInvScale;
layout(location = 9) in vec4 aEmission;
layout(location = 10) in vec4 aParams;
uniform mat4 uViewProjection;
uniform mat4 uShadowMatrix;
out vec3 vNormal;
out vec3 vWorld;
out vec4 vColor;
out vec3 vEmission;
out vec2 vParams;
out vec4 vShadow;
void main() {
    mat4 model = mat4(aModel0, aModel1, aModel2, aModel3);
    // For model = rotation * scale the normal matrix is rotation * inverse scale.
    vNormal = mat3(model) * (aNormal * aInvScale.xyz * aInvScale.xyz);
    vec4 world = model * vec4(aPosition, 1.0);
    vWorld = world.xyz;
    vColor = aColor * aVertexColor;
    vEmission = aEmission.rgb;
    vParams = aParams.xy;
    vShadow = uShadowMatrix * world;
    gl_Position = uViewProjection * world;
}
)";

// Sun with PCF shadows, hemisphere ambient, point lights, rim, emission, a faint ground grain and fog.
const char* kMeshFragment = R"(#version 330 core
in vec3 vNormal;
in vec3 vWorld;
in vec4 vColor;
in vec3 vEmission;
in vec2 vParams;
in vec4 vShadow;
uniform vec3 uLightDirection;
uniform vec3 uLightColor;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform int uShadows;
uniform vec2 uShadowTexel;
uniform sampler2DShadow uShadowMap;
uniform sampler2D uDetail;
uniform int uPointCount;
uniform vec4 uPointPosition[8];
uniform vec4 uPointColor[8];
out vec4 fragColor;
float Shadow(vec3 n) {
    if (uShadows == 0)
        return 1.0;
    vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0)
        return 1.0;
    float slope = 1.0 - abs(dot(n, uLightDirection));
    p.z -= 0.0015 + 0.004 * slope;
    float lit = 0.0;
    for (int y = -1; y <= 1; ++y)
        for (int x = -1; x <= 1; ++x)
            lit += texture(uShadowMap, vec3(p.xy + vec2(x, y) * uShadowTexel, p.z));
    return lit / 9.0;
}
void main() {
    vec3 n = normalize(vNormal);
    vec3 toEye = uEye - vWorld;
    float dist = length(toEye);
    vec3 v = toEye / max(dist, 1e-4);
    vec3 base = vColor.rgb;
    if (vParams.y > 0.0) {
        float grain = texture(uDetail, vWorld.xz * 0.21).r * 0.6 + texture(uDetail, vWorld.xz * 0.047).r * 0.4;
        base *= mix(1.0, 0.82 + 0.36 * grain, vParams.y);
    }
    vec3 ambient = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5);
    float diffuse = max(dot(n, -uLightDirection), 0.0);
    vec3 light = ambient + uLightColor * diffuse * Shadow(n);
    for (int i = 0; i < uPointCount; ++i) {
        vec3 d = uPointPosition[i].xyz - vWorld;
        float range = uPointPosition[i].w;
        float fall = clamp(1.0 - length(d) / range, 0.0, 1.0);
        light += uPointColor[i].rgb * fall * fall * max(dot(n, normalize(d)), 0.0);
    }
    float rim = pow(1.0 - clamp(dot(n, v), 0.0, 1.0), 3.0) * vParams.x;
    vec3 color = base * light + uSkyAmbient * rim + vEmission;
    float fog = 1.0 - exp(-pow(uFogDensity * dist, 2.0));
    fragColor = vec4(mix(color, uFogColor, fog), vColor.a);
}
)";

// Depth only, from the sun.
const char* kShadowVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 3) in vec4 aModel0;
layout(location = 4) in vec4 aModel1;
layout(location = 5) in vec4 aModel2;
layout(location = 6) in vec4 aModel3;
uniform mat4 uShadowMatrix;
void main() {
    gl_Position = uShadowMatrix * mat4(aModel0, aModel1, aModel2, aModel3) * vec4(aPosition, 1.0);
}
)";

// The shadow framebuffer has only a depth attachment and depth is written by the fixed pipeline,
// so an empty main is enough.
const char* kShadowFragment = R"(#version 330 core
void main() {}
)";

// The sky behind everything: a gradient by how far the view ray points up, hazy below the horizon.
const char* kSkyFragment = R"(#version 330 core
in vec2 vUv;
uniform vec3 uForward;
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec2 uTan;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uBelow;
out vec4 fragColor;
void main() {
    vec2 ndc = vUv * 2.0 - 1.0;
    vec3 dir = normalize(uForward + uRight * ndc.x * uTan.x + uUp * ndc.y * uTan.y);
    vec3 color = dir.y >= 0.0 ? mix(uHorizon, uZenith, pow(dir.y, 0.6)) : mix(uHorizon, uBelow, clamp(-dir.y * 4.0, 0.0, 1.0));
    fragColor = vec4(color, 1.0);
}
)";

// Positions arrive in world space, since ribbons and particle quads are turned to face the eye on
// the CPU; hence no model matrix. The uv pair passes through untouched because its sign picks the
// branch in the fragment shader.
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

// Particles carry quad coordinates and are cut to discs; ribbons carry a negative u that says how they are
// drawn (-1 whole, -2 a beam's core, -3 its glow) and a v running from -1 to 1 across their width.
const char* kColorFragment = R"(#version 330 core
in vec4 vColor;
in vec2 vUv;
out vec4 fragColor;
void main() {
    if (vUv.x >= 0.0) {
        if (length(vUv - vec2(0.5)) > 0.5)
            discard;
        fragColor = vColor;
        return;
    }
    float across = abs(vUv.y);
    if (vUv.x < -2.5) {
        // The glow: a halo fading from the beam's axis to nothing at its edge.
        float fade = 1.0 - across;
        fragColor = vec4(vColor.rgb, vColor.a * 0.55 * fade * fade);
    } else if (vUv.x < -1.5) {
        // The core: white hot along the axis, the beam's colour towards soft edges.
        vec3 hot = mix(vColor.rgb, vec3(1.0), 0.8 * (1.0 - smoothstep(0.25, 0.85, across)));
        fragColor = vec4(hot, vColor.a * (1.0 - smoothstep(0.6, 1.0, across)));
    } else {
        fragColor = vColor;
    }
}
)";

// Makes one triangle that covers the screen from gl_VertexID alone, so it is drawn with an empty
// vertex array and a count of 3. Ids 0, 1 and 2 give p = (0,0), (2,0), (0,2), which land at
// (-1,-1), (3,-1), (-1,3); on screen vUv runs from 0 to 1.
const char* kFullscreenVertex = R"(#version 330 core
out vec2 vUv;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUv = p;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Nine taps along one direction. The weights add up to about 1 (0.227027 + 2 * 0.3864862), so
// brightness is kept. uStep is the tap distance in texture coordinates; one pass across and one
// down cost 18 taps where a square kernel would need 81.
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

// Positions are pixels from the bottom left: with uScreen 1280x720, (0,0) maps to (-1,-1) and
// (1280,720) to (1,1). Y grows upwards, which is why text moves to its next line by lowering the
// baseline.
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

// Returns a shader the caller must delete, or an error with the driver's log, cut to what fits the
// buffer. On failure the shader is deleted here, so the caller has nothing to free.
ErrorOr<GLuint> CompileShader(GLenum type, const char* source, const char* what) {
    GLuint shader = glCreateShader(type);
    const std::string text = GlslForContext(source);
    // glShaderSource takes a pointer to a string pointer, so the translated text needs a variable
    // that outlives the call. The null length array means the string is read up to its terminating
    // zero.
    const char* lines = text.c_str();
    glShaderSource(shader, 1, &lines, nullptr);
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
    // Checked by hand instead of with VH_TRY, because the vertex shader has to be deleted before
    // leaving.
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
    // Deleting an attached shader only marks it; it lives on until its program is deleted. Both
    // can therefore be released before the link result is known, and the failure path has only the
    // program to delete.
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

// out = a * b for column-major matrices, with row r of column c at index c * 4 + r. b acts first,
// so Multiply(projection, view) takes world points to clip space. `out` must be a separate array,
// as it is written while a and b are still being read.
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
    // This expansion gives a rotation only for a unit quaternion. Each column is then multiplied
    // by one scale component, so m[0..2] is the object's x axis at length s.x: no rotation and
    // scale (2,1,1) give (2,0,0).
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

// GL names of one uploaded mesh. There is no destructor and copies share the names, so the owner
// of the entry has to call Impl::Free.
struct GpuMesh {
    GLuint vao = 0;
    GLuint vertexBuffer = 0;
    GLuint indexBuffer = 0;
    GLsizei indexCount = 0;
};

// Floats per vertex or instance. These must agree with the attribute tables below, the shader
// locations and the code that fills the vectors. An instance is a 16-float matrix plus colour,
// inverse scale, emission and parameters at 4 each: 32 floats, 128 bytes.
constexpr int kMeshVertexFloats = 3 + 3 + 4;
constexpr int kInstanceFloats = 16 + 4 + 4 + 4 + 4;
// Position 3, colour 4, uv 2.
constexpr int kColorVertexFloats = 9;
// Position 2, uv 2, colour 4.
constexpr int kUiVertexFloats = 8;
// Must equal the array size of uPointPosition and uPointColor in the mesh fragment shader, where 8
// is written as a literal.
constexpr int kMaxPointLights = 8;

// One float attribute of an interleaved stream: location, component count, offset in floats.
struct Attribute {
    GLuint location;
    GLint size;
    int offset;
};

// Points the attributes at the bound array buffer; `base` is a byte offset into it, `divisor` 1 for
// per-instance data. Every vertex layout of the renderer is set up through here.
void SetAttributes(int strideFloats, std::span<const Attribute> attributes, size_t base = 0, GLuint divisor = 0) {
    const GLsizei stride = strideFloats * static_cast<GLsizei>(sizeof(float));
    for (const Attribute& a : attributes) {
        glEnableVertexAttribArray(a.location);
        // With an array buffer bound, the pointer argument is read as a byte offset: the colour
        // attribute {1, 4, 3} at base 0 starts at byte 12. The call stores the buffer and the
        // layout in the bound vertex array, so both must be bound beforehand.
        glVertexAttribPointer(a.location, a.size, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(base + static_cast<size_t>(a.offset) * sizeof(float)));
        glVertexAttribDivisor(a.location, divisor);
    }
}

// The per-vertex locations 0 to 2 and the per-instance ones 3 to 10 must not overlap, because they
// share one vertex array. An attribute holds at most four floats, so the model matrix travels as
// four columns.
constexpr Attribute kMeshAttributes[] = {{0, 3, 0}, {1, 3, 3}, {2, 4, 6}};
constexpr Attribute kInstanceAttributes[] = {{3, 4, 0},  {4, 4, 4},  {5, 4, 8},  {6, 4, 12},
                                             {7, 4, 16}, {8, 4, 20}, {9, 4, 24}, {10, 4, 28}};
constexpr Attribute kColorAttributes[] = {{0, 3, 0}, {1, 4, 3}, {2, 2, 7}};
constexpr Attribute kUiAttributes[] = {{0, 2, 0}, {1, 2, 2}, {2, 4, 4}};

// An orthographic box for the sun: x/y in [-r, r], depth from near to far (column-major).
void Orthographic(float r, float nearPlane, float farPlane, float* p) {
    for (int i = 0; i < 16; ++i)
        p[i] = 0.0f;
    // x and y are divided by r; depth along -z maps to -1..1. With near 0.1 and far 6, z = -0.1
    // gives -1 and z = -6 gives 1. p[15] keeps w at 1, so there is no perspective.
    p[0] = 1.0f / r;
    p[5] = 1.0f / r;
    p[10] = -2.0f / (farPlane - nearPlane);
    p[14] = -(farPlane + nearPlane) / (farPlane - nearPlane);
    p[15] = 1.0f;
}

// A tileable grain for the ground: smoothed value noise in one channel.
std::vector<uint8_t> DetailNoise(int size) {
    // Mixes the cell coordinates into a repeatable value from 0 to 1. The arithmetic is unsigned
    // because the large multipliers overflow, which is defined to wrap only for unsigned types.
    auto hash = [](int x, int y) {
        uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
        h = (h ^ (h >> 13)) * 1274126177u;
        return static_cast<float>((h ^ (h >> 16)) & 0xFFFF) / 65535.0f;
    };
    std::vector<uint8_t> out(static_cast<size_t>(size * size));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float v = 0.0f, amp = 0.5f, total = 0.0f;
            // Three octaves with 8, 16 and 32 cells across the picture, weighted 0.5, 0.25 and
            // 0.125. Dividing by their sum, 0.875, brings the result back to 0..1.
            for (int cell = 8; cell <= 32; cell *= 2) {
                // At size 128 and cell 8, x = 20 gives fx = 1.25: cell 1, a quarter of the way in.
                // The smoothing below turns 0.25 into 0.15625, so the slope is zero at the cell
                // borders.
                float fx = static_cast<float>(x) * cell / size, fy = static_cast<float>(y) * cell / size;
                int x0 = static_cast<int>(fx), y0 = static_cast<int>(fy);
                float tx = fx - x0, ty = fy - y0;
                tx = tx * tx * (3 - 2 * tx);
                ty = ty * ty * (3 - 2 * ty);
                // Taking the index modulo `cell` blends the last column and row towards the first,
                // which lets the texture repeat without a seam. The added offsets send each octave
                // to a different part of the hash.
                auto at = [&](int cx, int cy) { return hash((cx % cell) + cell * 7, (cy % cell) + cell * 13); };
                float a = at(x0, y0) + (at(x0 + 1, y0) - at(x0, y0)) * tx;
                float b = at(x0, y0 + 1) + (at(x0 + 1, y0 + 1) - at(x0, y0 + 1)) * tx;
                v += (a + (b - a) * ty) * amp;
                total += amp;
                amp *= 0.5f;
            }
            out[static_cast<size_t>(y * size + x)] = static_cast<uint8_t>(std::clamp(v / total, 0.0f, 1.0f) * 255.0f);
        }
    }
    return out;
}

// An offscreen framebuffer and the colour texture attached to it, which a later pass can sample.
struct Target {
    GLuint fbo = 0;
    GLuint color = 0;
};

// Values within 1e-8 of zero give 0, which keeps infinities from a flattened object or a
// degenerate projection out of the shaders.
float SafeInverse(float v) {
    return std::fabs(v) > 1e-8f ? 1.0f / v : 0.0f;
}

// Decodes one UTF-8 character; malformed bytes come out as U+FFFD and advance by one.
char32_t NextCodepoint(const std::string& s, size_t& i) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    // The top bits of the lead byte say how many bytes follow: 0xxxxxxx none, 110xxxxx one,
    // 1110xxxx two, 11110xxx three. A stray continuation byte gives -1.
    int extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    // A sequence that would run past the end counts as malformed. With size 3 and i = 1, one extra
    // byte reads index 2 and passes, while two would read index 3 and fail. The caller must pass
    // an i inside the string.
    if (extra < 0 || i + static_cast<size_t>(extra) >= s.size() + (extra == 0 ? 1 : 0)) {
        ++i;
        return 0xFFFD;
    }
    if (extra == 0) {
        ++i;
        return c;
    }
    // The shifted mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07. The bytes E2 82 AC
    // become 0x2, then 0x82, then 0x20AC.
    char32_t cp = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char cc = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
        // Moves on by one byte only, so a valid character right after a broken lead byte is still
        // decoded on the next call.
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

// Holds the renderer's GL objects and the vectors reused from frame to frame. The GL context they
// were made on has to be current when this is destroyed.
struct GlRenderer::Impl {
    GLuint meshProgram = 0, colorProgram = 0, blurProgram = 0, uiProgram = 0, shadowProgram = 0, skyProgram = 0;
    // Locations are looked up once after linking. GL returns -1 for a name the linker dropped and
    // ignores writes to -1, so an unused uniform needs no special case.
    GLint meshViewProjection = -1, meshLightDirection = -1, meshLightColor = -1;
    GLint meshSkyAmbient = -1, meshGroundAmbient = -1, meshEye = -1, meshFogColor = -1, meshFogDensity = -1;
    GLint meshShadows = -1, meshShadowTexel = -1, meshShadowMatrix = -1, meshShadowMap = -1, meshDetail = -1;
    GLint meshPointCount = -1, meshPointPosition = -1, meshPointColor = -1;
    GLint shadowMatrix = -1;
    GLint skyForward = -1, skyRight = -1, skyUp = -1, skyTan = -1, skyZenith = -1, skyHorizon = -1, skyBelow = -1;
    GLuint shadowFbo = 0, shadowDepth = 0, detailTexture = 0;
    // Multisampled scene target, resolved into the plain one; 0 samples when the context cannot.
    int samples = 0;
    GLuint msFbo = 0, msColor = 0, msDepth = 0;
    // A software rasteriser shades every sample and shadow texel on the CPU: it gets no multisampling and a
    // smaller shadow map unless VORNHALD_RENDER_QUALITY=high asks for the full look (screenshots).
    int wantedSamples = 4;
    // What the machine allows at most (0 on a software rasteriser unless asked otherwise).
    int sampleCap = 4;
    // The switch set by SetQuality; the environment's own `shadows` flag has to be on as well for
    // a shadow pass.
    bool shadowsAllowed = true;
    // Has to be settled before CreateShadowTarget, which sizes the texture from it; the viewport
    // and the texel size in Render use the same number.
    int shadowMapSize = 2048;
    GLint colorViewProjection = -1;
    GLint blurSource = -1, blurStep = -1;
    GLint uiScreen = -1, uiAtlas = -1;

    // Indexed by PrimitiveType and filled once in Create.
    GpuMesh primitives[kPrimitiveTypeCount];
    // Uploads by mesh address. The weak pointer does not keep a mesh alive; it tells whether the
    // address still belongs to the mesh that was uploaded. std::map leaves its elements in place
    // when others are added, which matters because the draw lists point at the GpuMesh inside.
    std::map<const Mesh*, std::pair<std::weak_ptr<const Mesh>, GpuMesh>> customMeshes;
    GLuint instanceBuffer = 0;
    GLuint colorVao = 0, colorBuffer = 0;
    GLuint uiVao = 0, uiBuffer = 0;
    // Has no attributes and serves draws that compute positions from gl_VertexID: a core profile
    // refuses to draw with no vertex array bound.
    GLuint emptyVao = 0;

    int width = 0, height = 0;
    // Set when the sample count changed: the targets are made again before the next frame.
    bool targetsStale = false;
    // Shared by the scene and final framebuffers, since the scene is drawn into only one of them
    // per frame.
    GLuint depth = 0;
    // `scene` takes the picture only when it will be blurred, `blur` holds it after the horizontal
    // pass, and `final` is the finished picture that Present and Capture read.
    Target scene, blur, final;

    UiAtlas atlas;
    // Owned here because the atlas is given a raw pointer. It is kept while another source is in
    // use, so that SetGlyphSource can go back to it.
    std::unique_ptr<FontGlyphSource> fontGlyphs;

    // Scratch kept between frames so a steady scene allocates nothing.
    std::vector<float> instances, transparentInstances;
    // Ribbons first, then particles; Render notes the boundary and draws the two parts separately.
    std::vector<float> colorVertices;
    std::vector<float> uiVertices;
    struct Group {
        const GpuMesh* mesh;
        size_t first;
        size_t count;
    };
    // The mesh pointers must last for the whole frame, so dead custom meshes are dropped only at
    // the end of Render.
    std::vector<std::pair<const GpuMesh*, const MeshRenderer*>> opaque, transparent;

    // GL ignores the name 0 in these calls, so a renderer abandoned half way through Create is
    // cleaned up by the same path as a complete one.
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
        glDeleteFramebuffers(1, &shadowFbo);
        glDeleteTextures(1, &shadowDepth);
        glDeleteTextures(1, &detailTexture);
        glDeleteProgram(shadowProgram);
        glDeleteProgram(skyProgram);
        glDeleteProgram(meshProgram);
        glDeleteProgram(colorProgram);
        glDeleteProgram(blurProgram);
        glDeleteProgram(uiProgram);
    }

    // Resets the struct after deleting, so freeing it a second time passes only zeros.
    static void Free(GpuMesh& m) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vertexBuffer);
        glDeleteBuffers(1, &m.indexBuffer);
        m = {};
    }

    // Leaves the names at 0. EnsureTargets and Present take a zero final.fbo to mean that there is
    // no picture yet.
    void FreeTargets() {
        for (Target* t : {&scene, &blur, &final}) {
            glDeleteFramebuffers(1, &t->fbo);
            glDeleteTextures(1, &t->color);
            *t = {};
        }
        glDeleteRenderbuffers(1, &depth);
        depth = 0;
        glDeleteFramebuffers(1, &msFbo);
        glDeleteRenderbuffers(1, &msColor);
        glDeleteRenderbuffers(1, &msDepth);
        msFbo = msColor = msDepth = 0;
    }

    // Four samples where the driver offers them; a target it refuses leaves the scene unsmoothed.
    void CreateMultisampleTarget(int w, int h) {
        GLint maxSamples = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
        // The driver's limit wins over the request: 16 wanted with a limit of 8 gives 8. One
        // sample smooths nothing, so a result below 2 is stored as 0 and the scene goes straight
        // into the plain target.
        samples = std::min(wantedSamples, static_cast<int>(maxSamples));
        if (samples < 2) {
            samples = 0;
            return;
        }
        glGenRenderbuffers(1, &msColor);
        glBindRenderbuffer(GL_RENDERBUFFER, msColor);
        // Colour and depth need the same sample count for the framebuffer to be complete. RGBA8 is
        // also the plain target's format, which ES demands when a blit resolves samples.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
        glGenRenderbuffers(1, &msDepth);
        glBindRenderbuffer(GL_RENDERBUFFER, msDepth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
        glGenFramebuffers(1, &msFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, msFbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepth);
        // A refusal is not reported as an error: with samples at 0, Render draws into the plain
        // target and leaves out the resolve.
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            glDeleteFramebuffers(1, &msFbo);
            glDeleteRenderbuffers(1, &msColor);
            glDeleteRenderbuffers(1, &msDepth);
            msFbo = msColor = msDepth = 0;
            samples = 0;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    // Makes the sun's depth map and then the ground grain texture. On the early error return the
    // names made so far stay in the struct, and ~Impl deletes them when Create gives up the
    // renderer.
    ErrorOr<void> CreateShadowTarget() {
        glGenTextures(1, &shadowDepth);
        glBindTexture(GL_TEXTURE_2D, shadowDepth);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, shadowMapSize, shadowMapSize, 0, GL_DEPTH_COMPONENT,
                     GL_UNSIGNED_INT, nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // In compare mode a lookup returns the outcome of "reference <= stored depth" instead of
        // the depth, so 1 means lit. Linear filtering lets the driver blend neighbouring outcomes,
        // which softens the edge further than the shader's nine taps alone.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &shadowFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowDepth, 0);
        // There is no colour attachment. Naming none for drawing and reading keeps the framebuffer
        // complete on desktop drivers that look for one.
        GlDrawNoColour();
        glReadBuffer(GL_NONE);
        bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!complete)
            return MakeError("shadow map target is incomplete");

        const int size = 128;
        std::vector<uint8_t> noise = DetailNoise(size);
        glGenTextures(1, &detailTexture);
        glBindTexture(GL_TEXTURE_2D, detailTexture);
        // The default alignment of 4 would expect padding after rows of one-byte texels whose
        // width is not a multiple of 4. This is context state, not part of the texture.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, size, size, 0, GL_RED, GL_UNSIGNED_BYTE, noise.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        // The grain repeats many times across the ground; mipmaps average it in the distance,
        // where single texels would flicker as the camera moves.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
        glBindTexture(GL_TEXTURE_2D, 0);
        return {};
    }

    // Runs at the start of each Render and returns at once while the size and the sample count are
    // unchanged. Otherwise all targets are freed and made again, so the previous picture is lost.
    ErrorOr<void> EnsureTargets(int w, int h) {
        if (w == width && h == height && final.fbo && !targetsStale)
            return {};
        FreeTargets();
        targetsStale = false;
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
            // The blur target receives only a full-screen pass with the depth test off, so it
            // needs no depth.
            if (t != &blur)
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
            if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
                return MakeError("offscreen target of " + std::to_string(w) + "x" + std::to_string(h) +
                                 " is incomplete");
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        CreateMultisampleTarget(w, h);
        return {};
    }

    GpuMesh Upload(const Mesh& mesh) {
        GpuMesh g;
        std::vector<float> data;
        data.reserve(mesh.positions.size() * kMeshVertexFloats);
        for (size_t i = 0; i < mesh.positions.size(); ++i) {
            Vector3 p = mesh.positions[i];
            // A mesh may have fewer normals or colours than positions. A missing normal points
            // straight up; a missing colour is white, which is neutral because the shader
            // multiplies it by the instance colour.
            Vector3 n = i < mesh.normals.size() ? mesh.normals[i] : Vector3::up();
            Color c = i < mesh.colors.size() ? mesh.colors[i] : Color::white();
            data.insert(data.end(), {p.x, p.y, p.z, n.x, n.y, n.z, c.r, c.g, c.b, c.a});
        }
        glGenVertexArrays(1, &g.vao);
        glBindVertexArray(g.vao);
        glGenBuffers(1, &g.vertexBuffer);
        glBindBuffer(GL_ARRAY_BUFFER, g.vertexBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(),
                     GL_STATIC_DRAW);
        // Only the per-vertex attributes are set here. The instance attributes are set again at
        // each draw, because their start in the shared buffer changes.
        SetAttributes(kMeshVertexFloats, kMeshAttributes);
        glGenBuffers(1, &g.indexBuffer);
        // The index buffer binding is stored in the vertex array, so it has to happen while g.vao
        // is bound, and the array is unbound before another index buffer can replace it.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.indexBuffer);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(uint32_t)),
                     mesh.indices.data(), GL_STATIC_DRAW);
        g.indexCount = static_cast<GLsizei>(mesh.indices.size());
        glBindVertexArray(0);
        return g;
    }

    // Returns the GPU copy and uploads a custom mesh when it is first seen. Only the identity of
    // the mesh is compared, so changing its data after that does not trigger a new upload.
    const GpuMesh& MeshFor(const MeshRenderer& r) {
        const auto& custom = r.customMesh();
        if (!custom)
            return primitives[static_cast<size_t>(r.primitive())];
        auto it = customMeshes.find(custom.get());
        // An address alone is not enough: a new mesh can be allocated where a dead one was. The
        // key is then found, but lock() returns null, so the old buffers are freed and the new
        // mesh is uploaded under the same key.
        if (it != customMeshes.end() && it->second.first.lock() == custom)
            return it->second.second;
        if (it != customMeshes.end())
            Free(it->second.second);
        auto& entry = customMeshes[custom.get()];
        entry = {custom, Upload(*custom)};
        return entry.second;
    }

    // Must run after the draw lists have been used, as they point into this map. erase returns the
    // next element, so the loop steps forward itself only when nothing was erased.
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

// Needs a current GL context. On an early return `r` goes out of scope, and ~Impl deletes whatever
// had been made by then.
ErrorOr<std::unique_ptr<GlRenderer>> GlRenderer::Create() {
    std::unique_ptr<GlRenderer> r(new GlRenderer());
    Impl& d = *r->impl_;
    d.meshProgram = VH_TRY(LinkProgram(kMeshVertex, kMeshFragment, "mesh"));
    d.colorProgram = VH_TRY(LinkProgram(kColorVertex, kColorFragment, "colour"));
    d.blurProgram = VH_TRY(LinkProgram(kFullscreenVertex, kBlurFragment, "blur"));
    d.uiProgram = VH_TRY(LinkProgram(kUiVertex, kUiFragment, "ui"));
    d.shadowProgram = VH_TRY(LinkProgram(kShadowVertex, kShadowFragment, "shadow"));
    d.skyProgram = VH_TRY(LinkProgram(kFullscreenVertex, kSkyFragment, "sky"));
    auto meshUniform = [&](const char* name) { return glGetUniformLocation(d.meshProgram, name); };
    d.meshViewProjection = meshUniform("uViewProjection");
    d.meshLightDirection = meshUniform("uLightDirection");
    d.meshLightColor = meshUniform("uLightColor");
    d.meshSkyAmbient = meshUniform("uSkyAmbient");
    d.meshGroundAmbient = meshUniform("uGroundAmbient");
    d.meshEye = meshUniform("uEye");
    d.meshFogColor = meshUniform("uFogColor");
    d.meshFogDensity = meshUniform("uFogDensity");
    d.meshShadows = meshUniform("uShadows");
    d.meshShadowTexel = meshUniform("uShadowTexel");
    d.meshShadowMatrix = meshUniform("uShadowMatrix");
    d.meshShadowMap = meshUniform("uShadowMap");
    d.meshDetail = meshUniform("uDetail");
    d.meshPointCount = meshUniform("uPointCount");
    d.meshPointPosition = meshUniform("uPointPosition");
    d.meshPointColor = meshUniform("uPointColor");
    d.shadowMatrix = glGetUniformLocation(d.shadowProgram, "uShadowMatrix");
    auto skyUniform = [&](const char* name) { return glGetUniformLocation(d.skyProgram, name); };
    d.skyForward = skyUniform("uForward");
    d.skyRight = skyUniform("uRight");
    d.skyUp = skyUniform("uUp");
    d.skyTan = skyUniform("uTan");
    d.skyZenith = skyUniform("uZenith");
    d.skyHorizon = skyUniform("uHorizon");
    d.skyBelow = skyUniform("uBelow");
    {
        const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
        // glGetString can return null, which must not reach the std::string constructor.
        std::string renderer = name ? name : "";
        const char* quality = std::getenv("VORNHALD_RENDER_QUALITY");
        bool software = renderer.find("llvmpipe") != std::string::npos ||
                        renderer.find("softpipe") != std::string::npos ||
                        renderer.find("SwiftShader") != std::string::npos;
        // A set variable overrides the detection in both directions: "high" gives the full look on
        // a software rasteriser, and another value gives the reduced one even on a graphics card.
        // Only when it is unset does the renderer's name decide.
        bool high = quality ? std::string_view(quality) == "high" : !software;
        // On high the frame starts with 4 samples and SetQuality may go up to 16. Otherwise the
        // cap is 0, so no later request can turn multisampling on, and the shadow map has a
        // quarter of the texels.
        d.sampleCap = high ? 16 : 0;
        d.wantedSamples = std::min(4, d.sampleCap);
        d.shadowMapSize = high ? 2048 : 1024;
    }
    // Comes after the block above, which settles shadowMapSize.
    VH_TRY(d.CreateShadowTarget());
    d.colorViewProjection = glGetUniformLocation(d.colorProgram, "uViewProjection");
    d.blurSource = glGetUniformLocation(d.blurProgram, "uSource");
    d.blurStep = glGetUniformLocation(d.blurProgram, "uStep");
    d.uiScreen = glGetUniformLocation(d.uiProgram, "uScreen");
    d.uiAtlas = glGetUniformLocation(d.uiProgram, "uAtlas");

    glGenBuffers(1, &d.instanceBuffer);
    for (int i = 0; i < kPrimitiveTypeCount; ++i)
        d.primitives[i] = d.Upload(PrimitiveMesh(static_cast<PrimitiveType>(i)));

    // The vertex array remembers the buffer and the layout. Render later replaces only the
    // buffer's contents with glBufferData; the name stays the same, so the attributes set here
    // remain valid.
    glGenVertexArrays(1, &d.colorVao);
    glBindVertexArray(d.colorVao);
    glGenBuffers(1, &d.colorBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, d.colorBuffer);
    SetAttributes(kColorVertexFloats, kColorAttributes);

    glGenVertexArrays(1, &d.uiVao);
    glBindVertexArray(d.uiVao);
    glGenBuffers(1, &d.uiBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, d.uiBuffer);
    SetAttributes(kUiVertexFloats, kUiAttributes);

    glGenVertexArrays(1, &d.emptyVao);
    glBindVertexArray(0);
    VH_TRY(d.atlas.Init());
    d.fontGlyphs = std::make_unique<FontGlyphSource>(Font::Default());
    d.atlas.SetGlyphSource(d.fontGlyphs.get());
    // A GL error stays recorded until it is read, so one check at the end covers the setup calls
    // above. It also reports an error left over from before Create.
    GLenum err = glGetError();
    if (err != GL_NO_ERROR)
        return MakeError("OpenGL error " + std::to_string(err) + " while setting up the renderer");
    return r;
}

// Null puts the built-in font source back, so the atlas is not left without one.
void GlRenderer::SetGlyphSource(GlyphSource* source) {
    impl_->atlas.SetGlyphSource(source ? source : impl_->fontGlyphs.get());
}

namespace {

// Nine floats in the order of kColorAttributes; the two have to change together.
void PushColorVertex(std::vector<float>& out, Vector3 p, Color c, float u, float v) {
    out.insert(out.end(), {p.x, p.y, p.z, c.r, c.g, c.b, c.a, u, v});
}

// Appends a camera-facing ribbon through the points; width and colour at each point come from the callbacks.
// How a ribbon's fragments are shaded (the u its vertices carry).
constexpr float kRibbonPlain = -1.0f;
// The fragment shader tells the styles apart at -1.5 and -2.5, half way between these values, so
// small interpolation errors cannot switch the style.
constexpr float kRibbonBeamCore = -2.0f;
constexpr float kRibbonBeamGlow = -3.0f;
// Share of a beam segment over which its halo fades in at the start and out at the end.
constexpr float kHaloFade = 0.08f;

// Returns the number of segments written, at six vertices each. The callbacks get an index into
// pts. Fewer than two points give 0; testing i + 1 < size rather than i < size - 1 avoids an
// unsigned wrap for an empty list. Each segment is a quad of its own, turned to the eye at its
// midpoint.
template <typename WidthAt, typename ColorAt>
int AppendRibbon(std::vector<float>& out, const std::vector<Vector3>& pts, Vector3 eye, WidthAt widthAt,
                 ColorAt colorAt, float shading = kRibbonPlain) {
    int segments = 0;
    for (size_t i = 0; i + 1 < pts.size(); ++i) {
        Vector3 a = pts[i], b = pts[i + 1];
        Vector3 dir = b - a;
        // The limit is a squared length: points less than a millionth of a unit apart give no
        // usable direction.
        if (dir.sqrMagnitude() < 1e-12f)
            continue;
        Vector3 toEye = eye - (a + b) * 0.5f;
        // The cross product lies across the ribbon as the eye sees it, so the ribbon shows its
        // full width. It vanishes when the segment points straight at the eye; the 0.5 test tells
        // such a failed result from a unit vector, and world up is tried instead.
        Vector3 side = Vector3::Cross(dir, toEye).normalized();
        if (side.sqrMagnitude() < 0.5f)
            side = Vector3::Cross(dir, Vector3::up()).normalized();
        // Half the width goes to each side of the line. The v of -1 and 1 on the two edges lets
        // the shader measure the distance from the axis.
        Vector3 sa = side * (widthAt(i) * 0.5f), sb = side * (widthAt(i + 1) * 0.5f);
        Color ca = colorAt(i), cb = colorAt(i + 1);
        PushColorVertex(out, a - sa, ca, shading, -1);
        PushColorVertex(out, a + sa, ca, shading, 1);
        PushColorVertex(out, b + sb, cb, shading, 1);
        PushColorVertex(out, a - sa, ca, shading, -1);
        PushColorVertex(out, b + sb, cb, shading, 1);
        PushColorVertex(out, b - sb, cb, shading, -1);
        ++segments;
    }
    return segments;
}

// Turns UI rectangles into triangles appended to `out`, which it refers to but does not own.
// Clipping happens in Quad, which the sliced, plain, horizontal and vertical cases go through.
struct UiBuilder {
    std::vector<float>& out;
    Vector2 white;

    void Vertex(float x, float y, float u, float v, Color c) {
        // Same order as kUiAttributes: position, uv, colour.
        out.insert(out.end(), {x, y, u, v, c.r, c.g, c.b, c.a});
    }

    // A quad with its texture corners, cut to the clip rectangle (width 0: no clip) with the texture cut alike.
    void Quad(UiRect r, float u0, float v0, float u1, float v1, Color c, const UiRect& clip) {
        float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
        if (clip.width > 0.0f) {
            // The clipped quad is the overlap of both rectangles, with the texture cut in
            // proportion: a quad over x 0..100 with u 0..1, clipped to start at x 25, starts at u
            // 0.25. An overlap that is not empty also means w and h are above zero, so the
            // divisions below hold.
            float cx0 = std::max(x0, clip.x), cy0 = std::max(y0, clip.y);
            float cx1 = std::min(x1, clip.x + clip.width), cy1 = std::min(y1, clip.y + clip.height);
            if (cx0 >= cx1 || cy0 >= cy1)
                return;
            auto lerp = [](float a, float b, float t) { return a + (b - a) * t; };
            float w = x1 - x0, h = y1 - y0;
            float nu0 = lerp(u0, u1, (cx0 - x0) / w), nu1 = lerp(u0, u1, (cx1 - x0) / w);
            float nv0 = lerp(v0, v1, (cy0 - y0) / h), nv1 = lerp(v0, v1, (cy1 - y0) / h);
            // Assigned only after all new values are known, because each of them is computed from
            // the old corners.
            x0 = cx0, y0 = cy0, x1 = cx1, y1 = cy1, u0 = nu0, u1 = nu1, v0 = nv0, v1 = nv1;
        }
        // Drops empty quads, such as a fill of 0 or the middle of a sliced sprite whose borders
        // take up all the room.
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

    // A bordered sprite keeps its corners at their drawn size and stretches only the edges and middle, so
    // rounded panels stay round at any size. `px` are the borders in pixels (left, bottom, right, top).
    void SlicedQuad(const UiQuad& q, UvRect uv, const int px[4], float texW, float texH) {
        const UiRect& r = q.rect;
        // Borders that do not fit are shrunk by one common factor, so the corners keep their shape
        // and do not overlap. Borders of 20 + 20 in a 30 wide rectangle give 0.75: two corners of
        // 15 and no middle. The factor stays at 1 when there is room.
        float fit = std::min(1.0f, std::min(r.width / std::max(1.0f, static_cast<float>(px[0] + px[2])),
                                            r.height / std::max(1.0f, static_cast<float>(px[1] + px[3]))));
        const float xs[4] = {r.x, r.x + px[0] * fit, r.x + r.width - px[2] * fit, r.x + r.width};
        const float ys[4] = {r.y, r.y + px[1] * fit, r.y + r.height - px[3] * fit, r.y + r.height};
        // Texture units per sprite pixel. The texture borders are not multiplied by `fit`, so a
        // shrunk corner still shows the whole corner of the sprite. Either step may be negative,
        // as a v range can run downwards.
        const float du = (uv.u1 - uv.u0) / std::max(1.0f, texW), dv = (uv.v1 - uv.v0) / std::max(1.0f, texH);
        const float us[4] = {uv.u0, uv.u0 + px[0] * du, uv.u1 - px[2] * du, uv.u1};
        const float vs[4] = {uv.v0, uv.v0 + px[1] * dv, uv.v1 - px[3] * dv, uv.v1};
        for (int j = 0; j < 3; ++j)
            for (int i = 0; i < 3; ++i)
                Quad({xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]}, us[i], vs[j], us[i + 1], vs[j + 1], q.color,
                     q.clip);
    }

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
            // The rectangle and its texture range shrink together: 200 wide at 0.25 becomes 50
            // wide with the left quarter of the picture, which is uncovered rather than squeezed.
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
            // 48 wedges make a full turn, 7.5 degrees each; a quarter fill takes 12. At least one
            // is drawn for a tiny amount.
            const int steps = std::max(1, static_cast<int>(std::ceil(48.0f * amount)));
            float cx = r.x + r.width * 0.5f, cy = r.y + r.height * 0.5f;
            float rx = r.width * 0.5f, ry = r.height * 0.5f;
            // Maps a point in the rectangle to the texture. For a plain quad both corners of uv
            // are the same white point, so each vertex gets that point. An empty side gives 0
            // instead of a division by zero.
            auto uvAt = [&](float x, float y) {
                float tx = r.width > 0.0f ? (x - r.x) / r.width : 0.0f;
                float ty = r.height > 0.0f ? (y - r.y) / r.height : 0.0f;
                return Vector2{uv.u0 + (uv.u1 - uv.u0) * tx, uv.v0 + (uv.v1 - uv.v0) * ty};
            };
            auto at = [&](float t) {
                float a = 6.2831853f * t;
                // Pushed out to the rectangle's edge so a full fill covers the whole quad.
                float dx = std::sin(a), dy = std::cos(a);
                // The larger of |sin| and |cos| is at least about 0.707, so this cannot divide by
                // zero. At t = 0.125 both are 0.707 and k is 1.414, which puts the point exactly
                // in the top right corner.
                float k = 1.0f / std::max(std::fabs(dx), std::fabs(dy));
                return Vector2{cx + dx * k * rx, cy + dy * k * ry};
            };
            Vector2 uc = uvAt(cx, cy);
            for (int i = 0; i < steps; ++i) {
                // Neighbouring wedges share their edge point, so no gap opens. In a full turn the
                // steps also land on the corners: step 6 of 48 is 45 degrees.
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

// Only records the wish; a changed sample count takes effect when the next Render makes the
// targets again. Requests are limited to what Create allowed, so with a cap of 0 they all end at
// 0. The shadow switch needs no rebuild because the shadow map is kept.
void GlRenderer::SetQuality(int msaa, bool shadows) {
    Impl& d = *impl_;
    d.shadowsAllowed = shadows;
    int wanted = std::clamp(msaa, 0, d.sampleCap);
    if (wanted != d.wantedSamples) {
        d.wantedSamples = wanted;
        d.targetsStale = true;
    }
}

// The count of the targets as they are now. It may be lower than requested when the driver
// refused, and it changes only with the next Render after SetQuality.
int GlRenderer::samples() const {
    return impl_->samples;
}

// Reports the switch alone; a frame can still go without a shadow pass when the environment turns
// shadows off or has no opaque mesh.
bool GlRenderer::shadowsOn() const {
    return impl_->shadowsAllowed;
}

// Works in two halves. First the CPU walks the renderers and the UI list and fills the vertex and
// instance vectors. Then the passes run in a fixed order: sun depth, sky, opaque, transparent,
// ribbons and particles, resolve, blur, UI. The result stays in the final target for Present or
// Capture. If the targets cannot be made, the frame is logged and skipped.
void GlRenderer::Render(World& world, const RenderView& view, const UiDrawList* ui, int width, int height) {
    using Clock = std::chrono::steady_clock;
    auto started = Clock::now();
    Impl& d = *impl_;
    stats_ = {};
    // A framebuffer with a zero-sized attachment is incomplete, so at least one pixel is drawn
    // each way.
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
        // An alpha of 0.999 or more counts as opaque, so a product of colours that rounds to just
        // under 1 keeps its mesh among those that write depth and cast shadows.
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
            // The number of segments, held at 1 or more so that a line with fewer than two points
            // does not divide by zero. With three points it is 2, and the middle one gets share
            // 0.5.
            float n = static_cast<float>(std::max<size_t>(pts.size(), 2) - 1);
            auto widthAt = [&](size_t i) {
                return lr->startWidth + (lr->endWidth - lr->startWidth) * (static_cast<float>(i) / n);
            };
            auto colorAt = [&](size_t i) {
                return Color::Lerp(lr->startColor, lr->endColor, static_cast<float>(i) / n) * tint;
            };
            if (lr->glow > 0.0f && pts.size() >= 2) {
                // A beam: its halo first, then the hot core over it. The halo fades in and out over the first
                // and last stretch of the beam, so it has no hard ends.
                std::vector<Vector3> halo;
                std::vector<float> along;
                const float last = static_cast<float>(pts.size() - 1);
                for (size_t i = 0; i + 1 < pts.size(); ++i) {
                    // Samples each segment at 0, 0.08 and 0.92; the last point is added once after
                    // the loop. A beam of two points gets shares 0, 0.08, 0.92 and 1 with alpha
                    // factors 0, 1, 1 and 0, so the fade has vertices exactly where it bends.
                    for (float t : {0.0f, kHaloFade, 1.0f - kHaloFade}) {
                        halo.push_back(Vector3::Lerp(pts[i], pts[i + 1], t));
                        // A share by point number, not by length: in a line of three points the
                        // second segment starts at 0.5 however long the first one is. The core
                        // uses the same measure, so the two match.
                        along.push_back((static_cast<float>(i) + t) / last);
                    }
                }
                halo.push_back(pts.back());
                along.push_back(1.0f);
                auto at = [&](size_t k, float startValue, float endValue) {
                    return startValue + (endValue - startValue) * along[k];
                };
                // The halo is 1 + glow times as wide as the core, so a glow of 2 makes it three
                // times as wide. Its segments are left out of the statistics, which count the core
                // only.
                AppendRibbon(
                    d.colorVertices, halo, view.position,
                    [&](size_t k) { return at(k, lr->startWidth, lr->endWidth) * (1.0f + lr->glow); },
                    [&](size_t k) {
                        Color c = Color::Lerp(lr->startColor, lr->endColor, along[k]) * tint;
                        c.a *= std::clamp(std::min(along[k], 1.0f - along[k]) / kHaloFade, 0.0f, 1.0f);
                        return c;
                    },
                    kRibbonBeamGlow);
                stats_.lineSegments +=
                    AppendRibbon(d.colorVertices, pts, view.position, widthAt, colorAt, kRibbonBeamCore);
            } else {
                stats_.lineSegments += AppendRibbon(d.colorVertices, pts, view.position, widthAt, colorAt);
            }
            break;
        }
        case Renderer::Kind::Trail: {
            auto* tr = static_cast<TrailRenderer*>(r);
            std::vector<Vector3> pts;
            std::vector<float> ages;
            // Times are subtracted as doubles and only the small difference becomes a float; in a
            // long session single precision would make the ages jump.
            double now = world.time.timeD;
            for (const auto& p : tr->points()) {
                pts.push_back(p.position);
                // Age as a share of the trail's lifetime, 0 for a fresh point and 1 for one at its
                // end. A lifetime of zero or less makes each point fully aged instead of dividing
                // by zero.
                ages.push_back(tr->time > 0.0f ? static_cast<float>((now - p.birthTime) / tr->time) : 1.0f);
            }
            // The ribbon reaches the object itself, not only the last laid point.
            Vector3 here = tr->transform().position();
            // Added with age 0, so the trail has its start width and colour at the object. With no
            // points laid there is nothing to connect to, and a last point already in place needs
            // no second one.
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
        // Collected by the loop further down, so that their vertices come after all the ribbons in
        // the stream.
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
            // Degrees to radians. The quad turns in the plane of the screen by rotating the
            // camera's axes: at 90 degrees rx becomes camUp and ry becomes -camRight.
            float a = p.rotation * 0.017453292519943295f;
            Vector3 rx = camRight * std::cos(a) + camUp * std::sin(a);
            Vector3 ry = camUp * std::cos(a) - camRight * std::sin(a);
            Vector3 ox = rx * half, oy = ry * half;
            Color c = p.color(*ps) * tint;
            Vector3 c00 = p.position - ox - oy, c10 = p.position + ox - oy, c11 = p.position + ox + oy,
                    c01 = p.position - ox + oy;
            // A u of zero or more selects the disc branch of the fragment shader, which measures
            // the distance from (0.5, 0.5).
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
        // Sorting by address only brings equal meshes together; the order between different meshes
        // has no meaning. Being stable, it keeps the scene's order among renderers of the same
        // mesh.
        std::stable_sort(list.begin(), list.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        instances.clear();
        instances.reserve(list.size() * kInstanceFloats);
        // Block k of the vector belongs to entry k of the sorted list. drawMeshes relies on this
        // when it turns a list position into a buffer offset.
        for (const auto& [mesh, mr] : list) {
            const Transform& t = mr->transform();
            Vector3 s = t.lossyScale();
            float m[16];
            ModelMatrix(t.position(), t.rotation(), s, m);
            Color c = mr->DrawColor();
            Color emission = Color::black();
            // What a mesh without a material gets: a faint rim and no ground grain.
            float rim = 0.3f, detail = 0.0f;
            if (const Material* mat = mr->sharedMaterial().get()) {
                if (mat->HasProperty("_EmissionColor"))
                    emission = mat->GetColor("_EmissionColor");
                if (mat->HasProperty("_Rim"))
                    rim = mat->GetFloat("_Rim");
                detail = mat->GetFloat("_Detail");
            }
            // 32 floats in the order of kInstanceAttributes. The zeros fill up vec4 slots and have
            // to stay, or the following instances would shift.
            instances.insert(instances.end(), m, m + 16);
            instances.insert(instances.end(),
                             {c.r, c.g, c.b, c.a, SafeInverse(s.x), SafeInverse(s.y), SafeInverse(s.z), 0.0f,
                              emission.r, emission.g, emission.b, 0.0f, rim, detail, 0.0f, 0.0f});
        }
        stats_.meshInstances += static_cast<int>(list.size());
    };
    buildInstances(d.opaque, d.instances);
    buildInstances(d.transparent, d.transparentInstances);

    // UI vertices, in the list's order.
    d.uiVertices.clear();
    // A null list draws the scene alone.
    if (ui) {
        UiBuilder b{d.uiVertices, d.atlas.WhiteUv()};
        const Vector2 white = d.atlas.WhiteUv();
        for (const UiDrawCommand& cmd : ui->commands) {
            ++stats_.uiCommands;
            if (cmd.kind == UiDrawCommand::Kind::Quad) {
                // Starts as the single white point, so a quad without a sprite, or with one the
                // atlas does not find, appears in its plain colour.
                UiBuilder::UvRect uv{white.x, white.y, white.x, white.y};
                const UiAtlas::Entry* e = cmd.quad.sprite.empty() ? nullptr : d.atlas.Sprite(cmd.quad.sprite);
                // UvRect wants the bottom edge first, and the bottom edge of an atlas entry is its
                // v1; hence the swap, here and for glyphs.
                if (e)
                    uv = {e->u0, e->v1, e->u1, e->v0};
                // The bitwise or is non-zero when at least one border is set. A bordered sprite
                // with a fill takes the other path and is cropped as a whole.
                if (e && cmd.quad.fill == UiFillMethod::None &&
                    (e->border[0] | e->border[1] | e->border[2] | e->border[3]))
                    b.SlicedQuad(cmd.quad, uv, e->border, static_cast<float>(e->width), static_cast<float>(e->height));
                else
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
                // NextCodepoint moves i forward itself. A newline at the end leaves an empty last
                // line that counts towards the height, and dropping '\r' makes "\r\n" a single
                // break.
                char32_t cp = NextCodepoint(t.text, i);
                if (cp == U'\n')
                    lines.emplace_back();
                else if (cp != U'\r')
                    // Fonts carry no tab glyph; stats texts use tabs as plain gaps.
                    lines.back().push_back(cp == U'\t' ? U' ' : cp);
            }
            // The gap lies between lines only, so the last one is taken off: with lineHeight 20
            // and lineGap 2, two lines give 38.
            float blockHeight = lm.lineHeight() * static_cast<float>(lines.size()) - lm.lineGap;
            // The alignment is read as a 3 by 3 grid: the remainder is the column (left, centre,
            // right) and the quotient the row (top, middle, bottom). Value 5 is right and middle.
            // The enum has to keep this order.
            int column = static_cast<int>(t.alignment) % 3;
            int row = static_cast<int>(t.alignment) / 3;
            // The upper edge of the text block, right for the top row. In the middle row, a block
            // of 40 in a rectangle from 0 to 100 gets 70, leaving 30 above and below.
            float top = t.rect.y + t.rect.height;
            if (row == 1)
                top = t.rect.y + (t.rect.height + blockHeight) * 0.5f;
            else if (row == 2)
                top = t.rect.y + blockHeight;
            // Rounded to a whole pixel so that glyph bitmaps line up with the pixel grid; the pen
            // and the line step are rounded for the same reason.
            float baseline = std::round(top - lm.ascent);
            for (const std::u32string& line : lines) {
                // Adds up the same advances as the drawing loop below and skips missing glyphs in
                // the same way; otherwise centred and right-aligned lines would sit off their
                // place.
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
                    // A glyph without a picture, such as a space, only moves the pen.
                    if (g->width > 0 && g->height > 0) {
                        // `top` is the height of the bitmap's upper edge above the baseline. The
                        // quad starts at its lower edge: top 10 and height 13 begin 3 pixels below
                        // the baseline.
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

    const EnvironmentSettings& env = scene.environment();
    // Used when the scene has no main light. It is the direction in which light travels, so the
    // shaders negate it to get the way towards the sun.
    Vector3 lightDir{0.3f, -1.0f, 0.5f};
    Color lightColor = Color::white();
    if (Light* sun = scene.mainLight()) {
        lightDir = sun->transform().forward();
        lightColor = sun->color * sun->intensity;
    }
    // The shader takes dot products with this as a unit vector, and the sun's view below is placed
    // along it by distance.
    lightDir = lightDir.normalized();

    auto drawMeshes = [&](const std::vector<std::pair<const GpuMesh*, const MeshRenderer*>>& list,
                          const std::vector<float>& instances, bool upload) {
        if (list.empty())
            return;
        // Needed even without an upload, because SetAttributes records whichever array buffer is
        // bound.
        glBindBuffer(GL_ARRAY_BUFFER, d.instanceBuffer);
        if (upload)
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(float)), instances.data(),
                         GL_STREAM_DRAW);
        size_t i = 0;
        while (i < list.size()) {
            // Finds the run of entries that share a mesh. For the list A A B the first call draws
            // two instances from byte 0, the second draws one from byte 2 * 128 = 256.
            size_t j = i;
            while (j < list.size() && list[j].first == list[i].first)
                ++j;
            const GpuMesh& mesh = *list[i].first;
            glBindVertexArray(mesh.vao);
            // The attributes are pointed at the start of the run instead of passing a base
            // instance to the draw call, which GL 3.3 and ES 3.0 do not offer.
            SetAttributes(kInstanceFloats, kInstanceAttributes, i * kInstanceFloats * sizeof(float), 1);
            glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr,
                                    static_cast<GLsizei>(j - i));
            ++stats_.drawCalls;
            i = j;
        }
    };

    // The sun's depth: a square around where the view looks at the ground, seen along the light.
    float shadowMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    // Only opaque meshes cast shadows, so with none of them the pass is left out. The matrix then
    // stays the identity, and uShadows = 0 keeps the shader from using it.
    const bool shadows = env.shadows && d.shadowsAllowed && !d.opaque.empty();
    if (shadows) {
        Vector3 fwd = view.forward();
        // The distance along the view ray to the plane y = 0: an eye at height 10 with fwd.y =
        // -0.5 gives 20. A view that is level or looks up does not meet the ground ahead in useful
        // range, so it gets a fixed 20. The clamp handles an eye below the ground and very flat
        // views.
        float reach = 20.0f;
        if (fwd.y < -0.05f)
            reach = std::clamp(-view.position.y / fwd.y, 0.0f, 150.0f);
        Vector3 focus = view.position + fwd * reach;
        float radius = std::max(env.shadowDistance, 1.0f);
        // The up vector must not be parallel to the view direction. A sun within about 8 degrees
        // of vertical therefore uses world forward.
        Vector3 up = std::fabs(lightDir.y) > 0.99f ? Vector3::forward() : Vector3::up();
        // The sun's eye stands three radii back from the focus and the box reaches to six, so the
        // focus is half way through the depth range. Only the view matrix is taken from here; the
        // projection comes from Orthographic.
        RenderView sunView = RenderView::FromPlacement(focus - lightDir * (radius * 3.0f),
                                                       Quaternion::LookRotation(lightDir, up), 60.0f, 1.0f);
        float ortho[16];
        Orthographic(radius, 0.1f, radius * 6.0f, ortho);
        Multiply(ortho, sunView.view, shadowMatrix);
        glBindFramebuffer(GL_FRAMEBUFFER, d.shadowFbo);
        glViewport(0, 0, d.shadowMapSize, d.shadowMapSize);
        GlClearDepth(1.0f);
        // glClear writes depth only while the depth mask is on, so the mask has to be set first.
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_BLEND);
        glUseProgram(d.shadowProgram);
        glUniformMatrix4fv(d.shadowMatrix, 1, GL_FALSE, shadowMatrix);
        // Uploads the opaque instances; the lit pass then draws from the same buffer contents.
        drawMeshes(d.opaque, d.instances, true);
    }

    // A pass cannot read the texture it draws into, so a frame to be blurred goes through its own
    // target first. Without blur the scene lands directly in the final one.
    const GLuint sceneTarget = blurred ? d.scene.fbo : d.final.fbo;
    glBindFramebuffer(GL_FRAMEBUFFER, d.samples > 0 ? d.msFbo : sceneTarget);
    glViewport(0, 0, width, height);
    glClearColor(view.background.r, view.background.g, view.background.b, 1.0f);
    GlClearDepth(1.0f);
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Both sides of each triangle are drawn, so winding does not matter: flat meshes show from
    // behind, and ribbons may turn either way.
    glDisable(GL_CULL_FACE);

    if (env.drawSky) {
        // With the depth test off nothing is written to depth either, so all that is drawn after
        // the sky covers it.
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
        glUseProgram(d.skyProgram);
        Vector3 f = view.forward(), r = view.right(), u = view.up();
        // This element is 1 in an orthographic projection and 0 in a perspective one. Parallel
        // rays share one direction, so zero tangents give the whole sky the colour of the forward
        // direction.
        const bool ortho = view.projection[15] == 1.0f;
        glUniform3f(d.skyForward, f.x, f.y, f.z);
        glUniform3f(d.skyRight, r.x, r.y, r.z);
        glUniform3f(d.skyUp, u.x, u.y, u.z);
        // The first and sixth elements of a perspective projection are one over the tangent of
        // half the view angle, so their inverses spread the rays to the picture's edges. At 90
        // degrees both are 1.
        glUniform2f(d.skyTan, ortho ? 0.0f : SafeInverse(view.projection[0]),
                    ortho ? 0.0f : SafeInverse(view.projection[5]));
        glUniform3f(d.skyZenith, env.skyZenith.r, env.skyZenith.g, env.skyZenith.b);
        glUniform3f(d.skyHorizon, env.skyHorizon.r, env.skyHorizon.g, env.skyHorizon.b);
        Color below = Color::Lerp(env.skyHorizon, env.groundAmbient, 0.35f);
        glUniform3f(d.skyBelow, below.r, below.g, below.b);
        glBindVertexArray(d.emptyVao);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        ++stats_.drawCalls;
    }
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    // Lit meshes.
    float points[kMaxPointLights * 4] = {}, pointColors[kMaxPointLights * 4] = {};
    int pointCount = 0;
    for (Light* l : scene.lights()) {
        // Takes the first eight usable point lights in the scene's order; any beyond that are left
        // out, whatever their distance.
        if (l->type != LightType::Point || pointCount == kMaxPointLights || !l->sceneObject().activeInHierarchy() ||
            l->intensity <= 0.0f)
            continue;
        Vector3 p = l->transform().position();
        Color c = l->color * l->intensity;
        float* pp = points + pointCount * 4;
        float* pc = pointColors + pointCount * 4;
        // The range travels in w. The shader divides by it, so it is held at 0.01 or more.
        pp[0] = p.x, pp[1] = p.y, pp[2] = p.z, pp[3] = std::max(l->range, 0.01f);
        pc[0] = c.r, pc[1] = c.g, pc[2] = c.b, pc[3] = 1.0f;
        ++pointCount;
    }
    glUseProgram(d.meshProgram);
    glUniformMatrix4fv(d.meshViewProjection, 1, GL_FALSE, viewProjection);
    glUniformMatrix4fv(d.meshShadowMatrix, 1, GL_FALSE, shadowMatrix);
    glUniform3f(d.meshLightDirection, lightDir.x, lightDir.y, lightDir.z);
    glUniform3f(d.meshLightColor, lightColor.r, lightColor.g, lightColor.b);
    glUniform3f(d.meshSkyAmbient, env.skyAmbient.r, env.skyAmbient.g, env.skyAmbient.b);
    glUniform3f(d.meshGroundAmbient, env.groundAmbient.r, env.groundAmbient.g, env.groundAmbient.b);
    glUniform3f(d.meshEye, view.position.x, view.position.y, view.position.z);
    // Fog takes the horizon's colour, so distant ground fades into the sky without a visible edge.
    glUniform3f(d.meshFogColor, env.skyHorizon.r, env.skyHorizon.g, env.skyHorizon.b);
    glUniform1f(d.meshFogDensity, env.fogDensity);
    glUniform1i(d.meshShadows, shadows ? 1 : 0);
    glUniform2f(d.meshShadowTexel, 1.0f / static_cast<float>(d.shadowMapSize),
                1.0f / static_cast<float>(d.shadowMapSize));
    glUniform1i(d.meshPointCount, pointCount);
    // The whole arrays are sent; the shader stops at uPointCount and does not read the zeros
    // behind it.
    glUniform4fv(d.meshPointPosition, kMaxPointLights, points);
    glUniform4fv(d.meshPointColor, kMaxPointLights, pointColors);
    // Set and bound even without shadows, because GL rejects a draw in which two samplers of
    // different types point at the same unit. Units 1 and 2 leave unit 0 to the blur and the UI.
    glUniform1i(d.meshShadowMap, 1);
    glUniform1i(d.meshDetail, 2);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, d.shadowDepth);
    glActiveTexture(GL_TEXTURE2);
    glBindTexture(GL_TEXTURE_2D, d.detailTexture);
    // Later texture binds act on the active unit, so unit 0 is selected again.
    glActiveTexture(GL_TEXTURE0);

    // The opaque instances are in the buffer already when the shadow pass sent them.
    drawMeshes(d.opaque, d.instances, !shadows);
    // Transparent meshes are tested against the opaque depth but write none, so one cannot cut a
    // hole into another drawn after it. The mask stays off for the ribbons and particles too.
    glDepthMask(GL_FALSE);
    drawMeshes(d.transparent, d.transparentInstances, true);

    // Ribbons and particles blend over the meshes without hiding each other.
    if (!d.colorVertices.empty()) {
        glUseProgram(d.colorProgram);
        glUniformMatrix4fv(d.colorViewProjection, 1, GL_FALSE, viewProjection);
        glBindVertexArray(d.colorVao);
        glBindBuffer(GL_ARRAY_BUFFER, d.colorBuffer);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(d.colorVertices.size() * sizeof(float)),
                     d.colorVertices.data(), GL_STREAM_DRAW);
        // Floats to vertices: 1080 ribbon floats are 120 vertices, or 20 segments. The particles
        // start right after them in the same buffer.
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
    // The blit averages the samples of each pixel. Both rectangles have to be the same for this.
    // It comes before the blur and the UI, which work on the plain target, and copies colour only
    // because depth is no longer needed.
    if (d.samples > 0) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, d.msFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, sceneTarget);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, sceneTarget);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);

    // Blur: horizontal into the blur target, vertical into the final one; the tap spacing grows with strength.
    if (blurred) {
        // Each blur pass must replace what is in its target rather than mix with it; blending is
        // turned on again afterwards for the UI.
        glDisable(GL_BLEND);
        glUseProgram(d.blurProgram);
        glUniform1i(d.blurSource, 0);
        glActiveTexture(GL_TEXTURE0);
        glBindVertexArray(d.emptyVao);
        // The tap distance in pixels: strength 1 gives 1.5, so the outermost of the four taps lies
        // 6 pixels away. Dividing by the width or height turns it into texture coordinates.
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
        // On both paths the depth test is off and alpha blending is on by now, so later quads lie
        // over earlier ones.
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
    // Includes buildMilliseconds and the time spent in GL calls, but not the time the GPU needs
    // afterwards.
    stats_.cpuMilliseconds = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
    // Sends the commands on their way without waiting for them; WaitForGpu is the call that waits.
    glFlush();
}

// Copies the last picture to the window, scaling it when the sizes differ, for example from
// 1280x720 to 2560x1440. It does not swap the buffers, so GameWindow::Swap has to follow. Before
// there is a final target it does nothing.
void GlRenderer::Present(int drawableWidth, int drawableHeight) {
    Impl& d = *impl_;
    if (!d.final.fbo)
        return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d.final.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, d.width, d.height, 0, 0, drawableWidth, drawableHeight, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Blocks until the GPU has finished all commands given so far, so a time taken afterwards includes
// its work.
void GlRenderer::WaitForGpu() {
    glFinish();
}

// Reads the final target, so the image has the size given to Render, not the window's. Without a
// final target the returned image is left as constructed. glReadPixels waits until the drawing is
// done.
RgbImage GlRenderer::Capture() const {
    const Impl& d = *impl_;
    RgbImage image;
    if (!d.final.fbo)
        return image;
    image.width = d.width;
    image.height = d.height;
    std::vector<uint8_t> raw(static_cast<size_t>(d.width) * d.height * 3);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d.final.fbo);
    // Pixels are three bytes, so a row 101 wide has 303. The default alignment of 4 would pad it
    // to 304 and write past the end of `raw`.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, d.width, d.height, GL_RGB, GL_UNSIGNED_BYTE, raw.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL rows run bottom-up; images top-down.
    image.rgb.resize(raw.size());
    const size_t row = static_cast<size_t>(d.width) * 3;
    // With a height of 720, image row 0 is copied from GL row 719.
    for (int y = 0; y < d.height; ++y)
        std::copy_n(raw.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(d.height - 1 - y) * row), row,
                    image.rgb.begin() + static_cast<std::ptrdiff_t>(static_cast<size_t>(y) * row));
    return image;
}

} // namespace vh

/*
 * Covers the few places where desktop GL and WebGL 2 differ: each function picks its branch by
 * __EMSCRIPTEN__ at compile time, so callers share one code path.
 */
#include "platform/backend/GlApi.h"

#include <cstring>

namespace vh {

int GlContextVersion() {
#ifdef __EMSCRIPTEN__
    GLint major = 0, minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    return major * 10 + minor;
#else
    return epoxy_gl_version();
#endif
}

std::string GlslForContext(const char* source) {
#ifdef __EMSCRIPTEN__
    constexpr const char* kDesktop = "#version 330 core";
    std::string text = source;
    // Only a source that starts with exactly this header is rewritten; the precisions follow
    // because ES fragment shaders have no default for float or sampler2DShadow.
    if (text.compare(0, std::strlen(kDesktop), kDesktop) == 0) {
        text.replace(0, std::strlen(kDesktop),
                     "#version 300 es\nprecision highp float;\nprecision highp int;\nprecision highp sampler2DShadow;");
    }
    return text;
#else
    return source;
#endif
}

void GlDrawNoColour() {
#ifdef __EMSCRIPTEN__
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
#else
    glDrawBuffer(GL_NONE);
#endif
}

void GlClearDepth(float depth) {
#ifdef __EMSCRIPTEN__
    glClearDepthf(depth);
#else
    glClearDepth(depth);
#endif
}

} // namespace vh

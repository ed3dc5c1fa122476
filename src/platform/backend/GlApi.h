// The OpenGL entry points for the backend: the desktop's GL 3.3 core through a loader, or WebGL 2 (OpenGL ES
// 3.0) in the browser. Shaders are written once in GLSL 3.30 and given the browser's header on the way in.
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <epoxy/gl.h>
#endif

#include <string>

namespace vh {

// The context's version as major * 10 + minor (33 for GL 3.3; 30 for WebGL 2).
int GlContextVersion();
// The lowest version the renderer runs on, in the same form.
constexpr int kGlMinimumVersion =
#ifdef __EMSCRIPTEN__
    30;
#else
    33;
#endif

// A shader source as this context reads it: "#version 330 core" becomes "#version 300 es" with default
// precisions in the browser; unchanged on the desktop.
std::string GlslForContext(const char* source);

// Desktop GL names a single draw buffer; ES only has the list form.
void GlDrawNoColour();
// ES has only the float form of the depth clear value.
void GlClearDepth(float depth);

} // namespace vh

#pragma once
// The OpenGL entry points the renderer uses: GL 3.3 core on a desktop, and in a browser
// WebGL2, which is OpenGL ES 3.0. The shaders are written for both; the two calls ES
// spells differently are given their desktop names here, so the renderer stays one file.
#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>

// Robustness is not part of ES 3.0; asked for, WebGL reports an unknown name, which the
// window reads as "a loss is never reported".
#ifndef GL_RESET_NOTIFICATION_STRATEGY
#define GL_RESET_NOTIFICATION_STRATEGY 0x8256
#endif
#ifndef GL_LOSE_CONTEXT_ON_RESET
#define GL_LOSE_CONTEXT_ON_RESET 0x8252
#endif

// Named for the desktop's clip distances, which the renderer never turns on under ES.
#ifndef GL_CLIP_DISTANCE0
#define GL_CLIP_DISTANCE0 0x3000
#endif

inline void glClearDepth(double depth) { glClearDepthf(static_cast<float>(depth)); }
inline void glDepthRange(double nearValue, double farValue) {
    glDepthRangef(static_cast<float>(nearValue), static_cast<float>(farValue));
}
#else
#define GL_GLEXT_PROTOTYPES
#include <GL/glcorearb.h>
#endif

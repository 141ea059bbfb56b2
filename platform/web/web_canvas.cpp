#include "platform/web/web_canvas.h"

#include <GLES2/gl2.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

#include "platform/core/director.h"
#include "platform/core/log.h"
#include "platform/core/texture.h"
#include "platform/core/view.h"

namespace engine {
namespace {

constexpr std::uint32_t kUploadMagic = 0x57474c54;  // "WGLT"

// The context that owns every upload; textures released after the canvas is gone (static destruction,
// a canvas made again) must not touch a dead context.
EMSCRIPTEN_WEBGL_CONTEXT_HANDLE g_liveContext = 0;

struct Upload {
    std::uint32_t magic = kUploadMagic;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = 0;
    GLuint texture = 0;  // 0: the upload failed; remembered so it is reported once
};

void destroyUpload(void* handle) {
    auto* upload = static_cast<Upload*>(handle);
    if (!upload || upload->magic != kUploadMagic) return;
    if (upload->texture && upload->context == g_liveContext && g_liveContext) {
        emscripten_webgl_make_context_current(g_liveContext);
        glDeleteTextures(1, &upload->texture);
    }
    delete upload;
}

const char* kVertexShader = R"(
attribute vec2 aPos;
attribute vec2 aUv;
attribute vec4 aColor;
uniform vec2 uViewport;
varying vec2 vUv;
varying vec4 vColor;
void main() {
    vec2 clip = aPos / uViewport * 2.0 - 1.0;
    gl_Position = vec4(clip.x, -clip.y, 0.0, 1.0);
    vUv = aUv;
    vColor = aColor;
}
)";

// The texture holds premultiplied colour; the vertex colour is straight, so its alpha scales all four.
const char* kFragmentShader = R"(
precision mediump float;
uniform sampler2D uTexture;
varying vec2 vUv;
varying vec4 vColor;
void main() {
    vec4 t = texture2D(uTexture, vUv);
    gl_FragColor = vec4(t.rgb * vColor.rgb * vColor.a, t.a * vColor.a);
}
)";

GLuint compile(GLenum kind, const char* source) {
    GLuint shader = glCreateShader(kind);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char info[512] = {};
        glGetShaderInfoLog(shader, sizeof info - 1, nullptr, info);
        log::warn("web canvas: shader does not compile: %s", info);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// The part of the picture a texture keeps, in pixels from its top-left corner: the whole picture, or the
// trimmed box when the texture drops its transparent borders.
struct Kept {
    int x = 0, y = 0, width = 0, height = 0;
};

template <class T>
Kept keptPart(const T& texture) {
    if constexpr (requires { texture.storedBox(); }) {
        const auto box = texture.storedBox();
        return Kept{box.x, box.y, box.width, box.height};
    } else {
        return Kept{0, 0, texture.width(), texture.height()};
    }
}

std::vector<std::uint8_t> premultiplied(const Texture& texture) {
    std::vector<std::uint8_t> out = texture.pixels();
    for (std::size_t i = 0; i + 3 < out.size(); i += 4) {
        const unsigned a = out[i + 3];
        if (a == 255) continue;
        for (int k = 0; k < 3; ++k) out[i + k] = std::uint8_t((out[i + k] * a + 127) / 255);
    }
    return out;
}

}  // namespace

WebCanvas::WebCanvas(const std::string& selector) {
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.alpha = false;
    attrs.depth = false;
    attrs.stencil = false;
    attrs.antialias = false;
    attrs.premultipliedAlpha = true;
    // Kept so that a screenshot or a test reading the canvas sees the last frame.
    attrs.preserveDrawingBuffer = true;
    attrs.majorVersion = 1;
    attrs.minorVersion = 0;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context = emscripten_webgl_create_context(selector.c_str(), &attrs);
    if (context <= 0) {
        log::warn("web canvas: no WebGL context for %s (error %d); nothing will be drawn", selector.c_str(),
                  int(context));
        return;
    }
    emscripten_webgl_make_context_current(context);

    GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
    GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (!vs || !fs) {
        emscripten_webgl_destroy_context(context);
        return;
    }
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    glBindAttribLocation(program_, 0, "aPos");
    glBindAttribLocation(program_, 1, "aUv");
    glBindAttribLocation(program_, 2, "aColor");
    glLinkProgram(program_);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &linked);
    if (!linked) {
        log::warn("web canvas: the shader program does not link");
        emscripten_webgl_destroy_context(context);
        program_ = 0;
        return;
    }
    glUseProgram(program_);
    uViewport_ = glGetUniformLocation(program_, "uViewport");
    uSampler_ = glGetUniformLocation(program_, "uTexture");
    glUniform1i(uSampler_, 0);

    glGenBuffers(1, &buffer_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), (void*)offsetof(GpuVertex, x));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), (void*)offsetof(GpuVertex, u));
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GpuVertex), (void*)offsetof(GpuVertex, r));

    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glActiveTexture(GL_TEXTURE0);
    context_ = int(context);
    g_liveContext = context;
    int w = 0, h = 0;
    emscripten_get_canvas_element_size(selector.c_str(), &w, &h);
    setBufferSize(w, h);
}

WebCanvas::~WebCanvas() {
    if (Director::isAlive() && Director::instance().canvas() == this) Director::instance().setCanvas(nullptr);
    if (context_) {
        if (g_liveContext == EMSCRIPTEN_WEBGL_CONTEXT_HANDLE(context_)) g_liveContext = 0;
        emscripten_webgl_destroy_context(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE(context_));
    }
}

void WebCanvas::setBufferSize(int widthPixels, int heightPixels) {
    bufferW_ = std::max(0, widthPixels);
    bufferH_ = std::max(0, heightPixels);
}

void WebCanvas::updateMapping() {
    // The view lays out in CSS pixels; the drawing buffer has the device's pixels.
    toPixels_ = GLView::pointsToOutput(Director::instance().view(), bufferW_, bufferH_);
}

void WebCanvas::beginFrame() {
    const long frames = stats_.frames + 1;
    stats_ = Stats{};
    stats_.frames = frames;
    updateMapping();
    if (!context_) return;
    emscripten_webgl_make_context_current(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE(context_));
    glViewport(0, 0, bufferW_, bufferH_);
    glUseProgram(program_);
    glUniform2f(uViewport_, float(std::max(1, bufferW_)), float(std::max(1, bufferH_)));
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    blend_ = -1;
}

void WebCanvas::endFrame() {
    if (context_) glFlush();
}

Rect WebCanvas::visibleRect() const {
    if (Director::instance().view()) {
        const Vec2 o = Director::instance().visibleOrigin();
        const Size s = Director::instance().visibleSize();
        return Rect(o.x, o.y, s.width, s.height);
    }
    return Rect(0, 0, float(bufferW_), float(bufferH_));
}

bool WebCanvas::offOutput(float minX, float maxX, float minY, float maxY) const {
    // NaN coordinates (a degenerate transform) fail every comparison and count as off screen.
    return !(maxX > 0.0f && minX < float(bufferW_) && maxY > 0.0f && minY < float(bufferH_));
}

void WebCanvas::setBlend(BlendMode mode) {
    const int wanted = int(mode);
    if (blend_ == wanted) return;
    blend_ = wanted;
    if (mode == BlendMode::kAdditive) {
        glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
    } else {
        glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
}

unsigned WebCanvas::textureFor(const Texture& texture) {
    auto* upload = static_cast<Upload*>(texture.backendHandle());
    if (upload) {
        if (upload->magic != kUploadMagic) return 0;
        if (upload->context == EMSCRIPTEN_WEBGL_CONTEXT_HANDLE(context_)) return upload->texture;
        // Made for a context that has gone: upload again into this one.
        upload->context = EMSCRIPTEN_WEBGL_CONTEXT_HANDLE(context_);
        upload->texture = 0;
    } else {
        upload = new Upload();
        upload->context = EMSCRIPTEN_WEBGL_CONTEXT_HANDLE(context_);
        texture.setBackendHandle(upload, &destroyUpload);
    }
    const Kept kept = keptPart(texture);
    const int w = kept.width, h = kept.height;
    if (w <= 0 || h <= 0 || texture.pixels().size() < std::size_t(w) * h * 4) {
        log::warn("texture %s has no pixels to draw (%d x %d)", texture.name().c_str(), w, h);
        return 0;
    }
    GLint maxSide = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
    if (maxSide > 0 && (w > maxSide || h > maxSide)) {
        log::warn("cannot upload texture %s (%d x %d): larger than %d pixels", texture.name().c_str(), w, h,
                  int(maxSide));
        return 0;
    }
    const std::vector<std::uint8_t> pixels = premultiplied(texture);
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    // Pictures of any size: no mipmaps, edges clamped (what WebGL 1 allows for them).
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    upload->texture = id;
    ++stats_.uploads;
    return id;
}

void WebCanvas::submit(unsigned texture, const GpuVertex* vertices, int vertexCount) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(GpuVertex) * std::size_t(vertexCount)), vertices,
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, vertexCount);
}

void WebCanvas::drawQuad(const Texture& texture, const Vec2 corners[4], Color4 tint) {
    if (!context_ || tint.a == 0) return;
    Vec2 p[4];
    float minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
    for (int i = 0; i < 4; ++i) {
        p[i] = toPixels_.apply(corners[i]);
        minX = std::min(minX, p[i].x);
        maxX = std::max(maxX, p[i].x);
        minY = std::min(minY, p[i].y);
        maxY = std::max(maxY, p[i].y);
    }
    if (offOutput(minX, maxX, minY, maxY)) {
        ++stats_.culled;
        return;
    }
    const GLuint id = textureFor(texture);
    if (!id) return;
    // Corners come bottom-left, bottom-right, top-right, top-left of the picture; its first row is its top.
    // A trimmed texture covers only its kept box of the picture: the quad shrinks to that box.
    const Kept kept = keptPart(texture);
    if (texture.width() > 0 && texture.height() > 0 &&
        (kept.x != 0 || kept.y != 0 || kept.width != texture.width() || kept.height != texture.height())) {
        const Vec2 tl = p[3], across = p[2] - p[3], down = p[0] - p[3];
        auto at = [&](float u, float v) { return tl + across * u + down * v; };
        const float u0 = float(kept.x) / float(texture.width());
        const float u1 = float(kept.x + kept.width) / float(texture.width());
        const float v0 = float(kept.y) / float(texture.height());
        const float v1 = float(kept.y + kept.height) / float(texture.height());
        p[0] = at(u0, v1);
        p[1] = at(u1, v1);
        p[2] = at(u1, v0);
        p[3] = at(u0, v0);
    }
    static constexpr float kU[4] = {0, 1, 1, 0};
    static constexpr float kV[4] = {1, 1, 0, 0};
    static constexpr int kOrder[6] = {0, 1, 2, 0, 2, 3};
    GpuVertex v[6];
    for (int i = 0; i < 6; ++i) {
        const int k = kOrder[i];
        v[i] = GpuVertex{p[k].x, p[k].y, kU[k], kV[k], tint.r, tint.g, tint.b, tint.a};
    }
    setBlend(BlendMode::kAlpha);
    submit(id, v, 6);
    ++stats_.quads;
}

void WebCanvas::drawTriangles(const Texture* texture, const Vertex* vertices, int vertexCount,
                              const int* indices, int indexCount, BlendMode blend) {
    if (!context_ || !vertices || vertexCount <= 0) return;
    if (indices) {
        if (indexCount <= 0 || indexCount % 3 != 0) return;
        for (int i = 0; i < indexCount; ++i) {
            if (indices[i] < 0 || indices[i] >= vertexCount) {
                log::warn("triangle batch refers to vertex %d of %d; not drawn", indices[i], vertexCount);
                return;
            }
        }
    } else if (vertexCount % 3 != 0) {
        return;
    }
    // Drawn unindexed: batches of any length, with no 16-bit index limit of WebGL 1.
    const int count = indices ? indexCount : vertexCount;
    scratch_.resize(std::size_t(count));
    float minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
    for (int i = 0; i < count; ++i) {
        const Vertex& s = vertices[indices ? indices[i] : i];
        const Vec2 p = toPixels_.apply(s.position);
        scratch_[std::size_t(i)] =
            GpuVertex{p.x, p.y, s.uv.x, s.uv.y, s.color.r, s.color.g, s.color.b, s.color.a};
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    if (offOutput(minX, maxX, minY, maxY)) {
        ++stats_.culled;
        return;
    }
    GLuint id = white_;
    if (texture) {
        id = textureFor(*texture);
        if (!id) return;
        // Coordinates are over the whole picture; a trimmed texture holds its kept box only. Outside the
        // box the picture is transparent, and so is the clamped edge of the box.
        const Kept kept = keptPart(*texture);
        const float w = float(texture->width()), h = float(texture->height());
        if (w > 0 && h > 0 && kept.width > 0 && kept.height > 0 &&
            (kept.x != 0 || kept.y != 0 || float(kept.width) != w || float(kept.height) != h)) {
            for (GpuVertex& g : scratch_) {
                g.u = (g.u * w - float(kept.x)) / float(kept.width);
                g.v = (g.v * h - float(kept.y)) / float(kept.height);
            }
        }
    }
    setBlend(blend);
    submit(id, scratch_.data(), count);
    ++stats_.batches;
}

void WebCanvas::fill(Color4 color) {
    if (!context_ || color.a == 0) return;
    const float w = float(bufferW_), h = float(bufferH_);
    const GpuVertex v[6] = {
        {0, 0, 0, 0, color.r, color.g, color.b, color.a}, {w, 0, 0, 0, color.r, color.g, color.b, color.a},
        {w, h, 0, 0, color.r, color.g, color.b, color.a}, {0, 0, 0, 0, color.r, color.g, color.b, color.a},
        {w, h, 0, 0, color.r, color.g, color.b, color.a}, {0, h, 0, 0, color.r, color.g, color.b, color.a}};
    setBlend(BlendMode::kAlpha);
    submit(white_, v, 6);
    ++stats_.fills;
}

}  // namespace engine

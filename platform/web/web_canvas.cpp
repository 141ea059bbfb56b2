/*
 * Turns the scene's quads, triangle batches and fills into WebGL triangles, one draw call for each
 * shape that is drawn. Quads and batches have their points mapped to buffer pixels, are culled by
 * bounding box, and get their texture uploaded on first use before submit draws them; a fill
 * covers the buffer directly. beginFrame has to come before the draws, because it makes the
 * context current and sets the mapping, viewport and viewport uniform they rely on. All draws
 * share one shader program, one vertex buffer and a remembered blend mode. Without a context the
 * draw calls return early.
 */
#include "platform/web/web_canvas.h"

#include <GLES2/gl2.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/core/director.h"
#include "platform/core/log.h"
#include "platform/core/texture.h"
#include "platform/core/view.h"

namespace engine {

// What this canvas keeps of one texture: its WebGL texture in the canvas's context. Made and destroyed
// while that context lives (the canvas clears its uploads before it lets the context go).
struct WebCanvas::Upload : DeviceTexture {
    explicit Upload(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context) : context(context) {}
    ~Upload() override {
        if (!texture) return;
        // Texture names belong to a context, and another one may be current when the texture dies;
        // deleting there could hit an unrelated texture.
        emscripten_webgl_make_context_current(context);
        glDeleteTextures(1, &texture);
    }
    // The context's copy, RGBA8 without mipmaps.
    std::size_t bytes() const override { return texture ? std::size_t(w) * std::size_t(h) * 4 : 0; }
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context;
    // Size of the uploaded box, filled in by textureFor and needed by bytes().
    int w = 0, h = 0;
    bool tried = false;
    GLuint texture = 0;  // 0 once tried: the upload failed; remembered so it is reported once
};

namespace {

// Positions arrive in buffer pixels with the origin at the top left. In an 800 x 600 viewport (0,
// 0) becomes clip (-1, 1) and (800, 600) becomes (1, -1); negating y does the flip.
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
        // Zeroed and read one byte short, so the text is terminated whatever the driver writes.
        char info[512] = {};
        glGetShaderInfoLog(shader, sizeof info - 1, nullptr, info);
        log::warn("web canvas: shader does not compile: %s", info);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

std::vector<std::uint8_t> premultiplied(const Texture& texture) {
    std::vector<std::uint8_t> out = toByteVector(texture.pixels());
    for (std::size_t i = 0; i + 3 < out.size(); i += 4) {
        const unsigned a = out[i + 3];
        if (a == 255) continue;
        // Adding 127 rounds to nearest: 201 at alpha 128 gives 25855 / 255 = 101, where plain
        // truncation would give 100. Alpha itself is left as it is, and at alpha 0 the colour
        // becomes 0.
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
    // Returning here leaves context_ at 0, which is what ok() and the drawing methods test.
    if (context <= 0) {
        log::warn("web canvas: no WebGL context for %s (error %d); nothing will be drawn", selector.c_str(),
                  int(context));
        return;
    }
    emscripten_webgl_make_context_current(context);
    if (!buildProgram()) {
        emscripten_webgl_destroy_context(context);
        return;
    }
    makeBuffers();
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glActiveTexture(GL_TEXTURE0);
    // Set only once the program and buffers exist, so a nonzero context_ means that all of them
    // can be used.
    context_ = int(context);
    int w = 0, h = 0;
    // This reads the canvas element's own width and height, the drawing buffer's size, not its CSS
    // size.
    emscripten_get_canvas_element_size(selector.c_str(), &w, &h);
    setBufferSize(w, h);
}

bool WebCanvas::buildProgram() {
    GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
    GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (!vs || !fs) return false;
    program_ = glCreateProgram();
    glAttachShader(program_, vs);
    glAttachShader(program_, fs);
    // Locations have to be bound before linking to take effect; makeBuffers relies on 0, 1 and 2
    // for position, texture coordinate and colour.
    glBindAttribLocation(program_, 0, "aPos");
    glBindAttribLocation(program_, 1, "aUv");
    glBindAttribLocation(program_, 2, "aColor");
    glLinkProgram(program_);
    // An attached shader is only marked for deletion and lives as long as the program holds it.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint linked = 0;
    glGetProgramiv(program_, GL_LINK_STATUS, &linked);
    if (!linked) {
        log::warn("web canvas: the shader program does not link");
        program_ = 0;
        return false;
    }
    glUseProgram(program_);
    uViewport_ = glGetUniformLocation(program_, "uViewport");
    uSampler_ = glGetUniformLocation(program_, "uTexture");
    // Texture unit 0 is the one the constructor makes active, so a plain glBindTexture is enough
    // to choose what is drawn. The program has to be in use before a uniform can be set.
    glUniform1i(uSampler_, 0);
    return true;
}

void WebCanvas::makeBuffers() {
    glGenBuffers(1, &buffer_);
    // glVertexAttribPointer records the buffer bound at that moment, so binding comes first. As
    // submit refills this same buffer, the layout is set once and stays valid.
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), (void*)offsetof(GpuVertex, x));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(GpuVertex), (void*)offsetof(GpuVertex, u));
    // GL_TRUE scales the bytes to 0..1, so 255 reaches the shader as 1.0.
    glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GpuVertex), (void*)offsetof(GpuVertex, r));

    // One white pixel lets untextured shapes use the same shader: white times the vertex colour is
    // the vertex colour.
    const std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    // The default minifying filter expects mipmaps, and without them the texture would sample as
    // black.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

WebCanvas::~WebCanvas() {
    // Otherwise the director would keep a pointer to a destroyed canvas.
    if (Director::isAlive() && Director::instance().canvas() == this) Director::instance().setCanvas(nullptr);
    // The uploads go while their context is still there.
    uploads_.clear();
    if (context_) emscripten_webgl_destroy_context(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE(context_));
}

void WebCanvas::setBufferSize(int widthPixels, int heightPixels) {
    // Only the numbers are kept here; the viewport and mapping follow at the next beginFrame.
    bufferW_ = std::max(0, widthPixels);
    bufferH_ = std::max(0, heightPixels);
}

void WebCanvas::updateMapping() {
    // The view lays out in CSS pixels; the drawing buffer has the device's pixels.
    toPixels_ = GLView::pointsToOutput(Director::instance().view(), bufferW_, bufferH_);
}

void WebCanvas::beginFrame() {
    // The frame count runs on, while the other counters start again from zero each frame.
    const long frames = stats_.frames + 1;
    stats_ = Stats{};
    stats_.frames = frames;
    // Done before the context test, so toPixels() is up to date even when nothing can be drawn.
    updateMapping();
    if (!context_) return;
    emscripten_webgl_make_context_current(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE(context_));
    glViewport(0, 0, bufferW_, bufferH_);
    glUseProgram(program_);
    // At least 1, because the vertex shader divides by the viewport.
    glUniform2f(uViewport_, float(std::max(1, bufferW_)), float(std::max(1, bufferH_)));
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Marks the blend state as unknown, so the first draw of the frame sets it.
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

// A box that merely touches an edge, say with maxX at 0, counts as off. Because only the bounding
// box is tested, a rotated shape near a corner can pass and still show nothing.
bool WebCanvas::offOutput(float minX, float maxX, float minY, float maxY) const {
    // NaN coordinates (a degenerate transform) fail every comparison and count as off screen.
    return !(maxX > 0.0f && minX < float(bufferW_) && maxY > 0.0f && minY < float(bufferH_));
}

void WebCanvas::setBlend(BlendMode mode) {
    const int wanted = int(mode);
    if (blend_ == wanted) return;
    blend_ = wanted;
    if (mode == BlendMode::kAdditive) {
        // The shader has already weighted the colour by alpha, so the source factor is one. The
        // last two factors keep the destination's alpha.
        glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
    } else {
        // Premultiplied source over: white at alpha 0.5 arrives as 0.5, and over 0.8 it gives 0.5
        // + 0.8 * 0.5 = 0.9.
        glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
}

unsigned WebCanvas::textureFor(const Texture& texture) {
    Upload* u = uploads_.find(texture);
    if (!u) u = uploads_.add(texture, std::make_unique<Upload>(EMSCRIPTEN_WEBGL_CONTEXT_HANDLE(context_)));
    if (!u->tried) {
        // Set whatever the outcome, so a failed upload is neither repeated nor logged again. The
        // pixels are released last, since upload reads them.
        u->tried = true;
        u->texture = upload(texture);
        u->w = texture.storedBox().width;
        u->h = texture.storedBox().height;
        texture.releasePixels();
    }
    return u->texture;
}

unsigned WebCanvas::upload(const Texture& texture) {
    const Texture::Box& kept = texture.storedBox();
    const int w = kept.width, h = kept.height;
    // glTexImage2D reads w * h * 4 bytes without knowing the vector's length, so a short one must
    // stop here. The cast comes first so that the product is not computed in int.
    if (w <= 0 || h <= 0 || texture.pixels().size() < std::size_t(w) * h * 4) {
        log::warn("texture %s has no pixels to draw (%d x %d)", texture.name().c_str(), w, h);
        return 0;
    }
    GLint maxSide = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
    // A limit of 0 means the query gave no answer, and the size test is skipped.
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
    ++stats_.uploads;
    return id;
}

void WebCanvas::submit(unsigned texture, const GpuVertex* vertices, int vertexCount) {
    glBindTexture(GL_TEXTURE_2D, texture);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    // The buffer's contents are replaced and the vertices copied, so callers may reuse their array
    // right away.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(sizeof(GpuVertex) * std::size_t(vertexCount)), vertices,
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, vertexCount);
}

void WebCanvas::drawQuad(const Texture& texture, const Vec2 corners[4], Color4 tint) {
    if (!context_ || tint.a == 0) return;
    Vec2 p[4];
    // std::min and std::max keep their first argument when the second is NaN. If all the x values
    // are NaN, maxX stays at minus infinity and offOutput rejects the shape.
    float minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
    for (int i = 0; i < 4; ++i) {
        p[i] = toPixels_.apply(corners[i]);
        minX = std::min(minX, p[i].x);
        maxX = std::max(maxX, p[i].x);
        minY = std::min(minY, p[i].y);
        maxY = std::max(maxY, p[i].y);
    }
    // Tested before textureFor, so a picture that is off screen is not uploaded.
    if (offOutput(minX, maxX, minY, maxY)) {
        ++stats_.culled;
        return;
    }
    const GLuint id = textureFor(texture);
    if (!id) return;
    // Corners come bottom-left, bottom-right, top-right, top-left of the picture; its first row is its top.
    // A trimmed texture covers only its kept box of the picture: the quad shrinks to that box.
    const Texture::Box& kept = texture.storedBox();
    if (texture.width() > 0 && texture.height() > 0 &&
        (kept.x != 0 || kept.y != 0 || kept.width != texture.width() || kept.height != texture.height())) {
        // Copies of the top-left corner and the two edges, taken before p is overwritten. Working
        // along the edges keeps the trim right for rotated or skewed quads; p[1] is not read, so
        // the quad is taken to be a parallelogram.
        const Vec2 tl = p[3], across = p[2] - p[3], down = p[0] - p[3];
        auto at = [&](float u, float v) { return tl + across * u + down * v; };
        // A picture 100 wide that keeps 50 columns from x 20 gives u0 = 0.2 and u1 = 0.7, so the
        // quad covers that stretch of its width.
        const float u0 = float(kept.x) / float(texture.width());
        const float u1 = float(kept.x + kept.width) / float(texture.width());
        const float v0 = float(kept.y) / float(texture.height());
        const float v1 = float(kept.y + kept.height) / float(texture.height());
        p[0] = at(u0, v1);
        p[1] = at(u1, v1);
        p[2] = at(u1, v0);
        p[3] = at(u0, v0);
    }
    // Texture coordinates per corner, with v 1 at the bottom because row 0 is the top. They span
    // the full 0..1 even when trimmed, as the upload holds just the kept box.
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
    if (!context_ || !isDrawableBatch(vertices, vertexCount, indices, indexCount)) return;
    // Drawn unindexed: batches of any length, with no 16-bit index limit of WebGL 1.
    const int count = indices ? indexCount : vertexCount;
    // The vector is a member so that its memory is reused from batch to batch.
    scratch_.resize(std::size_t(count));
    float minX = INFINITY, maxX = -INFINITY, minY = INFINITY, maxY = -INFINITY;
    for (int i = 0; i < count; ++i) {
        // Indices are expanded here: a rectangle of 4 vertices and 6 indices becomes 6 entries in
        // scratch_.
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
        const Texture::Box& kept = texture->storedBox();
        const float w = float(texture->width()), h = float(texture->height());
        if (w > 0 && h > 0 && kept.width > 0 && kept.height > 0 &&
            (kept.x != 0 || kept.y != 0 || float(kept.width) != w || float(kept.height) != h)) {
            for (GpuVertex& g : scratch_) {
                // With a width of 100, kept.x 20 and kept.width 50, u 0.2 becomes 0 and 0.7
                // becomes 1, while 0.1 becomes -0.2 and is clamped to the edge.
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
    // Two triangles given straight in buffer pixels, so the view's mapping does not apply. The
    // colour is blended, so a translucent one tints what is already drawn.
    const GpuVertex v[6] = {
        {0, 0, 0, 0, color.r, color.g, color.b, color.a}, {w, 0, 0, 0, color.r, color.g, color.b, color.a},
        {w, h, 0, 0, color.r, color.g, color.b, color.a}, {0, 0, 0, 0, color.r, color.g, color.b, color.a},
        {w, h, 0, 0, color.r, color.g, color.b, color.a}, {0, h, 0, 0, color.r, color.g, color.b, color.a}};
    setBlend(BlendMode::kAlpha);
    submit(white_, v, 6);
    ++stats_.fills;
}

}  // namespace engine

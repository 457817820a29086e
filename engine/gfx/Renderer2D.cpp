/*
 * Gathers coloured, textured triangles in one CPU vertex list and sends them to GL in batches that
 * share a texture. The draw methods turn shapes into vertices, and Flush uploads and draws
 * whatever is pending. A change of texture, clip or shader flushes first, so things are painted in
 * the order of the calls. Drawing works only between Begin, which sets the GL state and units, and
 * End, which sends the last batch.
 */
#include "engine/gfx/Renderer2D.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>

#include <glm/common.hpp>
#include <glm/gtc/constants.hpp>

namespace tw {
namespace {

// uScale is 2 / logicalSize, which maps drawing units to clip space, with y flipped because GL's
// points up. With a logical size of 800x600, the point (200, 150) becomes (200 * 2/800 - 1, 1 -
// 150 * 2/600) = (-0.5, 0.5).
const char* kVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScale;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = vec4(aPosition.x * uScale.x - 1.0, 1.0 - aPosition.y * uScale.y, 0.0, 1.0);
}
)";

// Serves rectangles, images and text alike: a plain rectangle samples a white texel, which leaves
// just the vertex colour.
const char* kFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = texture(uTexture, vUv) * vColor;
}
)";

// A picture copied as it is, for the offscreen world drawn into the window: nothing but the
// texture read, which a software rasteriser runs as a plain copy or stretch.
const char* kCopyFragment = R"(
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 fragColor;
void main() {
    fragColor = texture(uTexture, vUv);
}
)";

// Adding 0.5 before the cast rounds to nearest, so 0.5 gives 128; the clamp keeps out-of-range
// colours from wrapping.
uint8_t ToByte(float v) {
    return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}

// Point on the rectangle's border in the direction `angle` (clockwise from up, y down).
glm::vec2 BorderPoint(glm::vec2 centre, glm::vec2 half, float angle, bool reverse) {
    glm::vec2 d(std::sin(angle), -std::cos(angle));
    if (reverse) d.x = -d.x;
    // Dividing by the larger ratio stretches the direction until it first meets a side. With half
    // = (50, 20) and 45 degrees, d is (0.707, -0.707), reach is 0.707 / 20, and the result is
    // centre + (20, -20), on the top edge.
    const float reach = std::max(std::abs(d.x) / half.x, std::abs(d.y) / half.y);
    return centre + d / reach;
}

}  // namespace

Renderer2D::Renderer2D(const GlContext& context, const FontAtlas& font)
    : gl_(context.Gl()),
      font_(font),
      shader_(std::make_unique<ShaderProgram>(context, kVertex, kFragment)),
      copy_(std::make_unique<ShaderProgram>(context, kVertex, kCopyFragment)) {
    // Locations belong to one program, so the copy shader needs its own pair although the names
    // match.
    uScale_ = shader_->Uniform("uScale");
    uTexture_ = shader_->Uniform("uTexture");
    uCopyScale_ = copy_->Uniform("uScale");
    uCopyTexture_ = copy_->Uniform("uTexture");
    white_ = Texture::FromImage(gl_, Image(1, 1, {255, 255, 255, 255}), TextureFilter::Nearest);
    // Without a built font atlas_ stays invalid and DrawText returns early, while rectangles and
    // images still work.
    if (font_.IsBuilt())
        atlas_ = Texture::FromCoverage(gl_, font_.Width(), font_.Height(), font_.Coverage(),
                                       TextureFilter::Mipmapped);

    gl_.GenVertexArrays(1, &vao_);
    gl_.GenBuffers(1, &vbo_);
    // The vertex array remembers the attribute layout and the buffer it reads from, so Flush
    // doesn't have to describe the vertices again.
    gl_.BindVertexArray(vao_);
    gl_.BindBuffer(GL_ARRAY_BUFFER, vbo_);
    const GLsizei stride = sizeof(Vertex);
    gl_.EnableVertexAttribArray(0);
    gl_.VertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>(offsetof(Vertex, x)));
    gl_.EnableVertexAttribArray(1);
    gl_.VertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride,
                            reinterpret_cast<const void*>(offsetof(Vertex, u)));
    gl_.EnableVertexAttribArray(2);
    // GL_TRUE makes GL scale the bytes 0..255 to 0..1 for the shader.
    gl_.VertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride,
                            reinterpret_cast<const void*>(offsetof(Vertex, color)));
    gl_.BindVertexArray(0);
    gl_.BindBuffer(GL_ARRAY_BUFFER, 0);
}

Renderer2D::~Renderer2D() {
    if (vbo_) gl_.DeleteBuffers(1, &vbo_);
    if (vao_) gl_.DeleteVertexArrays(1, &vao_);
}

void Renderer2D::Begin(glm::ivec2 pixelSize, glm::vec2 logicalSize, const RenderTarget* target) {
    pixelSize_ = target ? target->Size() : pixelSize;
    // At least one pixel each way, so the fallback below can't yield a zero logical size, which
    // later divisions use.
    pixelSize_ = glm::max(pixelSize_, glm::ivec2(1));
    logicalSize_ = glm::vec2(logicalSize.x > 0.0f ? logicalSize.x : static_cast<float>(pixelSize_.x),
                             logicalSize.y > 0.0f ? logicalSize.y : static_cast<float>(pixelSize_.y));
    drawCalls_ = 0;
    vertices_.clear();
    texture_ = 0;
    // With an invalid shader the target and GL state are still set up, but the draw methods return
    // at once until a later Begin.
    active_ = shader_->IsValid();
    RenderTarget::Bind(gl_, target, pixelSize_);
    gl_.Disable(GL_DEPTH_TEST);
    gl_.Disable(GL_CULL_FACE);
    gl_.Disable(GL_SCISSOR_TEST);
    // The UI leaves the depth buffer untouched; End turns depth writes on again.
    gl_.DepthMask(GL_FALSE);
    gl_.Enable(GL_BLEND);
    // Alpha has its own factors so that coverage adds up in an offscreen target: 0.5 over 0.5
    // gives 0.5 + 0.5 * 0.5 = 0.75, where the colour factors would give 0.5.
    gl_.BlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    if (!active_) return;
    shader_->Use();
    gl_.Uniform2f(uScale_, 2.0f / logicalSize_.x, 2.0f / logicalSize_.y);
    gl_.Uniform1i(uTexture_, 0);
    // Flush binds its texture to whichever unit is active, and the sampler reads unit 0.
    gl_.ActiveTexture(GL_TEXTURE0);
}

void Renderer2D::SetClip(const std::optional<ScreenRect>& clip) {
    // The scissor test acts when GL draws, so vertices queued under the old clip must go out
    // before it changes.
    Flush();
    if (!clip) {
        gl_.Disable(GL_SCISSOR_TEST);
        return;
    }
    // Clips arrive in logical units but GL wants pixels. Rounding outwards keeps partly covered
    // pixels: at scale 1.5, x = 5 with width 5 spans 7.5 to 15 and becomes 7 to 15. Negative sizes
    // count as zero, which clips everything away.
    const glm::vec2 scale = glm::vec2(pixelSize_) / logicalSize_;
    const float x0 = std::floor(clip->x * scale.x);
    const float x1 = std::ceil((clip->x + std::max(clip->width, 0.0f)) * scale.x);
    const float y0 = std::floor(clip->y * scale.y);
    // On a target 600 pixels high, a clip ending at y1 = 60 starts at scissor row 540.
    const float y1 = std::ceil((clip->y + std::max(clip->height, 0.0f)) * scale.y);
    gl_.Enable(GL_SCISSOR_TEST);
    // GL counts scissor rows from the bottom.
    gl_.Scissor(static_cast<GLint>(x0), static_cast<GLint>(static_cast<float>(pixelSize_.y) - y1),
                static_cast<GLsizei>(std::max(x1 - x0, 0.0f)), static_cast<GLsizei>(std::max(y1 - y0, 0.0f)));
}

void Renderer2D::DrawRect(const ScreenRect& rect, const glm::vec4& color, float cornerRadius,
                          const Fill& fill) {
    if (!active_ || !white_.IsValid()) return;
    if (cornerRadius > 0.0f && fill.mode == FillMode::Full) {
        // EmitRounded just pushes vertices, so the white texture has to be selected here; Emit
        // selects its own.
        UseTexture(white_.Id());
        EmitRounded(rect, color, cornerRadius);
        return;
    }
    // Every corner samples the middle of the single white texel.
    Emit(white_.Id(), rect, {0.5f, 0.5f, 0.5f, 0.5f}, color, fill);
}

void Renderer2D::DrawImage(const Texture& texture, const ScreenRect& rect, const glm::vec4& tint,
                           const Fill& fill, const glm::vec4& uv) {
    if (!active_ || !texture.IsValid()) return;
    glm::vec4 coords = uv;
    // Mirrors v for a texture whose rows start at the bottom; a part from 0.25 to 0.5 is read from
    // 0.75 to 0.5.
    if (texture.BottomUp()) coords = {uv.x, 1.0f - uv.y, uv.z, 1.0f - uv.w};
    Emit(texture.Id(), rect, coords, tint, fill);
}

void Renderer2D::DrawCopy(const Texture& texture, const ScreenRect& rect) {
    if (!active_ || !texture.IsValid() || !copy_->IsValid()) return;
    // Sends earlier shapes with the normal shader and blending. Emit then only queues the quad,
    // since the list is empty, so the copy program can be put in place before the second Flush
    // draws it. Blending and the normal shader must come back afterwards, because later batches
    // assume the state left by Begin.
    Flush();
    const glm::vec4 uv =
        texture.BottomUp() ? glm::vec4(0.0f, 1.0f, 1.0f, 0.0f) : glm::vec4(0.0f, 0.0f, 1.0f, 1.0f);
    Emit(texture.Id(), rect, uv, glm::vec4(1.0f), {});
    copy_->Use();
    gl_.Uniform2f(uCopyScale_, 2.0f / logicalSize_.x, 2.0f / logicalSize_.y);
    gl_.Uniform1i(uCopyTexture_, 0);
    gl_.Disable(GL_BLEND);
    Flush();
    gl_.Enable(GL_BLEND);
    shader_->Use();
}

void Renderer2D::DrawText(std::string_view utf8, glm::vec2 anchor, const TextStyle& style) {
    // Written as a negation so that a NaN size is refused as well.
    if (!active_ || !atlas_.IsValid() || utf8.empty() || !(style.size > 0.0f)) return;
    // Glyph offsets, sizes and advances are in pixels of the baked size; a style size half of that
    // gives a scale of 0.5.
    const float scale = style.size / static_cast<float>(font_.BakeSize());
    const float lineHeight = font_.LineHeight(style.size);
    const auto lines = FontAtlas::SplitLines(utf8);
    const float blockHeight = lineHeight * static_cast<float>(lines.size());
    float top = anchor.y;
    if (style.valign == TextVAlign::Middle) top -= blockHeight * 0.5f;
    if (style.valign == TextVAlign::Bottom) top -= blockHeight;

    // An outline as wide as the one baked with the font draws from the baked rings, one layer
    // for all eight stamps; any other is stamped.
    const float d = style.effectSize;
    // The baked rings fit if the width is within 1% of the text size. Their alpha is fixed and can
    // only be scaled down, because vertex colours stop at 1, so a stronger outline has to be
    // stamped.
    const bool baked = style.effect == TextEffect::Outline &&
                       std::abs(d - FontAtlas::kOutlineWidth * style.size) <= 0.01f * style.size &&
                       style.effectColor.a <= FontAtlas::kOutlineAlpha + 1e-4f;

    struct Quad {
        ScreenRect rect;
        glm::vec4 uv;
    };
    // All glyphs are placed before any is drawn, so the whole effect lies beneath the whole text;
    // glyph by glyph, an outline would cover the letter before it.
    std::vector<Quad> quads, rings;
    const glm::vec2 atlasSize(font_.Width(), font_.Height());
    // Glyph rect holds x, y, width and height in atlas pixels: scaled it gives the size on screen,
    // divided by the atlas size the texture coordinates.
    const auto quadOf = [&](const Glyph& g, float pen, float y) {
        const ScreenRect r{pen + g.offset.x * scale, y + g.offset.y * scale, g.rect.z * scale,
                           g.rect.w * scale};
        const glm::vec4 uv(g.rect.x / atlasSize.x, g.rect.y / atlasSize.y,
                           (g.rect.x + g.rect.z) / atlasSize.x, (g.rect.y + g.rect.w) / atlasSize.y);
        return Quad{r, uv};
    };
    for (size_t l = 0; l < lines.size(); ++l) {
        // Each line is aligned by its own width, so centred lines of different lengths share a
        // middle.
        const float width = font_.LineWidth(lines[l], style.size, style.face);
        float pen = anchor.x;
        if (style.align == TextAlign::Centre) pen -= width * 0.5f;
        if (style.align == TextAlign::Right) pen -= width;
        const float y = top + lineHeight * static_cast<float>(l);
        for (uint32_t cp : lines[l]) {
            const Glyph& g = font_.Find(cp, style.face);
            // A glyph without area adds no quad but still moves the pen.
            if (g.rect.z > 0 && g.rect.w > 0) {
                quads.push_back(quadOf(g, pen, y));
                if (baked) rings.push_back(quadOf(font_.FindOutline(cp, style.face), pen, y));
            }
            pen += g.advance * scale;
        }
    }

    // Rings, stamps and letters all come from the atlas, so one text needs no texture change
    // between its layers.
    UseTexture(atlas_.Id());
    auto emitAll = [&](glm::vec2 shift, const glm::vec4& color) {
        for (const Quad& q : quads) {
            const ScreenRect r{q.rect.x + shift.x, q.rect.y + shift.y, q.rect.width, q.rect.height};
            Emit(atlas_.Id(), r, q.uv, color, {});
        }
    };
    if (baked) {
        // The rings hold the stamps' own alpha; a fainter outline scales it down.
        const glm::vec4 ring(style.effectColor.x, style.effectColor.y, style.effectColor.z,
                             style.effectColor.w / FontAtlas::kOutlineAlpha);
        for (const Quad& q : rings) Emit(atlas_.Id(), q.rect, q.uv, ring, {});
    } else if (style.effect == TextEffect::Shadow) {
        emitAll({d, d}, style.effectColor);
    } else if (style.effect == TextEffect::Outline) {
        // The diagonal stamps lie at the same distance as the straight ones: d = 2 gives 1.414
        // along each axis, a length of 2.
        const float k = d * 0.7071f;
        for (glm::vec2 shift : {glm::vec2(d, 0), glm::vec2(-d, 0), glm::vec2(0, d), glm::vec2(0, -d),
                                glm::vec2(k, k), glm::vec2(-k, k), glm::vec2(k, -k), glm::vec2(-k, -k)})
            emitAll(shift, style.effectColor);
    }
    emitAll({0.0f, 0.0f}, style.color);
}

void Renderer2D::End() {
    // Must run while active_ is still true, since Flush throws the vertices away otherwise.
    Flush();
    gl_.Disable(GL_SCISSOR_TEST);
    gl_.Disable(GL_BLEND);
    gl_.DepthMask(GL_TRUE);
    gl_.BindVertexArray(0);
    active_ = false;
}

void Renderer2D::UseTexture(unsigned id) {
    if (id != texture_) {
        // The pending vertices belong to the old texture, so they are drawn before texture_
        // changes.
        Flush();
        texture_ = id;
    }
}

void Renderer2D::Flush() {
    if (vertices_.empty() || !active_) {
        // Vertices left over while inactive are dropped, so they can't turn up in a later batch.
        vertices_.clear();
        return;
    }
    gl_.BindVertexArray(vao_);
    gl_.BindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Orphaning the buffer each batch lets the driver keep the previous one in flight.
    gl_.BufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)),
                   vertices_.data(), GL_STREAM_DRAW);
    gl_.BindTexture(GL_TEXTURE_2D, texture_);
    gl_.DrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices_.size()));
    vertices_.clear();
    ++drawCalls_;
}

void Renderer2D::PushVertex(glm::vec2 p, glm::vec2 uv, const glm::vec4& color) {
    vertices_.push_back(
        {p.x, p.y, uv.x, uv.y, {ToByte(color.x), ToByte(color.y), ToByte(color.z), ToByte(color.w)}});
}

void Renderer2D::Emit(unsigned texture, const ScreenRect& rect, const glm::vec4& uv, const glm::vec4& color,
                      const Fill& fill) {
    // The negated tests refuse NaN sizes as well as zero and negative ones, which also keeps uvAt
    // from dividing by zero.
    if (!(rect.width > 0.0f) || !(rect.height > 0.0f) || color.w <= 0.0f) return;
    // A NaN or infinite amount counts as empty, so a partial fill with one draws nothing; a full
    // fill ignores the amount.
    const float amount = std::isfinite(fill.amount) ? std::clamp(fill.amount, 0.0f, 1.0f) : 0.0f;
    if (fill.mode != FillMode::Full && amount <= 0.0f) return;
    UseTexture(texture);

    const glm::vec2 origin(rect.x, rect.y);
    const glm::vec2 size(rect.width, rect.height);
    // Texture coordinates follow the position, so a partial fill crops rather than squeezes.
    auto uvAt = [&](glm::vec2 p) {
        const glm::vec2 t = (p - origin) / size;
        return glm::vec2(uv.x + (uv.z - uv.x) * t.x, uv.y + (uv.w - uv.y) * t.y);
    };
    auto quad = [&](glm::vec2 a, glm::vec2 c) {
        // a is the top-left and c the bottom-right corner; the two triangles share the diagonal
        // between them.
        const glm::vec2 b(c.x, a.y), d(a.x, c.y);
        for (glm::vec2 p : {a, b, c, a, c, d}) PushVertex(p, uvAt(p), color);
    };

    const glm::vec2 end = origin + size;
    switch (fill.mode) {
        case FillMode::Full:
            quad(origin, end);
            break;
        case FillMode::Horizontal:
            if (fill.reverse)
                quad({end.x - size.x * amount, origin.y}, end);
            else
                quad(origin, {origin.x + size.x * amount, end.y});
            break;
        // Grows upwards from the bottom edge unless reversed: with height 100 and amount 0.25 the
        // quad covers y + 75 to y + 100.
        case FillMode::Vertical:
            if (fill.reverse)
                quad(origin, {end.x, origin.y + size.y * amount});
            else
                quad({origin.x, end.y - size.y * amount}, end);
            break;
        case FillMode::Radial: {
            const glm::vec2 half = size * 0.5f;
            const glm::vec2 centre = origin + half;
            // On a square, amount 0.25 sweeps 1.571 radians. The first corner, at 0.785, falls
            // inside, so the stops are 0, 0.785 and 1.571 and two triangles fill the upper right
            // quarter. Without the corner stop a single triangle would cut it off.
            const float sweep = amount * glm::two_pi<float>();
            // Break the sweep at the corners so every triangle lies along one side.
            std::vector<float> stops{0.0f};
            for (glm::vec2 corner :
                 {glm::vec2(1, -1), glm::vec2(1, 1), glm::vec2(-1, 1), glm::vec2(-1, -1)}) {
                // This argument order measures clockwise from up, as BorderPoint does; corners on
                // the left come out negative and are moved up by a full turn.
                float a = std::atan2(corner.x * half.x, -corner.y * half.y);
                if (a < 0.0f) a += glm::two_pi<float>();
                if (a < sweep) stops.push_back(a);
            }
            stops.push_back(sweep);
            std::sort(stops.begin(), stops.end());
            for (size_t i = 0; i + 1 < stops.size(); ++i) {
                if (stops[i + 1] - stops[i] <= 1e-6f) continue;
                // Reverse mirrors x alone, so the same stops serve both directions. The winding
                // flips with it, which doesn't matter as Begin turns culling off.
                const glm::vec2 p0 = BorderPoint(centre, half, stops[i], fill.reverse);
                const glm::vec2 p1 = BorderPoint(centre, half, stops[i + 1], fill.reverse);
                for (glm::vec2 p : {centre, p0, p1}) PushVertex(p, uvAt(p), color);
            }
            break;
        }
    }
}

void Renderer2D::EmitRounded(const ScreenRect& rect, const glm::vec4& color, float radius) {
    if (!(rect.width > 0.0f) || !(rect.height > 0.0f) || color.w <= 0.0f) return;
    // Capped at half the shorter side so that opposite corners can't overlap. A 100x20 rectangle
    // with radius 30 gets r = 10; then y1 equals y2 and the two side bands are skipped as empty.
    const float r = std::min(radius, 0.5f * std::min(rect.width, rect.height));
    constexpr int kSteps = 6;
    const glm::vec2 uv(0.5f, 0.5f);
    const float x0 = rect.x, x1 = rect.x + r, x2 = rect.x + rect.width - r, x3 = rect.x + rect.width;
    const float y0 = rect.y, y1 = rect.y + r, y2 = rect.y + rect.height - r, y3 = rect.y + rect.height;
    // The straight part as three upright rectangles (a rasteriser fills those far faster than the
    // long thin triangles of one fan over the whole shape), then the four corners as small fans.
    const auto band = [&](float left, float top, float right, float bottom) {
        if (!(right > left) || !(bottom > top)) return;
        const glm::vec2 a(left, top), b(right, top), c(right, bottom), d(left, bottom);
        for (glm::vec2 p : {a, b, c, a, c, d}) PushVertex(p, uv, color);
    };
    // The middle band runs the full height; the side bands fill only the space between the
    // corners, so nothing overlaps and a translucent colour stays even.
    band(x1, y0, x2, y3);
    band(x0, y1, x1, y2);
    band(x2, y1, x3, y2);
    // Upper right, lower right, lower left, upper left: the order has to match the quarter turn
    // that arcPoint derives from c.
    const std::array<glm::vec2, 4> arcCentres{glm::vec2(x2, y1), glm::vec2(x2, y2), glm::vec2(x1, y2),
                                              glm::vec2(x1, y1)};
    for (int c = 0; c < 4; ++c) {
        const glm::vec2 centre = arcCentres[static_cast<size_t>(c)];
        // Clockwise on screen, each corner from its upper (or leading) end.
        const auto arcPoint = [&](int s) {
            // Each step is 15 degrees. For c = 1 and s = 3 the angle is 90 * 1.5 = 135 degrees,
            // which points down and to the right from the lower right centre.
            const float a = glm::half_pi<float>() * (static_cast<float>(c) + static_cast<float>(s) / kSteps);
            return centre + r * glm::vec2(std::sin(a), -std::cos(a));
        };
        for (int s = 0; s < kSteps; ++s) {
            PushVertex(centre, uv, color);
            PushVertex(arcPoint(s), uv, color);
            PushVertex(arcPoint(s + 1), uv, color);
        }
    }
}

}  // namespace tw

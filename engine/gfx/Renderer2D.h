#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/gfx/FontAtlas.h"
#include "engine/gfx/GlContext.h"
#include "engine/gfx/RenderTarget.h"
#include "engine/gfx/ShaderProgram.h"
#include "engine/gfx/TextAlign.h"
#include "engine/gfx/Texture.h"

namespace tw {

// A rectangle in 2D drawing units, origin at the top-left, y down.
struct ScreenRect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

// How much of a rectangle is drawn: progress bars (horizontal / vertical) and timer rings
// (radial, clockwise from twelve o'clock). `reverse` fills from the right, the top, or
// anticlockwise.
enum class FillMode { Full, Horizontal, Vertical, Radial };
struct Fill {
    FillMode mode = FillMode::Full;
    float amount = 1.0f;
    bool reverse = false;
};

enum class TextVAlign { Top, Middle, Bottom };
enum class TextEffect { None, Shadow, Outline };

struct TextStyle {
    float size = 24.0f;
    glm::vec4 color{1.0f};
    FontFace face = FontFace::Regular;
    TextAlign align = TextAlign::Left;
    TextVAlign valign = TextVAlign::Top;
    // Keeps text readable over the moving 3D view.
    TextEffect effect = TextEffect::None;
    glm::vec4 effectColor{0.0f, 0.0f, 0.0f, 0.85f};
    float effectSize = 2.0f;
};

// Batched quads, images and text for the UI, drawn in order on top of the 3D view.
class Renderer2D {
  public:
    Renderer2D(const GlContext& context, const FontAtlas& font);
    ~Renderer2D();
    Renderer2D(const Renderer2D&) = delete;
    Renderer2D& operator=(const Renderer2D&) = delete;
    bool IsValid() const { return shader_->IsValid(); }
    const FontAtlas& Font() const { return font_; }

    // Drawing units span `logicalSize` over the whole target of `pixelSize` pixels (null
    // target: the window), so a canvas can draw in its own units on any density.
    void Begin(glm::ivec2 pixelSize, glm::vec2 logicalSize, const RenderTarget* target = nullptr);
    void Begin(glm::ivec2 pixelSize) { Begin(pixelSize, glm::vec2(pixelSize)); }
    // Drawing outside the rectangle is discarded until the next SetClip; nullopt ends clipping.
    void SetClip(const std::optional<ScreenRect>& clip);
    // A corner radius rounds a full rectangle; a partial fill ignores it.
    void DrawRect(const ScreenRect& rect, const glm::vec4& color, float cornerRadius = 0.0f,
                  const Fill& fill = {});
    // `uv` is (u0, v0, u1, v1) with v = 0 at the picture's top.
    void DrawImage(const Texture& texture, const ScreenRect& rect, const glm::vec4& tint = glm::vec4(1.0f),
                   const Fill& fill = {}, const glm::vec4& uv = {0.0f, 0.0f, 1.0f, 1.0f});
    // The texture over `rect` exactly as it is: no tint, no blending, whatever was there before
    // is replaced. Drawn at its own size with nearest filtering it is a pixel-for-pixel copy.
    void DrawCopy(const Texture& texture, const ScreenRect& rect);
    // `anchor` is the point the alignment refers to: left / centre / right of each line,
    // top / middle / bottom of the block.
    void DrawText(std::string_view utf8, glm::vec2 anchor, const TextStyle& style);
    glm::vec2 MeasureText(std::string_view utf8, float size, FontFace face = FontFace::Regular) const {
        return font_.Measure(utf8, size, face);
    }
    void End();

    // Batches sent to GL since the last Begin.
    int DrawCalls() const { return drawCalls_; }

  private:
    struct Vertex {
        float x, y, u, v;
        uint8_t color[4];
    };
    void UseTexture(unsigned id);
    void Flush();
    void PushVertex(glm::vec2 p, glm::vec2 uv, const glm::vec4& color);
    void Emit(unsigned texture, const ScreenRect& rect, const glm::vec4& uv, const glm::vec4& color,
              const Fill& fill);
    void EmitRounded(const ScreenRect& rect, const glm::vec4& color, float radius);

    const GlFunctions& gl_;
    const FontAtlas& font_;
    std::unique_ptr<ShaderProgram> shader_;
    std::unique_ptr<ShaderProgram> copy_;
    Texture white_;
    Texture atlas_;
    unsigned vao_ = 0;
    unsigned vbo_ = 0;
    int uScale_ = -1;
    int uTexture_ = -1;
    int uCopyScale_ = -1;
    int uCopyTexture_ = -1;
    std::vector<Vertex> vertices_;
    unsigned texture_ = 0;
    glm::ivec2 pixelSize_{1, 1};
    glm::vec2 logicalSize_{1.0f, 1.0f};
    bool active_ = false;
    int drawCalls_ = 0;
};

}  // namespace tw

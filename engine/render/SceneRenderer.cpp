#include "engine/render/SceneRenderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/Device.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/gfx/FontAtlas.h"
#include "engine/gfx/GpuMesh.h"
#include "engine/gfx/MeshData.h"
#include "engine/gfx/RenderTarget.h"
#include "engine/gfx/Renderer2D.h"
#include "engine/gfx/Renderer3D.h"
#include "engine/gfx/Screenshot.h"
#include "engine/gfx/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/SpriteLibrary.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/UiPainter.h"
#include "engine/ui/UiSystem.h"

namespace tw {
namespace {

// The game's world is left-handed (x right, y up, z forward) and GL's is right-handed. Mirroring
// x on the way in, and mirroring the camera to match, shows the world the right way round, and the
// backend sees a mirroring model matrix and keeps the outside faces of the meshes in front.
const glm::mat4 kMirror = glm::scale(glm::mat4(1.0f), glm::vec3(-1.0f, 1.0f, 1.0f));

constexpr glm::ivec2 kDefaultTargetSize{256, 256};
// A render target is remade when the rectangle it is drawn into changes by more than this.
constexpr int kTargetSlack = 8;
constexpr int kMaxTargetSide = 2048;

struct MeshEntry {
    std::weak_ptr<const MeshData> source;
    GpuMesh gpu;
    glm::vec3 centre{0.0f};
    float radius = 0.0f;
};

struct DrawItem {
    const MeshRenderer* renderer;
    const MeshEntry* mesh;
    glm::mat4 model;
    glm::vec3 centre;
    float radius;
    glm::vec4 color;                   // tint times the material's colour
    const Texture* texture = nullptr;  // the material's main texture, if it has one
    glm::vec4 uv{0.0f, 0.0f, 1.0f, 1.0f};
};

// Small pictures share atlas pages, so the UI draws them without changing texture; big ones keep
// a texture of their own. A page is as wide as it can be but only as tall as its rows, in steps:
// a race's pictures take a few rows, and each page is held twice (its pixels, to add more
// pictures, and the driver's mipmapped copy).
constexpr int kAtlasSide = 1024;
constexpr int kAtlasHeightStep = 128;
constexpr int kAtlasPadding = 4;  // edge pixels repeated, so smaller mipmap levels do not bleed
constexpr int kAtlasLargest = 256;

struct AtlasPage {
    Image pixels{kAtlasSide, kAtlasHeightStep};
    Texture texture;  // remade when the page grows, in place, so pictures keep pointing at it
    int x = 0, y = 0, rowHeight = 0;
    bool dirty = false;
};

struct Picture {
    const Texture* texture = nullptr;  // null: the name is a plain panel
    glm::ivec2 size{0};
    std::unique_ptr<Texture> own;     // when too big for the atlas
    const AtlasPage* page = nullptr;  // else the page it is packed into
    glm::ivec2 at{0};                 // and where on it

    // Where the picture lies in its texture, (u0, v0, u1, v1); the page's height may have grown
    // since it was placed.
    glm::vec4 Uv() const {
        if (!page) return {0.0f, 0.0f, 1.0f, 1.0f};
        const glm::vec2 side(static_cast<float>(page->pixels.width), static_cast<float>(page->pixels.height));
        return {at.x / side.x, at.y / side.y, (at.x + size.x) / side.x, (at.y + size.y) / side.y};
    }
};

// The page's pixels with `height` rows, the new ones clear.
void Grow(Image& pixels, int height) {
    pixels.rgba.resize(static_cast<std::size_t>(pixels.width) * static_cast<std::size_t>(height) * 4, 0);
    pixels.height = height;
}

struct Frustum {
    glm::vec4 planes[6];
    explicit Frustum(const glm::mat4& m) {
        for (int i = 0; i < 3; ++i) {
            const glm::vec4 row(m[0][i], m[1][i], m[2][i], m[3][i]);
            const glm::vec4 w(m[0][3], m[1][3], m[2][3], m[3][3]);
            planes[i * 2] = w + row;
            planes[i * 2 + 1] = w - row;
        }
        for (glm::vec4& p : planes) {
            const float len = glm::length(glm::vec3(p));
            if (len > 0.0f) p /= len;
        }
    }
    bool Sees(const glm::vec3& c, float r) const {
        for (const glm::vec4& p : planes)
            if (glm::dot(glm::vec3(p), c) + p.w < -r) return false;
        return true;
    }
};

float MaxScale(const glm::mat4& m) {
    return std::max(
        {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])), glm::length(glm::vec3(m[2]))});
}

}  // namespace

struct SceneRenderer::Impl : public UiMetrics {
    Window& window;
    const GlFunctions& gl;
    Renderer3D r3;
    FontAtlas font;
    std::unique_ptr<Renderer2D> r2;
    std::unordered_map<const MeshData*, MeshEntry> meshes;
    std::map<std::string, RenderTarget> targets;
    std::map<std::string, glm::ivec2> wantedTargetSize;
    std::map<std::string, Picture> pictures;
    std::vector<std::unique_ptr<AtlasPage>> pages;
    std::string spriteDirectory;
    Texture skyRamp;
    Stats stats;
    long frames = 0;
    bool frameInFlight = false;
    RenderScale scale;
    RenderTarget sceneTarget;          // the 3D world, copied into the window
    glm::ivec2 noSceneTargetAt{0, 0};  // a window size at which it could not be made
    // When work on the frame being drawn began (see BeginFrameWork); unset until a frame is done.
    std::chrono::steady_clock::time_point workBegan{};

    explicit Impl(Window& w) : window(w), gl(w.Gl()), r3(w.Context()) {
        font.Build();
        r2 = std::make_unique<Renderer2D>(w.Context(), font);
        // Every shader the renderer draws with is built now. The compiler's own tables stay loaded
        // until told otherwise (mesa keeps some 6 MB of GLSL built-ins); a later compile loads them
        // again.
        if (gl.ReleaseShaderCompiler) gl.ReleaseShaderCompiler();
        // Opaque at the top, clear at the horizon.
        Image ramp(1, 128);
        for (int y = 0; y < ramp.height; ++y)
            ramp.Set(0, y, {255, 255, 255, static_cast<uint8_t>(255.0f * std::pow(1.0f - y / 127.0f, 0.9f))});
        skyRamp = Texture::FromImage(gl, ramp, TextureFilter::Linear);
    }

    // A screen camera's sky: its clear colour overhead fading into the haze at the horizon. False
    // when the camera wants none, looks too steeply for a horizon, or covers part of the screen.
    bool DrawSky(const Camera& cam, const Lighting& light, glm::ivec2 size, const RenderTarget* screen) {
        if (!cam.skyGradient || cam.orthographic || cam.viewportRect != glm::vec4(0, 0, 1, 1) ||
            !skyRamp.IsValid())
            return false;
        const glm::vec3 forward = cam.transform().forward();
        const glm::vec2 flat(forward.x, forward.z);
        if (glm::length(flat) < 0.2f) return false;
        const glm::vec3 eye = cam.transform().position();
        const glm::vec3 far = eye + glm::vec3(flat.x, 0.0f, flat.y) / glm::length(flat) * cam.farClip * 0.5f;
        const glm::vec3 p =
            cam.WorldToScreenPoint(far, static_cast<float>(size.x), static_cast<float>(size.y));
        if (p.z <= 0.0f) return false;
        const float horizon = std::clamp(p.y, -1.0f, static_cast<float>(size.y));
        RenderTarget::Bind(gl, screen, size);
        gl.ClearColor(light.fogColor.x, light.fogColor.y, light.fogColor.z, 1.0f);
        gl.Clear(GL_COLOR_BUFFER_BIT);
        const float top = horizon - size.y * 0.8f;
        const glm::vec4 sky(glm::vec3(cam.clearColor), 1.0f);
        r2->Begin(size, glm::vec2(size), screen);
        if (top > 0.0f) r2->DrawRect({0.0f, 0.0f, static_cast<float>(size.x), top}, sky);
        if (horizon > 0.0f)
            r2->DrawImage(skyRamp, {0.0f, top, static_cast<float>(size.x), horizon - top}, sky);
        r2->End();
        return true;
    }

    glm::vec2 MeasureText(const std::string& utf8, float size, bool bold) const override {
        return font.Measure(utf8, size, bold ? FontFace::Bold : FontFace::Regular);
    }

    glm::ivec2 PictureSize(const std::string& name) override {
        if (auto it = targets.find(name); it != targets.end()) return it->second.Size();
        return FindPicture(name).size;
    }

    Picture& FindPicture(const std::string& name) {
        auto it = pictures.find(name);
        if (it != pictures.end()) return it->second;
        Picture& p = pictures[name];
        const Image image = SpriteLibrary::Load(name, spriteDirectory, &font);
        if (image.Empty()) return p;
        p.size = {image.width, image.height};
        if (!Place(image, p)) {
            p.own = std::make_unique<Texture>(Texture::FromImage(gl, image, TextureFilter::Mipmapped));
            p.texture = p.own->IsValid() ? p.own.get() : nullptr;
        }
        return p;
    }

    // Packs a picture into an atlas page, rows left to right; false when it is too big for one.
    bool Place(const Image& image, Picture& p) {
        const int w = image.width + 2 * kAtlasPadding, h = image.height + 2 * kAtlasPadding;
        if (image.width > kAtlasLargest || image.height > kAtlasLargest) return false;
        AtlasPage* page = pages.empty() ? nullptr : pages.back().get();
        if (page && page->x + w > kAtlasSide) {
            page->x = 0;
            page->y += page->rowHeight;
            page->rowHeight = 0;
        }
        if (!page || page->y + h > kAtlasSide) {
            pages.push_back(std::make_unique<AtlasPage>());
            page = pages.back().get();
        }
        if (page->y + h > page->pixels.height)
            Grow(page->pixels, std::min(kAtlasSide, (page->y + h + kAtlasHeightStep - 1) / kAtlasHeightStep *
                                                        kAtlasHeightStep));
        const int x0 = page->x + kAtlasPadding, y0 = page->y + kAtlasPadding;
        for (int y = -kAtlasPadding; y < image.height + kAtlasPadding; ++y)
            for (int x = -kAtlasPadding; x < image.width + kAtlasPadding; ++x)
                page->pixels.Set(
                    x0 + x, y0 + y,
                    image.At(std::clamp(x, 0, image.width - 1), std::clamp(y, 0, image.height - 1)));
        page->x += w;
        page->rowHeight = std::max(page->rowHeight, h);
        page->dirty = true;
        p.texture = &page->texture;
        p.page = page;
        p.at = {x0, y0};
        return true;
    }

    void UploadAtlas() {
        for (auto& page : pages) {
            if (!page->dirty) continue;
            page->dirty = false;
            if (page->texture.IsValid() &&
                page->texture.Size() == glm::ivec2(page->pixels.width, page->pixels.height))
                page->texture.Update(page->pixels);
            else
                page->texture = Texture::FromImage(gl, page->pixels, TextureFilter::Mipmapped);
        }
    }

    // The texture that holds a picture and where in it; null for a plain panel.
    const Texture* FindTexture(const std::string& name, glm::vec4* uv = nullptr) {
        if (uv) *uv = glm::vec4(0.0f, 0.0f, 1.0f, 1.0f);
        if (auto it = targets.find(name); it != targets.end())
            return it->second.IsValid() ? &it->second.Color() : nullptr;
        const Picture& p = FindPicture(name);
        if (uv) *uv = p.Uv();
        return p.texture;
    }

    const MeshEntry* Mesh(const std::shared_ptr<const MeshData>& data) {
        if (!data || data->Empty()) return nullptr;
        auto it = meshes.find(data.get());
        // A new mesh at the address of one that has gone is a different mesh.
        if (it != meshes.end() && it->second.source.expired()) {
            meshes.erase(it);
            it = meshes.end();
        }
        if (it != meshes.end()) return it->second.gpu.IsValid() ? &it->second : nullptr;
        MeshEntry entry;
        entry.source = data;
        entry.gpu = r3.Upload(*data);
        glm::vec3 lo(1e30f), hi(-1e30f);
        for (const glm::vec3& p : data->positions) {
            lo = glm::min(lo, p);
            hi = glm::max(hi, p);
        }
        entry.centre = (lo + hi) * 0.5f;
        for (const glm::vec3& p : data->positions)
            entry.radius = std::max(entry.radius, glm::distance(p, entry.centre));
        auto placed = meshes.emplace(data.get(), std::move(entry)).first;
        return placed->second.gpu.IsValid() ? &placed->second : nullptr;
    }

    void ForgetGoneMeshes() {
        for (auto it = meshes.begin(); it != meshes.end();)
            it = it->second.source.expired() ? meshes.erase(it) : std::next(it);
    }

    // Whether the target of that name no longer has the size it is wanted at.
    bool TargetResized(const std::string& name) const {
        auto it = targets.find(name);
        auto want = wantedTargetSize.find(name);
        if (it == targets.end() || want == wantedTargetSize.end()) return false;
        const glm::ivec2 w = glm::clamp(want->second, glm::ivec2(16), glm::ivec2(kMaxTargetSide));
        const glm::ivec2 have = it->second.Size();
        return std::abs(have.x - w.x) > kTargetSlack || std::abs(have.y - w.y) > kTargetSlack;
    }

    RenderTarget* Target(const std::string& name) {
        glm::ivec2 want = kDefaultTargetSize;
        if (auto it = wantedTargetSize.find(name); it != wantedTargetSize.end()) want = it->second;
        want = glm::clamp(want, glm::ivec2(16), glm::ivec2(kMaxTargetSide));
        auto it = targets.find(name);
        if (it != targets.end()) {
            const glm::ivec2 have = it->second.Size();
            if (std::abs(have.x - want.x) <= kTargetSlack && std::abs(have.y - want.y) <= kTargetSlack)
                return it->second.IsValid() ? &it->second : nullptr;
        }
        RenderTarget& t = targets[name];
        t = RenderTarget::Create(gl, want.x, want.y);
        return t.IsValid() ? &t : nullptr;
    }

    std::vector<DrawItem> Collect(Scene& scene) {
        std::vector<DrawItem> items;
        for (MeshRenderer* r : scene.FindObjectsOfType<MeshRenderer>()) {
            const glm::vec4 color = r->DrawColor();
            if (!r->enabled() || color.a <= 0.0f) continue;
            const MeshEntry* mesh = Mesh(r->mesh);
            if (!mesh) continue;
            const glm::mat4 model = r->transform().DrawnLocalToWorld();
            DrawItem item{r,
                          mesh,
                          model,
                          glm::vec3(model * glm::vec4(mesh->centre, 1.0f)),
                          mesh->radius * MaxScale(model),
                          color};
            if (r->sharedMaterial && !r->sharedMaterial->mainTexture.empty() && mesh->gpu.HasUvs())
                item.texture = FindTexture(r->sharedMaterial->mainTexture, &item.uv);
            items.push_back(item);
        }
        return items;
    }

    // `screen` is where a camera that looks at the screen draws: the window when null, else the
    // offscreen picture of the world below full size.
    void DrawCamera(const Camera& cam, const std::vector<DrawItem>& items, glm::ivec2 windowSize,
                    const RenderTarget* screen) {
        const RenderTarget* target = screen;
        const bool forUi = !cam.targetTexture.empty();
        if (forUi) {
            target = Target(cam.targetTexture);
            if (!target) return;
        }
        const glm::ivec2 size = target ? target->Size() : windowSize;
        const glm::vec4 vp = glm::clamp(cam.viewportRect, glm::vec4(0.0f), glm::vec4(1.0f));
        if (vp.z <= 0.0f || vp.w <= 0.0f) return;
        const float aspect = (vp.z * size.x) / std::max(1.0f, vp.w * size.y);

        const glm::mat4 view = cam.ViewMatrix();
        const glm::mat4 projection = cam.ProjectionMatrix(aspect);
        Camera3D pass;
        pass.view = view * kMirror;
        pass.projection = projection;
        pass.viewport = vp;
        pass.background = cam.clearColor;
        Lighting light = RenderSettings::lighting();
        if (!forUi && DrawSky(cam, light, size, target)) pass.clearColor = false;
        light.sunDirection.x = -light.sunDirection.x;
        // Haze belongs to looking along the ground, not down from a map camera.
        if (forUi || cam.orthographic) light.fogStart = light.fogEnd = 0.0f;

        const Frustum frustum(projection * view);
        const glm::vec3 eye = cam.transform().position();
        std::vector<std::pair<float, const DrawItem*>> opaque, blended;
        for (const DrawItem& item : items) {
            const int layer = std::clamp(item.renderer->layer, 0, MeshRenderer::kMaxLayer);
            if ((cam.cullingMask & (1u << layer)) == 0) continue;
            if (!frustum.Sees(item.centre, item.radius)) {
                ++stats.culled;
                continue;
            }
            const float d = glm::distance(eye, item.centre);
            (item.color.a < 0.999f ? blended : opaque).emplace_back(d, &item);
        }
        std::sort(opaque.begin(), opaque.end(), [](const auto& a, const auto& b) {
            if (a.second->renderer->renderQueue != b.second->renderer->renderQueue)
                return a.second->renderer->renderQueue < b.second->renderer->renderQueue;
            return a.first < b.first;
        });
        std::sort(blended.begin(), blended.end(), [](const auto& a, const auto& b) {
            if (a.second->renderer->renderQueue != b.second->renderer->renderQueue)
                return a.second->renderer->renderQueue < b.second->renderer->renderQueue;
            return a.first > b.first;
        });

        // Unlit meshes take a pass of their own under flat white light; passes after the first
        // keep what is drawn.
        Lighting flat = light;
        flat.ambientColor = glm::vec3(1.0f);
        flat.sunColor = glm::vec3(0.0f);
        bool first = true;
        const auto drawPass = [&](const std::vector<std::pair<float, const DrawItem*>>& list, bool unlit) {
            bool any = false;
            for (const auto& entry : list) any = any || entry.second->renderer->unlit == unlit;
            if (!any && !first) return;
            r3.Begin(pass, unlit ? flat : light, target, windowSize);
            for (const auto& [d, item] : list)
                if (item->renderer->unlit == unlit)
                    r3.Draw(item->mesh->gpu, kMirror * item->model, item->color, item->texture, item->uv);
            stats.drawCalls += r3.PassStats().drawCalls;
            stats.triangles += r3.PassStats().triangles;
            r3.End();
            first = false;
            pass.clearColor = pass.clearDepth = false;
        };
        drawPass(opaque, false);
        drawPass(opaque, true);
        drawPass(blended, false);
        drawPass(blended, true);
        ++stats.cameras;
    }

    // The 2D renderer sends a batch to GL whenever the texture changes. A step that overlaps none of
    // the steps since the last batch of its texture can join that batch and still look the same, so
    // the steps are regrouped that way; clipping changes keep their place.
    std::vector<UiDrawCommand> Grouped(const std::vector<UiDrawCommand>& commands) {
        struct Batch {
            const void* key;
            std::vector<const UiDrawCommand*> steps;
            std::vector<glm::vec4> boxes;  // x0, y0, x1, y1 of each step
        };
        const auto keyOf = [&](const UiDrawCommand& c) -> const void* {
            switch (c.kind) {
                case UiDrawCommand::Kind::Rect:
                    return &font;  // any stable address: the plain white texture
                case UiDrawCommand::Kind::Text:
                    return &font.Coverage();
                case UiDrawCommand::Kind::Picture:
                    return FindTexture(c.name);
                case UiDrawCommand::Kind::Clip:
                    return nullptr;
            }
            return nullptr;
        };
        const auto boxOf = [&](const UiDrawCommand& c) {
            float pad = 1.0f;
            // Text reaches past its rectangle by its outline, and by any line taller than the rectangle.
            if (c.kind == UiDrawCommand::Kind::Text)
                pad = c.outlineSize + 2.0f + std::max(0.0f, font.LineHeight(c.size) - c.rect.w) * 0.5f;
            return glm::vec4(c.rect.x - pad, c.rect.y - pad, c.rect.x + c.rect.z + pad,
                             c.rect.y + c.rect.w + pad);
        };
        const auto overlaps = [](const glm::vec4& a, const glm::vec4& b) {
            return a.x < b.z && b.x < a.z && a.y < b.w && b.y < a.w;
        };
        const auto blocks = [&](const Batch& b, const glm::vec4& box) {
            for (const glm::vec4& other : b.boxes)
                if (overlaps(other, box)) return true;
            return false;
        };
        std::vector<UiDrawCommand> out;
        std::vector<Batch> batches;
        const auto flush = [&] {
            for (const Batch& b : batches)
                for (const UiDrawCommand* c : b.steps) out.push_back(*c);
            batches.clear();
        };
        for (const UiDrawCommand& c : commands) {
            if (c.kind == UiDrawCommand::Kind::Clip) {
                flush();
                out.push_back(c);
                continue;
            }
            const void* key = keyOf(c);
            const glm::vec4 box = boxOf(c);
            Batch* home = nullptr;
            for (auto it = batches.rbegin(); it != batches.rend(); ++it) {
                if (it->key == key) {
                    home = &*it;
                    break;
                }
                if (blocks(*it, box)) break;
            }
            if (!home) {
                batches.push_back({key, {}, {}});
                home = &batches.back();
            }
            home->steps.push_back(&c);
            home->boxes.push_back(box);
        }
        flush();
        return out;
    }

    void Run(const std::vector<UiDrawCommand>& commands) {
        for (const UiDrawCommand& c : commands) {
            const ScreenRect rect{c.rect.x, c.rect.y, c.rect.z, c.rect.w};
            Fill fill;
            fill.amount = c.fillAmount;
            switch (c.fill) {
                case UiDrawCommand::FillMode::Full:
                    fill.mode = FillMode::Full;
                    break;
                case UiDrawCommand::FillMode::Horizontal:
                    fill.mode = FillMode::Horizontal;
                    break;
                case UiDrawCommand::FillMode::Vertical:
                    fill.mode = FillMode::Vertical;
                    break;
                case UiDrawCommand::FillMode::Radial:
                    fill.mode = FillMode::Radial;
                    break;
            }
            switch (c.kind) {
                case UiDrawCommand::Kind::Rect:
                    r2->DrawRect(rect, c.color, c.cornerRadius, fill);
                    break;
                case UiDrawCommand::Kind::Picture: {
                    glm::vec4 uv;
                    if (const Texture* t = FindTexture(c.name, &uv))
                        r2->DrawImage(*t, rect, c.color, fill, uv);
                    break;
                }
                case UiDrawCommand::Kind::Text: {
                    TextStyle style;
                    style.size = c.size;
                    style.color = c.color;
                    style.face = c.bold ? FontFace::Bold : FontFace::Regular;
                    style.align = c.align;
                    style.valign = TextVAlign::Middle;
                    if (c.outline) {
                        style.effect = TextEffect::Outline;
                        style.effectColor = c.outlineColor;
                        style.effectSize = c.outlineSize;
                    }
                    glm::vec2 anchor(rect.x + rect.width * 0.5f, rect.y + rect.height * 0.5f);
                    if (c.align == TextAlign::Left) anchor.x = rect.x;
                    if (c.align == TextAlign::Right) anchor.x = rect.x + rect.width;
                    r2->DrawText(c.name, anchor, style);
                    break;
                }
                case UiDrawCommand::Kind::Clip:
                    if (c.rect.z < 0.0f)
                        r2->SetClip(std::nullopt);
                    else
                        r2->SetClip(rect);
                    break;
            }
        }
    }

    // World sprites over the 3D view, farthest first, each as tall on screen as its size at its
    // distance.
    void PaintSprites(Scene& scene, const Camera& cam, glm::vec2 screen, std::vector<UiDrawCommand>& out) {
        std::vector<std::pair<float, UiDrawCommand>> sprites;
        const float halfView = std::tan(glm::radians(std::clamp(cam.fieldOfView, 1.0f, 179.0f)) * 0.5f);
        for (SpriteRenderer* s : scene.FindObjectsOfType<SpriteRenderer>()) {
            if (!s->enabled() || s->sprite.empty() || s->color.a <= 0.0f) continue;
            const glm::vec3 p = cam.WorldToScreenPoint(s->transform().drawnPosition(), screen.x, screen.y);
            if (!(p.z > cam.nearClip)) continue;
            const glm::mat4 world = s->transform().DrawnLocalToWorld();
            const glm::vec3 scale(glm::length(glm::vec3(world[0])), glm::length(glm::vec3(world[1])), 1.0f);
            const float unitsToPixels = cam.orthographic
                                            ? screen.y / std::max(1e-3f, 2.0f * cam.orthographicSize)
                                            : screen.y / (2.0f * p.z * halfView);
            const glm::vec2 size = s->size * glm::vec2(std::abs(scale.x), std::abs(scale.y)) * unitsToPixels;
            if (!(size.x >= 1.0f && size.y >= 1.0f) || size.x > screen.x * 4.0f) continue;
            UiDrawCommand c;
            c.kind = UiDrawCommand::Kind::Picture;
            c.rect = {p.x - size.x * 0.5f, p.y - size.y * 0.5f, size.x, size.y};
            c.color = s->color;
            c.name = s->sprite;
            sprites.emplace_back(p.z, std::move(c));
        }
        std::stable_sort(sprites.begin(), sprites.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        for (auto& [d, c] : sprites) out.push_back(std::move(c));
        stats.sprites = static_cast<int>(sprites.size());
    }

    // The screen camera that draws last is the one the player looks through.
    static const Camera* MainCamera(const std::vector<Camera*>& cameras) {
        const Camera* main = nullptr;
        for (const Camera* c : cameras)
            if (c->targetTexture.empty()) main = c;
        return main;
    }

    // Where the screen cameras draw this frame: an offscreen picture of the world, at the window's
    // size times the render scale, copied into the window before the UI goes on top. The window
    // itself then only ever takes flat 2D drawing and needs no depth buffer. Null when no such
    // picture can be made: the world then draws straight into the window.
    const RenderTarget* SceneTarget(glm::ivec2 windowSize) {
        const float s = scale.Current();
        const glm::ivec2 want =
            s >= 0.999f ? windowSize
                        : glm::max(glm::ivec2(glm::round(glm::vec2(windowSize) * s)), glm::ivec2(1));
        if (want == noSceneTargetAt) return nullptr;
        if (!sceneTarget.IsValid() || sceneTarget.Size() != want) {
            sceneTarget.Destroy();
            // At the window's own size the copy is pixel for pixel; smaller, it is stretched smoothly.
            sceneTarget = RenderTarget::Create(
                gl, want.x, want.y, want == windowSize ? TextureFilter::Nearest : TextureFilter::Linear,
                TexelOrder::Bgra);
            if (!sceneTarget.IsValid()) {
                if (want == windowSize) {
                    noSceneTargetAt = want;
                    return nullptr;
                }
                // Nothing to draw into: full size it is, rather than a black world.
                scale.SetFixed(RenderScale::kHighest);
                return SceneTarget(windowSize);
            }
        }
        return &sceneTarget;
    }

    // Waits for GL; a frame drawn and not yet done is done now, and tells the scale what it cost.
    void FinishFrame() {
        gl.Finish();
        if (!frameInFlight) return;
        frameInFlight = false;
        const auto now = std::chrono::steady_clock::now();
        if (workBegan != std::chrono::steady_clock::time_point{})
            scale.AddFrame(std::chrono::duration<double, std::milli>(now - workBegan).count());
        workBegan = now;
    }

    void Frame(Scene& scene) {
        stats = {};
        if (frameInFlight) FinishFrame();  // at most one frame queued, as with double buffering
        const glm::ivec2 size = window.DrawableSize();
        if (size.x <= 0 || size.y <= 0 || !r3.IsValid()) return;
        if (++frames % 120 == 0) ForgetGoneMeshes();

        std::vector<Camera*> cameras;
        for (Camera* c : scene.FindObjectsOfType<Camera>())
            if (c->enabled()) cameras.push_back(c);
        std::stable_sort(cameras.begin(), cameras.end(), [](const Camera* a, const Camera* b) {
            if (a->targetTexture.empty() != b->targetTexture.empty()) return !a->targetTexture.empty();
            return a->depth < b->depth;
        });
        const std::vector<DrawItem> items = Collect(scene);
        // Pictures a mesh uses for the first time were packed while collecting: on the atlas
        // before the meshes sample it, or they would draw black for a frame.
        UploadAtlas();
        bool screenCleared = false;
        const RenderTarget* screen = SceneTarget(size);
        stats.renderScale = screen ? static_cast<float>(screen->Size().x) / size.x : 1.0f;
        for (const Camera* c : cameras) {
            // A picture for the UI (the minimap) is redrawn every other frame: nobody sees the difference
            // in a small map, and it halves the map's cost.
            const bool forUi = !c->targetTexture.empty();
            if (forUi && frames % 2 == 1 && targets.count(c->targetTexture) &&
                !TargetResized(c->targetTexture))
                continue;
            DrawCamera(*c, items, size, screen);
            screenCleared = screenCleared || !forUi;
        }
        if (screen && screenCleared) {
            // The world over the whole window, replacing what the window held before.
            r2->Begin(size);
            r2->DrawCopy(screen->Color(),
                         {0.0f, 0.0f, static_cast<float>(size.x), static_cast<float>(size.y)});
            r2->End();
        } else if (!screenCleared) {
            // No camera looks at the screen: start from black rather than last frame's leftovers.
            RenderTarget::Bind(gl, nullptr, size);
            gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
            gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }

        const glm::vec2 logical(Device::screenWidth() > 0 ? Device::screenWidth() : size.x,
                                Device::screenHeight() > 0 ? Device::screenHeight() : size.y);
        std::vector<UiDrawCommand> commands;
        UiPainter painter(*this);
        if (const Camera* main = MainCamera(cameras)) {
            PaintSprites(scene, *main, logical, commands);
            painter.PaintLabels(scene, *main, logical, commands);
        }
        for (const GuiDrawCommand& g : Gui::Commands()) {
            wantedTargetSize[g.texture] =
                glm::ivec2(glm::round(glm::vec2(g.rect.width, g.rect.height) * glm::vec2(size) / logical));
            UiDrawCommand frame;
            frame.rect = {g.rect.x - 4.0f, g.rect.y - 4.0f, g.rect.width + 8.0f, g.rect.height + 8.0f};
            frame.color = glm::vec4(0.02f, 0.02f, 0.06f, 0.65f);
            frame.cornerRadius = 8.0f;
            commands.push_back(frame);
            UiDrawCommand c;
            c.kind = UiDrawCommand::Kind::Picture;
            c.rect = {g.rect.x, g.rect.y, g.rect.width, g.rect.height};
            c.name = g.texture;
            commands.push_back(c);
        }
        painter.Paint(UiSystem::DrawOrder(scene), commands);
        stats.widgets = painter.WidgetsDrawn();
        stats.labels = painter.LabelsDrawn();

        const std::vector<UiDrawCommand> grouped = Grouped(commands);
        UploadAtlas();
        r2->Begin(size, logical);
        Run(grouped);
        r2->End();
        stats.uiBatches = r2->DrawCalls();
        // The frame goes to the rasteriser now, and is drawn while the game works out the next
        // one. A window without a back buffer (offscreen) swaps nothing, and a software
        // rasteriser would otherwise queue frame after frame, tens of megabytes each, until its
        // queue is full; the next frame waits for this one first (see Frame's start).
        gl.Flush();
        frameInFlight = true;
    }
};

SceneRenderer::SceneRenderer(Window& window) : impl_(std::make_unique<Impl>(window)) {
    if (!IsValid()) Log::Error("The scene renderer's shaders did not build; nothing will be drawn");
}

SceneRenderer::~SceneRenderer() = default;

bool SceneRenderer::IsValid() const {
    return impl_->r3.IsValid() && impl_->r2->IsValid();
}

void SceneRenderer::RenderFrame(Scene& scene) {
    impl_->Frame(scene);
}

FramePixels SceneRenderer::ReadFrame() const {
    const Image image = Screenshot::Capture(impl_->gl, impl_->window.DrawableSize());
    return {image.width, image.height, image.rgba};
}

bool SceneRenderer::SaveScreenshot(const std::string& path) {
    const Image image = Screenshot::Capture(impl_->gl, impl_->window.DrawableSize());
    if (image.Empty()) {
        Log::Error("No frame to save as " + path);
        return false;
    }
    return Screenshot::SavePng(image, path);
}

void SceneRenderer::Finish() {
    impl_->FinishFrame();
}

void SceneRenderer::BeginFrameWork() {
    impl_->workBegan = std::chrono::steady_clock::now();
}

void SceneRenderer::SetSpriteDirectory(const std::string& directory) {
    if (directory == impl_->spriteDirectory) return;
    impl_->spriteDirectory = directory;
    impl_->pictures.clear();
    impl_->pages.clear();
}

RenderScale& SceneRenderer::Scale() {
    return impl_->scale;
}

const RenderScale& SceneRenderer::Scale() const {
    return impl_->scale;
}

const SceneRenderer::Stats& SceneRenderer::LastFrame() const {
    return impl_->stats;
}

SceneRenderer::MemoryUse SceneRenderer::Memory() const {
    const auto rgba = [](glm::ivec2 size) {
        return static_cast<std::size_t>(std::max(size.x, 0)) * static_cast<std::size_t>(std::max(size.y, 0)) *
               4;
    };
    const auto mipmapped = [](std::size_t base) { return base + base / 3; };
    MemoryUse m;
    for (const auto& [data, entry] : impl_->meshes) {
        m.meshBytes += entry.gpu.Bytes();
        if (const auto source = entry.source.lock())
            m.meshCpuBytes +=
                source->positions.size() * sizeof(glm::vec3) + source->normals.size() * sizeof(glm::vec3) +
                source->colors.size() * sizeof(glm::vec4) + source->uvs.size() * sizeof(glm::vec2) +
                source->indices.size() * sizeof(uint32_t);
    }
    for (const auto& page : impl_->pages) {
        m.atlasCpuBytes += rgba({page->pixels.width, page->pixels.height});
        m.atlasGpuBytes += mipmapped(rgba(page->texture.Size()));
    }
    for (const auto& [name, picture] : impl_->pictures)
        if (picture.own) m.textureBytes += mipmapped(rgba(picture.own->Size()));
    for (const auto& [name, target] : impl_->targets) m.targetBytes += 2 * rgba(target.Size());
    if (impl_->sceneTarget.IsValid()) m.targetBytes += 2 * rgba(impl_->sceneTarget.Size());
    m.fontCpuBytes = impl_->font.Coverage().size();
    m.fontGpuBytes = mipmapped(m.fontCpuBytes);  // one byte a texel there too
    return m;
}

}  // namespace tw

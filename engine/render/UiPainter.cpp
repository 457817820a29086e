/*
 * Widgets and 3D labels become a flat list of drawing commands, whose order is the stacking order.
 * Paint sets the clip for a widget, then PaintOne picks a painter by the widget's dynamic type,
 * and the painters append through AddRect and FitText or push a command themselves. PaintLabels
 * projects scene labels to the screen and shares FitText. Both entry points borrow the caller's
 * list through out_ while they run and append to it without clearing it, so the helpers must not
 * run outside them. clip_ mirrors the last clip command written, which lets Clip skip repeats.
 */
#include "engine/render/UiPainter.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "engine/GameObject.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "engine/render/Camera.h"
#include "engine/ui/Widgets.h"

namespace tw {
namespace {

using Cmd = UiDrawCommand;

// Headline sizes read better bold over a moving picture.
constexpr float kBoldFromSize = 30.0f;
// A 3D label's letters stand this many metres tall per unit of character size.
constexpr float kLabelMetres = 1.2f;
// With a 720 pixel high screen and a 60 degree view, a label of character size 1 works out at 75
// pixels from 10 m (held to 30), 15 from 50 m (kept) and 9 from 80 m (raised to 12).
constexpr float kLabelMinPixels = 12.0f, kLabelMaxPixels = 30.0f;
constexpr float kLabelFadeFrom = 60.0f, kLabelFadeTo = 90.0f;

// In the vectors used from here on, z is the width and w the height, not a far corner.
glm::vec4 ToVec(const Rect& r) {
    return {r.x, r.y, r.width, r.height};
}

// Below full strength, 65% of the colour gives way to its own grey and the alpha is scaled. Opaque
// red at dim 0.5 becomes about (0.55, 0.2, 0.2) with alpha 0.5.
glm::vec4 Dimmed(glm::vec4 c, float dim) {
    if (dim >= 1.0f) return c;
    const float grey = 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
    return {glm::mix(glm::vec3(grey), glm::vec3(c), 0.35f), c.a * dim};
}

// A button that is not interactable greys itself and its content.
float DimOf(const Widget& w) {
    // The walk starts at the widget's own object and stops at the first disabled button, so nested
    // disabled buttons do not dim twice.
    for (const GameObject* o = &w.gameObject(); o; o = o->parent())
        if (const Button* b = o->GetComponent<Button>(); b && !b->interactable) return 0.5f;
    return 1.0f;
}

// An unset `a` means no limit yet. Rectangles that miss each other give a zero size, not a
// negative one, because a negative width in a clip command means the end of clipping: widths
// 0..100 and 150..200 give x 150, width 0.
glm::vec4 Intersect(const std::optional<glm::vec4>& a, const glm::vec4& b) {
    if (!a) return b;
    const float x0 = std::max(a->x, b.x), y0 = std::max(a->y, b.y);
    const float x1 = std::min(a->x + a->z, b.x + b.z), y1 = std::min(a->y + a->w, b.y + b.w);
    return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

// The scroll areas and masks above a widget cut it to their rectangles.
std::optional<glm::vec4> ClipOf(const Widget& w) {
    std::optional<glm::vec4> clip;
    // Starting at the parent keeps a scroll area or mask from being cut by its own rectangle.
    for (const GameObject* o = w.gameObject().parent(); o; o = o->parent()) {
        if (const ScrollRect* s = o->GetComponent<ScrollRect>(); s && s->isActiveAndEnabled())
            clip = Intersect(clip, ToVec(s->ScreenRect()));
        // A mask has no rectangle of its own, so it has no effect on an object without a widget.
        if (const RectMask* m = o->GetComponent<RectMask>(); m && m->enabled())
            if (const Widget* frame = o->GetComponent<Widget>())
                clip = Intersect(clip, ToVec(frame->ScreenRect()));
    }
    return clip;
}

// Pixels per canvas unit; a widget outside any canvas is taken to be in pixels already.
float ScaleOf(const Widget& w) {
    const Canvas* c = w.canvas();
    return c ? c->ScaleFactor() : 1.0f;
}

Cmd::FillMode FillOf(Image::FillMethod m) {
    switch (m) {
        case Image::FillMethod::Horizontal:
            return Cmd::FillMode::Horizontal;
        case Image::FillMethod::Vertical:
            return Cmd::FillMode::Vertical;
        case Image::FillMethod::Radial360:
            return Cmd::FillMode::Radial;
        case Image::FillMethod::None:
            break;
    }
    return Cmd::FillMode::Full;
}

// A 200 by 50 panel gets corners of 11 pixels.
float PanelRadius(const glm::vec4& r) {
    return std::min(r.z, r.w) * 0.22f;
}

bool UnderCanvas(const GameObject& o) {
    return o.GetComponentInParent<Canvas>() != nullptr;
}

}  // namespace

// Writes a command on a change of clip, so a run of widgets in one scroll area shares a single
// command.
void UiPainter::Clip(const std::optional<glm::vec4>& clip) {
    if (clip == clip_) return;
    clip_ = clip;
    Cmd c;
    c.kind = Cmd::Kind::Clip;
    c.rect = clip ? *clip : glm::vec4(0.0f, 0.0f, -1.0f, -1.0f);
    out_->push_back(c);
}

// Fully transparent rectangles are dropped here, so callers need not test for them. The command's
// kind and fill stay at their defaults, Rect and Full.
void UiPainter::AddRect(const glm::vec4& rect, const glm::vec4& color, float radius) {
    if (color.a <= 0.0f) return;
    Cmd c;
    c.rect = rect;
    c.color = color;
    c.cornerRadius = radius;
    out_->push_back(c);
}

void UiPainter::Paint(const std::vector<Widget*>& widgets, std::vector<UiDrawCommand>& out) {
    out_ = &out;
    drawn_ = 0;
    // A new pass starts unclipped; a clip remembered from an earlier one would make Clip leave out
    // a command this list needs.
    clip_.reset();
    for (Widget* w : widgets) {
        if (!w) continue;
        Clip(ClipOf(*w));
        // Nothing can show through an empty clip, so the widget is neither painted nor counted.
        if (clip_ && (clip_->z <= 0.0f || clip_->w <= 0.0f)) continue;
        PaintOne(*w, DimOf(*w));
    }
    // Ends any clip still open, so that commands appended after this call are not cut by the last
    // widget's scroll area.
    Clip(std::nullopt);
    out_ = nullptr;
}

void UiPainter::PaintOne(Widget& w, float dim) {
    const glm::vec4 rect = ToVec(w.ScreenRect());
    // Written as a negated comparison so that a NaN size is turned away along with zero and
    // negative ones.
    if (!(rect.z > 0.0f) || !(rect.w > 0.0f)) return;
    const float scale = ScaleOf(w);
    ++drawn_;
    if (const auto* t = dynamic_cast<const Text*>(&w)) return PaintText(*t, rect, scale, dim);
    if (const auto* i = dynamic_cast<const Image*>(&w)) return PaintImage(*i, rect, scale, dim);
    // A button gets no dim because PaintButton greys it from its own interactable flag.
    if (const auto* b = dynamic_cast<const Button*>(&w)) return PaintButton(*b, rect);
    if (const auto* s = dynamic_cast<const Slider*>(&w)) return PaintSlider(*s, rect, dim);
    if (const auto* d = dynamic_cast<const Dropdown*>(&w)) return PaintDropdown(*d, rect, scale, dim);
    if (const auto* f = dynamic_cast<const InputField*>(&w)) return PaintInputField(*f, rect, scale, dim);
    // The typeid test matches a bare Widget alone; a dynamic_cast to Widget would match the game's
    // own controls too and keep them from reaching the panel below. Containers take back the count
    // made above.
    if (dynamic_cast<const ScrollRect*>(&w) || typeid(w) == typeid(Widget)) {
        --drawn_;
        return;
    }
    AddRect(rect, Dimmed(w.color, dim), PanelRadius(rect));
}

void UiPainter::FitText(const std::string& text, const glm::vec4& rect, float size, bool bold,
                        TextAlign align, const glm::vec4& color, bool outline) {
    if (text.empty() || !(size > 0.0f) || color.a <= 0.0f) return;
    // Text is measured at the wanted size and shrunk in proportion if too big, never enlarged.
    // Text 400 by 44 at size 40 in a 200 by 40 rectangle is drawn at size 20; its height passes,
    // as up to 50 is allowed.
    const glm::vec2 measured = metrics_.MeasureText(text, size, bold);
    if (measured.x > rect.z && measured.x > 0.0f) size *= rect.z / measured.x;
    const float tallest = rect.w * 1.25f;
    if (measured.y > tallest && measured.y > 0.0f) size = std::min(size, size * tallest / measured.y);
    Cmd c;
    c.kind = Cmd::Kind::Text;
    c.rect = rect;
    c.name = text;
    c.size = size;
    c.bold = bold;
    c.align = align;
    c.color = color;
    c.outline = outline;
    c.outlineSize = std::max(1.2f, size * 0.06f);
    // The outline's alpha follows the text's, so a fading label does not leave a dark outline
    // behind.
    c.outlineColor = glm::vec4(0.02f, 0.02f, 0.06f, 0.85f * color.a);
    out_->push_back(c);
}

// The cast relies on PaintOne having checked the type, as do those in the painters below. Boldness
// is decided on the unscaled font size, so it does not change with the window size.
void UiPainter::PaintText(const Widget& widget, const glm::vec4& rect, float scale, float dim) {
    const auto& t = static_cast<const Text&>(widget);
    FitText(t.text, rect, t.fontSize * scale, t.bold || t.fontSize >= kBoldFromSize, t.alignment,
            Dimmed(t.color, dim), t.outline);
}

void UiPainter::PaintImage(const Widget& widget, const glm::vec4& rect, float scale, float dim) {
    const auto& i = static_cast<const Image&>(widget);
    const glm::vec4 colour = Dimmed(i.color, dim);
    if (colour.a <= 0.0f) return;
    const glm::ivec2 size = i.sprite.empty() ? glm::ivec2(0) : metrics_.PictureSize(i.sprite);
    Cmd c;
    c.color = colour;
    c.fill = FillOf(i.fillMethod);
    c.fillAmount = i.fillAmount;
    c.rect = rect;
    // No picture size means a panel. A radius set on the image is in canvas units and gets scaled;
    // otherwise an image without a sprite has square corners and a named panel rounded ones. The
    // fill set above applies to panels as well.
    if (size.x <= 0 || size.y <= 0) {
        c.cornerRadius =
            i.cornerRadius > 0.0f ? i.cornerRadius * scale : (i.sprite.empty() ? 0.0f : PanelRadius(rect));
        out_->push_back(c);
        return;
    }
    c.kind = Cmd::Kind::Picture;
    c.name = i.sprite;
    if (i.preserveAspect) {
        // The largest scale that fits both ways, with the spare room split evenly. A 200 by 100
        // picture in a 300 by 300 rectangle gets k = 1.5, so it is 300 by 150 and starts 75 pixels
        // down.
        const float k = std::min(rect.z / size.x, rect.w / size.y);
        c.rect = {rect.x + (rect.z - size.x * k) * 0.5f, rect.y + (rect.w - size.y * k) * 0.5f, size.x * k,
                  size.y * k};
    }
    out_->push_back(c);
}

void UiPainter::PaintButton(const Widget& widget, const glm::vec4& rect) {
    const auto& b = static_cast<const Button&>(widget);
    glm::vec4 base = b.color;
    if (base.a <= 0.0f) return;
    glm::vec4 body = rect;
    const float radius = std::min(rect.z, rect.w) * 0.28f;
    const float lip = std::max(2.0f, rect.w * 0.08f);
    // Being disabled wins over being pressed, so a disabled button does not sink.
    if (!b.interactable) {
        base = Dimmed(base, 0.6f);
    } else if (b.pressed()) {
        // Pushed in: darker, and down onto its own lip.
        base = glm::vec4(glm::vec3(base) * 0.75f, base.a);
        body.y += lip * 0.7f;
    }
    // Painted from back to front: the dark lip, the body covering all but its bottom strip, then
    // the gloss. At height 50 the lip shows 4 pixels; pressing moves the body down 2.8 and leaves
    // 1.2. The gloss is placed from the body, so it sinks too.
    AddRect({rect.x, rect.y + lip, rect.z, rect.w}, glm::vec4(glm::vec3(base) * 0.55f, base.a), radius);
    AddRect(body, base, radius);
    const float inset = body.w * 0.1f;
    AddRect({body.x + inset, body.y + inset * 0.6f, body.z - inset * 2.0f, body.w * 0.42f},
            glm::vec4(1.0f, 1.0f, 1.0f, 0.18f * base.a), radius * 0.7f);
}

void UiPainter::PaintSlider(const Widget& widget, const glm::vec4& rect, float dim) {
    const auto& s = static_cast<const Slider&>(widget);
    const float span = s.maxValue - s.minValue;
    // An empty range puts the knob at the start instead of dividing by zero.
    const float t = span != 0.0f ? std::clamp((s.value() - s.minValue) / span, 0.0f, 1.0f) : 0.0f;
    const float h = rect.w * 0.35f;
    const glm::vec4 track{rect.x, rect.y + (rect.w - h) * 0.5f, rect.z, h};
    AddRect(track, Dimmed({0.1f, 0.1f, 0.15f, 0.7f}, dim), h * 0.5f);
    if (t > 0.0f) AddRect({track.x, track.y, track.z * t, h}, Dimmed(s.color, dim), h * 0.5f);
    const float knob = rect.w;
    // The knob is centred on the end of the filled part, so it overhangs the track by half its
    // width at either end. On a 200 by 20 slider at 0.25 the fill is 50 wide and the knob spans 40
    // to 60.
    AddRect({rect.x + rect.z * t - knob * 0.5f, rect.y, knob, knob}, Dimmed({1, 1, 1, 1}, dim), knob * 0.5f);
}

void UiPainter::PaintDropdown(const Widget& widget, const glm::vec4& rect, float scale, float dim) {
    const auto& d = static_cast<const Dropdown&>(widget);
    AddRect(rect, Dimmed(d.color, dim), PanelRadius(rect) * 0.6f);
    const float size = std::min(rect.w * 0.5f, 26.0f * scale);
    const float pad = rect.w * 0.3f;
    // `options` is a public list that can change without value() following, so the index is
    // checked before use.
    if (d.value() >= 0 && d.value() < static_cast<int>(d.options.size()))
        FitText(d.options[static_cast<size_t>(d.value())],
                {rect.x + pad, rect.y, rect.z - pad * 2.0f - size, rect.w}, size, false, TextAlign::Left,
                Dimmed({0.1f, 0.1f, 0.12f, 1.0f}, dim), false);
    // The opener: a small block standing for the list.
    const float m = size * 0.5f;
    // On a 200 by 40 drop-down at scale 1 the text ends at 168 and this block spans 178 to 188, so
    // the two stay apart.
    AddRect({rect.x + rect.z - pad - m, rect.y + (rect.w - m) * 0.5f, m, m},
            Dimmed({0.2f, 0.2f, 0.25f, 1.0f}, dim), m * 0.2f);
}

void UiPainter::PaintInputField(const Widget& widget, const glm::vec4& rect, float scale, float dim) {
    const auto& f = static_cast<const InputField&>(widget);
    AddRect(rect, Dimmed(f.color, dim), PanelRadius(rect) * 0.6f);
    if (f.focused()) {
        const float w = std::max(2.0f, 2.0f * scale);
        const glm::vec4 ring = Dimmed({1.0f, 0.8f, 0.2f, 1.0f}, dim);
        // The focus mark is two bars, above and below, lying just outside the field's rectangle.
        AddRect({rect.x - w, rect.y - w, rect.z + 2 * w, w}, ring);
        AddRect({rect.x - w, rect.y + rect.w, rect.z + 2 * w, w}, ring);
    }
    const float size = std::min(rect.w * 0.55f, 28.0f * scale);
    const float pad = rect.w * 0.25f;
    const glm::vec4 inner{rect.x + pad, rect.y, rect.z - pad * 2.0f, rect.w};
    const bool empty = f.text().empty();
    FitText(empty ? f.placeholder : f.text(), inner, size, false, TextAlign::Left,
            Dimmed(empty ? glm::vec4(0.45f, 0.45f, 0.5f, 1.0f) : glm::vec4(0.08f, 0.08f, 0.1f, 1.0f), dim),
            false);
    // The caret shows for the first 0.55 of each second. Text too wide for the field is shrunk by
    // FitText to the inner width, so holding the caret to the inner right edge keeps it at the end
    // of the shrunken text.
    if (f.focused() && std::fmod(Time::unscaledTime, 1.0) < 0.55) {
        const float x =
            empty ? inner.x
                  : std::min(inner.x + metrics_.MeasureText(f.text(), size, false).x, inner.x + inner.z);
        AddRect({x + 1.0f, rect.y + rect.w * 0.2f, std::max(2.0f, scale * 2.0f), rect.w * 0.6f},
                Dimmed({0.1f, 0.1f, 0.1f, 1.0f}, dim));
    }
}

void UiPainter::PaintLabels(Scene& scene, const Camera& camera, glm::vec2 screen,
                            std::vector<UiDrawCommand>& out) {
    out_ = &out;
    labels_ = 0;
    // Pixels per metre at a distance of one metre; an orthographic view has the same figure at any
    // distance. For a height of 720, an orthographic size of 5 gives 72 and a 60 degree view about
    // 624. The limits keep the divisor away from zero and the tangent finite.
    const float pixelsPerMetreAtOne =
        camera.orthographic
            ? screen.y / (2.0f * std::max(1e-3f, camera.orthographicSize))
            : screen.y * 0.5f / std::tan(glm::radians(std::clamp(camera.fieldOfView, 1.0f, 179.0f)) * 0.5f);
    for (TextMesh* label : scene.FindObjectsOfType<TextMesh>()) {
        if (!label->isActiveAndEnabled() || label->text.empty() || UnderCanvas(label->gameObject())) continue;
        const glm::vec3 p = camera.WorldToScreenPoint(label->transform().drawnPosition(), screen.x, screen.y);
        const float distance = p.z;
        // This test also keeps the perspective division below from meeting a zero distance when
        // the near plane is at zero or beyond.
        if (distance <= camera.nearClip || distance >= kLabelFadeTo) continue;
        // A margin of a fifth of the screen lets a label whose centre is just outside still show
        // its near half.
        if (p.x < -screen.x * 0.2f || p.x > screen.x * 1.2f || p.y < -screen.y * 0.2f ||
            p.y > screen.y * 1.2f)
            continue;
        const float metres = label->characterSize * kLabelMetres;
        const float perMetre = camera.orthographic ? pixelsPerMetreAtOne : pixelsPerMetreAtOne / distance;
        const float size = std::clamp(metres * perMetre, kLabelMinPixels, kLabelMaxPixels);
        glm::vec4 colour = label->color;
        // Fades in a straight line, on a copy of the label's colour: half strength at 75 m, gone
        // at 90.
        if (distance > kLabelFadeFrom)
            colour.a *= 1.0f - (distance - kLabelFadeFrom) / (kLabelFadeTo - kLabelFadeFrom);
        // The box is centred on the projected point, twelve sizes wide and two high. FitText
        // shrinks a longer name to it, which can take the text below the minimum size.
        FitText(label->text, {p.x - size * 6.0f, p.y - size, size * 12.0f, size * 2.0f}, size, true,
                TextAlign::Centre, colour, true);
        ++labels_;
    }
    out_ = nullptr;
}

}  // namespace tw

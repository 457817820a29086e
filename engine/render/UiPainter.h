#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/render/UiDrawList.h"
#include "engine/ui/Widget.h"

namespace tw {

class Camera;
class Scene;

// Turns widgets into 2D drawing steps, in the order given. Images draw their picture (or a rounded
// panel when their sprite names none) tinted by their colour and cut by their fill; text is fitted
// into its rectangle with a dark outline; buttons look pushed in while held and greyed while not
// interactable (their children with them); sliders, drop-downs and text fields draw their value;
// scroll areas clip their content. A widget of a kind the engine does not know (a game's own
// control) is a rounded panel of its colour; bare containers draw nothing.
class UiPainter {
  public:
    explicit UiPainter(UiMetrics& metrics) : metrics_(metrics) {}

    void Paint(const std::vector<Widget*>& widgets, std::vector<UiDrawCommand>& out);
    // The 3D labels (TextMesh) of the scene seen by `camera`, over the things they hang on; labels
    // under a canvas belong to the UI and are left out.
    void PaintLabels(Scene& scene, const Camera& camera, glm::vec2 screenSize,
                     std::vector<UiDrawCommand>& out);
    int WidgetsDrawn() const { return drawn_; }
    int LabelsDrawn() const { return labels_; }

  private:
    void PaintOne(Widget& w, float dim);
    void PaintText(const Widget& t, const glm::vec4& rect, float scale, float dim);
    void PaintImage(const Widget& i, const glm::vec4& rect, float scale, float dim);
    void PaintButton(const Widget& b, const glm::vec4& rect);
    void PaintSlider(const Widget& s, const glm::vec4& rect, float dim);
    void PaintDropdown(const Widget& d, const glm::vec4& rect, float scale, float dim);
    void PaintInputField(const Widget& f, const glm::vec4& rect, float scale, float dim);
    void AddRect(const glm::vec4& rect, const glm::vec4& color, float radius = 0.0f);
    void FitText(const std::string& text, const glm::vec4& rect, float size, bool bold, TextAlign align,
                 const glm::vec4& color, bool outline);
    void Clip(const std::optional<glm::vec4>& clip);

    UiMetrics& metrics_;
    std::vector<UiDrawCommand>* out_ = nullptr;
    std::optional<glm::vec4> clip_;
    int drawn_ = 0;
    int labels_ = 0;
};

}  // namespace tw

#pragma once
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Component.h"
#include "engine/ui/Widgets.h"
#include "race/LevelData.h"
#include "scenes/HudPanelRects.h"

namespace tw {
class Camera;
}  // namespace tw
class HealthBarFollow;

// Keeps the race screen readable at any window shape, after everything has moved each frame:
// - on a narrow screen (a phone held upright) the speed readout moves up above the pedals, where
//   it has room, and back down between them on a wide one;
// - the big finishing place gives way to the result panel, which shows the place itself, and the
//   battle's panel is titled by how the battle ended for the player;
// - the names and places floating over the karts are hidden where they would fall on a HUD panel,
//   and where two karts' would pile on each other the nearer kart's stay; the marks over one kart
//   (name, place, health bar) are stacked so none covers another, and come and go together.
class RaceHudLayout : public tw::Component {
  public:
    tw::Handle<tw::Widget> speed;
    tw::Handle<tw::Widget> speedUnit;
    float speedLowY = -58.0f;      // between the pedals
    float speedRaisedY = -290.0f;  // above them
    float unitLowY = -24.0f;
    float unitRaisedY = -256.0f;
    // Canvas widths below this have no room between the pedals.
    float narrowWidth = 1000.0f;

    tw::Handle<tw::GameObject> winPanel;
    tw::Handle<tw::GameObject> bigPosition;
    tw::Handle<tw::Text> winTitle;

    // What the first seconds show with the start lights: the level's name, its match type and goal
    // in a sentence, and the laps. It goes when the race screen comes up at the start.
    tw::Handle<tw::GameObject> startInfo;
    tw::Handle<tw::Text> startTitle, startGoal, startLaps;
    tw::Handle<tw::GameObject> raceScreen;

    // The sentence shown for a match type, e.g. "Finish before the clock runs out".
    static std::string GoalSentence(MatchType type);
    // "1 LAP", "3 LAPS"; the battle has none.
    static std::string LapsLine(int laps, MatchType type);

    tw::Handle<tw::Camera> viewCamera;
    // Panels the kart labels keep off (their own rectangles and every active widget inside).
    std::vector<tw::Handle<tw::GameObject>> panels;

    // Screen rectangle a floating label takes at this screen point, distance and character size.
    static tw::Rect LabelRect(glm::vec2 screenPoint, float distance, float characterSize, size_t characters,
                              float fieldOfView, float screenHeight);

    void LateUpdate() override;
    void OnGUI() override;

    // The screen rectangles a group's marks may not touch (the HUD's, and the marks already
    // shown), kept in screen cells so a group is tested against its neighbours only.
    class TakenRects {
      public:
        // Starts a frame with the HUD's rectangles; their cells are kept while they and the screen
        // stay the same.
        void Begin(float screenWidth, float screenHeight, const std::vector<tw::Rect>& hud);
        void Add(const tw::Rect& r);
        bool Touches(const tw::Rect& r) const;

      private:
        // The cells a rectangle covers; false when it is not finite, has a negative side, or
        // covers too many cells to be worth binning (it is then tested against every query).
        bool CellsOf(const tw::Rect& r, int& x0, int& y0, int& x1, int& y1) const;
        // Cells are 64 pixels a side: a power of two, so a coordinate's cell is exact.
        static constexpr float kCell = 64.0f, kPerCell = 1.0f / kCell;
        int columns_ = 1, rows_ = 1;
        std::vector<tw::Rect> rects_;
        std::vector<int> head_;                   // per cell, first link or -1
        std::vector<std::pair<int, int>> links_;  // rectangle, next link
        std::vector<int> loose_;                  // rectangles in no cell
        // The state just after the HUD's rectangles went in.
        std::vector<tw::Rect> hud_;
        std::vector<int> hudHead_;
        size_t hudLinks_ = 0, hudLoose_ = 0;
        float width_ = -1.0f, height_ = -1.0f;
    };

  private:
    void PlaceSpeed();
    void ShowStartInfo();
    void FadeLabels();

    // Each mark's own alpha and height above its kart, restored when clear.
    std::map<const tw::TextMesh*, float> alpha_;
    std::map<const tw::TextMesh*, float> labelHeight_;
    std::map<const tw::Widget*, float> widgetAlpha_;
    // Everything that floats over one kart (its name, its place, its health bar) is one group.
    struct Mark {
        tw::TextMesh* label = nullptr;
        HealthBarFollow* bar = nullptr;
        float height = 0.0f;                // above the kart, as built
        const float* alpha = nullptr;       // a label's own alpha
        size_t firstPart = 0, endPart = 0;  // a bar's widgets in parts_
    };
    struct Group {
        const tw::GameObject* kart = nullptr;
        std::vector<Mark> marks;
        std::vector<tw::Rect> rects;
        float distance = 0.0f;
    };
    // Where each label's own alpha and height are kept, while the scene's list of labels is the same.
    struct LabelSlot {
        const float* alpha = nullptr;
        const float* height = nullptr;
    };
    // Working lists kept between frames.
    std::vector<Group> groups_, spareGroups_;
    std::vector<tw::TextMesh*> labels_, slotLabels_;
    std::vector<LabelSlot> labelSlots_;
    std::vector<tw::Canvas*> canvases_;
    std::vector<HealthBarFollow*> bars_;
    std::vector<tw::Widget*> parts_;       // the widgets of every bar in a group
    std::vector<const float*> partAlpha_;  // and their own alphas
    std::vector<tw::Widget*> slotParts_;   // the widgets partAlpha_ was looked up for
    struct BarParts {
        HealthBarFollow* bar;
        const tw::GameObject* kart;
        size_t first, end;  // in parts_
    };
    std::vector<BarParts> barParts_;         // the bars shown this frame
    std::vector<HudPanelRects> panelRects_;  // one for each of `panels`
    std::vector<tw::Rect> hud_;
    TakenRects taken_;
    // Which group each kart's marks went to this frame: open addressing on the kart's address.
    std::vector<const tw::GameObject*> groupKeys_;
    std::vector<size_t> groupSlots_;
    std::vector<const tw::GameObject*> canvasObjects_;  // sorted
    bool startInfoFilled_ = false;
};

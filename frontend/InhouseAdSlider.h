#pragma once
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Component.h"
#include "engine/ui/Widgets.h"

// One promoted game on the slider.
struct AdsList {
    std::string adName;
    std::string adImage;
    std::string IconImg;
    std::string adlink;
};

// A banner of the maker's other games: every `adstaytime` seconds of game time the next game's
// picture slides into view over `moveSpeed` seconds while the last one fades out. The motion runs
// on real time, so a slide under way finishes while the game is paused; the next step waits for
// game time. A tap opens the shown game's link.
class InhouseAdSlider : public tw::Component {
  public:
    std::vector<AdsList> inhouseads;
    int currentAdNo = 0;  // the next game to show
    tw::Handle<tw::Image> firstImage, secondImage;
    glm::vec2 adDisplayedPosition{0.0f};  // anchored positions of the pictures
    glm::vec2 adStartPosition{0.0f};
    std::string currentGameUrl;
    float moveSpeed = 1.0f;
    float adstaytime = 5.0f;
    tw::Handle<tw::Text> adNameText;
    tw::Handle<tw::Image> CurrentIcon;
    std::string adurl;

    InhouseAdSlider();
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    void UpdateAdPosition();
    void OpenGameLink();
    void SetFirstImageToStart();
    void SetSecondImageToStart();

    // The game on show, -1 before the first step.
    int shownAdNo() const { return shown_; }

  private:
    struct Move {
        tw::Handle<tw::Image> image;
        glm::vec2 from{0.0f}, to{0.0f};
        float seconds = 0.0f, elapsed = 0.0f;
    };
    struct Fade {
        tw::Handle<tw::Image> image;
        float from = 1.0f, seconds = 0.0f, elapsed = 0.0f;
        bool first = true;  // which picture goes back to the start when it is done
    };
    void ScheduleNext();

    std::vector<Move> moves_;
    std::vector<Fade> fades_;
    bool secondNext_ = false;  // the picture that slides in next
    int shown_ = -1;
    bool started_ = false;
};

/*
 * Puts ads on screen as ordinary scene objects: banners on one lasting canvas, and a full-screen
 * ad on a canvas of its own. One State shared by the static methods holds the layer, the overlay
 * and the tracked banners. Track records a banner; AdLayer::Update then makes, places, hides and
 * removes its object to match the BannerView. The same Update first moves the ad network's clock
 * on, so a layer has to exist for either to happen.
 */
#include "sdk/ads/AdLayer.h"

#include <map>
#include <vector>

#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/ui/Widgets.h"
#include "sdk/ads/AdNetwork.h"
#include "sdk/ads/AdOverlay.h"
#include "sdk/ads/BannerView.h"
#include "sdk/ads/FullScreenAd.h"

namespace sdk::ads {
namespace {

// A banner takes taps (a click on the ad) but is no button of the game's: keyboard focus never
// lands on it.
class BannerWidget : public tw::Image {
  public:
    // Weak, so the object on screen does not keep a dropped banner alive; a click after that does
    // nothing.
    std::weak_ptr<BannerView> view;
    void OnPointerClick(const tw::PointerEvent&) override {
        if (auto v = view.lock()) v->NotifyClicked();
    }
};

struct BannerSlot {
    std::weak_ptr<BannerView> view;
    tw::Handle<tw::GameObject> object;
};

struct State {
    tw::Handle<AdLayer> layer;
    tw::Handle<AdOverlay> overlay;
    std::vector<BannerSlot> banners;
    // Far in the past, so that before any overlay has closed the time since the last one reads as
    // huge: 5 seconds into the game it is 1,000,000,005.
    double overlayClosedAt = -1e9;
};
State g;

// Density-independent pixels to canvas units: the banner canvas is laid out in dp of a phone
// held sideways, about 480 dp tall.
constexpr float kDpCanvasHeight = 480.0f;

AdLayer* EnsureLayer() {
    // Reuses the layer while it lives. Without an active scene there is nowhere to make one, so
    // the result is null and a later call has to try again.
    if (AdLayer* layer = g.layer.get()) return layer;
    tw::Scene* scene = tw::SceneManager::ActiveScene();
    if (!scene) return nullptr;
    tw::GameObject* root = scene->CreateObject("AdNetworkBanners");
    root->MarkDontDestroyOnLoad();
    auto* canvas = root->AddComponent<tw::Canvas>();
    // The canvas is about 853 by 480 units. On a screen whose shorter side is 1080 pixels one unit
    // is 1080 / 480 = 2.25 pixels, so a banner 50 high covers 112.5.
    canvas->referenceResolution = {kDpCanvasHeight * 16.0f / 9.0f, kDpCanvasHeight};
    canvas->matchWidthOrHeight = 1.0f;
    // A dp follows the screen's shorter side, so a phone held upright gets the same banner.
    canvas->matchShorterSide = true;
    canvas->sortingOrder = AdLayer::kBannerSortingOrder;
    AdLayer* layer = root->AddComponent<AdLayer>();
    g.layer = layer->HandleAs<AdLayer>();
    return layer;
}

glm::vec2 Corner(AdPosition p) {
    switch (p) {
        case AdPosition::Top:
            return {0.5f, 0.0f};
        case AdPosition::Bottom:
            return {0.5f, 1.0f};
        case AdPosition::TopLeft:
            return {0.0f, 0.0f};
        case AdPosition::TopRight:
            return {1.0f, 0.0f};
        case AdPosition::BottomLeft:
            return {0.0f, 1.0f};
        case AdPosition::BottomRight:
            return {1.0f, 1.0f};
        case AdPosition::Center:
            return {0.5f, 0.5f};
    }
    return {0.5f, 0.5f};
}

tw::GameObject* MakeBannerObject(AdLayer& layer, const std::shared_ptr<BannerView>& view) {
    tw::Scene& scene = layer.gameObject().scene();
    tw::GameObject* object = scene.CreateObject("AdBanner", &layer.gameObject());
    auto* button = object->AddComponent<BannerWidget>();
    button->raycastTarget = true;
    button->view = view;
    // The view's size goes in unscaled, as canvas units are dp here. The panel below is 4 units
    // smaller each way, so the blue shows as a border 2 units wide.
    button->sizeDelta = {static_cast<float>(view->size().width), static_cast<float>(view->size().height)};
    button->color = {0.26f, 0.52f, 0.96f, 1.0f};
    auto* panel = scene.CreateObject("AdBannerPanel", object)->AddComponent<tw::Image>();
    panel->Stretch();
    panel->sizeDelta = {-4.0f, -4.0f};
    panel->color = {0.93f, 0.95f, 1.0f, 1.0f};
    tw::GameObject* label = scene.CreateObject("AdBannerLabel", object);
    auto* text = label->AddComponent<tw::Text>();
    text->Stretch();
    text->text =
        "Test Ad  " + std::to_string(view->size().width) + " x " + std::to_string(view->size().height);
    text->fontSize = view->size().height >= 100 ? 22.0f : 16.0f;
    text->bold = true;
    text->outline = false;
    text->color = {0.1f, 0.2f, 0.45f, 1.0f};
    return object;
}

}  // namespace

// Call it once per banner, as each call adds a slot and so an object of its own. The slot is kept
// even when no scene is active and the layer cannot be made yet.
void AdLayer::Track(const std::shared_ptr<BannerView>& banner) {
    g.banners.push_back({banner, {}});
    EnsureLayer();
}

// Null also for a tracked banner whose object is not made yet or is hidden.
tw::GameObject* AdLayer::BannerObject(const BannerView& banner) {
    for (auto& slot : g.banners)
        if (slot.view.lock().get() == &banner) {
            tw::GameObject* o = slot.object.get();
            return o && o->activeSelf() ? o : nullptr;
        }
    return nullptr;
}

void AdLayer::EnsureExists() {
    EnsureLayer();
}

double AdLayer::SecondsSinceOverlayClosed() {
    return tw::Time::unscaledTime - g.overlayClosedAt;
}
void AdLayer::NoteOverlayClosed() {
    g.overlayClosedAt = tw::Time::unscaledTime;
}

void AdLayer::Update() {
    // Runs before the banners are handled, so whatever it changes on them is shown in this same
    // frame.
    AdNetwork::AdvanceTo(tw::Time::unscaledTime);
    for (auto it = g.banners.begin(); it != g.banners.end();) {
        std::shared_ptr<BannerView> view = it->view.lock();
        // Dropping the last reference to a BannerView counts the same as destroying it. `erase`
        // returns the next slot, hence the `continue` past the `++it` below.
        if (!view || view->destroyed()) {
            if (tw::GameObject* o = it->object.get()) o->scene().Destroy(o);
            it = g.banners.erase(it);
            continue;
        }
        tw::GameObject* object = it->object.get();
        if (!object && view->OnScreen()) {
            object = MakeBannerObject(*this, view);
            it->object = object->handle();
        }
        if (object) {
            if (auto* w = object->GetComponent<BannerWidget>()) w->SetAnchor(Corner(view->position()));
            if (object->activeSelf() != view->OnScreen()) object->SetActive(view->OnScreen());
            if (view->OnScreen()) view->NotifyDisplayed();
        }
        ++it;
    }
}

void AdLayer::OpenOverlay(const std::shared_ptr<FullScreenAd>& ad) {
    tw::Scene* scene = tw::SceneManager::ActiveScene();
    if (!scene) return;
    // Only one overlay is tracked, so an older one is closed before its handle is overwritten
    // below.
    if (AdOverlay* old = g.overlay.get()) old->Close();
    // The layer's Update moves the network's clock, so the layer is needed here even if no banner
    // was ever tracked.
    EnsureLayer();
    tw::GameObject* root = scene->CreateObject("AdOverlay");
    root->MarkDontDestroyOnLoad();
    auto* canvas = root->AddComponent<tw::Canvas>();
    canvas->sortingOrder = kOverlaySortingOrder;
    const UnitBehaviour unit = AdNetwork::Settings().For(ad->unitId());

    auto* backdrop = scene->CreateObject("AdBackdrop", root)->AddComponent<tw::Image>();
    backdrop->Stretch();
    backdrop->color = {0.05f, 0.06f, 0.09f, 0.97f};
    backdrop->raycastTarget = true;  // every touch lands here, none reaches the game

    tw::GameObject* pictureObject = scene->CreateObject("AdPicture", root);
    auto* pictureButton = pictureObject->AddComponent<tw::Button>();
    pictureButton->sizeDelta = {760.0f, 430.0f};
    // Opening the advertiser's link must be meant: the keyboard focus never rests on the picture
    // by itself (an Enter pressed for the screen beneath would follow the link), only a tap or a
    // move onto it reaches it. The focus goes to the close button once it shows.
    pictureButton->takesFirstFocus = false;
    std::weak_ptr<FullScreenAd> weak = ad;
    pictureButton->AddListener([weak] {
        if (auto a = weak.lock()) a->NotifyClicked();
    });
    pictureButton->color = {0.26f, 0.52f, 0.96f, 1.0f};
    auto* title = scene->CreateObject("AdTitle", pictureObject)->AddComponent<tw::Text>();
    title->Stretch();
    title->anchoredPosition = {0.0f, -40.0f};
    title->text = "Test Ad";
    title->fontSize = 72.0f;
    title->bold = true;
    auto* caption = scene->CreateObject("AdCaption", pictureObject)->AddComponent<tw::Text>();
    caption->Stretch();
    caption->anchoredPosition = {0.0f, 60.0f};
    caption->text = std::string("Test ad: ") + FullScreenAd::FormatName(ad->format());
    caption->fontSize = 30.0f;

    auto* countdown = scene->CreateObject("AdCountdown", root)->AddComponent<tw::Text>();
    countdown->SetAnchor({0.0f, 0.0f});
    countdown->anchoredPosition = {30.0f, 24.0f};
    countdown->sizeDelta = {420.0f, 56.0f};
    countdown->alignment = tw::TextAlign::Left;
    countdown->fontSize = 34.0f;

    tw::GameObject* closeObject = scene->CreateObject("AdCloseButton", root);
    auto* close = closeObject->AddComponent<tw::Button>();
    close->SetAnchor({1.0f, 0.0f});
    close->anchoredPosition = {-24.0f, 20.0f};
    close->sizeDelta = {72.0f, 72.0f};
    close->color = {0.92f, 0.92f, 0.95f, 1.0f};
    auto* cross = scene->CreateObject("AdCloseLabel", closeObject)->AddComponent<tw::Text>();
    cross->Stretch();
    cross->text.assign(1, 'X');  // assigning the literal trips a false -Wrestrict in GCC 12 at -O3
    cross->fontSize = 38.0f;
    cross->bold = true;
    cross->color = {0.1f, 0.1f, 0.12f, 1.0f};
    cross->outline = false;

    auto* overlay = root->AddComponent<AdOverlay>();
    overlay->ad = ad;
    overlay->remaining = unit.showSeconds;
    overlay->countdownText = countdown->HandleAs<tw::Text>();
    // The overlay gets the button because it may start hidden: an interstitial with 5 seconds to
    // show hides it, one with 0 shows it at once, and a rewarded ad shows it either way.
    overlay->closeButton = closeObject->handle();
    // The listener keeps a handle and not a pointer, so a click that comes after the overlay is
    // gone does nothing.
    close->AddListener([h = overlay->HandleAs<AdOverlay>()] {
        if (AdOverlay* o = h.get()) o->Close();
    });
    // An interstitial can be closed once its countdown is over; a rewarded or app-open ad at any
    // time (a rewarded one then pays nothing).
    closeObject->SetActive(ad->format() != FullScreenAd::Format::Interstitial || unit.showSeconds <= 0.0);
    g.overlay = overlay->HandleAs<AdOverlay>();
}

// A closed overlay counts as none, even while its object is still there.
AdOverlay* AdLayer::Overlay() {
    AdOverlay* o = g.overlay.get();
    return o && !o->closed() ? o : nullptr;
}

// Forgets the handles and banners and sets the closing time back to long ago. Objects already in a
// scene are not destroyed here.
void AdLayer::Reset() {
    g = State{};
}

}  // namespace sdk::ads

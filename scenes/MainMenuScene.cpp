#include "scenes/MainMenuScene.h"
#include "scenes/PresentationHooks.h"

#include <algorithm>
#include <cmath>

#include "engine/SceneManager.h"
#include "engine/render/Camera.h"
#include "frontend/AdjustRectView.h"
#include "frontend/BannerClearance.h"
#include "frontend/DragScroll.h"
#include "frontend/LevelUnlockChecker.h"
#include "frontend/MainmenuHandler.h"
#include "frontend/MenuFocus.h"
#include "frontend/ProfilePictures.h"
#include "frontend/SoundControl.h"
#include "frontend/UprightLayout.h"
#include "race/ContentLoader.h"
#include "race/PlayerData.h"
#include "race/RaceOptions.h"
#include "scenes/PlayerScreens.h"
#include "scenes/RaceContent.h"
#include "scenes/Spinner.h"
#include "scenes/TrackMapPictures.h"
#include "scenes/UiFactory.h"
#include "scenes/Visuals.h"

// Button names, as scripts and the keyboard see them:
//   main screen   PlayButton, ProfileButton, StatisticsButton, LeaderboardButton, SettingsButton,
//                 FreeCoinsButton, RemoveAdsButton, ExitButton, RateUsButton, MoreGamesButton,
//                 PrivacyButton, YoutubeButton, InstagramButton, FacebookButton
//   garage        GarageBackButton, GarageNextButton
//   mode choice   RaceModeButton, BattleModeButton, ModeBackButton
//   level list    Level1 .. Level29, RandomLevelButton, LevelsBackButton
//   battle        BattleButton30 .. BattleButton32, BattleBackButton
//   panels        ProfileCloseButton, StatisticsCloseButton, LeaderboardCloseButton, SettingsCloseButton,
//                 SoundToggle (over the SoundDropdown), YesButton, NoButton
namespace {
using tw::GameObject;
using tw::Scene;
using UF = UiFactory;

// Colours are red, green, blue, alpha. The alphas below 1 let what lies behind show through, and
// kClear draws nothing at all, which suits panels and tap areas that must exist without being
// seen.
const glm::vec4 kWhite{1.0f};
const glm::vec4 kClear{0.0f};
const glm::vec4 kShade{0.0f, 0.0f, 0.0f, 0.55f};
const glm::vec4 kDark{0.05f, 0.06f, 0.12f, 0.94f};
const glm::vec4 kCard{0.1f, 0.12f, 0.22f, 0.92f};
const glm::vec4 kAccent{1.0f, 0.78f, 0.15f, 1.0f};
const glm::vec4 kBlue{0.2f, 0.55f, 0.95f, 1.0f};
const glm::vec4 kGreen{0.2f, 0.75f, 0.35f, 1.0f};
const glm::vec4 kRed{0.85f, 0.25f, 0.2f, 1.0f};
// Anchor points as fractions of the parent, with y growing downwards: (0, 0) is the top left and
// (1, 1) the bottom right. Offsets follow the same axes, so a margin from the right or bottom edge
// is negative, as in {-24, -24} for a bottom right corner.
const glm::vec2 kTopLeft{0, 0}, kTopRight{1, 0}, kBottomLeft{0, 1}, kBottomRight{1, 1}, kTop{0.5f, 0},
    kBottom{0.5f, 1}, kCentre{0.5f, 0.5f}, kLeft{0, 0.5f}, kRight{1, 0.5f};

// Size of one level card. The tap area, highlight, lock shade and list height are all derived from
// these two, so the card can be resized here, but the texts and pictures inside it use fixed
// offsets and need checking by hand.
constexpr float kItemWidth = 560.0f;
constexpr float kItemHeight = 420.0f;

// Turns a component pointer into a handle of its own type, with null becoming an empty handle, so
// the result of a lookup or of a UiFactory call can be stored without a check first.
template <class T>
tw::Handle<T> H(T* component) {
    return component ? component->template HandleAs<T>() : tw::Handle<T>();
}

// Overload for game objects, which give their handle through handle() and not HandleAs. A
// non-template function wins over the template for an exact match, so H(object) lands here.
tw::Handle<GameObject> H(GameObject* object) {
    return object ? object->handle() : tw::Handle<GameObject>();
}

// Hides one panel and shows another when the button is pressed: the scene's own bindings.
void Switches(tw::Button* button, GameObject* hide, GameObject* show) {
    // The listener keeps handles and not pointers, so a panel destroyed before the press is
    // skipped instead of being touched. A null `hide` or `show` becomes an empty handle and that
    // half does nothing, which is how a prompt opens over a screen that stays visible.
    tw::Handle<GameObject> h = H(hide), s = H(show);
    button->AddListener([h, s] {
        if (GameObject* o = h.get()) o->SetActive(false);
        if (GameObject* o = s.get()) o->SetActive(true);
    });
}

// The common route for buttons that call the menu. `method` is the name of a MainmenuHandler
// method given as text, so the compiler does not catch a misspelling. `argument` travels as
// std::any, which keeps the exact type it was given: the callers pass an int, and a literal of
// another type would arrive as that type.
tw::Button* MenuButton(Scene& scene, GameObject* parent, const std::string& name, const std::string& caption,
                       glm::vec2 anchor, glm::vec2 position, glm::vec2 size, MainmenuHandler* menu,
                       const std::string& method, std::any argument = {}, glm::vec4 colour = kAccent) {
    tw::Button* b =
        UF::ButtonTo(scene, parent, name, caption, anchor, position, size, menu, method, std::move(argument));
    b->color = colour;
    // Every menu button clicks.
    if (method != "PlayButtonClicksSound") b->AddListener(menu, "PlayButtonClicksSound");
    return b;
}

// A button with no menu action beyond the click, usually given its effect afterwards by Switches.
// It passes the click sound as the main method, which is the case MenuButton tests for: without
// that test the sound would be bound twice and play twice per press.
tw::Button* PlainButton(Scene& scene, GameObject* parent, const std::string& name, const std::string& caption,
                        glm::vec2 anchor, glm::vec2 position, glm::vec2 size, MainmenuHandler* menu,
                        glm::vec4 colour = kAccent) {
    return MenuButton(scene, parent, name, caption, anchor, position, size, menu, "PlayButtonClicksSound", {},
                      colour);
}

// A full-size screen that starts active or hidden as asked. It is built complete even when hidden,
// so later builders can find its buttons and bind them.
GameObject* Panel(Scene& scene, GameObject* parent, const std::string& name, glm::vec4 colour, bool shown) {
    GameObject* o = &UF::FullPanel(scene, parent, name, colour)->gameObject();
    o->SetActive(shown);
    return o;
}

// A panel that takes every tap on it, so nothing behind it can be pressed.
GameObject* ModalPanel(Scene& scene, GameObject* parent, const std::string& name, glm::vec4 colour) {
    tw::Image* panel = UF::FullPanel(scene, parent, name, colour);
    // Set on the panel's own image, so the block covers the whole panel and not just the box drawn
    // in its middle.
    panel->raycastTarget = true;
    panel->gameObject().SetActive(false);
    return &panel->gameObject();
}

void Title(Scene& scene, GameObject* parent, const std::string& text) {
    // Top left: the top-right corner is the banner's; where the banner spans the top (a phone held
    // upright) the title goes below it.
    tw::Text* t = UF::Label(scene, parent, "Title", text, kTopLeft, {28, 22}, {520, 64}, 52, kAccent,
                            tw::TextAlign::Left);
    t->bold = true;
    // Adds a BannerClearance to the screen itself, holding just this title. The main screen does
    // not use Title: it makes its own, because several widgets have to move together there.
    parent->AddComponent<BannerClearance>()->Add(*t);
}

// One level card: number in digit pictures, map, texts, flag, country, laps, and the three looks.
GameObject* BuildLevelItem(Scene& scene, GameObject* parent, MainmenuHandler* menu) {
    // The card's place in the row is the number of children the parent already has, so this must
    // be read before the card is created under it. The first card gets 0, the next 1. Cards must
    // therefore be made in level order under one parent that holds nothing else, or they leave
    // gaps or overlap.
    const float index = parent ? static_cast<float>(parent->children().size()) : 0.0f;
    tw::Image* card = UF::Picture(scene, parent, "LevelItem", "LevelCard", kLeft,
                                  {index * AdjustRectView::kItemSpacing - kItemWidth * 0.5f, 0},
                                  {kItemWidth, kItemHeight}, kCard);
    // With the pivot on the left edge, the half width taken off the x offset puts the card's
    // middle exactly at index times the spacing. For the first card that means the left edge at
    // -280 and the right edge at +280 around the row's origin.
    card->SetAnchor(kLeft);
    card->pivot = kLeft;
    GameObject* item = &card->gameObject();
    auto* button = item->AddComponent<tw::Button>();
    // The button covers the card exactly: it is the card's tap area.
    button->anchorMin = card->anchorMin;
    button->anchorMax = card->anchorMax;
    button->pivot = card->pivot;
    button->anchoredPosition = card->anchoredPosition;
    button->sizeDelta = card->sizeDelta;
    // The card's picture and this button are two widgets on the same object, each with a rectangle
    // of its own. The button is fully transparent so that it takes the taps while the card behind
    // it stays visible.
    button->color = kClear;
    // A card starts unpressable, and nothing in this function changes that. The handles given to
    // the checker below are its way to the parts of the card that depend on the level.
    button->interactable = false;
    auto* checker = item->AddComponent<LevelUnlockChecker>();
    button->AddListener(checker, "LevelSelected");
    button->AddListener(menu, "PlayButtonClicksSound");

    // 24 units larger than the card each way, so a 12 unit rim shows on every side. At 444 high it
    // still fits the list's view, which is 460 high.
    tw::Image* highlight =
        UF::Picture(scene, item, "Highlight", "NextGlow", kCentre, {0, 0},
                    {kItemWidth + 24, kItemHeight + 24}, glm::vec4(1.0f, 0.85f, 0.2f, 0.55f));
    checker->highlightEffect = H(&highlight->gameObject());
    // In the card's bottom corner, clear of the focus frame round the card and inside the list's view.
    UF::Label(scene, &highlight->gameObject(), "NextCaption", "NEXT RACE", kBottomRight, {-32, -30},
              {200, 30}, 24, kAccent, tw::TextAlign::Right);
    tw::Image* unlock =
        UF::Picture(scene, item, "Open", "OpenBadge", kTopRight, {-14, 14}, {110, 34}, kGreen);
    UF::Label(scene, &unlock->gameObject(), "Caption", "OPEN", kCentre, {0, 0}, {110, 34}, 22);
    checker->unlockImg = H(&unlock->gameObject());

    // Down the card's 420 units the pieces are stacked without overlap: the number box ends at 90,
    // the map runs from 104 to 274, the long description from 284 to 348, and the laps line from
    // about 368 to 402, measured up from the bottom edge. Making one taller means moving those
    // after it.
    GameObject* number =
        &UF::Picture(scene, item, "Number", "", kTopLeft, {16, 14}, {110, 76}, kShade)->gameObject();
    // Two digit pictures, tens then units, so a card can show level numbers up to 99. The digits
    // set here only stand in until the level's own are put in.
    checker->textNum1 = H(UF::Picture(scene, number, "Tens", "0", kLeft, {6, 0}, {48, 66}));
    checker->textNum2 = H(UF::Picture(scene, number, "Units", "1", kRight, {-6, 0}, {48, 66}));
    checker->flagImg = H(UF::Picture(scene, item, "Flag", "Flag", kTopLeft, {142, 22}, {84, 56}));
    checker->countryName = H(UF::Label(scene, item, "Country", "", kTopLeft, {240, 20}, {300, 30}, 24,
                                       kAccent, tw::TextAlign::Left));
    checker->shortDescription = H(UF::Label(scene, item, "ShortDescription", "", kTopLeft, {240, 52},
                                            {300, 34}, 28, kWhite, tw::TextAlign::Left));
    // The track's own map (its colours are in the picture, so the widget does not tint it).
    checker->mapImg =
        H(UF::Picture(scene, item, "Map", "", kTop, {0, 104}, {kItemWidth - 32, 170}, glm::vec4(1.0f)));
    checker->longDescription = H(UF::Label(scene, item, "LongDescription", "", kTop, {0, 284},
                                           {kItemWidth - 40, 64}, 19, glm::vec4(0.85f, 0.88f, 0.95f, 1.0f)));
    UF::Label(scene, item, "LapsCaption", "LAPS", kBottomLeft, {20, -20}, {90, 30}, 22, kAccent,
              tw::TextAlign::Left);
    checker->totalLapText = H(UF::Label(scene, item, "Laps", "1/1", kBottomLeft, {104, -18}, {100, 34}, 28,
                                        kWhite, tw::TextAlign::Left));

    // As large as the card, so it dims the whole of it, and its caption is a child so that hiding
    // the one object through lockImg removes both.
    tw::Image* lock = UF::Picture(scene, item, "Lock", "LockShade", kCentre, {0, 0},
                                  {kItemWidth, kItemHeight}, glm::vec4(0.02f, 0.02f, 0.05f, 0.72f));
    UF::Label(scene, &lock->gameObject(), "Caption", "LOCKED", kCentre, {0, 0}, {300, 60}, 44,
              glm::vec4(0.8f, 0.8f, 0.85f, 1.0f));
    checker->lockImg = H(&lock->gameObject());
    // Runs last, when all the card's children exist. The list's template also goes through this
    // function, so copies get the same additions as the first card.
    PresentationHooks::LevelItem(scene, *item);
    return item;
}

// The backdrop: the game's karts turning on a stand under an evening sky.
GameObject* BuildLiveBackdrop(Scene& scene, const RaceContent& content) {
    GameObject* set = scene.CreateObject("LiveMainmenuScene");
    // The camera looks along its +z at the stand, the karts low in the picture below the Play button.
    GameObject* cameraObject = scene.CreateObject("MenuCamera", set);
    cameraObject->transform.localPosition = glm::vec3(0.0f, 2.4f, -7.0f);
    // Four degrees about x tips the view slightly down. From a height of 2.4 and 7 units back, the
    // centre of the picture passes over the stand at 2.4 - 7 * tan(4°), about 1.9, so karts
    // standing at height 0 appear in the lower half.
    cameraObject->transform.localRotation = glm::angleAxis(glm::radians(4.0f), glm::vec3(1, 0, 0));
    auto* camera = cameraObject->AddComponent<tw::Camera>();
    camera->clearColor = glm::vec4(0.12f, 0.16f, 0.35f, 1.0f);
    camera->skyGradient = true;
    GameObject* stand = scene.CreateObject("KartStand", set);
    auto* spin = stand->AddComponent<Spinner>();
    // At 18 degrees per second the stand makes a full turn in 20 seconds. The bob is set to zero
    // so that the karts stay on their level.
    spin->degreesPerSecond = 18.0f;
    spin->bobHeight = 0.0f;
    // At most three karts, fewer if the content has fewer, and a bare stand if it has none. The
    // bound also keeps the index into content.karts valid.
    const int karts = std::min<int>(3, static_cast<int>(content.karts.size()));
    for (int i = 0; i < karts; ++i) {
        GameObject* kart = scene.CreateObject("ShowKart" + std::to_string(i + 1), stand);
        // The karts stand 120 degrees apart on a circle of radius 2.4. Kart 0 is at (0, 0, 2.4)
        // and kart 1 at about (2.08, 0, -1.2). The extra 90 degrees in the rotation turns each one
        // along the circle instead of outwards from its centre.
        const float angle = glm::radians(120.0f * static_cast<float>(i));
        kart->transform.localPosition = glm::vec3(std::sin(angle) * 2.4f, 0.0f, std::cos(angle) * 2.4f);
        kart->transform.localRotation = glm::angleAxis(angle + glm::radians(90.0f), glm::vec3(0, 1, 0));
        const auto& c = content.karts[static_cast<size_t>(i)].color;
        Visuals::DressKart(scene, *kart, glm::vec3(c[0], c[1], c[2]), i == 0);
    }
    return set;
}

void BuildMainScreen(Scene& scene, MenuSceneParts& parts) {
    MainmenuHandler* menu = parts.menu;
    GameObject* screen = Panel(scene, parts.canvas, "MainmenuScreen", kClear, true);
    parts.mainmenuScreen = screen;
    menu->mainmenuScreen = H(screen);

    tw::Text* title =
        UF::Label(scene, screen, "GameTitle", "TARNWHEEL", kTop, {0, 92}, {560, 96}, 84, kAccent);
    title->bold = true;
    // The title, the tagline, the coins and the country badge move as one below the banner.
    auto* band = screen->AddComponent<BannerClearance>();
    band->Add(*title);
    band->Add(
        *UF::Label(scene, screen, "Tagline", "KART RACING ROUND THE WORLD", kTop, {0, 192}, {700, 34}, 26));

    tw::Image* coins =
        UF::Picture(scene, screen, "CoinsBox", "CoinsBack", kTopRight, {-24, 96}, {250, 64}, kShade);
    band->Add(*coins);
    UF::Picture(scene, &coins->gameObject(), "CoinIcon", "CoinGlow", kLeft, {10, 0}, {44, 44}, kAccent);
    menu->totalCoinsText = H(UF::Label(scene, &coins->gameObject(), "TotalCoins", "0", kRight, {-16, 0},
                                       {180, 56}, 40, kWhite, tw::TextAlign::Right));

    tw::Button* play = MenuButton(scene, screen, "PlayButton", "PLAY", {0.5f, 0.62f}, {0, 0}, {360, 120},
                                  menu, "PlayButton", {}, kGreen);
    play->gameObject().GetComponentInChildren<tw::Text>(true)->fontSize = 64;

    // Left column: the two rewarded offers.
    tw::Button* free = MenuButton(scene, screen, "FreeCoinsButton", "FREE +250", kLeft, {24, -60}, {250, 76},
                                  menu, "DailyRewardVideoAD", {}, kBlue);
    (void)free;
    tw::Button* removeAds = MenuButton(scene, screen, "RemoveAdsButton", "NO ADS", kLeft, {24, 36}, {250, 76},
                                       menu, "RemoveAdsRewardedVideoButton", {}, kBlue);
    if (auto* caption = removeAds->gameObject().GetComponentInChildren<tw::Text>(true)) {
        caption->anchoredPosition = {-30, 0};
        caption->sizeDelta.x = 170;
    }
    tw::Image* badge = UF::Picture(scene, &removeAds->gameObject(), "AdCounterBack", "CounterBack", kRight,
                                   {-12, 0}, {56, 52}, kRed);
    menu->AdButtonCounterText =
        H(UF::Label(scene, &badge->gameObject(), "AdCounter", "5", kCentre, {0, 0}, {56, 52}, 34));
    menu->RemoveAdsButton = H(&removeAds->gameObject());

    // Right column: the player's screens.
    const char* rightColumn[][2] = {
        {"ProfileButton", "PROFILE"}, {"StatisticsButton", "STATS"}, {"LeaderboardButton", "RANKS"}};
    for (int i = 0; i < 3; ++i)
        PlainButton(scene, screen, rightColumn[i][0], rightColumn[i][1], kRight, {-24, -90 + 90.0f * i},
                    {230, 72}, menu, kBlue);

    PlainButton(scene, screen, "SettingsButton", "SETTINGS", kTopLeft, {24, 24}, {210, 64}, menu, kBlue);
    MenuButton(scene, screen, "ExitButton", "EXIT", kBottomRight, {-24, -24}, {160, 64}, menu, "ExitButton",
               {}, kRed);

    // The outside links along the bottom.
    struct Link {
        const char* name;
        const char* caption;
        const char* handler;
    };
    const Link links[] = {
        {"RateUsButton", "RATE US", "RateUs"},         {"MoreGamesButton", "MORE GAMES", "MoreGames"},
        {"PrivacyButton", "PRIVACY", "PrivacyPolicy"}, {"YoutubeButton", "VIDEOS", "Youtube"},
        {"InstagramButton", "PHOTOS", "Instagram"},    {"FacebookButton", "FOLLOW", "FaceBook"}};
    for (int i = 0; i < 6; ++i)
        MenuButton(scene, screen, links[i].name, links[i].caption, kBottomLeft, {24 + 152.0f * i, -24},
                   {140, 60}, menu, links[i].handler, {}, glm::vec4(0.35f, 0.38f, 0.5f, 1.0f));
}

// The area a screen's own builder fills: the reference window's size in the middle of the panel,
// so what is laid out in it stays together and on the screen whatever the window's shape.
void ContentArea(Scene& scene, GameObject* panel, const std::string& name) {
    auto* area = scene.CreateObject(name, panel)->AddComponent<tw::Widget>();
    area->SetAnchor(kCentre);
    area->sizeDelta = {1280.0f, 720.0f};
}

// A player screen another part of the game fills in: an empty content area and a close button. Its
// cards carry their own titles.
GameObject* PlayerPanel(Scene& scene, MenuSceneParts& parts, const std::string& name,
                        const std::string& closeName, const std::string& openName) {
    GameObject* panel = Panel(scene, parts.canvas, name, kDark, false);
    ContentArea(scene, panel, name + "Content");
    tw::Button* close =
        PlainButton(scene, panel, closeName, "BACK", kBottomLeft, {24, -24}, {200, 68}, parts.menu);
    // Both directions are bound here: the close button brings the main screen back, and the named
    // button on the main screen opens this panel. If no button of that name exists, the panel is
    // still built but nothing here opens it.
    Switches(close, panel, parts.mainmenuScreen);
    if (GameObject* open = parts.mainmenuScreen->FindChild(openName))
        Switches(open->GetComponent<tw::Button>(), parts.mainmenuScreen, panel);
    return panel;
}

// Builds the path from the main screen to a race: garage, then mode choice, then the battle
// arenas. The race branch is bound later by BuildLevelList, which needs the mode panel and the
// garage panel recorded here.
void BuildGarageAndModes(Scene& scene, MenuSceneParts& parts) {
    MainmenuHandler* menu = parts.menu;
    GameObject* garage =
        Panel(scene, parts.canvas, "GaragePanel", glm::vec4(0.03f, 0.04f, 0.08f, 0.55f), false);
    parts.garagePanel = garage;
    menu->Garage2 = H(garage);
    Title(scene, garage, "GARAGE");
    // Play already calls the menu's PlayButton method; this adds the change of screen to the same
    // button. The garage's Next button is built the same way, with the same method and its own
    // pair of panels.
    if (GameObject* play = parts.mainmenuScreen->FindChild("PlayButton"))
        Switches(play->GetComponent<tw::Button>(), parts.mainmenuScreen, garage);
    ContentArea(scene, garage, "GarageContent");
    tw::Button* back = MenuButton(scene, garage, "GarageBackButton", "BACK", kBottomLeft, {24, -24},
                                  {200, 72}, menu, "BackButton");
    Switches(back, garage, parts.mainmenuScreen);
    tw::Button* next = MenuButton(scene, garage, "GarageNextButton", "NEXT", kBottomRight, {-24, -24},
                                  {240, 84}, menu, "PlayButton", {}, kGreen);

    GameObject* modes = Panel(scene, parts.canvas, "ModeSelection", kDark, false);
    parts.modeSelection = modes;
    menu->ModeSelection = H(modes);
    Title(scene, modes, "CHOOSE A MODE");
    Switches(next, garage, modes);
    // The mode goes along as an int: 1 for the level series, 2 for battle. The change of screen is
    // a separate binding, so a new mode needs both a setMode value and a Switches call.
    tw::Button* race = MenuButton(scene, modes, "RaceModeButton", "RACE", kCentre, {-220, 0}, {380, 200},
                                  menu, "setMode", 1, kGreen);
    UF::Label(scene, &race->gameObject(), "Hint", "the level series", kBottom, {0, -16}, {340, 30}, 24);
    tw::Button* battle = MenuButton(scene, modes, "BattleModeButton", "BATTLE", kCentre, {220, 0}, {380, 200},
                                    menu, "setMode", 2, kRed);
    UF::Label(scene, &battle->gameObject(), "Hint", "last kart standing", kBottom, {0, -16}, {340, 30}, 24);
    tw::Button* modeBack = MenuButton(scene, modes, "ModeBackButton", "BACK", kBottomLeft, {24, -24},
                                      {200, 72}, menu, "BackButton");
    Switches(modeBack, modes, garage);

    GameObject* battles = Panel(scene, parts.canvas, "MultiplayerSelection", kDark, false);
    parts.multiplayerSelection = battles;
    menu->MultiplayerSelection = H(battles);
    Title(scene, battles, "BATTLE ARENAS");
    Switches(battle, modes, battles);
    // The arenas are the last three records of the level data. With 32 records the loop makes
    // levels 30, 31 and 32, read from indices 29, 30 and 31. With no data or fewer than three
    // records it makes no buttons, and the panel holds just its title and Back.
    const int count = menu->gameData ? static_cast<int>(menu->gameData->levelSelectionData.size()) : 0;
    for (int k = 0; k < 3 && count >= 3; ++k) {
        const int level = count - 2 + k;
        const LevelSelectionData& record = menu->gameData->levelSelectionData[static_cast<size_t>(level - 1)];
        const std::string caption =
            record.shortDescription.empty() ? "ARENA " + std::to_string(k + 1) : record.shortDescription;
        // The one-based level number is both in the button's name and in the argument of
        // secondMode. The x offsets are -380, 0 and 380, which leaves 40 units between buttons 340
        // wide.
        tw::Button* arena =
            MenuButton(scene, battles, "BattleButton" + std::to_string(level), caption, kCentre,
                       {(k - 1) * 380.0f, 0}, {340, 220}, menu, "secondMode", level, kRed);
        if (auto* text = arena->gameObject().GetComponentInChildren<tw::Text>(true)) text->fontSize = 40;
        UF::Picture(scene, &arena->gameObject(), "Flag", "Flag_" + std::string(CountryName(record.country)),
                    kTop, {0, 16}, {84, 56});
    }
    tw::Button* battleBack =
        PlainButton(scene, battles, "BattleBackButton", "BACK", kBottomLeft, {24, -24}, {200, 72}, menu);
    Switches(battleBack, battles, modes);

    tw::Image* notice = UF::Picture(scene, parts.canvas, "InternetNotAvailablePanel", "NoticeBack", kCentre,
                                    {0, 0}, {640, 220}, kDark);
    // The notice takes taps within its own 640 by 220 box, unlike the modal panels, which cover
    // the screen. No button here opens or closes it: the handler has it through the handle stored
    // below.
    notice->raycastTarget = true;
    UF::Label(scene, &notice->gameObject(), "Message", "No network: battles need a connection", kCentre,
              {0, 0}, {600, 80}, 32);
    notice->gameObject().SetActive(false);
    menu->InternetNotAvailablePanell = H(&notice->gameObject());
}

// Needs the mode choice and garage panels from BuildGarageAndModes. It makes just the first card;
// the rest come from the template handed to the menu, each one finding its own place in the row.
void BuildLevelList(Scene& scene, MenuSceneParts& parts) {
    MainmenuHandler* menu = parts.menu;
    GameObject* screen =
        Panel(scene, parts.canvas, "LevelSelectionScreen", glm::vec4(0.03f, 0.04f, 0.08f, 0.9f), false);
    parts.levelSelectionScreen = screen;
    menu->levelSelectionScreen = H(screen);
    Title(scene, screen, "CHOOSE A LEVEL");
    RegisterTrackMapPictures(RaceOptions::contentDir);
    // Race mode leads here from the mode choice.
    if (GameObject* race = parts.modeSelection->FindChild("RaceModeButton"))
        Switches(race->GetComponent<tw::Button>(), parts.modeSelection, screen);

    auto* view = scene.CreateObject("LevelList", screen)->AddComponent<tw::ScrollRect>();
    // Anchored to both side edges with no extra width, the view is as wide as the screen whatever
    // the window's shape. Its height is the card's plus 20 units above and below, room for the
    // highlight's rim.
    view->anchorMin = {0.0f, 0.5f};
    view->anchorMax = {1.0f, 0.5f};
    view->pivot = kCentre;
    view->anchoredPosition = {0, 0};
    view->sizeDelta = {0, kItemHeight + 40};
    view->horizontal = true;
    view->vertical = false;
    // Lets the view take the pointer itself, so that a drag may begin in the space between the
    // cards as well as on one.
    view->raycastTarget = true;
    // The content's origin sits one spacing left of the centre, so the scroll that brings the
    // next level to the first item's place brings it to the middle of the screen.
    auto* content = scene.CreateObject("LevelListContent", &view->gameObject())->AddComponent<tw::Widget>();
    content->SetAnchor(kCentre);
    content->pivot = kLeft;
    content->sizeDelta = {AdjustRectView::kItemSpacing, kItemHeight};
    content->gameObject().transform.localPosition = glm::vec3(0.0f);
    view->content = H(content);
    GameObject* origin = scene.CreateObject("Origin", &content->gameObject());
    auto* originWidget = origin->AddComponent<tw::Widget>();
    originWidget->SetAnchor(kLeft);
    // Card i is centred at (i - 1) spacings from the content's left edge, so it stands in the
    // middle of the screen when that edge is (1 - i) spacings from the centre: one spacing to the
    // right for the first card, exactly at the centre for the second.
    originWidget->anchoredPosition = {-static_cast<float>(AdjustRectView::kItemSpacing), 0};
    originWidget->sizeDelta = {0, kItemHeight};
    content->gameObject().AddComponent<AdjustRectView>();
    auto* scroller = view->gameObject().AddComponent<DragScroll>();
    const int n = menu->gameData ? static_cast<int>(menu->gameData->levelSelectionData.size()) : 0;
    // The last three records are battle arenas and are not listed: 32 records give 29 levels. At
    // least one is counted, so that listed - 1 is never negative when the data is missing or
    // short.
    const int listed = std::max(1, n - 3);
    // Later levels need the content further to the left, so the first card sets the largest x and
    // the last listed card the smallest. With a single card both limits are equal and there is
    // nowhere to scroll.
    scroller->maxX = AdjustRectView::PositionFor(0);
    scroller->minX = AdjustRectView::PositionFor(listed - 1);

    // Built while the origin has no children, which gives it index 0. Any other child put under
    // the origin before the cards would shift the whole row.
    GameObject* first = BuildLevelItem(scene, origin, menu);
    menu->levelSelectionItem = H(first);
    // The recipe for further cards runs the same builder again instead of copying the first card,
    // so each new card's handles point to its own children. It captures a handle to the menu and
    // looks it up when a card is made.
    menu->levelItemCopy =
        ObjectTemplate([menu = menu->HandleAs<MainmenuHandler>()](Scene& s, GameObject* parent) {
            return BuildLevelItem(s, parent, menu.get());
        });

    tw::Button* random =
        PlainButton(scene, screen, "RandomLevelButton", "RANDOM", kBottom, {0, -24}, {260, 76}, menu, kBlue);
    // The random choice sits on a level item's component of its own, as the template's sibling.
    auto* randomChooser = random->gameObject().AddComponent<LevelUnlockChecker>();
    random->AddListener(randomChooser, "RandomLevel");
    tw::Button* back = MenuButton(scene, screen, "LevelsBackButton", "BACK", kBottomLeft, {24, -24},
                                  {200, 72}, menu, "BackButton");
    // Goes back to the garage and not to the mode choice the player came from, whereas the Back
    // button of the battle arenas returns to the modes.
    Switches(back, screen, parts.garagePanel);
}

void BuildOverlays(Scene& scene, MenuSceneParts& parts, GameObject* overlayCanvas) {
    MainmenuHandler* menu = parts.menu;
    // Settings.
    GameObject* settings = ModalPanel(scene, parts.canvas, "SettingPanel", glm::vec4(0.0f, 0.0f, 0.0f, 0.6f));
    parts.settingPanel = settings;
    menu->SettingPanel = H(settings);
    tw::Image* box = UF::Picture(scene, settings, "SettingsBox", "Box", kCentre, {0, 0}, {620, 380}, kDark);
    UF::Label(scene, &box->gameObject(), "Title", "SETTINGS", kTop, {0, 22}, {500, 60}, 48, kAccent);
    UF::Label(scene, &box->gameObject(), "SoundCaption", "SOUND", kCentre, {-140, -10}, {200, 50}, 36, kWhite,
              tw::TextAlign::Left);
    auto* dropdown = scene.CreateObject("SoundDropdown", &box->gameObject())->AddComponent<tw::Dropdown>();
    dropdown->options = {"ON", "OFF"};
    dropdown->SetAnchor(kCentre);
    dropdown->anchoredPosition = {130, -10};
    dropdown->sizeDelta = {200, 64};
    dropdown->color = kBlue;
    // A tap steps the drop-down to its other entry; a clear button over it does the same, so the
    // keyboard focus and a game controller reach the setting as they reach the buttons.
    tw::Button* toggle = PlainButton(scene, &dropdown->gameObject(), "SoundToggle", "", kCentre, {0, 0},
                                     dropdown->sizeDelta, menu, kClear);
    toggle->AddListener([d = H(dropdown)] {
        if (tw::Dropdown* o = d.get(); o && o->interactable && !o->options.empty())
            o->SetValue((o->value() + 1) % static_cast<int>(o->options.size()));
    });
    auto* sound = settings->AddComponent<SoundControl>();
    sound->soundDropdown = H(dropdown);
    tw::Button* close = PlainButton(scene, &box->gameObject(), "SettingsCloseButton", "CLOSE", kBottom,
                                    {0, -24}, {220, 68}, menu);
    Switches(close, settings, nullptr);
    if (GameObject* open = parts.mainmenuScreen->FindChild("SettingsButton"))
        Switches(open->GetComponent<tw::Button>(), nullptr, settings);

    // Exit prompt.
    GameObject* quit = ModalPanel(scene, parts.canvas, "QuitPanel", glm::vec4(0.0f, 0.0f, 0.0f, 0.65f));
    menu->QuitPannell = H(quit);
    tw::Image* ask = UF::Picture(scene, quit, "QuitBox", "Box", kCentre, {0, 0}, {600, 300}, kDark);
    UF::Label(scene, &ask->gameObject(), "Question", "Leave the game?", kTop, {0, 40}, {540, 70}, 48);
    MenuButton(scene, &ask->gameObject(), "YesButton", "YES", kBottom, {-130, -34}, {210, 76}, menu,
               "YesButtonClick", {}, kRed);
    tw::Button* no = MenuButton(scene, &ask->gameObject(), "NoButton", "NO", kBottom, {130, -34}, {210, 76},
                                menu, "NoQuitButton", {}, kGreen);
    Switches(no, quit, nullptr);
    if (GameObject* exit = parts.mainmenuScreen->FindChild("ExitButton"))
        Switches(exit->GetComponent<tw::Button>(), nullptr, quit);

    // Loading screens on a canvas of their own above everything, taking every tap.
    for (const char* name : {"LoadingScreen", "MulLoadingScreen"}) {
        GameObject* screen = ModalPanel(scene, overlayCanvas, name, glm::vec4(0.02f, 0.02f, 0.05f, 1.0f));
        tw::Text* caption =
            UF::Label(scene, screen, "Caption", "LOADING...", kCentre, {0, -40}, {600, 90}, 64, kAccent);
        caption->bold = true;
        UF::Label(scene, screen, "Tip",
                  std::string(name) == "LoadingScreen" ? "Finish in the top five to earn coins"
                                                       : "Bump the others, keep your own health",
                  kCentre, {0, 50}, {680, 40}, 30);
        (std::string(name) == "LoadingScreen" ? menu->loadingScreen : menu->MulloadingScreen) = H(screen);
    }
}

// The screens held upright: a canvas 720 units wide and at least 1280 tall. What sits side by side
// on a landscape window is stacked, rows that do not fit the width are split, and the content
// areas fill the height above the BACK buttons; corner buttons keep their corners.
void LayOutUpright(MenuSceneParts& parts, GameObject* overlay) {
    auto* layout = parts.canvas->AddComponent<UprightLayout>();
    layout->canvases = {parts.canvas->GetComponent<tw::Canvas>()->HandleAs<tw::Canvas>(),
                        overlay->GetComponent<tw::Canvas>()->HandleAs<tw::Canvas>()};
    using P = UprightLayout;
    const auto put = [&](GameObject* root, const std::string& path, const P::Place& place) {
        if (GameObject* o = root ? root->FindChild(path) : nullptr)
            if (auto* w = o->GetComponent<tw::Widget>()) layout->Add(*w, place);
    };
    const auto sizeOf = [](GameObject* root, const std::string& path) {
        GameObject* o = root ? root->FindChild(path) : nullptr;
        auto* w = o ? o->GetComponent<tw::Widget>() : nullptr;
        return w ? w->sizeDelta : glm::vec2(0.0f);
    };

    // Main screen: the coins and the country badge under the tagline, the offers and the player's
    // screens in two rows over the Play button, the links in two rows beside the exit.
    GameObject* menu = parts.mainmenuScreen;
    put(menu, "CountryBadge", P::At(kTop, {-150, 244}, {96, 64}));
    put(menu, "CoinsBox", P::At(kTop, {60, 244}, {250, 64}));
    put(menu, "FreeCoinsButton", P::At(kCentre, {-135, -210}, {250, 76}));
    put(menu, "RemoveAdsButton", P::At(kCentre, {135, -210}, {250, 76}));
    const char* players[] = {"ProfileButton", "StatisticsButton", "LeaderboardButton"};
    for (int i = 0; i < 3; ++i)
        put(menu, players[i], P::At(kCentre, {-228.0f + 228.0f * i, -110}, {210, 72}));
    const char* links[] = {"RateUsButton",  "MoreGamesButton", "PrivacyButton",
                           "YoutubeButton", "InstagramButton", "FacebookButton"};
    for (int i = 0; i < 6; ++i)
        put(menu, links[i], P::At(kBottomLeft, {24 + 168.0f * (i % 3), i < 3 ? -98.0f : -24.0f}, {156, 60}));

    // The mode choice and the arenas, one above another.
    put(parts.modeSelection, "RaceModeButton", P::At(kCentre, {0, -130}, {440, 200}));
    put(parts.modeSelection, "BattleModeButton", P::At(kCentre, {0, 130}, {440, 200}));
    if (parts.multiplayerSelection) {
        int k = 0;
        for (GameObject* child : parts.multiplayerSelection->children())
            if (child->name.rfind("BattleButton", 0) == 0 && child->name != "BattleBackButton")
                put(parts.multiplayerSelection, child->name,
                    P::At(kCentre, {0, (static_cast<float>(k++) - 1.0f) * 250.0f}, {440, 220}));
    }

    // The random choice in the corner opposite BACK, not pressed against it.
    put(parts.levelSelectionScreen, "RandomLevelButton", P::At(kBottomRight, {-24, -24}, {260, 76}));

    // The garage and the player's screens fill the height above their BACK buttons.
    put(parts.garagePanel, "GarageContent", P::Fill(0, 120));
    // Clear of the title as the banner pushes it down, and of the arrows either side.
    GameObject* garage = parts.garagePanel ? parts.garagePanel->FindChild("GarageContent") : nullptr;
    put(garage, "LockButtonKartSelection", P::At(kTop, {0, 176}, {220, 56}));
    put(garage, "Nocoinss", P::At(kCentre, {0, -200}, {560, 120}));
    put(parts.profilePanel, "ProfilePanelContent", P::Fill(0, 110));
    put(parts.statisticsPanel, "StatisticsPanelContent", P::Fill(0, 110));
    put(parts.leaderboardPanel, "LeaderboardPanelContent", P::Fill(0, 110));
    // The profile's card over its two choosers, each card centred and clear of the banner at the
    // top (75 units tall on a phone, 100 on an upright tablet's wider canvas).
    GameObject* profile = parts.profilePanel ? parts.profilePanel->FindChild("ProfilePanelContent") : nullptr;
    put(profile, "ProfileCard", P::At(kTop, {0, 110}, sizeOf(profile, "ProfileCard")));
    const glm::vec2 avatars = sizeOf(profile, "AvatarChooser");
    put(profile, "AvatarChooser", P::At(kTop, {0, 642}, avatars));
    put(profile, "FlagChooser", P::At(kTop, {0, 654 + avatars.y}, sizeOf(profile, "FlagChooser")));
    GameObject* stats =
        parts.statisticsPanel ? parts.statisticsPanel->FindChild("StatisticsPanelContent") : nullptr;
    put(stats, "StatsCard", P::At(kTop, {0, 110}, sizeOf(stats, "StatsCard")));
    // The promoted games under the board.
    GameObject* board =
        parts.leaderboardPanel ? parts.leaderboardPanel->FindChild("LeaderboardPanelContent") : nullptr;
    put(board, "LeaderBoardCard", P::At(kTop, {0, 110}, sizeOf(board, "LeaderBoardCard")));
    put(board, "InhouseAdSlider", P::At(kTop, {-90, 700}, sizeOf(board, "InhouseAdSlider")));
    put(board, "InHouseAdsButton", P::At(kTop, {150, 700}, sizeOf(board, "InHouseAdsButton")));
}
}  // namespace

void BuildMainMenuScene(Scene& scene, const std::shared_ptr<RaceContent>& content,
                        const nlohmann::json& settings) {
    MenuSceneParts parts;
    GameObject* controller = scene.CreateObject("MainmenuHandler");
    MainmenuHandler* menu = controller->AddComponent<MainmenuHandler>();
    parts.menu = menu;
    menu->gameData = content->gameData;
    menu->allKartsProperties = content->karts;
    for (int d = 0; d < 10; ++d) menu->numbersSprite.push_back("Digit" + std::to_string(d));
    // The same pictures the profile offers, so the flag chosen there is the one the race shows.
    menu->FlagsSPrites = ProfilePictures::Flags();
    if (settings.contains("links") && settings["links"].is_object()) {
        const auto& l = settings["links"];
        const std::pair<const char*, const char*> keys[] = {
            {"RateUs", "rateUs"},   {"MoreGames", "moreGames"}, {"PrivacyPolicy", "privacyPolicy"},
            {"Youtube", "youtube"}, {"Instagram", "instagram"}, {"FaceBook", "facebook"}};
        for (auto [handler, key] : keys)
            if (l.contains(key) && l[key].is_string())
                menu->links.emplace_back(handler, l[key].get<std::string>());
    }

    menu->liveMainmenuScene = H(BuildLiveBackdrop(scene, *content));
    GameObject* garageSet = scene.CreateObject("GarrageSelectionScene");
    garageSet->SetActive(false);
    menu->garrageSelectionScene = H(garageSet);
    menu->vehicleGarragePosition = H(scene.CreateObject("VehicleGarragePosition", garageSet));

    // The screens are laid out for the reference window; at any other shape the whole of that
    // fits, corner and edge widgets keep to their corners and the rest stays in the middle.
    GameObject* canvas = scene.CreateObject("Canvas");
    canvas->AddComponent<tw::Canvas>()->fitReference = true;
    parts.canvas = canvas;
    GameObject* overlay = scene.CreateObject("OverlayCanvas");
    auto* overlayCanvas = overlay->AddComponent<tw::Canvas>();
    overlayCanvas->sortingOrder = 10;
    overlayCanvas->fitReference = true;

    BuildMainScreen(scene, parts);
    parts.profilePanel = PlayerPanel(scene, parts, "ProfilePanel", "ProfileCloseButton", "ProfileButton");
    parts.statisticsPanel =
        PlayerPanel(scene, parts, "StatisticsPanel", "StatisticsCloseButton", "StatisticsButton");
    parts.leaderboardPanel =
        PlayerPanel(scene, parts, "LeaderboardPanel", "LeaderboardCloseButton", "LeaderboardButton");
    BuildGarageAndModes(scene, parts);
    BuildLevelList(scene, parts);
    BuildOverlays(scene, parts, overlay);
    AddPlayerScreens(scene, parts, *content, settings);
    PresentationHooks::Menu(scene, parts, *content);
    if (GameObject* badge = parts.mainmenuScreen->FindChild("CountryBadge"))
        if (auto* w = badge->GetComponent<tw::Widget>())
            if (auto* band = parts.mainmenuScreen->GetComponent<BannerClearance>()) band->Add(*w);
    LayOutUpright(parts, overlay);

    // Keyboard and game-controller focus over whatever buttons can be pressed; on the level list
    // it starts on the next level to play.
    const int count = content->gameData ? static_cast<int>(content->gameData->levelSelectionData.size()) : 0;
    const int next = std::clamp(PlayerData::LevelsCompleted() + 1, 1, std::max(1, count - 3));
    MenuFocus::AddTo(
        scene, {"NoButton", "SettingsCloseButton", "PlayButton", "GarageNextButton", "RaceModeButton",
                "Level" + std::to_string(next), "BattleButton" + std::to_string(std::max(1, count - 2))});
}

// Registers the recipe without building anything. The settings are read inside the callback, so
// each time the scene is built it takes them afresh, and an error of any type other than
// ContentError passes through to the caller.
void RegisterMainMenuScene() {
    tw::SceneManager::Register("Mainmenu", [](Scene& scene) {
        nlohmann::json settings;
        try {
            settings = ContentLoader::LoadSettings(RaceOptions::contentDir);
        } catch (const ContentError&) {
            // Checked at start-up; without settings the links simply have no address.
        }
        BuildMainMenuScene(scene, RaceContent::Shared(), settings);
    });
}

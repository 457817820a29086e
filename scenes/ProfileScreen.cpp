/*
 * Lays out the menu's profile editor, statistics, leaderboard and two promotion widgets, and wires
 * each to the component that runs it. A builder creates the widgets under the object it is given,
 * adds the component, stores handles to the widgets in the component's fields and returns the
 * component. Choices and taps travel back through buttons that carry a target component, a method
 * name as text and, in the choosers, an entry index. Picture lists must be in the component before
 * its layout starts, because card heights, entry counts and first pictures are read from them.
 */
#include "scenes/ProfileScreen.h"

#include "frontend/InHouseAdsButton.h"
#include "frontend/InhouseAdSlider.h"
#include "frontend/LeaderBoard.h"
#include "frontend/PlayerName.h"
#include "frontend/ProfileHandler.h"
#include "frontend/ProfilePictures.h"
#include "frontend/UserStats.h"
#include "scenes/UiFactory.h"

namespace {

using tw::GameObject;
using UF = UiFactory;

// Anchors are fractions of the parent with y growing downwards, so {0.5, 0.0} used below is the
// middle of the top edge and a larger y offset sits lower.
const glm::vec2 kTopLeft{0.0f, 0.0f}, kCentre{0.5f, 0.5f}, kLeft{0.0f, 0.5f};
const glm::vec4 kCard(0.06f, 0.08f, 0.13f, 0.86f), kGold(1.0f, 0.85f, 0.25f, 1.0f),
    kSoft(0.78f, 0.84f, 0.95f, 1.0f);

// Gives the editor's cards, the statistics and the leaderboard one look. Positions are offsets
// from the panel's top-left corner, so neighbouring cards have to be spaced by hand.
tw::Image* Card(tw::Scene& scene, GameObject* parent, const std::string& name, glm::vec2 position,
                glm::vec2 size) {
    tw::Image* card = UF::Picture(scene, parent, name, "", kTopLeft, position, size, kCard);
    card->SetAnchor(kTopLeft);
    card->cornerRadius = 18.0f;
    return card;
}

// Occupies y 20 to 70 of its card, which is why content below a title starts at 80 or lower.
// Callers pass a width 20 less than the card's, keeping 10 units free on each side.
tw::Text* Title(tw::Scene& scene, GameObject* parent, const std::string& text, float width) {
    tw::Text* t = UF::Label(scene, parent, "Title", text, {0.5f, 0.0f}, {0, 20}, {width, 50}, 36, kGold);
    t->bold = true;
    return t;
}

// A grid of choices under `parent`: child i is entry i, whose first child "Frame" is the frame image
// and whose button calls `method` with i.
GameObject* Chooser(tw::Scene& scene, GameObject* parent, const std::string& name,
                    const std::vector<std::string>& pictures, glm::vec2 position, int columns, glm::vec2 cell,
                    glm::vec2 picture, tw::Component* target, const std::string& method) {
    // The height rounds the row count up: 9 pictures in 8 columns give (9 + 7) / 8 = 2 rows. An
    // empty list gives height 0 and no entries. `columns` must be above zero, since it is a
    // divisor here and in the loop.
    tw::Image* holder = UF::Picture(
        scene, parent, name, "", kTopLeft, position,
        {cell.x * columns, cell.y * ((static_cast<int>(pictures.size()) + columns - 1) / columns)},
        glm::vec4(0.0f));
    holder->SetAnchor(kTopLeft);
    for (size_t i = 0; i < pictures.size(); ++i) {
        // Fills row by row: with 8 columns of 86 x 86, entry 9 has remainder 1 and quotient 1, so
        // it lands at {86, 86}. The division has to stay in integers, or entries would drift down
        // between rows.
        const glm::vec2 at{cell.x * static_cast<float>(i % columns),
                           cell.y * static_cast<float>(i / columns)};
        // The entry is 6 units smaller than its cell both ways, which leaves a gap between
        // neighbours. The index goes along with the method name, so one method on the target
        // serves the whole grid.
        tw::Button* entry =
            UF::ButtonTo(scene, &holder->gameObject(), name + "Entry" + std::to_string(i), "", kTopLeft, at,
                         cell - glm::vec2(6.0f), target, method, static_cast<int>(i));
        entry->SetAnchor(kTopLeft);
        entry->anchoredPosition = at;
        // Zero alpha hides the button's own background, leaving the frame and picture as the
        // visible parts.
        entry->color = glm::vec4(0.0f);
        // Must be created before the picture to stay the first child. It is larger than the
        // picture: an 86 cell gives an 80 frame round a 72 avatar, so 4 units show on each side.
        tw::Image* frame = UF::Picture(scene, &entry->gameObject(), "Frame", "", kCentre, {0, 0},
                                       cell - glm::vec2(6.0f), glm::vec4(1.0f));
        frame->cornerRadius = 10.0f;
        UF::Picture(scene, &entry->gameObject(), "Picture", pictures[i], kCentre, {0, 0}, picture);
    }
    return &holder->gameObject();
}

// A row "label ........ value" of the statistics.
tw::Text* StatRow(tw::Scene& scene, GameObject* parent, const std::string& label, float y) {
    // The label text also forms the names of both objects, so rewording a row renames them, and
    // two rows with the same label under one parent would share names.
    UF::Label(scene, parent, label + "Label", label, kTopLeft, {40, y}, {360, 44}, 28, kSoft,
              tw::TextAlign::Left)
        ->SetAnchor(kTopLeft);
    // Starts blank and is returned so the caller can hand it to the component that writes the
    // figure. The label spans x 40 to 400 and the value 400 to 580, so they meet without
    // overlapping.
    tw::Text* value = UF::Label(scene, parent, label + "Value", "", kTopLeft, {400, y}, {180, 44}, 30,
                                glm::vec4(1.0f), tw::TextAlign::Right);
    value->SetAnchor(kTopLeft);
    value->bold = true;
    return value;
}

}  // namespace

// Puts the handler on `controllerHost` while its widgets live on `panel`, so the two objects can
// differ; the handler reaches the widgets through handles.
ProfileHandler* ProfileScreenBuilder::BuildProfile(tw::Scene& scene, GameObject& panel,
                                                   GameObject& controllerHost) {
    auto* profile = controllerHost.AddComponent<ProfileHandler>();
    // Both lists are set first because everything below reads them. front() needs at least one
    // avatar and one flag.
    profile->AvatarSprites = ProfilePictures::Avatars();
    profile->FlagsSPrites = ProfilePictures::Flags();

    // The card with the chosen name, avatar and flag.
    // The cards keep between the corner banner's 75 units at the top and the panel's BACK button
    // in the bottom-left corner.
    tw::Image* card = Card(scene, &panel, "ProfileCard", {60, 90}, {420, 520});
    Title(scene, &card->gameObject(), "PROFILE", 400);
    tw::Image* avatar = UF::Picture(scene, &card->gameObject(), "AvatarImage", profile->AvatarSprites.front(),
                                    {0.5f, 0.0f}, {0, 80}, {180, 180});
    avatar->preserveAspect = true;
    profile->AvatarImage = UF::Handle(avatar);
    tw::Image* flag = UF::Picture(scene, &card->gameObject(), "FlagImage", profile->FlagsSPrites.front(),
                                  {0.5f, 0.0f}, {0, 275}, {120, 80});
    profile->FlagImage = UF::Handle(flag);
    tw::Text* name =
        UF::Label(scene, &card->gameObject(), "UserName", "Player", {0.5f, 0.0f}, {0, 368}, {400, 56}, 40);
    name->bold = true;
    profile->userName = UF::Handle(name);

    // The card is a fixed vertical stack: avatar 80 to 260, flag 275 to 355, name 368 to 424,
    // field 450 to 510, inside a height of 520. Making one part taller means moving those below
    // it.
    GameObject* fieldObject = scene.CreateObject("UserField", &card->gameObject());
    auto* field = fieldObject->AddComponent<tw::InputField>();
    field->SetAnchor({0.5f, 0.0f});
    field->anchoredPosition = {-50, 450};
    field->sizeDelta = {280, 60};
    field->characterLimit = PlayerName::kMaxCharacters;
    field->placeholder = "Type your name";
    field->color = glm::vec4(0.92f, 0.94f, 1.0f, 1.0f);
    profile->user = UF::Handle(field);
    // A clear button over the field starts typing in it, as a tap does, so the keyboard focus and
    // a game controller reach the name too.
    auto* type = scene.CreateObject("UserFieldButton", fieldObject)->AddComponent<tw::Button>();
    type->Stretch();
    type->color = glm::vec4(0.0f);
    // Captures a handle instead of the raw pointer and checks it at each tap, so nothing happens
    // when the field can't be reached.
    type->AddListener([f = field->HandleAs<tw::InputField>()] {
        if (tw::InputField* o = f.get()) o->Focus();
    });
    // The method is named by a string, so the compiler won't catch a mismatch. The spelling has to
    // follow the handler's method, which the Enter listener below calls directly.
    UF::ButtonTo(scene, &card->gameObject(), "UsernameOk", "OK", {0.5f, 0.0f}, {150, 450}, {90, 60}, profile,
                 "UsernameUpdae");
    // Enter in the field confirms as the button does.
    field->onEndEdit.push_back([h = profile->HandleAs<ProfileHandler>()](const std::string&) {
        if (ProfileHandler* p = h.get()) p->UsernameUpdae();
    });

    // Each chooser card is as tall as its rows of choices.
    const auto rows = [](size_t count, int columns) {
        // The same rounding up as in Chooser, so the card and the grid inside it agree on the
        // number of rows.
        return static_cast<float>((static_cast<int>(count) + columns - 1) / columns);
    };
    // 80 is the grid's y offset in the card, 86 its cell height and 12 the bottom margin; two rows
    // give 80 + 172 + 12 = 264. The cell height and the 8 columns are repeated in the Chooser call
    // and must change together.
    const float avatarHeight = 80.0f + 86.0f * rows(profile->AvatarSprites.size(), 8) + 12.0f;
    tw::Image* avatars = Card(scene, &panel, "AvatarChooser", {510, 90}, {710, avatarHeight});
    Title(scene, &avatars->gameObject(), "AVATAR", 690);
    // The grid is built from the handler's own list, so the index a tap sends is a position in
    // AvatarSprites. The handle kept here lets the handler reach the entries by that same index.
    profile->AvatarSelectionBG =
        Chooser(scene, &avatars->gameObject(), "AvatarSelectionBG", profile->AvatarSprites, {14, 80}, 8,
                {86, 86}, {72, 72}, profile, "AvatarSelection")
            ->handle();
    const float flagHeight = 80.0f + 70.0f * rows(profile->FlagsSPrites.size(), 7) + 12.0f;
    // Placed from the avatar card's height plus a 16 unit gap, so more avatar rows push the flags
    // down: a height of 264 puts this card at y 370.
    tw::Image* flags = Card(scene, &panel, "FlagChooser", {510, 90 + avatarHeight + 16}, {710, flagHeight});
    Title(scene, &flags->gameObject(), "FLAG", 690);
    profile->FlagSelectionBG = Chooser(scene, &flags->gameObject(), "FlagSelectionBG", profile->FlagsSPrites,
                                       {25, 80}, 7, {95, 70}, {78, 52}, profile, "setFlag")
                                   ->handle();
    return profile;
}

// The component sits on the card itself, not on a separate host. The two totals come from the
// caller and are stored as given.
UserStats* ProfileScreenBuilder::BuildStats(tw::Scene& scene, GameObject& panel, int kartCount,
                                            int levelCount) {
    tw::Image* card = Card(scene, &panel, "StatsCard", {340, 90}, {600, 610});
    GameObject* o = &card->gameObject();
    auto* stats = o->AddComponent<UserStats>();
    stats->kartCount = kartCount;
    stats->levelCount = levelCount;
    stats->avatarSprites = ProfilePictures::Avatars();
    Title(scene, o, "STATISTICS", 580);
    stats->avatarImage = UF::Handle(UF::Picture(scene, o, "AvatarImage", stats->avatarSprites.front(),
                                                {0.0f, 0.0f}, {40, 80}, {110, 110}));
    stats->avatarImage->SetAnchor(kTopLeft);
    stats->avatarImage->anchoredPosition = {40, 80};
    tw::Text* name = UF::Label(scene, o, "Username", "", kTopLeft, {170, 110}, {400, 56}, 40, glm::vec4(1.0f),
                               tw::TextAlign::Left);
    name->SetAnchor(kTopLeft);
    name->bold = true;
    stats->username = UF::Handle(name);
    // Each row after the first moves y on before using it, giving 220, 282, 344, 406, 468 and 530.
    // The last ends at 574 in a card 610 high, so a seventh row at 592 would not fit.
    float y = 220;
    const float step = 62;
    stats->kartsUnlocked = UF::Handle(StatRow(scene, o, "Karts unlocked", y));
    stats->levelsUnlocked = UF::Handle(StatRow(scene, o, "Levels unlocked", y += step));
    stats->gamesPlayed = UF::Handle(StatRow(scene, o, "Games played", y += step));
    stats->gamesWon = UF::Handle(StatRow(scene, o, "Games won", y += step));
    stats->EnemiesEliminated = UF::Handle(StatRow(scene, o, "Enemies eliminated", y += step));
    stats->bestLapTime = UF::Handle(StatRow(scene, o, "Best time", y += step));
    return stats;
}

// Builds four fixed rows and hands the board each row object and its coin text.
LeaderBoard* ProfileScreenBuilder::BuildLeaderBoard(tw::Scene& scene, GameObject& panel) {
    tw::Image* card = Card(scene, &panel, "LeaderBoardCard", {340, 90}, {600, 560});
    GameObject* o = &card->gameObject();
    auto* board = o->AddComponent<LeaderBoard>();
    Title(scene, o, "LEADERBOARD", 580);
    // Pointers to the board's fields let one loop fill them. Both arrays must keep the same order
    // and four entries, since index i picks the row and the coin text that belong together.
    tw::Handle<GameObject>* rows[] = {&board->P1, &board->p2, &board->p3, &board->p4};
    tw::Handle<tw::Text>* coins[] = {&board->MyPlayer, &board->Player2, &board->Player3, &board->PLayer4};
    for (int i = 0; i < 4; ++i) {
        const bool me = i == 0;
        // Rows are 90 high and 105 apart, leaving 15 between them. The last starts at 100 + 315 =
        // 415 and ends at 505, inside the card's 560.
        tw::Image* row = UF::Picture(
            scene, o, "Row" + std::to_string(i + 1), "", kTopLeft, {30, 100.0f + 105.0f * i}, {540, 90},
            me ? glm::vec4(0.20f, 0.45f, 0.85f, 0.95f) : glm::vec4(1.0f, 1.0f, 1.0f, 0.10f));
        row->SetAnchor(kTopLeft);
        row->anchoredPosition = {30, 100.0f + 105.0f * i};
        row->cornerRadius = 14.0f;
        GameObject* r = &row->gameObject();
        // Only row 0, the player's own, gets its text here. The others start empty, and the board
        // holds no direct handle to this label, only to the row it sits under.
        tw::Text* label = UF::Label(scene, r, "Name", me ? "YOU" : "", kLeft, {30, 0}, {260, 70}, 34,
                                    glm::vec4(1.0f), tw::TextAlign::Left);
        label->SetAnchor(kLeft);
        label->anchoredPosition = {30, 0};
        label->bold = me;
        UF::Picture(scene, r, "Coin", "Coin", {1.0f, 0.5f}, {-200, 0}, {40, 40});
        // Measured from the right edge, the number takes 20 to 190 units in and the coin's near
        // side is at 200, so a long figure has 170 units before it reaches the coin.
        tw::Text* value = UF::Label(scene, r, "Coins", "0", {1.0f, 0.5f}, {-20, 0}, {170, 70}, 34, kGold,
                                    tw::TextAlign::Right);
        value->SetAnchor({1.0f, 0.5f});
        value->anchoredPosition = {-20, 0};
        *rows[i] = r->handle();
        *coins[i] = UF::Handle(value);
    }
    return board;
}

// Two pictures share the left part of the frame, with the icon, name and play button on the right.
InhouseAdSlider* ProfileScreenBuilder::BuildSlider(tw::Scene& scene, GameObject& parent, glm::vec2 anchor,
                                                   glm::vec2 position,
                                                   const std::vector<PromotedGame>& games) {
    tw::Image* frame =
        UF::Picture(scene, &parent, "InhouseAdSlider", "", anchor, position, {300, 150}, kCard);
    frame->cornerRadius = 12.0f;
    GameObject* o = &frame->gameObject();
    // The pictures wait beside the frame and slide into it: only what is inside the frame shows,
    // however much room the window leaves round it.
    o->AddComponent<tw::RectMask>();
    auto* slider = o->AddComponent<InhouseAdSlider>();
    // The braces fill the entry by position, so the order must follow the entry type's fields. The
    // same picture goes in twice. An empty `games` leaves the slider with no entries.
    for (const PromotedGame& g : games) slider->inhouseads.push_back({g.name, g.picture, g.picture, g.link});
    // Offsets from the frame's centre, which reaches 150 to each side. A 140 wide picture at -70
    // spans -140 to 0 and shows; at -420 it spans -490 to -350, fully outside, so the mask hides
    // it.
    slider->adDisplayedPosition = {-70, -8};
    slider->adStartPosition = {-420, -8};
    // Both pictures start at the hidden position, so the frame holds neither until the slider
    // moves one in. Comparing field addresses only chooses the object's name.
    for (auto* field : {&slider->firstImage, &slider->secondImage}) {
        tw::Image* picture =
            UF::Picture(scene, o, field == &slider->firstImage ? "FirstImage" : "SecondImage", "", kCentre,
                        slider->adStartPosition, {140, 100});
        picture->cornerRadius = 10.0f;
        *field = UF::Handle(picture);
    }
    slider->CurrentIcon = UF::Handle(UF::Picture(scene, o, "CurrentIcon", "", kCentre, {30, 22}, {44, 44}));
    slider->adNameText = UF::Handle(UF::Label(scene, o, "AdName", "", kCentre, {75, -40}, {145, 36}, 22));
    tw::Button* tap =
        UF::ButtonTo(scene, o, "PlayPromoted", "PLAY", kCentre, {100, 28}, {90, 60}, slider, "OpenGameLink");
    tap->color = glm::vec4(0.20f, 0.70f, 0.30f, 1.0f);
    return slider;
}

// The button and the component that fills it share one object, and the pictures and caption are
// its children.
InHouseAdsButton* ProfileScreenBuilder::BuildAdsButton(tw::Scene& scene, GameObject& parent, glm::vec2 anchor,
                                                       glm::vec2 position,
                                                       const std::vector<PromotedGame>& games) {
    GameObject* o = scene.CreateObject("InHouseAdsButton", &parent);
    auto* button = o->AddComponent<tw::Button>();
    button->SetAnchor(anchor);
    button->anchoredPosition = position;
    button->sizeDelta = {150, 150};
    button->color = kCard;
    auto* ads = o->AddComponent<InHouseAdsButton>();
    // Also filled by position, but with one picture per game where the slider's entries take two.
    for (const PromotedGame& g : games) ads->gamesData.push_back({g.name, g.picture, g.link});
    ads->nonAnimatingImage =
        UF::Handle(UF::Picture(scene, o, "NonAnimatingImage", "", kCentre, {0, -14}, {120, 96}));
    // Lies exactly over the still picture and starts with zero alpha, so the still one shows
    // through until this colour changes. Move or resize both together to keep them aligned.
    ads->animationImage = UF::Handle(
        UF::Picture(scene, o, "AnimationImage", "", kCentre, {0, -14}, {120, 96}, glm::vec4(0.0f)));
    ads->GameName = UF::Handle(UF::Label(scene, o, "GameName", "", kCentre, {0, 55}, {150, 34}, 20));
    return ads;
}

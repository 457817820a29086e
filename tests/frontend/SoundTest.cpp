// The sound player and the sound setting.
#include "FrontEndFixture.h"
#include "frontend/MenuFocus.h"
#include "frontend/SoundControl.h"
#include "frontend/SoundsManager.h"

namespace {
// Needs a live SoundsManager, which exists once the Splash scene has been loaded. The fixture's
// SetUp does that before each test body.
tw::AudioSource& Music() {
    return *SoundsManager::instance->backgroundMusic.get();
}
}  // namespace

// Starts every test from the Splash scene, so the sound player is in place, and supplies made-up
// levels, one for each country, in place of the game's own content.
class Sound : public FrontEnd {
  protected:
    void SetUp() override {
        FrontEnd::SetUp();
        runner.Load("Splash");
        runner.StepFrame();
    }
    // Level numbers start at 1, so Level(1) is entry 0. For a given country, pass its enum value
    // plus 1. A number outside 1 to kCountryCount would index past the list.
    const LevelSelectionData& Level(int n) { return RaceContentLevels()[static_cast<size_t>(n - 1)]; }
    static const std::vector<LevelSelectionData>& RaceContentLevels() {
        // Built once and kept for the whole run, so the references handed out by Level stay valid.
        // Entries stand in enum order, which is what lets a country's value find its level; only
        // the number and the country are filled in.
        static std::vector<LevelSelectionData> levels = [] {
            std::vector<LevelSelectionData> out;
            for (int c = 0; c < kCountryCount; ++c) {
                LevelSelectionData d;
                d.levelNumber = c + 1;
                d.country = static_cast<CountryNames>(c);
                out.push_back(d);
            }
            return out;
        }();
        return levels;
    }
};

TEST_F(Sound, RaceMusicFollowsTheCountryAndOpenArenasKeepTheMenuMusic) {
    const struct {
        CountryNames country;
        const char* clip;
    } cases[] = {{CountryNames::INDIA, "RaceMusic3"},       {CountryNames::THAILAND, "RaceMusic2"},
                 {CountryNames::SOUTHKOREA, "RaceMusic2"},  {CountryNames::UAE, "RaceMusic1"},
                 {CountryNames::BRAZIL, "RaceMusic5"},      {CountryNames::US, "RaceMusic4"},
                 {CountryNames::UAEOPEN, "Main_menu_music"}};
    for (const auto& c : cases) {
        // Going back to the menu music each round keeps the previous case's clip from satisfying
        // the next one. It is also the clip that the open arena is expected to leave playing.
        SoundsManager::instance->PlayBackGroundMusic("Main_menu_music");
        SoundsManager::instance->SetRegionalBgMusic(Level(static_cast<int>(c.country) + 1));
        EXPECT_EQ(Music().clip, c.clip) << CountryName(c.country);
        EXPECT_TRUE(Music().isPlaying());
    }
}

TEST_F(Sound, MusicStartsAtFullVolumeWhateverTheRaceLeftAndUnmuted) {
    Music().SetVolume(0.25f);
    SoundsManager::instance->StopBGMusic();
    SoundsManager::instance->PlayBackGroundMusic("Main_menu_music");
    EXPECT_FLOAT_EQ(Music().volume(), 1.0f);
    EXPECT_FALSE(Music().mute());
    // The same rule for the second way of starting music: a race track must not inherit the
    // lowered volume either.
    Music().SetVolume(0.5f);
    SoundsManager::instance->SetRegionalBgMusic(Level(1));
    EXPECT_FLOAT_EQ(Music().volume(), 1.0f);
}

TEST_F(Sound, PlayRequestsLiftTheGlobalPause) {
    const std::function<void()> requests[] = {
        [] { SoundsManager::instance->PlayButtonClickSound(); },
        [] { SoundsManager::instance->PlayOneShotClip("RaceStartOld"); },
        [] { SoundsManager::instance->PlayBackGroundMusic("Main_menu_music"); },
        [this] { SoundsManager::instance->SetRegionalBgMusic(Level(2)); },
    };
    for (const auto& request : requests) {
        // The pause is set again for each request, since the one before has lifted it. The
        // assertion makes sure it is really on, so the final check cannot pass by default.
        SoundsManager::instance->StopAllSounds();
        ASSERT_TRUE(tw::AudioListener::pause());
        request();
        EXPECT_FALSE(tw::AudioListener::pause());
    }
}

TEST_F(Sound, UnknownClipNameIsAnErrorAndPlaysNothing) {
    SoundsManager::instance->PlayBackGroundMusic("Main_menu_music");
    tw::LogCapture log;
    SoundsManager::instance->PlayBackGroundMusic("NoSuchTune");
    SoundsManager::instance->PlayOneShotClip("NoSuchClick");
    EXPECT_TRUE(log.ContainsError("NoSuchTune"));
    EXPECT_TRUE(log.ContainsError("NoSuchClick"));
    // A failed lookup must come before any change to the source, so the earlier clip is still set.
    EXPECT_EQ(Music().clip, "Main_menu_music");
}

TEST_F(Sound, ShortRaceMusicListLeavesTheClipAsItIs) {
    // Brazil's track, RaceMusic5, is entry 4 counting from 0. With two entries left the index is
    // out of range, which must give an error and not a read past the end.
    SoundsManager::instance->regionalBGMusic.resize(2);
    SoundsManager::instance->PlayBackGroundMusic("Main_menu_music");
    tw::LogCapture log;
    SoundsManager::instance->SetRegionalBgMusic(
        Level(static_cast<int>(CountryNames::BRAZIL) + 1));  // entry 4
    EXPECT_EQ(Music().clip, "Main_menu_music");
    EXPECT_TRUE(log.ContainsError("entry 4"));
}

TEST_F(Sound, StoredSettingHoldsFromTheStartAndTheSwitchStoresIt) {
    EXPECT_FLOAT_EQ(tw::AudioListener::volume(), 1.0f);  // fresh install: sound on
    // Begins the process again, because SetUp has already loaded Splash with the sound on. The
    // content folder and the scenes are set up anew, and the setting is stored before Splash loads
    // so that the sound player finds it at its start.
    ResetGameProcess();
    RaceOptions::contentDir = TW_SOURCE_DIR "/content";
    RegisterGameScenes();
    tw::PlayerPrefs::SetInt(PrefKeys::SoundOn, 0);
    runner.Load("Splash");
    runner.StepFrame();
    EXPECT_FLOAT_EQ(tw::AudioListener::volume(), 0.0f);  // before any settings panel opens

    OpenMenu();
    ASSERT_TRUE(Tap("SettingsButton"));
    runner.StepFrame();
    tw::Dropdown* sound = Object("SoundDropdown")->GetComponent<tw::Dropdown>();
    // The dropdown runs opposite to the stored setting: option 0 is sound on (stored 1), option 1
    // is sound off (stored 0).
    EXPECT_EQ(sound->value(), 1);
    sound->SetValue(0);
    EXPECT_EQ(tw::PlayerPrefs::GetInt(PrefKeys::SoundOn), 1);
    EXPECT_FLOAT_EQ(tw::AudioListener::volume(), 1.0f);
    sound->SetValue(1);
    EXPECT_EQ(tw::PlayerPrefs::GetInt(PrefKeys::SoundOn), 0);
    EXPECT_FLOAT_EQ(tw::AudioListener::volume(), 0.0f);
    OpenMenu();
    ASSERT_TRUE(Tap("SettingsButton"));
    runner.StepFrame();
    EXPECT_EQ(Object("SoundDropdown")->GetComponent<tw::Dropdown>()->value(), 1);

    // From the keyboard: the focus reaches the setting, and Enter switches it each time.
    runner.StepFrames(2);
    MenuFocus* focus = tw::SceneManager::ActiveScene()->FindObjectOfType<MenuFocus>();
    ASSERT_NE(focus, nullptr);
    // Tab is pressed at most four times, so a focus that never arrives fails the assertion below
    // and does not loop forever. The focus may be null, so it is tested before its name is read.
    for (int i = 0; i < 4 && !(focus->focused() && focus->focused()->gameObject().name == "SoundToggle"); ++i)
        PressKey(tw::KeyCode::Tab);
    ASSERT_TRUE(focus->focused() && focus->focused()->gameObject().name == "SoundToggle");
    // The sound is off at this point, so the first Enter stores 1 and the second 0. The volume
    // follows as the same number.
    for (int expected : {1, 0}) {
        PressKey(tw::KeyCode::Return);
        EXPECT_EQ(tw::PlayerPrefs::GetInt(PrefKeys::SoundOn), expected);
        EXPECT_FLOAT_EQ(tw::AudioListener::volume(), static_cast<float>(expected));
    }
}

// The consent flow at start-up: the service's three answers, the form and its three ways out, the
// answer kept between starts, the controller holding back every ad request until the flow ends,
// and callbacks that find their component gone.
#include <filesystem>
#include <fstream>
#include <thread>

#include "ads/AppOpenAdManager.h"
#include "ads/GDPRScript.h"
#include "app/InputScript.h"
#include "engine/Time.h"
#include "sdk/ads/Consent.h"
#include "tests/ads/AdsFixture.h"

using namespace adtest;
using sdk::ads::AdNetwork;
using sdk::ads::ConsentForm;
using sdk::ads::ConsentInformation;
using sdk::ads::ConsentStatus;
namespace fs = std::filesystem;

namespace {

class Consent : public AdsTest {
  protected:
    void SetUp() override {
        AdsTest::SetUp();
        dir = fs::temp_directory_path() /
              ("tw-consent-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               std::to_string(std::hash<std::thread::id>{}(std::this_thread::get_id())) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override {
        AdsTest::TearDown();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // One start of the game: a fresh process whose boot scene carries the controller and the
    // consent script, with the stand-in's file in `dir`.
    GoogleAdMobController& Start(const std::string& mode) {
        ResetGameProcess();
        tw::Device::OverrideMemory(4096);
        ConsentInformation::SetStorageDirectory(dir.string());
        network.consent = mode;
        return Boot([](GoogleAdMobController& c) {
            c.gameObject().scene().CreateObject("GDPRScript")->AddComponent<GDPRScript>();
            auto* appOpen =
                c.gameObject().scene().CreateObject("AppOpenAdManager")->AddComponent<AppOpenAdManager>();
            appOpen->AD_UNIT_ID = "unit/app-open";
        });
    }
    GDPRScript* Script() {
        for (const auto& o : tw::SceneManager::ActiveScene()->Objects()) {
            if (o->IsDestroyed()) continue;
            if (auto* s = o->GetComponent<GDPRScript>()) return s;
        }
        return nullptr;
    }
    static int AdRequests() {
        int n = 0;
        for (const auto& r : AdNetwork::Requests()) n += r.format.rfind("consent", 0) != 0;
        return n;
    }
    bool WaitForForm() {
        return Pump([] { return ConsentForm::Overlay() != nullptr; });
    }

    fs::path dir;
};

struct ModeCase {
    const char* name;
    const char* mode;
    bool formShown;
    int errorLines;
};
class ConsentModes : public Consent, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(ConsentModes, AdsStartOnlyOnceTheFlowHasEnded) {
    tw::LogCapture log;
    GoogleAdMobController& c = Start(GetParam().mode);
    EXPECT_TRUE(GDPRScript::FlowPending());
    if (GetParam().formShown) {
        ASSERT_TRUE(WaitForForm());
        Pump([] { return false; }, 60);  // a whole second with the form up
        EXPECT_EQ(AdRequests(), 0) << "no ad request before the answer";
        EXPECT_FALSE(c.initialised());
        EXPECT_EQ(ConsentInformation::GetConsentStatus(), ConsentStatus::Required);
        ConsentForm::Overlay()->Answer(true);
    }
    ASSERT_TRUE(Pump([] { return AdNetwork::CountRequests("rewarded") > 0; }));
    EXPECT_EQ(AdNetwork::CountRequests("app-open"), 1);
    EXPECT_FALSE(GDPRScript::FlowPending());
    EXPECT_EQ(Script()->stage(), GDPRScript::Stage::Done);
    EXPECT_EQ(ConsentForm::Overlay(), nullptr);
    int errors = 0;
    for (const auto& line : log.Lines()) errors += line.level == tw::LogLevel::Error;
    EXPECT_EQ(errors, GetParam().errorLines);
    // The request the service was sent: forced area, the one test device, not under age.
    const auto request = ConsentInformation::LastRequest();
    ASSERT_TRUE(request);
    EXPECT_FALSE(request->tagForUnderAgeOfConsent);
    EXPECT_EQ(request->debugSettings.debugGeography, sdk::ads::DebugGeography::EEA);
    EXPECT_EQ(request->debugSettings.testDeviceHashedIds,
              std::vector<std::string>{GDPRScript::kTestDeviceHashedId});
    const auto formats = Formats();
    ASSERT_FALSE(formats.empty());
    EXPECT_EQ(formats.front(), "consent-update");
}

INSTANTIATE_TEST_SUITE_P(Modes, ConsentModes,
                         ::testing::Values(ModeCase{"Required", "required", true, 0},
                                           ModeCase{"NotRequired", "not-required", false, 0},
                                           ModeCase{"Error", "error", false, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// Either answer is kept in the stand-in's own file, so the next start shows no form; a file it
// cannot read is no answer and is replaced by the next one.
TEST_F(Consent, AnAnswerIsKeptAndTheNextStartShowsNoForm) {
    struct Case {
        const char* name;
        const char* before;  // file content before the first start (null: no file)
        bool yes;
        const char* stored;
    };
    const Case cases[] = {
        {"consent", nullptr, true, "consent"},
        {"refusal", nullptr, false, "no-consent"},
        {"unreadable file", "{not json", true, "consent"},
        {"unknown answer", R"({"answer":"perhaps"})", false, "no-consent"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        fs::remove_all(dir);
        fs::create_directories(dir);
        if (k.before) std::ofstream(dir / "consent.json") << k.before;
        Start("required");
        ASSERT_TRUE(WaitForForm());
        ConsentForm::Overlay()->Answer(k.yes);
        ASSERT_TRUE(Pump([] { return !GDPRScript::FlowPending(); }));
        std::ifstream in(dir / "consent.json");
        const auto doc = nlohmann::json::parse(in, nullptr, false);
        EXPECT_EQ(doc.value("answer", ""), k.stored);
        EXPECT_FALSE(fs::exists(dir / "consent.json.tmp"));

        GoogleAdMobController& next = Start("required");
        ASSERT_TRUE(Pump([] { return AdNetwork::CountRequests("initialise") > 0; }));
        EXPECT_EQ(ConsentForm::Overlay(), nullptr);
        EXPECT_EQ(ConsentInformation::GetConsentStatus(), ConsentStatus::Obtained);
        EXPECT_EQ(GDPRScript::FormsShown(), 0);
        EXPECT_TRUE(Pump([&] { return next.initialised(); }));
    }
}

// Dismissing leaves the answer wanted: the form comes back once in this start, not for ever, and
// then the ads go ahead. The next start asks again.
TEST_F(Consent, ADismissedFormIsShownOnceMoreThenTheFlowEnds) {
    tw::LogCapture log;
    Start("required");
    for (int shown = 1; shown <= 2; ++shown) {
        ASSERT_TRUE(WaitForForm()) << shown;
        EXPECT_EQ(AdRequests(), 0);
        ConsentForm::Overlay()->Dismiss();
        Settle();
    }
    ASSERT_TRUE(Pump([] { return AdNetwork::CountRequests("initialise") > 0; }));
    Pump([] { return false; }, 60);
    EXPECT_EQ(ConsentForm::Overlay(), nullptr);
    EXPECT_EQ(GDPRScript::FormsShown(), 2);
    EXPECT_EQ(ConsentInformation::GetConsentStatus(), ConsentStatus::Required);
    EXPECT_EQ(log.Count("it is not shown any more in this run"), 1);
    EXPECT_FALSE(fs::exists(dir / "consent.json"));

    Start("required");
    EXPECT_TRUE(WaitForForm());
}

// The script's component can go while the service is still answering: the answers find an empty
// handle, nothing is touched, and the ads are not held back for ever.
TEST_F(Consent, AnswersForAGoneScriptAreDroppedAndAdsStillStart) {
    for (int waitFrames : {0, 1}) {  // gone with the update in flight; gone with the form up
        SCOPED_TRACE(waitFrames);
        network.defaults.latency = waitFrames ? 0.002 : 0.5;  // the update still on its way
        Start("required");
        if (waitFrames) {
            ASSERT_TRUE(WaitForForm());
        }
        GDPRScript* script = Script();
        ASSERT_NE(script, nullptr);
        script->gameObject().scene().Destroy(&script->gameObject());
        if (ConsentForm::Overlay()) ConsentForm::Overlay()->Answer(true);
        ASSERT_TRUE(Pump([] { return AdNetwork::CountRequests("initialise") > 0; }));
        Settle(10);
        EXPECT_EQ(ConsentForm::Overlay(), nullptr);
        EXPECT_EQ(AdNetwork::CountRequests("consent-form"), waitFrames);
    }
}

// The form as a player meets it: it takes every tap, and its buttons answer it; the back key
// (a script's Escape, a game controller's B) leaves it as its close button does, read in the
// frame; a script can answer it too, and says so when there is none.
TEST_F(Consent, TheFormsButtonsTheBackKeyAndTheScriptAnswerIt) {
    std::string error;
    EXPECT_FALSE(InputScript::Parse("at 1 consent maybe\n", error));
    EXPECT_NE(error.find("consent takes yes, no or dismiss"), std::string::npos);
    struct Case {
        const char* how;
        std::optional<bool> stored;
    };
    const Case cases[] = {{"ConsentYesButton", true},   {"ConsentNoButton", false},
                          {"ConsentDismissButton", {}}, {"script yes", true},
                          {"script no", false},         {"script dismiss", {}},
                          {"script key Escape", {}},    {"pad B", {}}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.how);
        fs::remove_all(dir);
        fs::create_directories(dir);
        Start("required");
        ASSERT_TRUE(WaitForForm());
        const std::string how = k.how;
        if (how == "pad B") {
            tw::Input::SetVirtualButton("Cancel", true);
            runner.StepFrame();
            tw::Input::SetVirtualButton("Cancel", false);
        } else if (how.rfind("script key ", 0) == 0) {
            auto script = InputScript::Parse("at 0 key " + how.substr(11) + "\n", error);
            ASSERT_TRUE(script) << error;
            script->BeforeFrame(tw::Time::unscaledTime);
            EXPECT_NE(ConsentForm::Overlay(), nullptr) << "the key is read in the frame";
            runner.StepFrame();
            script->BeforeFrame(tw::Time::unscaledTime);  // lets the key go
        } else if (how.rfind("script ", 0) == 0) {
            auto script = InputScript::Parse("at 0 consent " + how.substr(7) + "\n", error);
            ASSERT_TRUE(script) << error;
            script->BeforeFrame(tw::Time::unscaledTime);
        } else {
            tw::Button* button = nullptr;
            for (const auto& o : tw::SceneManager::ActiveScene()->Objects())
                if (!o->IsDestroyed() && o->name == how) button = o->GetComponent<tw::Button>();
            ASSERT_NE(button, nullptr);
            button->Click();
        }
        EXPECT_EQ(ConsentForm::Overlay(), nullptr);
        EXPECT_EQ(ConsentInformation::StoredAnswer(), k.stored);
    }
    tw::LogCapture log;
    auto script = InputScript::Parse("at 0 consent yes\n", error);
    script->BeforeFrame(tw::Time::unscaledTime + 1);
    EXPECT_EQ(log.Count("no consent form is up"), 1);
}

}  // namespace

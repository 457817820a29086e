// The between-races panel that paces interstitials by its showings.
#include "engine/PlayerPrefs.h"
#include "frontend/Setcount.h"
#include "tests/ads/AdsFixture.h"

using namespace adtest;
using sdk::ads::AdNetwork;

namespace {

class AdPacing : public AdsTest {
  protected:
    int Shows() { return AdNetwork::CountRequests("interstitial-show"); }
};

// Each showing raises the stored count by one. The third brings it to 3, which asks for an
// interstitial and stores 0, so nine showings give three requests.
TEST_F(AdPacing, EveryThirdShowingAsksForAnInterstitialAndStartsTheCountAgain) {
    GoogleAdMobController& c = BootAndLoad();
    tw::GameObject* panel = tw::SceneManager::ActiveScene()->CreateObject("LoadingScreen");
    panel->SetActive(false);
    // Added while the panel is inactive, so nothing is counted until the loop first shows it.
    panel->AddComponent<Setcount>();
    std::vector<int> shows, stored;
    for (int i = 0; i < 9; ++i) {
        panel->SetActive(true);
        shows.push_back(Shows());
        stored.push_back(tw::PlayerPrefs::GetInt(Setcount::kKey, -1));
        // Close the ad and wait for the next one to be ready, so that a later third showing is not
        // short of an ad.
        if (Overlay()) {
            Overlay()->Skip();
            Overlay()->Close();
        }
        Settle();
        panel->SetActive(false);
        ASSERT_TRUE(Pump([&] { return c.CanShowIntestitialAd(); }));
    }
    EXPECT_EQ(shows, (std::vector<int>{0, 0, 1, 1, 1, 2, 2, 2, 3}));
    EXPECT_EQ(stored, (std::vector<int>{1, 2, 0, 1, 2, 0, 1, 2, 0}));
}

TEST_F(AdPacing, TheCountCarriesOverFromStoredValuesEvenDamagedOnes) {
    BootAndLoad();
    struct Case {
        int stored;
        int shows;
        int after;
    };
    // 2 is one showing short, the largest int must not wrap when raised, and -3 climbs to -2
    // without a request.
    for (const Case& k : {Case{2, 1, 0}, Case{2147483647, 1, 0}, Case{-3, 0, -2}}) {
        SCOPED_TRACE(k.stored);
        tw::PlayerPrefs::SetInt(Setcount::kKey, k.stored);
        // Requests add up over the whole test, so each case compares before and after.
        const int before = Shows();
        tw::GameObject* panel = tw::SceneManager::ActiveScene()->CreateObject("Panel");
        panel->AddComponent<Setcount>();
        EXPECT_EQ(Shows() - before, k.shows);
        EXPECT_EQ(tw::PlayerPrefs::GetInt(Setcount::kKey), k.after);
        if (Overlay()) {
            Overlay()->Skip();
            Overlay()->Close();
        }
        Settle();
        Pump([] { return GoogleAdMobController::Instance->CanShowIntestitialAd(); });
    }
}

}  // namespace

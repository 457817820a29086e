/*
 * Starts the finish celebration and counts the active smoke and graffiti objects as simulated time
 * passes. The first pair of each lights up within the call itself, and a coroutine adds the later
 * pairs, so frames must be run to see them.
 */
#include "tests/tracking/TrackingFixture.h"
#include "tracking/FinishPointEffects.h"

namespace {

TEST_F(TrackingTest, CelebrationSwitchesSmokeInPairsWithGraffitiAlongsideTheFirstPairs) {
    auto* effects = scene->CreateObject("FinishEffects")->AddComponent<FinishPointEffects>();
    std::vector<tw::GameObject*> smoke, graffiti;
    // Six smoke objects against four graffiti make three pairs against two, so the last step
    // switches smoke alone.
    for (int i = 0; i < 6; ++i) {
        smoke.push_back(scene->CreateObject("Smoke", &effects->gameObject()));
        smoke.back()->SetActive(false);
        effects->smokeEffects.push_back(smoke.back()->handle());
    }
    for (int i = 0; i < 4; ++i) {
        graffiti.push_back(scene->CreateObject("Graffiti", &effects->gameObject()));
        graffiti.back()->SetActive(false);
        effects->graffeti.push_back(graffiti.back()->handle());
    }
    auto on = [](const std::vector<tw::GameObject*>& list) {
        int n = 0;
        for (auto* o : list) n += o->activeSelf() ? 1 : 0;
        return n;
    };
    effects->SetPlayerFinishlineEffects();
    EXPECT_EQ(on(smoke), 2);
    EXPECT_EQ(on(graffiti), 2);
    tw::HeadlessRunner runner(0.05f);
    runner.StepFrames(2);  // 0.1 s
    EXPECT_EQ(on(smoke), 4);
    EXPECT_EQ(on(graffiti), 4);
    runner.StepFrames(2);
    EXPECT_EQ(on(smoke), 6);
    runner.StepFrames(4);
    // The extra frames let the coroutine run out after the third pair.
    EXPECT_EQ(effects->RunningCoroutines(), 0);
}

}  // namespace

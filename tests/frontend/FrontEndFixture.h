// Shared set-up for the front-end tests: a clean process on the shipped content with the game's
// scenes registered, and small helpers that look at what the player sees.
#pragma once
#include <string>

#include <gtest/gtest.h>

#include "app/GameScenes.h"
#include "engine/AudioSource.h"
#include "engine/Device.h"
#include "engine/GameObject.h"
#include "engine/HeadlessRunner.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"
#include "engine/ui/Widgets.h"
#include "frontend/MainmenuHandler.h"
#include "frontend/MenuFocus.h"
#include "race/PlayerData.h"
#include "race/RaceOptions.h"
#include "scenes/GameReset.h"

class FrontEnd : public ::testing::Test {
  protected:
    void SetUp() override {
        ResetGameProcess();
        tw::Random::InitState(11);
        RaceOptions::contentDir = TW_SOURCE_DIR "/content";
        RegisterGameScenes();
    }
    void TearDown() override { ResetGameProcess(); }

    static tw::Scene& Scene() { return *tw::SceneManager::ActiveScene(); }
    // Any object of the live scene by name, shown or not.
    static tw::GameObject* Object(const std::string& name) {
        for (const auto& o : Scene().Objects())
            if (!o->IsDestroyed() && o->name == name) return o.get();
        return nullptr;
    }
    static bool Shown(const std::string& name) {
        tw::GameObject* o = Object(name);
        return o && o->activeInHierarchy();
    }
    static tw::Button* PressableButton(const std::string& name) {
        for (tw::Button* b : MenuFocus::Pressable(Scene()))
            if (b->gameObject().name == name) return b;
        return nullptr;
    }
    // Taps a button as a player would: only one that can be pressed where it is.
    static bool Tap(const std::string& name) {
        tw::Button* b = PressableButton(name);
        if (b) b->Click();
        return b != nullptr;
    }
    static std::string TextOf(const std::string& name) {
        tw::GameObject* o = Object(name);
        tw::Text* t = o ? o->GetComponent<tw::Text>() : nullptr;
        return t ? t->text : "<no text>";
    }
    static MainmenuHandler& Menu() { return *MainmenuHandler::instance.get(); }
    void PressKey(tw::KeyCode key) {
        tw::Input::FeedKey(key, true);
        runner.StepFrame();
        tw::Input::FeedKey(key, false);
        runner.StepFrame();
    }
    // The menu scene, loaded as the race loads it, with a frame run so every start has happened.
    void OpenMenu() {
        tw::SceneManager::LoadSceneNow("MainMenu");
        runner.StepFrame();
    }

    tw::HeadlessRunner runner;
};

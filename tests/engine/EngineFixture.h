#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/HeadlessRunner.h"
#include "engine/Log.h"
#include "engine/Scene.h"
#include "engine/SceneManager.h"
#include "engine/Time.h"

// Every engine test starts from a clean process-wide state and steps a headless runner.
class EngineTest : public ::testing::Test {
  protected:
    void SetUp() override { tw::Engine::Reset(); }
    void TearDown() override { tw::Engine::Reset(); }

    // Registers a scene made by fn and loads it now.
    tw::Scene& LoadScene(const std::string& name, tw::SceneBuilder fn) {
        tw::SceneManager::Register(name, std::move(fn));
        runner.Load(name);
        return *tw::SceneManager::ActiveScene();
    }

    tw::HeadlessRunner runner;
    std::vector<std::string> journal;  // outlives the scene torn down in TearDown
};

// Writes each callback it receives into a shared journal as "<name>.<Callback>".
class Recorder : public tw::Component {
  public:
    explicit Recorder(std::vector<std::string>* journal, std::string name = "r")
        : journal_(journal), name_(std::move(name)) {}
    void Awake() override { Log("Awake"); }
    void OnEnable() override { Log("OnEnable"); }
    void Start() override { Log("Start"); }
    void FixedUpdate() override {
        if (logFrames) Log("FixedUpdate");
    }
    void Update() override {
        if (logFrames) Log("Update");
    }
    void LateUpdate() override {
        if (logFrames) Log("LateUpdate");
    }
    void OnDisable() override { Log("OnDisable"); }
    void OnDestroy() override { Log("OnDestroy"); }
    bool logFrames = false;

  private:
    void Log(const char* what) { journal_->push_back(name_ + "." + what); }
    std::vector<std::string>* journal_;
    std::string name_;
};

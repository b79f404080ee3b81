/*
 * Gives engine tests a headless engine over an empty per-test directory, and a component that logs
 * each lifecycle hook as text. SetUp builds the directory and then the engine; TearDown undoes
 * them in reverse. Recorder appends through a pointer, normally to the fixture's events, so a test
 * can compare the exact hook order.
 */
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Object.h"
#include "engine/Testing.h"

// A headless engine in a fresh data directory, and a recorder components write into.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dataDir = std::filesystem::temp_directory_path() /
                  (std::string("fondant-engine-") + info->test_suite_name() + "-" + info->name() + "-" +
                   std::to_string(::getpid()));
        // A run that died before TearDown may have left the same name behind, so stale files are
        // cleared first.
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        host = std::make_unique<Lumo::HeadlessEngine>(dataDir);
    }
    void TearDown() override {
        // Members die in reverse order, so events would go before host; resetting here lets
        // components still write to it while the engine shuts down.
        host.reset();
        std::filesystem::remove_all(dataDir);
    }

    std::filesystem::path dataDir;
    std::unique_ptr<Lumo::HeadlessEngine> host;
    std::vector<std::string> events;
};

// Writes "<name>.<hook>" for each hook the engine calls.
class Recorder : public Lumo::Component {
public:
    // The vector is borrowed, so it must outlive the component.
    Recorder(std::vector<std::string>* out, std::string name) : out(out), name(std::move(name)) {}
    std::function<void()> onUpdate;

protected:
    void Awake() override { Note("awake"); }
    void OnEnable() override { Note("enable"); }
    void Start() override { Note("start"); }
    void Update() override {
        Note("update");
        if (onUpdate)
            onUpdate();
    }
    void LateUpdate() override { Note("late"); }
    void OnApplicationPause(bool paused) override { Note(paused ? "pause" : "resume"); }
    void OnApplicationFocus(bool focused) override { Note(focused ? "focus" : "blur"); }
    void OnApplicationQuit() override { Note("quit"); }
    void OnDisable() override { Note("disable"); }
    void OnDestroy() override { Note("destroy"); }

private:
    void Note(const char* hook) { out->push_back(name + "." + hook); }
    std::vector<std::string>* out;
    std::string name;
};

#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include "engine/Log.h"
#include "engine/Testing.h"
#include "sdk/LumoMainThreadDispatcher.h"
#include "sdk/OstrelSdkLumo.h"
#include "sdk/testing/ScriptedBridge.h"
#include "sdk/testing/SdkTestAccess.h"

// A fresh SDK (no main thread recorded, no bridge, no handlers) on a headless engine, with the
// scripted bridge registered and the log captured.
class SdkTest : public ::testing::Test {
protected:
    SdkTest() {
        OstrelSDK::SdkTestAccess::ResetDispatcher();
        OstrelSDK::SdkTestAccess::ResetFacade();
        host = std::make_unique<Lumo::HeadlessEngine>();
    }
    ~SdkTest() override {
        OstrelSDK::SdkTestAccess::ResetFacade();
        host.reset();
        OstrelSDK::SdkTestAccess::ResetDispatcher();
    }

    void Frame(int frames = 1) { host->Step(frames); }

    // Runs frames until the future is ready (the work it waits for needs the main thread).
    template <class T>
    T Await(std::future<T>& future) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (future.wait_for(std::chrono::milliseconds(1)) != std::future_status::ready) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "timed out waiting for the worker";
                break;
            }
            Frame();
        }
        return future.get();
    }

    // Waits, without running frames, until `done` holds. A deadline that no healthy run comes
    // near turns a hang into a failure that says what never happened.
    static bool WaitFor(const std::function<bool()>& done, const char* what) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                ADD_FAILURE() << "gave up waiting: " << what;
                return false;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }

    // Initialise on this thread with a scripted bridge; returns that bridge.
    std::shared_ptr<OstrelSDK::ScriptedBridge> Start(const std::string& config = "{}") {
        EXPECT_TRUE(OstrelSDK::OstrelSdkLumo::Initialize(config));
        return bridges.Last();
    }

    Lumo::LogCapture log;
    OstrelSDK::ScriptedBridgeInstall bridges;
    std::unique_ptr<Lumo::HeadlessEngine> host;
};

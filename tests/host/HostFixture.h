/*
 * Runs the SDK against a local host in one process, with temporary directories as device and
 * server. A test calls Start or StartReady, asks the facade for something and then pumps: each
 * pump steps the engine, and the events that arrive are gathered in a list which Count, Last and
 * Names read. The server directory and the provider outlive ColdRestart, the host and the gathered
 * events do not, so a test can check what survives a restart. Global state, namely the facade, the
 * dispatcher and the environment variables, is reset before and after each test.
 */
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/Log.h"
#include "engine/Testing.h"
#include "host/LocalHostBridge.h"
#include "host/ServerStore.h"
#include "sdk/LumoMainThreadDispatcher.h"
#include "sdk/OstrelSdkLumo.h"
#include "sdk/OstrelSdkSnapshotProvider.h"
#include "sdk/bridge/BridgeRegistry.h"
#include "sdk/json/JsonNode.h"
#include "sdk/testing/SdkTestAccess.h"

// A fresh directory under the system's temporary folder, removed afterwards.
class TempDir {
public:
    TempDir() {
        // mkdtemp replaces the X's in the string itself, so it needs a writable buffer.
        std::string pattern = (std::filesystem::temp_directory_path() / "fondant-host-XXXXXX").string();
        path = mkdtemp(pattern.data());
    }
    ~TempDir() {
        // The overload with an error code doesn't throw on a file system error, which would end
        // the program from a destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    std::filesystem::path path;
};

// The game's side of the cloud: one JSON document; "played" says whether it has progress.
class MemoryProvider : public OstrelSDK::OstrelSdkSnapshotProvider {
public:
    std::string state = R"({"played":false,"coins":0})";
    int builds = 0;
    int applies = 0;
    std::string BuildSnapshot() override {
        ++builds;
        return state;
    }
    void ApplySnapshot(const std::string& dataJson) override {
        ++applies;
        state = dataJson;
    }
    // Judges the document it is handed, not the provider's own state.
    bool HasPersistableData(const std::string& dataJson) override {
        const OstrelSDK::JsonValue value = OstrelSDK::JsonNode::ParseStrict(dataJson);
        return OstrelSDK::JsonNode::Boolean(OstrelSDK::JsonNode::Member(&value, "played"));
    }
};

constexpr const char* ZeroLatency =
    R"({"latencyMs":{"min":0,"max":0},"cloudUploadDelayMs":0,"cloudRetryMs":200})";

// The real facade, dispatcher and host threads on a headless engine with its frames ticking.
class HostTest : public ::testing::Test {
protected:
    HostTest() : device(), server() {
        // The facade and the dispatcher are global, so what an earlier test left is cleared before
        // the engine and the host are set up.
        OstrelSDK::SdkTestAccess::ResetDispatcher();
        OstrelSDK::SdkTestAccess::ResetFacade();
        engine = std::make_unique<Lumo::HeadlessEngine>(device.path / "device");
        setenv(OstrelHost::LocalHostBridge::AcceptTermsVariable, "2026-01", 1);
        unsetenv(OstrelHost::LocalHostBridge::PaymentVariable);
        unsetenv("OSTREL_HOST_CONFIG");
        RegisterHost();
        OstrelSDK::LumoMainThreadDispatcher::EnsureExists();
        OstrelSDK::OstrelSdkLumo::OnEvent += OstrelSDK::SdkEventHandler::Bind<&HostTest::OnEvent>(this);
    }
    // Takes the listener off first, so nothing calls into a fixture that is going. The directories
    // are declared before the engine and so are removed after it.
    ~HostTest() override {
        OstrelSDK::OstrelSdkLumo::OnEvent -= OstrelSDK::SdkEventHandler::Bind<&HostTest::OnEvent>(this);
        OstrelSDK::SdkTestAccess::ResetFacade();
        engine.reset();
        OstrelSDK::SdkTestAccess::ResetDispatcher();
        unsetenv(OstrelHost::LocalHostBridge::AcceptTermsVariable);
        unsetenv(OstrelHost::LocalHostBridge::PaymentVariable);
    }

    void RegisterHost() {
        // Runs whenever the facade asks for a bridge, not now. It reads the members at that
        // moment, so a test may still change playerName or eventCopies before it starts.
        OstrelSDK::BridgeRegistry::Register(OstrelSDK::OstrelSdkLumo::BridgeClass, [this] {
            auto bridge = std::make_shared<OstrelHost::LocalHostBridge>(
                OstrelHost::HostOptions{server.path, playerName, nullptr, eventCopies});
            // Kept weakly: the fixture must not hold a host alive that the facade has let go.
            last = bridge;
            return std::static_pointer_cast<OstrelSDK::OstrelSdkLumoBridge>(bridge);
        });
    }

    void OnEvent(const std::string& name, const std::string& payload) {
        events.push_back({name, payload});
        // The event list has no lock and relies on this.
        EXPECT_TRUE(OstrelSDK::LumoMainThreadDispatcher::IsMainThread());
    }

    // Ticks frames (real time passes for the host's threads) until `done` holds.
    template <class F>
    bool PumpUntil(F done, double seconds = 10) {
        // The condition is tested before the deadline, so one that holds already returns true
        // without a frame.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            engine->Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    // Ticks frames until the host has settled (three idle checks in a row, a frame apart).
    void Settle() {
        int quiet = 0;
        PumpUntil([&] {
            const auto host = Host();
            // A busy check starts the count again: idle, idle, busy needs three more. No host
            // counts as idle. If it never settles, the wait ends silently after ten seconds.
            quiet = (!host || host->IsIdle()) ? quiet + 1 : 0;
            return quiet >= 3;
        });
    }
    bool PumpUntilEvent(const std::string& name, size_t count = 1, double seconds = 10) {
        // The count is the total since the last cold restart, not the number of new events, so a
        // second answer needs 2 or a count taken before.
        return PumpUntil([&] { return Count(name) >= count; }, seconds);
    }
    size_t Count(const std::string& name) const {
        size_t n = 0;
        for (const auto& e : events) {
            n += e.name == name ? 1 : 0;
        }
        return n;
    }
    // The payload of the latest event of that name, parsed.
    OstrelSDK::JsonValue Last(const std::string& name) const {
        for (auto it = events.rbegin(); it != events.rend(); ++it) {
            if (it->name == name) {
                return OstrelSDK::JsonNode::ParseStrict(it->payload);
            }
        }
        // With no such event the result is an empty object, so contains is false for every member.
        return OstrelSDK::JsonValue::object();
    }
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const auto& e : events) {
            out.push_back(e.name);
        }
        return out;
    }

    // Initialize, built-in screens, the provider and bootstrap, as the game starts the SDK.
    void Start(const std::string& config = ZeroLatency) {
        // A failed ASSERT leaves only Start; StartReady would still go on to its own wait.
        ASSERT_TRUE(OstrelSDK::OstrelSdkLumo::Initialize(config));
        OstrelSDK::OstrelSdkLumo::InstallBuiltinUi();
        OstrelSDK::OstrelSdkLumo::SetSnapshotProvider(provider);
        OstrelSDK::OstrelSdkLumo::Bootstrap();
    }
    void StartReady(const std::string& config = ZeroLatency) {
        Start(config);
        ASSERT_TRUE(PumpUntilEvent("BootstrapReady"));
    }
    // As the game's Retry does: the host goes and a cold SDK starts over.
    void ColdRestart() {
        // The host is ended before the facade is reset. Clearing the events afterwards makes the
        // counts start from zero for the next run.
        OstrelSDK::OstrelSdkLumo::OnHostDestroy();
        OstrelSDK::OstrelSdkLumo::ResetForColdStart();
        last.reset();
        events.clear();
    }
    // Null before the first start and once the host is gone. The returned pointer keeps the host
    // alive while it is held.
    std::shared_ptr<OstrelHost::LocalHostBridge> Host() const { return last.lock(); }

    struct Event {
        std::string name;
        std::string payload;
    };
    TempDir device;
    TempDir server;
    std::string playerName = "Tester";
    // Copies of each event the host sends (HostOptions::eventCopies); none: one each.
    std::function<int(const std::string& event)> eventCopies;
    std::unique_ptr<Lumo::HeadlessEngine> engine;
    std::shared_ptr<MemoryProvider> provider = std::make_shared<MemoryProvider>();
    std::weak_ptr<OstrelHost::LocalHostBridge> last;
    std::vector<Event> events;
    Lumo::LogCapture log;
};

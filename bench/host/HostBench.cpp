// The local host's own speed: a purchase to its verified grant and a start to "BootstrapReady",
// both at zero latency; and what one SQLite grant commit costs next to a bare durable write.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <string>

#include "engine/FileIo.h"
#include "engine/Testing.h"
#include "host/LocalHostBridge.h"
#include "host/ServerStore.h"

namespace {

constexpr const char* ZeroLatency = R"({"latencyMs":{"min":0,"max":0}})";

// Beside the build tree, on a real disk: fsync must cost what it costs.
std::filesystem::path BenchDir(const char* name) {
    const auto dir = std::filesystem::current_path() / (std::string("bench-host-") + name);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

// Counts events by name and lets the benchmark wait for one.
class Waiter : public OstrelSDK::LumoEventListener {
public:
    void onLumoEvent(const std::string& event, const std::string&) override {
        const std::lock_guard guard(lock);
        if (event == watched) {
            ++seen;
            signal.notify_all();
        }
    }
    void Watch(std::string event) {
        const std::lock_guard guard(lock);
        watched = std::move(event);
        seen = 0;
    }
    void WaitFor(int count) {
        std::unique_lock guard(lock);
        signal.wait(guard, [&] { return seen >= count; });
    }

private:
    std::mutex lock;
    std::condition_variable signal;
    std::string watched;
    int seen = 0;
};

std::string PurchaseId(int64_t n) {
    char text[33];
    std::snprintf(text, sizeof text, "%032llx", static_cast<unsigned long long>(n));
    return text;
}

// Starts `host` on the device directory and waits until it is signed in.
void StartAndWait(OstrelHost::LocalHostBridge& host, Waiter& waiter, Lumo::HeadlessEngine& engine,
                  const std::filesystem::path& device) {
    host.initialize({&engine.GetEngine(), device, {}}, ZeroLatency);
    host.installBuiltinUi();
    waiter.Watch("BootstrapReady");
    host.bootstrap();
    waiter.WaitFor(1);
}

void BM_PurchaseToVerified(benchmark::State& state) {
    setenv(OstrelHost::LocalHostBridge::AcceptTermsVariable, "2026-01", 1);
    setenv(OstrelHost::LocalHostBridge::PaymentVariable, "buy", 1);
    const auto dir = BenchDir("purchase");
    Lumo::HeadlessEngine engine(dir / "device");
    auto waiter = std::make_shared<Waiter>();
    OstrelHost::LocalHostBridge host({dir / "server", "Bench", nullptr});
    host.attachLumo(waiter);
    StartAndWait(host, *waiter, engine, dir / "device");
    int64_t n = 0;
    for (auto _ : state) {
        waiter->Watch("PurchaseVerified");
        if (!host.startConsumablePurchase("fondant.coins.100", PurchaseId(++n))) {
            state.SkipWithError("purchase refused");
            break;
        }
        waiter->WaitFor(1);
        state.PauseTiming();
        engine.Step();  // the host's screen queue
        state.ResumeTiming();
    }
    host.onHostDestroy();
    unsetenv(OstrelHost::LocalHostBridge::PaymentVariable);
}
BENCHMARK(BM_PurchaseToVerified)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_InitializeToBootstrapReady(benchmark::State& state) {
    setenv(OstrelHost::LocalHostBridge::AcceptTermsVariable, "2026-01", 1);
    const auto dir = BenchDir("start");
    Lumo::HeadlessEngine engine(dir / "device");
    {
        // A known account: the device has signed in and accepted before.
        auto waiter = std::make_shared<Waiter>();
        OstrelHost::LocalHostBridge first({dir / "server", "Bench", nullptr});
        first.attachLumo(waiter);
        StartAndWait(first, *waiter, engine, dir / "device");
    }
    for (auto _ : state) {
        auto waiter = std::make_shared<Waiter>();
        OstrelHost::LocalHostBridge host({dir / "server", "Bench", nullptr});
        host.attachLumo(waiter);
        StartAndWait(host, *waiter, engine, dir / "device");
        state.PauseTiming();
        host.onHostDestroy();
        engine.Step();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_InitializeToBootstrapReady)->Unit(benchmark::kMillisecond)->UseRealTime();

// Both in one loop, so they see the same disk at the same moment; the counters give the ratio.
void BM_GrantCommitVersusBareFsync(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const auto dir = BenchDir("commit");
    OstrelHost::ServerStore store(dir / "server");
    const auto account = store.CreateAccount("Bench", 0);
    const int fd = ::open((dir / "bare.bin").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    double sqliteSeconds = 0;
    double bareSeconds = 0;
    int64_t n = 0;
    for (auto _ : state) {
        const std::string id = PurchaseId(++n);
        store.OpenPurchase(account.id, "fondant.coins.100", id, std::string(32, 'd'), n);
        const auto t0 = Clock::now();
        const auto grant = store.VerifyPurchase(id, n);
        const auto t1 = Clock::now();
        // The same bytes the grant row carries, written and synced by hand.
        const std::string bytes = grant.transactionKey + grant.accountId + grant.source +
                                  grant.clientPurchaseId + grant.productId + std::to_string(grant.coins) +
                                  grant.rewardJson + grant.state + std::to_string(grant.createdAt);
        if (!Lumo::WriteAll(fd, bytes) || ::fsync(fd) != 0) {
            state.SkipWithError("bare write failed");
            break;
        }
        const auto t2 = Clock::now();
        sqliteSeconds += std::chrono::duration<double>(t1 - t0).count();
        bareSeconds += std::chrono::duration<double>(t2 - t1).count();
    }
    ::close(fd);
    const double iterations = static_cast<double>(state.iterations());
    state.counters["sqlite_ms"] = sqliteSeconds * 1000 / iterations;
    state.counters["bare_ms"] = bareSeconds * 1000 / iterations;
    state.counters["ratio"] = bareSeconds > 0 ? sqliteSeconds / bareSeconds : 0;
}
BENCHMARK(BM_GrantCommitVersusBareFsync)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200);

}  // namespace

BENCHMARK_MAIN();

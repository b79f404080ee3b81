/*
 * Drives the SDK from a game's start-up, events and lifecycle calls. Awake starts a coroutine that
 * loads the config and passes it to InitializeSdk, which subscribes to events, hands over the
 * snapshot provider and starts the bootstrap. Purchase events are then applied, recorded by key
 * and finished, so a redelivery gives no second reward. A logout that the SDK cannot complete with
 * a restart unsubscribes and runs the same loading path again. The catalog functions stand apart
 * from this flow and turn store JSON into the list of consumables.
 */
#include "sdk/samples/SampleLumoBootstrap.h"

#include <cstdio>
#include <exception>
#include <memory>
#include <stdexcept>

#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Resources.h"
#include "engine/Settings.h"
#include "engine/Time.h"
#include "engine/UnicodeText.h"
#include "sdk/LumoMainThreadDispatcher.h"
#include "sdk/OstrelSdkLumo.h"
#include "sdk/PurchaseResult.h"
#include "sdk/SdkEventHandler.h"
#include "sdk/SdkEvents.h"
#include "sdk/json/JsonNode.h"
#include "sdk/samples/SampleLumoBootstrap_local.h"

namespace OstrelSDK::Samples {

namespace {

// Has the products array that the shape check looks for, so it registers as an empty list.
constexpr const char* EmptyCatalog = R"({"products":[]})";

}  // namespace

SampleLumoBootstrap::SampleLumoBootstrap() = default;
SampleLumoBootstrap::~SampleLumoBootstrap() = default;

// ---- start-up ---------------------------------------------------------------------------

void SampleLumoBootstrap::Awake() {
    LumoMainThreadDispatcher::EnsureExists();
    _configPath = (Lumo::Paths::StreamingAssetsPath() / ConfigRelativePath).string();
    StartLoading();
}

void SampleLumoBootstrap::StartLoading() {
    // A logout during a load must not leave two loads running: each would start the SDK.
    StopRoutine(loading);
    loading = StartRoutine(LoadConfigAndInitialize());
}

// Looks at the request once per frame. A time-out or a failed load ends the routine before
// InitializeSdk, leaving the SDK unstarted until StartLoading runs again.
Lumo::Routine SampleLumoBootstrap::LoadConfigAndInitialize() {
    // The request's own time-out lies beyond ours, so the deadline below is the one that fires.
    auto request = Lumo::WebRequest::Get(ConfigRelativePath, 2 * ConfigLoadTimeoutSeconds);
    const double deadline = Lumo::Time::RealtimeSinceStartup() + ConfigLoadTimeoutSeconds;
    // Completion is tested before the deadline, so a request found finished on a late frame is
    // still used.
    while (!request->IsDone()) {
        if (Lumo::Time::RealtimeSinceStartup() > deadline) {
            Lumo::Log::Error("[OstrelSDK] config load timed out; aborting bootstrap");
            request.reset();
            co_return;
        }
        co_await Lumo::NextFrame{};
    }
    if (!request->Succeeded()) {
        Lumo::Log::Error("[OstrelSDK] config load failed: " + request->Error());
        request.reset();
        co_return;
    }
    // Copied into the coroutine before the request that supplied it is released.
    const std::string configJson = request->Text();
    request.reset();
    InitializeSdk(configJson);
}

void SampleLumoBootstrap::InitializeSdk(const std::string& configJson) {
    if (!OstrelSdkLumo::Initialize(configJson)) {
        Lumo::Log::Error("[OstrelSDK] initialization failed; check ossdk_direct_config.json");
        return;
    }
    // Subscribed only after a successful Initialize, so a failed start adds no handler, and before
    // Bootstrap, so events raised by it are received.
    OstrelSdkLumo::OnEvent += SdkEventHandler::Bind<&SampleLumoBootstrap::HandleEvent>(this);
    if (!OstrelSdkLumo::InstallBuiltinUi()) {
        Lumo::Log::Warning("[OstrelSDK] built-in UI unavailable; host UI fallback is active.");
    }
    // Ownership is shared with the SDK; the member is kept because purchase handling applies
    // rewards and marks changes through the same object.
    _snapshotProvider = std::make_shared<SampleSnapshotProvider>();
    OstrelSdkLumo::SetSnapshotProvider(_snapshotProvider);
    OstrelSdkLumo::Bootstrap();
}

// ---- events -----------------------------------------------------------------------------

void SampleLumoBootstrap::HandleEvent(const std::string& event, const std::string& payloadJson) {
    if (event == SdkEvents::BootstrapReady) {
        Lumo::Log::Info("[OstrelSDK] ready: " + OstrelSdkLumo::GetUserId());
    } else if (event == SdkEvents::PurchaseVerified || event == SdkEvents::ServerGrantResult) {
        HandlePurchaseResult(event, payloadJson);
    } else if (event == SdkEvents::BootstrapExitRequested) {
        Lumo::Log::Info("[OstrelSDK] exit requested — host decides the action");
    }
}

void SampleLumoBootstrap::HandlePurchaseResult(const std::string& event, const std::string& payloadJson) {
    const PurchaseResult result = PurchaseResult::Parse(payloadJson);
    // The grant id identifies the purchase when there is one, otherwise the transaction key does.
    // FinishPurchase takes the transaction key in either case.
    const std::string key =
        result.GrantId() && !result.GrantId()->empty() ? *result.GrantId() : result.TransactionKey();
    // A repeat of something already applied is only finished again. If grant g1 arrives twice, the
    // first event applies the reward and stores g1, and the second ends here.
    if (_processedTransactions.contains(key)) {
        OstrelSdkLumo::FinishPurchase(result.TransactionKey(), true);
        return;
    }
    if (event == SdkEvents::PurchaseVerified) {
        const std::string reward = result.RewardJson().value_or("");
        // Without a provider nothing can take the reward, so it counts as not handled.
        const bool handled =
            _snapshotProvider && _snapshotProvider->ApplyDirectReward(result.TransactionKey(), reward);
        Lumo::Log::Info(std::string("[OstrelSDK] grant reward handled=") + (handled ? "True" : "False") +
                        ": " + reward);
        if (!handled) {
            return;  // left unfinished, so the device side delivers it again
        }
    } else {
        Lumo::Log::Info("[OstrelSDK] refresh projection: " + result.ProjectionJson().value_or(""));
    }
    // Recorded only after the reward was accepted; stored earlier, a failed attempt would be
    // mistaken for a finished one when it is delivered again.
    _processedTransactions.insert(key);
    // The order matters: the state is marked as changed before the purchase is finished and the
    // cloud save is asked for.
    if (_snapshotProvider) {
        _snapshotProvider->MarkDirty();
    }
    OstrelSdkLumo::FinishPurchase(result.TransactionKey(), true);
    OstrelSdkLumo::SaveCloudNow("purchase_result");
}

// Has three outcomes. If the SDK reports success, nothing is left to do here. If it fails with the
// user still signed in, the session goes on unchanged. If it fails but the user is signed out, the
// SDK is reset and started again within the running app.
void SampleLumoBootstrap::RequestLogout() {
    if (OstrelSdkLumo::SignOutAndRestart()) {
        return;
    }
    if (OstrelSdkLumo::IsSignedIn()) {
        Lumo::Log::Warning("[OstrelSDK] sign out failed; the current account is kept");
        return;
    }
    // Removed first because the coming InitializeSdk adds the handler again; with two
    // subscriptions each event would be handled twice.
    OstrelSdkLumo::OnEvent -= SdkEventHandler::Bind<&SampleLumoBootstrap::HandleEvent>(this);
    OstrelSdkLumo::ResetForColdStart();
    StartLoading();
}

// ---- lifecycle --------------------------------------------------------------------------

void SampleLumoBootstrap::OnApplicationFocus(bool focused) {
    if (!focused) {
        OstrelSdkLumo::OnHostPause();
    }
}

void SampleLumoBootstrap::OnApplicationPause(bool paused) {
    if (paused) {
        // Stop follows pause, the same order as at quit. A focus loss before this has already sent
        // a pause, so the SDK can receive two in a row.
        OstrelSdkLumo::OnHostPause();
        OstrelSdkLumo::OnHostStop();
    } else {
        OstrelSdkLumo::OnHostResume();
    }
}

void SampleLumoBootstrap::OnApplicationQuit() {
    OstrelSdkLumo::OnHostPause();
    OstrelSdkLumo::OnHostStop();
    OstrelSdkLumo::OnHostDestroy();
}

void SampleLumoBootstrap::OnDestroy() {
    // The handler is bound to this object, so leaving it subscribed would let a later event call
    // into a destroyed one.
    OstrelSdkLumo::OnEvent -= SdkEventHandler::Bind<&SampleLumoBootstrap::HandleEvent>(this);
}

// ---- catalog utilities ------------------------------------------------------------------

bool SampleLumoBootstrap::RegisterConsumableProductsFromCatalog(const std::string& catalogJson) {
    try {
        // Text that does not parse, or has no products array, yields no elements and registers an
        // empty list. The object is a named local because the loop iterates over a reference into
        // it.
        const JsonValue catalog = JsonNode::Parse(catalogJson.empty() ? EmptyCatalog : catalogJson);
        std::string products = "[";
        for (const JsonValue& product : JsonNode::Elements(JsonNode::Member(&catalog, "products"))) {
            // Text also accepts numbers, so an id written as 1001 is read as "1001".
            const std::optional<std::string> id = JsonNode::Text(JsonNode::Member(&product, SdkMembers::ProductId));
            const std::optional<std::string> kind = JsonNode::Text(JsonNode::Member(&product, "productKind"));
            // Comes before the enabled test, so even a disabled entry must be well formed.
            if (!id || id->empty() || !kind || (*kind != "consumable" && *kind != "non_consumable")) {
                throw std::invalid_argument("invalid store product entry");
            }
            const JsonValue* enabled = JsonNode::Member(&product, "enabled");
            // A missing flag means enabled, but a present one must be the boolean true; the string
            // "true" or the number 1 skips the product.
            if ((enabled && !JsonNode::Boolean(enabled)) || *kind != "consumable") {
                continue;
            }
            // The text starts as "[" with length 1, so the comma appears only from the second
            // accepted product on.
            products += products.size() > 1 ? "," : "";
            products += "{\"productId\":\"" + EscapeJson(*id) + "\",\"productKind\":\"consumable\"}";
        }
        products += "]";
        OstrelSdkLumo::RegisterConsumableProducts(products);
        return true;
    } catch (const std::exception& error) {
        Lumo::Log::Warning(
            std::string("[OstrelSDK] store snapshot rejected; keeping the previous catalog: ") +
            error.what());
        return false;
    }
}

// Tries the remote catalog, the cached one, the local fallback and then the empty one. The first
// with a products array decides: if its entries are rejected the result is false and no later
// source is tried.
bool SampleLumoBootstrap::ApplyStoreCatalogSnapshot(const std::string& remoteJson,
                                                    const std::string& localFallbackJson) {
    if (IsStoreCatalogJson(remoteJson)) {
        // Cached only once accepted: a rejected catalog must not shadow the fallback later.
        if (!RegisterConsumableProductsFromCatalog(remoteJson)) {
            return false;
        }
        Lumo::Settings::SetString(StoreCatalogCacheKey, remoteJson);
        Lumo::Settings::Save();
        return true;
    }
    const std::string cached = Lumo::Settings::GetString(StoreCatalogCacheKey);
    if (IsStoreCatalogJson(cached)) {
        return RegisterConsumableProductsFromCatalog(cached);
    }
    if (IsStoreCatalogJson(localFallbackJson)) {
        return RegisterConsumableProductsFromCatalog(localFallbackJson);
    }
    return RegisterConsumableProductsFromCatalog(EmptyCatalog);
}

// Checks the shape only; an empty products array passes and the entries are judged at
// registration.
bool SampleLumoBootstrap::IsStoreCatalogJson(const std::string& json) {
    if (Lumo::UnicodeText::IsBlank(json)) {
        return false;
    }
    const JsonValue parsed = JsonNode::Parse(json);
    return JsonNode::IsArray(JsonNode::Member(&parsed, "products"));
}

std::string SampleLumoBootstrap::EscapeJson(const std::string& value) {
    std::string escaped;
    escaped.reserve(value.size());
    // Works byte by byte. Bytes of 0x80 and above pass through unchanged, which keeps UTF-8
    // sequences whole.
    for (const char c : value) {
        if (c == '\\' || c == '"') {
            escaped += '\\';
            escaped += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            // Left raw, a control character would make the whole snapshot unreadable.
            char code[7];
            std::snprintf(code, sizeof code, "\\u%04x", static_cast<unsigned>(c));
            escaped += code;
        } else {
            escaped += c;
        }
    }
    return escaped;
}

}  // namespace OstrelSDK::Samples

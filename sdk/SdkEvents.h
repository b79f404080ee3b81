#pragma once

namespace OstrelSDK {

// The names of the events the device side raises (and "OnInitResult", which the facade also
// raises when start-up fails). Each constant's name is its value.
struct SdkEvents {
    static constexpr const char* OnInitResult = "OnInitResult";
    static constexpr const char* BootstrapProgress = "BootstrapProgress";
    static constexpr const char* TermsRequired = "TermsRequired";
    static constexpr const char* LoginStateChanged = "LoginStateChanged";
    static constexpr const char* BootstrapBlocked = "BootstrapBlocked";
    static constexpr const char* BootstrapReady = "BootstrapReady";
    static constexpr const char* BootstrapExitRequested = "BootstrapExitRequested";
    static constexpr const char* PaymentUiStateChanged = "PaymentUiStateChanged";
    static constexpr const char* StoreCatalogResult = "StoreCatalogResult";
    static constexpr const char* PurchaseStarted = "PurchaseStarted";
    static constexpr const char* PurchasePending = "PurchasePending";
    static constexpr const char* PurchaseCanceled = "PurchaseCanceled";
    static constexpr const char* PurchaseStartFailed = "PurchaseStartFailed";
    static constexpr const char* PurchaseVerified = "PurchaseVerified";
    static constexpr const char* ServerGrantResult = "ServerGrantResult";
    static constexpr const char* PurchaseFinished = "PurchaseFinished";
    static constexpr const char* RecoveryStateChanged = "RecoveryStateChanged";
    static constexpr const char* RedeemStateChanged = "RedeemStateChanged";
    static constexpr const char* RedeemResult = "RedeemResult";
    static constexpr const char* CloudSyncStateChanged = "CloudSyncStateChanged";
    static constexpr const char* TelemetryStateChanged = "TelemetryStateChanged";
    static constexpr const char* SdkLog = "SdkLog";

    static constexpr const char* All[] = {
        OnInitResult,           BootstrapProgress,
        TermsRequired,          LoginStateChanged,
        BootstrapBlocked,       BootstrapReady,
        BootstrapExitRequested, PaymentUiStateChanged,
        StoreCatalogResult,     PurchaseStarted,
        PurchasePending,        PurchaseCanceled,
        PurchaseStartFailed,    PurchaseVerified,
        ServerGrantResult,      PurchaseFinished,
        RecoveryStateChanged,   RedeemStateChanged,
        RedeemResult,           CloudSyncStateChanged,
        TelemetryStateChanged,  SdkLog,
    };
};

}  // namespace OstrelSDK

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

// The "errorCode" of a failed "OnInitResult".
struct InitErrorCodes {
    static constexpr const char* ConfigInvalid = "CONFIG_INVALID";
    // A database or file could not be opened, read or written; "message" names it.
    static constexpr const char* Storage = "STORAGE_ERROR";
    static constexpr const char* ServerUnavailable = "SERVER_UNAVAILABLE";
};

// Why a gift code was refused: "reason" of a failed "RedeemResult". Each refusal has its own, so
// the game picks its message from the code; "errorCode" keeps the coarse class older peers read.
struct RedeemReasons {
    static constexpr const char* Member = "reason";
    static constexpr const char* Empty = "empty";
    static constexpr const char* TooLong = "too_long";
    static constexpr const char* Unknown = "unknown";
    static constexpr const char* NotStarted = "not_started";
    static constexpr const char* Ended = "ended";
    static constexpr const char* Expired = "expired";
    static constexpr const char* AlreadyUsed = "already_used";
    static constexpr const char* UsedUp = "used_up";
    static constexpr const char* SignedOut = "signed_out";
    static constexpr const char* Network = "network";
    // The server could not record the attempt (its database failed); nothing was used up.
    static constexpr const char* Storage = "storage";
};

// The coarse "errorCode" classes of a failed "RedeemResult".
struct RedeemErrorCodes {
    static constexpr const char* EmptyInput = "EMPTY_INPUT";
    static constexpr const char* InvalidCode = "REDEEM_INVALID_CODE";
    static constexpr const char* Unavailable = "ACTIVITY_UNAVAILABLE";
    static constexpr const char* Rejected = "SERVER_REJECTED";
    static constexpr const char* Network = "NETWORK_ERROR";
    static constexpr const char* Storage = "STORAGE_ERROR";
};

}  // namespace OstrelSDK

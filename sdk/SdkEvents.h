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

// The members of the events' payloads, as both sides write and read them. Every payload may
// carry Timestamp.
struct SdkMembers {
    static constexpr const char* Timestamp = "timestamp";
    static constexpr const char* Ok = "ok";
    static constexpr const char* ErrorCode = "errorCode";
    static constexpr const char* Message = "message";
    static constexpr const char* Reason = "reason";
    static constexpr const char* Stage = "stage";
    static constexpr const char* State = "state";
    static constexpr const char* DocumentVersion = "documentVersion";
    static constexpr const char* UserId = "userId";
    static constexpr const char* SignedIn = "signedIn";
    static constexpr const char* DisplayName = "displayName";
    static constexpr const char* Visible = "visible";
    static constexpr const char* ClientPurchaseId = "clientPurchaseId";
    static constexpr const char* ProductId = "productId";
    static constexpr const char* BillingResponseCode = "billingResponseCode";
    static constexpr const char* TransactionKey = "transactionKey";
    static constexpr const char* Source = "source";
    static constexpr const char* AuthorityMode = "authorityMode";
    static constexpr const char* RewardJson = "rewardJson";
    static constexpr const char* GrantId = "grantId";
    static constexpr const char* Projection = "projection";
    // A grant the game has not finished, sent again; RefusedBefore: the game said it could not
    // credit it the last time.
    static constexpr const char* Redelivery = "redelivery";
    static constexpr const char* RefusedBefore = "refusedBefore";
    static constexpr const char* LocalHandled = "localHandled";
    static constexpr const char* FinalizationState = "finalizationState";
    static constexpr const char* Revision = "revision";
    static constexpr const char* RequestId = "requestId";
    static constexpr const char* Sent = "sent";
};

// The answer envelope of a catalog request.
struct CatalogEnvelope {
    static constexpr const char* HttpStatus = "httpStatus";
    static constexpr const char* Code = "code";
    static constexpr const char* Data = "data";
    static constexpr const char* ErrorCode = "error_code";
    // ErrorCode values.
    static constexpr const char* NetworkError = "NETWORK_ERROR";
    static constexpr const char* ServerError = "SERVER_ERROR";
    static constexpr const char* OkMessage = "ok";
    // The catalog document's own revision, inside Data.
    static constexpr const char* Revision = "revision";
    // What a catalog request answers while the SDK has no bridge.
    static constexpr const char* NotReadyJson =
        R"({"httpStatus":0,"code":-1,"message":"sdk not initialized","data":{},"error_code":"SDK_NOT_READY"})";
};

// "source" of a verified grant, and its "authorityMode".
struct GrantSources {
    static constexpr const char* Purchase = "purchase";
    static constexpr const char* Redeem = "redeem";
    static constexpr const char* DirectAuthority = "DIRECT_GAMECENTER";
};

// "finalizationState" of "PurchaseFinished".
struct FinalizationStates {
    static constexpr const char* Finalized = "FINALIZED";
    // Not recorded yet: the grant stays due and comes again.
    static constexpr const char* Pending = "FINALIZATION_PENDING";
    static constexpr const char* Refunded = "REFUNDED";
    static constexpr const char* NotFound = "NOT_FOUND";
};

// "billingResponseCode" of "PurchaseStartFailed".
struct BillingResponseCodes {
    static constexpr int ItemUnavailable = 5;  // the server refused to open the purchase
    static constexpr int Error = 6;            // the payment service's generic failure
};

// "state" of "CloudSyncStateChanged" and "RedeemStateChanged", "stage" of "BootstrapProgress",
// "reason" of "BootstrapBlocked".
struct SdkStates {
    static constexpr const char* Uploaded = "uploaded";
    static constexpr const char* Unchanged = "unchanged";
    static constexpr const char* Restored = "restored";
    static constexpr const char* UploadFailed = "failed";
    static constexpr const char* Sending = "sending";
    static constexpr const char* SigningIn = "signIn";
    static constexpr const char* TermsDeclined = "terms_declined";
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
    static constexpr const char* Member = SdkMembers::Reason;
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
    // What some servers send for a network failure during their sign-in check.
    static constexpr const char* AuthNetwork = "AUTH_NETWORK";
};

}  // namespace OstrelSDK

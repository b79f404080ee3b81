/*
 * Runs the paying side of the local host: it opens a purchase in the server store, lets the player
 * or an environment variable decide how it ends, records that choice and reports it to the game
 * through events. Public calls check their input or queue work, and Core methods do it through
 * Later and Request. At most one purchase is open at a time, held in openPurchase under the core's
 * lock, and the code here that clears it sends the outcome. Finishing a grant and redeeming a gift
 * code also write to the store before their result event, while refunds are only logged.
 */
#include <cstdlib>
#include <cstring>
#include <set>
#include <stdexcept>

#include "engine/Log.h"
#include "engine/Translation.h"
#include "engine/UniqueId.h"
#include "host/CatalogRules.h"
#include "host/LocalHost_local.h"

namespace OstrelHost {

namespace {

// Covers a declined payment and a failing store alike; the message beside it tells them apart. A
// purchase the store refuses to open goes out as ItemUnavailable instead.
constexpr int BillingError = OstrelSDK::BillingResponseCodes::Error;

// Reads the variable afresh for each purchase, so no choice is kept between two of them. The match
// is exact: "buy" decides the purchase, while "Buy" logs the warning and falls back to the sheet.
// An unset or empty variable means the sheet too, but without a warning.
std::optional<PaymentChoice> AutomaticChoice() {
    const char* value = std::getenv(LocalHostBridge::PaymentVariable);
    if (!value || !*value) {
        return std::nullopt;
    }
    if (std::strcmp(value, "buy") == 0) {
        return PaymentChoice::Buy;
    }
    if (std::strcmp(value, "cancel") == 0) {
        return PaymentChoice::Cancel;
    }
    if (std::strcmp(value, "pending") == 0) {
        return PaymentChoice::Pending;
    }
    if (std::strcmp(value, "decline") == 0) {
        return PaymentChoice::Decline;
    }
    Lumo::Log::Warning(std::string("[OstrelHost] ") + LocalHostBridge::PaymentVariable + "=" + value +
                       " is not buy, cancel, pending or decline; showing the payment sheet");
    return std::nullopt;
}

// Both a refusal by the store and a request that failed altogether use this shape, so the game can
// read every negative redeem answer the same way.
JsonValue RedeemRefusal(const std::string& errorCode, const std::string& reason, const std::string& message) {
    return JsonValue::object({{Members::Ok, false},
                              {Members::ErrorCode, errorCode},
                              {OstrelSDK::RedeemReasons::Member, reason},
                              {Members::Message, message}});
}

}  // namespace

// Takes every varying value from the stored grant, not from the request, so a repeated event
// carries the same transaction key and reward as the first.
JsonValue LocalHostBridge::Core::VerifiedPayload(const ServerStore::Grant& grant) const {
    return JsonValue::object({{Members::TransactionKey, grant.transactionKey},
                              {Members::ClientPurchaseId, grant.clientPurchaseId},
                              {Members::Source, OstrelSDK::GrantSources::Purchase},
                              {Members::AuthorityMode, OstrelSDK::GrantSources::DirectAuthority},
                              {Members::ProductId, grant.productId},
                              {Members::RewardJson, grant.rewardJson}});
}

// Holds no message: Redeem adds the store's text after building this, because the grant itself
// does not record one.
JsonValue LocalHostBridge::Core::GiftPayload(const ServerStore::Grant& grant) const {
    return JsonValue::object({{Members::Ok, true},
                              {Members::Source, OstrelSDK::GrantSources::Redeem},
                              {Members::AuthorityMode, OstrelSDK::GrantSources::DirectAuthority},
                              {Members::TransactionKey, grant.transactionKey},
                              {Members::RewardJson, grant.rewardJson}});
}

// False means refused on the spot, with no event from here; true means the purchase is queued and
// its outcome arrives as events. The checks run in two locked sections with the catalog read
// between them, so the core's lock is not held during store work.
bool LocalHostBridge::startConsumablePurchase(const std::string& productId,
                                              const std::string& clientPurchaseId) {
    std::string accountId;
    std::string deviceId;
    {
        const std::lock_guard guard(core->lock);
        if (!core->initialized || core->destroyed || !core->signedIn || !core->account ||
            core->openPurchase) {
            return false;
        }
        // Copied under the lock because the queued job uses them later: the purchase belongs to
        // the account that was signed in at this moment, even if another signs in before the job
        // runs.
        accountId = core->account->id;
        deviceId = core->deviceId;
    }
    if (!IsHex32(clientPurchaseId)) {
        return false;
    }
    bool known = false;
    try {
        for (const CatalogRow& row : CatalogRules::Validate(core->store->CurrentCatalog().document)) {
            known = known || row.productId == productId;
        }
    } catch (const std::exception& e) {
        // Refused at once: the caller's answer is this false.
        Lumo::Log::Error(std::string("[OstrelHost] purchase not started, the catalog is unreadable: ") +
                         e.what());
        return false;
    }
    if (!known) {
        return false;
    }
    {
        const std::lock_guard guard(core->lock);
        // Checked again because the lock was released while the catalog was read. Two threads can
        // both pass the first check; the first to get here claims the slot and the second returns
        // false.
        if (core->openPurchase) {
            return false;
        }
        core->openPurchase = clientPurchaseId;
        core->openProduct = productId;
    }
    // Frees the slot only if it still holds this purchase's id. Say A was settled and B was opened
    // since: a late failure of A finds B in the slot, leaves it alone and sends nothing, so B's
    // sheet stays up and A gets no second answer.
    const auto failed = [productId, clientPurchaseId](Core& c, int code, const std::string& message) {
        bool mine = false;
        {
            const std::lock_guard guard(c.lock);
            mine = c.openPurchase == clientPurchaseId;
            if (mine) {
                c.openPurchase.reset();
            }
        }
        if (!mine) {
            return;  // the sheet was settled or closed meanwhile, and that sent the answer
        }
        c.OnScreens([](HostScreens& s) { s.Hide("payment"); });
        c.Emit(Events::PurchaseStartFailed, JsonValue::object({{Members::ClientPurchaseId, clientPurchaseId},
                                                               {Members::ProductId, productId},
                                                               {Members::BillingResponseCode, code},
                                                               {Members::Message, message}}));
    };
    // The slot is already claimed, so each failing path must release it through `failed`. A
    // StoreRefusal is caught here to report the item as unavailable; other exceptions reach the
    // second lambda and become a billing error.
    core->Request("purchase start", [accountId, deviceId, productId, clientPurchaseId, failed](Core& c) {
        try {
            c.store->OpenPurchase(accountId, productId, clientPurchaseId, deviceId, NowMs());
        } catch (const StoreRefusal& e) {
            failed(c, OstrelSDK::BillingResponseCodes::ItemUnavailable, e.what());
            return;
        }
        c.Emit(Events::PurchaseStarted,
               JsonValue::object({{Members::ClientPurchaseId, clientPurchaseId}, {Members::ProductId, productId}}));
        c.Emit(Events::PaymentUiStateChanged,
               JsonValue::object({{Members::Visible, true}, {Members::ClientPurchaseId, clientPurchaseId}}));
        // Comes after both events, since an automatic choice settles the purchase inside this call
        // and its outcome would otherwise reach the game before the start.
        c.OpenPaymentSheet(clientPurchaseId, productId);
    }, [failed](Core& c, const std::string&, bool) {
        // Nothing was paid: the shop is freed and the player may try again.
        failed(c, BillingError, "payment service unavailable");
    });
    return true;
}

// Makes the purchase id itself, so the game first learns it from an event. A refusal, which
// startConsumablePurchase reports only as false, becomes a PurchaseStartFailed event here, sent
// through Later and without a billing code or message.
void LocalHostBridge::startPurchase(const std::string& productId) {
    const std::string id = Lumo::UniqueId::Hex32();
    if (!startConsumablePurchase(productId, id)) {
        core->Later([productId, id](Core& c) {
            c.Emit(Events::PurchaseStartFailed,
                   JsonValue::object({{Members::ClientPurchaseId, id}, {Members::ProductId, productId}}));
        });
    }
}

// With an automatic choice the purchase is decided directly and no screen is shown. Otherwise the
// catalog is read again for the sheet's text; if that throws, the purchase request's failure
// handler frees the slot.
void LocalHostBridge::Core::OpenPaymentSheet(const std::string& clientPurchaseId,
                                             const std::string& productId) {
    if (const std::optional<PaymentChoice> choice = AutomaticChoice()) {
        DecidePayment(*choice);
        return;
    }
    CatalogRow row;
    for (CatalogRow& candidate : CatalogRules::Validate(store->CurrentCatalog().document)) {
        if (candidate.productId == productId) {
            row = std::move(candidate);
        }
    }
    const std::string price =
        row.usdPriceCents > 0 ? OstrelSDK::CatalogRows::PriceText(row.usdPriceCents) : std::string(_("free"));
    // The pack as the shop shows it, not the store's product id; a tag the catalogues know is
    // translated as the shop translates it.
    const std::string body = CatalogRules::PackName(row) +
                             (row.tag.empty() ? "" : "\n" + std::string(_(row.tag.c_str()))) + "\n\n" +
                             Lumo::Translation::Format(_("Price: {0}"), {price}) + "\n\n" +
                             // TRANSLATORS: {0} is the start of the order's number.
                             Lumo::Translation::Format(_("Paid from the account of this device. Order {0}."),
                                                       {clientPurchaseId.substr(0, 8)});
    // The buttons hold only a weak reference, so an open sheet does not keep the core alive and a
    // press after its end does nothing. A press queues DecidePayment rather than running it on the
    // screen's thread, because settling writes to the database.
    OnScreens([self = weak_from_this(), body](HostScreens& screens) {
        const auto choose = [self](PaymentChoice choice) {
            return [self, choice] {
                if (auto core = self.lock()) {
                    core->Later([choice](Core& c) { c.DecidePayment(choice); });
                }
            };
        };
        screens.Show("payment", _("Confirm purchase"), body,
                     {{_("Cancel"), choose(PaymentChoice::Cancel), false, false, {}, true},
                      {_("Buy"), choose(PaymentChoice::Buy), true},
                      {_("Pending"), choose(PaymentChoice::Pending), false, true},
                      {_("Decline"), choose(PaymentChoice::Decline), false, true}});
    });
}

void LocalHostBridge::ChoosePayment(PaymentChoice choice) {
    core->Later([choice](Core& c) { c.DecidePayment(choice); });
}

// Takes the open purchase out of the core before doing anything else, so of two quick choices only
// the first settles it. The slot is therefore free before the store has answered, and the id and
// product are copied because a new purchase may overwrite the fields.
void LocalHostBridge::Core::DecidePayment(PaymentChoice choice) {
    std::string id;
    std::string product;
    {
        const std::lock_guard guard(lock);
        if (!openPurchase) {
            return;  // a second press, or the sheet was closed meanwhile
        }
        id = *openPurchase;
        product = openProduct;
        openPurchase.reset();
    }
    OnScreens([](HostScreens& s) { s.Hide("payment"); });
    Emit(Events::PaymentUiStateChanged, JsonValue::object({{Members::Visible, false}, {Members::ClientPurchaseId, id}}));
    const JsonValue ids = JsonValue::object({{Members::ClientPurchaseId, id}, {Members::ProductId, product}});
    try {
        // The store refuses a purchase that is no longer open, for example one a later sign-in
        // marked abandoned. That refusal lands in the handler below like any other store failure.
        Settle(choice, id, ids);
    } catch (const std::exception& e) {
        // The game frees its shop on this answer; nothing was granted.
        Lumo::Log::Error(std::string("[OstrelHost] payment not recorded: ") + e.what());
        JsonValue payload = ids;
        payload[Members::BillingResponseCode] = BillingError;
        payload[Members::Message] = "payment service unavailable";
        Emit(Events::PurchaseStartFailed, std::move(payload));
    }
}

// In each case the store is written before the event is sent. If the write throws, no outcome
// event has gone out yet and DecidePayment sends the one failure answer.
void LocalHostBridge::Core::Settle(PaymentChoice choice, const std::string& id, const JsonValue& ids) {
    const int64_t now = NowMs();
    switch (choice) {
        case PaymentChoice::Cancel:
            store->SettlePurchase(id, "canceled", now);
            Emit(Events::PurchaseCanceled, ids);
            return;
        case PaymentChoice::Pending:
            store->SettlePurchase(id, "pending", now);
            Emit(Events::PurchasePending, ids);
            return;
        case PaymentChoice::Decline: {
            store->SettlePurchase(id, "declined", now);
            JsonValue payload = ids;
            payload[Members::BillingResponseCode] = BillingError;
            payload[Members::Message] = "payment declined";
            Emit(Events::PurchaseStartFailed, std::move(payload));
            return;
        }
        case PaymentChoice::Buy:
            break;
    }
    // The grant is committed when this returns. If the process dies before the event goes out, the
    // grant is still "verified" in the store and is found again by TakeRedeliveries.
    const ServerStore::Grant grant = store->VerifyPurchase(id, now);
    Emit(Events::PurchaseVerified, VerifiedPayload(grant));
    // The second event repeats the same transaction key, so a receiver has to recognise the key to
    // credit the coins once.
    if (Fault(config.duplicateVerifiedRate)) {
        Lumo::Log::Warning("[OstrelHost] fault: PurchaseVerified sent twice");
        Emit(Events::PurchaseVerified, VerifiedPayload(grant));
    }
}

void LocalHostBridge::finishPurchase(const std::string& transactionKey, bool localHandled) {
    core->Later([transactionKey, localHandled](Core& c) { c.Finish(transactionKey, localHandled); });
}

// Sends exactly one PurchaseFinished whatever happens. A grant still "verified" after the call, as
// when localHandled is false, is answered as Pending; an empty key is answered as NotFound without
// asking the store.
void LocalHostBridge::Core::Finish(const std::string& transactionKey, bool localHandled) {
    using States = OstrelSDK::FinalizationStates;
    std::string state = States::NotFound;
    try {
        // Thrown before the store is touched, so this simulated loss leaves the grant as it was.
        if (Fault(config.finishNetworkErrorRate)) {
            throw std::runtime_error("fault: the finish was lost on the way");
        }
        const std::optional<ServerStore::Grant> grant =
            transactionKey.empty() ? std::nullopt : store->FinishGrant(transactionKey, localHandled, NowMs());
        if (!grant) {
            state = States::NotFound;
        } else if (grant->state == "finished" || grant->state == "delivered") {
            state = States::Finalized;
        } else if (grant->state == "refunded") {
            state = States::Refunded;
        } else {
            state = States::Pending;
        }
    } catch (const std::exception& e) {
        // Not recorded: the grant stays due and comes back at the next start.
        Lumo::Log::Error(std::string("[OstrelHost] purchase finish not recorded: ") + e.what());
        state = States::Pending;
    }
    Emit(Events::PurchaseFinished, JsonValue::object({{Members::TransactionKey, transactionKey},
                                                {Members::LocalHandled, localHandled},
                                                {Members::FinalizationState, state}}));
}

// A refund needs proof that this device did not credit the purchase. Each way of failing to read
// the ledger therefore returns without refunding, since missing evidence must not count as "not
// credited". An empty "processed" object is different: it is a readable ledger with no credits,
// and the store may refund.
void LocalHostBridge::Core::RefundLapsed() {
    const std::optional<ServerStore::Account> current = SignedInAccount();
    if (!current) {
        return;
    }
    std::string local;
    if (!CallProvider("refund check", [&](OstrelSDK::LumoSnapshotProvider& p) { local = p.buildSnapshot(); })) {
        Lumo::Log::Warning("[OstrelHost] refunds wait for the next start: the device's ledger could not be read");
        return;
    }
    std::set<std::string> credited;
    try {
        const JsonValue document = JsonNode::ParseStrict(local, true);
        const JsonValue* ledger = JsonNode::Member(&document, "processed");
        if (!ledger || !ledger->is_object()) {
            // The game's placeholder while its file is unusable: it may still hold credits.
            Lumo::Log::Info("[OstrelHost] refunds wait for the next start: the device has no readable ledger");
            return;
        }
        for (auto it = ledger->begin(); it != ledger->end(); ++it) {
            // Only the keys matter: a transaction key present in the ledger counts as credited,
            // whatever its value.
            credited.insert(it.key());
        }
    } catch (const std::exception&) {
        Lumo::Log::Warning("[OstrelHost] refunds wait for the next start: the device's copy is not JSON");
        return;
    }
    std::string device;
    {
        const std::lock_guard guard(lock);
        device = deviceId;
    }
    try {
        const int64_t refunded =
            store->RefundLapsed(current->id, device, NowMs(), config.refundWindowMs, credited);
        if (refunded > 0) {
            Lumo::Log::Info("[OstrelHost] " + std::to_string(refunded) +
                            " unacknowledged purchase(s) refunded: no device credited them");
        }
    } catch (const std::exception& e) {
        // Nothing changed: the transaction rolled back, and the next start decides again.
        Lumo::Log::Error(std::string("[OstrelHost] refunds not recorded: ") + e.what());
    }
}

void LocalHostBridge::redeliverOutstanding() {
    core->Request("grant redelivery", [](Core& c) { c.Redeliver(); }, [](Core&, const std::string&, bool) {
        // Nothing is lost: what is due comes again at the next start.
    });
}

// ---- gift codes -------------------------------------------------------------------------

void LocalHostBridge::redeemCode(const std::string& code) {
    // The failure handler answers only when the job throws. Refusals such as an expired code are
    // normal results and are sent by Redeem itself.
    core->Request("gift code redeem", [code](Core& c) { c.Redeem(code); }, [](Core& c, const std::string&, bool) {
        c.Emit(Events::RedeemResult, RedeemRefusal(OstrelSDK::RedeemErrorCodes::Storage,
                                                   OstrelSDK::RedeemReasons::Storage,
                                                   "the gift code service is unavailable"));
    });
}

// Announces the sending state first, then ends in a RedeemResult, unless the store throws and
// redeemCode's handler sends it. Signing out and the simulated network error are tested before the
// store is called, so neither uses up the code.
void LocalHostBridge::Core::Redeem(const std::string& code) {
    Emit(Events::RedeemStateChanged, JsonValue::object({{Members::State, OstrelSDK::SdkStates::Sending}}));
    using Codes = OstrelSDK::RedeemErrorCodes;
    using Reasons = OstrelSDK::RedeemReasons;
    JsonValue result = JsonValue::object();
    const std::optional<ServerStore::Account> current = SignedInAccount();
    if (!current) {
        result = RedeemRefusal(Codes::Rejected, Reasons::SignedOut, "sign in first");
    } else if (Fault(config.redeemNetworkErrorRate)) {
        result = RedeemRefusal(Codes::Network, Reasons::Network, "network unreachable");
    } else {
        // A failing store throws to the request's one failure answer: nothing was used up, as
        // the transaction rolled back.
        const ServerStore::RedeemOutcome outcome = store->Redeem(current->id, code, NowMs());
        if (outcome.ok) {
            result = GiftPayload(outcome.grant);
            result[Members::Message] = outcome.message;
        } else {
            result = RedeemRefusal(outcome.errorCode, outcome.reason, outcome.message);
        }
    }
    Emit(Events::RedeemResult, result);
    // The repeated result holds the same grant, not a second redeem: the store was asked once.
    if (Fault(config.duplicateRedeemRate)) {
        Lumo::Log::Warning("[OstrelHost] fault: RedeemResult sent twice");
        Emit(Events::RedeemResult, result);
    }
}

}  // namespace OstrelHost

// Coin purchases and gift codes: both credit through Grant, once per transaction key.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <limits>

#include "CoinRewards.h"
#include "GameItemCatalog.h"
#include "GameServices.h"
#include "PlayerProgress.h"
#include "PlayerProgress_local.h"
#include "Services_local.h"
#include "StoreCatalog.h"
#include "common/CoinsSystem.h"
#include "common/NumberText.h"
#include "common/PuzzleMatchManager.h"
#include "core/Errors.h"
#include "engine/FileSystemCalls.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "engine/Translation.h"
#include "engine/UnicodeText.h"
#include "engine/UniqueId.h"
#include "sdk/GiftCodes.h"
#include "sdk/OstrelSdkLumo.h"
#include "sdk/SdkEvents.h"
#include "sdk/json/JsonNode.h"
#include "services/GameToast.h"
#include "ui/CoinsArrival.h"

using OstrelSDK::OstrelSdkLumo;
using OstrelSDK::SdkMembers;
using Lumo::UnicodeText;
using ServicesDetail::StringMember;

namespace {
// Stored in the ledger as the correlation of each gift credit. Because it is the same for all
// gifts, a gift key delivered twice matches its own entry, and Grant answers true without adding
// coins.
constexpr const char* RedeemCorrelation = "redeem";  // not the seam's
// Compared with the UTF-16 length of the trimmed code: 128 units still pass, 129 do not.
constexpr std::size_t MaxCodeLength = 128;

// Cuts white space from both ends in one forward pass, keeping what stands between. For "  AB C "
// begin stops at 2 and end at 6, which gives "AB C". The result is a view into the caller's text
// and must not outlive it.
std::string_view TrimSpace(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool any = false;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t at = i;
        if (!UnicodeText::IsWhiteSpace(UnicodeText::NextCodePoint(text, i))) {
            if (!any) {
                begin = at;
                any = true;
            }
            // NextCodePoint has already moved i past this character, so a last character of
            // several bytes is kept whole.
            end = i;
        }
    }
    return any ? text.substr(begin, end - begin) : std::string_view();
}

// Code lengths are counted the way the popup's text field counts them: UTF-16 code units.
std::size_t Utf16Length(std::string_view text) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size();) {
        const char32_t c = UnicodeText::NextCodePoint(text, i);
        // A code point above 0xFFFF takes a surrogate pair, so a letter followed by an emoji
        // counts 1 + 2 = 3. A broken sequence counts as one unit.
        units += c != UnicodeText::Broken && c > 0xFFFF ? 2 : 1;
    }
    return units;
}

// Grant refused only because the balance would pass its 32-bit limit: such a grant is kept due.
bool HeldForBalance(const std::string& key, std::int64_t amount) {
    // Asked after Grant has refused, to tell a full balance from the other refusals, so its tests
    // must stay in step with Grant's. A key already in the ledger was refused for its correlation,
    // not for the limit. With a balance of 2,147,483,600 there is room for 47, so an amount of 100
    // is held.
    const auto& state = PlayerProgress::State();
    if (!state || PlayerProgress::NeedsRestore() || amount < 1 ||
        OstrelSDK::JsonNode::Member(OstrelSDK::JsonNode::Member(&*state, "processed"), key)) {
        return false;
    }
    return amount > std::numeric_limits<std::int32_t>::max() -
                        PlayerProgress::GetInt(PlayerProgress::CoinsKey);
}

void LogHeld(const std::string& key) {
    Lumo::Log::Warning("Coins held: crediting " + key + " would pass the coin balance's limit");
}

// The search is case-sensitive, so a caller that wants any case lowers the text first, as
// GiftError does for rejected codes.
bool Contains(std::string_view text, std::initializer_list<std::string_view> needles) {
    return std::any_of(needles.begin(), needles.end(), [text](std::string_view needle) {
        return text.find(needle) != std::string_view::npos;
    });
}
}  // namespace

// ---- purchases --------------------------------------------------------------------------

bool GameServices::TryBeginPurchase(const Fondant::Game::Common::IapItem& item) {
    // The order record goes to disk before the payment starts, because DeliverPurchase credits
    // only what such a record confirms. If the record cannot be written, no payment is started.
    if (!CanBuy() || !OstrelSdkLumo::IsSignedIn() || !OstrelSdkLumo::CanUsePayments()) {
        return false;
    }
    // An offer that could never be credited must not reach the payment sheet.
    if (!PlayerProgress::Owner() || UnicodeText::IsBlank(item.storeId) || item.numCoins < 1) {
        return false;
    }
    const std::string id = Lumo::UniqueId::Hex32();
    Document record;
    record["owner"] = *PlayerProgress::Owner();
    record[SdkMembers::ProductId] = item.storeId;
    record[SdkMembers::ClientPurchaseId] = id;
    // DeliverPurchase credits this stored number, so the player gets the amount offered at the
    // time of buying even if the item changes before the grant arrives.
    record["coins"] = item.numCoins;
    try {
        PlayerProgress::Write(ServicesDetail::OrderRecordPath(PlayerProgress::DirectoryPath(), id), record);
    } catch (const Fondant::Core::StorageError& error) {
        Lumo::Log::Warning(std::string("Order record not written: ") + error.what());
        return false;
    }
    // Set before the SDK is called, so an outcome reported during that call already finds its
    // purchase.
    activePurchase = id;
    if (OstrelSdkLumo::StartConsumablePurchase(item.storeId, id)) {
        purchaseHeardAt = Lumo::Time::RealtimeSinceStartup();
        StartRoutine(PurchaseDeadline(id));
        return true;
    }
    // The order record stays on disk, so a grant that still arrives under this id can be matched.
    activePurchase.reset();
    return false;
}

// Measures the silence since purchaseHeardAt, not the time since the start, so moving that field
// forward extends the wait. The id is taken by value because the coroutine lives on after the
// caller's string may be gone.
Lumo::Routine GameServices::PurchaseDeadline(std::string clientPurchaseId) {
    while (activePurchase == clientPurchaseId && !closing) {
        co_await Lumo::WaitForSecondsRealtime(0.25f);
        const double quiet = Lumo::Time::RealtimeSinceStartup() - purchaseHeardAt;
        // Chosen anew on each pass, so the limit changes as soon as the payment sheet opens or
        // closes.
        const float limit = paymentVisible ? PaymentSheetDeadlineSeconds : PurchaseDeadlineSeconds;
        // The purchase may have settled during the wait, so the id is compared again before
        // anything is reported.
        if (activePurchase == clientPurchaseId && quiet >= limit) {
            // An answer was lost: the shop must not stay locked. A grant due for it comes again.
            Lumo::Log::Warning("Purchase " + clientPurchaseId + " got no answer in time; asking for what is due");
            // Cleared before the grants are asked for: one that comes back is then announced as an
            // earlier purchase, and the loop condition ends this routine.
            activePurchase.reset();
            paymentVisible = false;
            GameToast::Show(PurchaseNoAnswer);
            OstrelSdkLumo::RedeliverOutstanding();
        }
    }
}

void GameServices::OnPurchaseSettled(const std::string& name,
                                     const std::optional<std::string>& clientPurchaseId,
                                     const Document& event) {
    // Two empty optionals compare equal, so the first test is needed to drop an event without an
    // id while no purchase runs. Outcomes that arrive after the deadline has cleared the purchase
    // end here too.
    if (!activePurchase || activePurchase != clientPurchaseId) {
        return;
    }
    activePurchase.reset();
    paymentVisible = false;  // an outcome closes the sheet, even when its own event was lost
    if (name == OstrelSDK::SdkEvents::PurchaseCanceled) {
        GameToast::Show(_("Payment canceled"));
    } else if (name == OstrelSDK::SdkEvents::PurchasePending) {
        // Not a failure: a player told so might pay twice. The coins come with its verification.
        GameToast::Show(PaymentPending);
    } else if (event.contains(SdkMembers::BillingResponseCode)) {
        // Only the presence of the code picks this text; its value is not read.
        GameToast::Show(_("Payment Error"));
    } else {
        GameToast::Show(_("Unable to start payment"));
    }
}

void GameServices::OnPurchaseFinished(const Document& event) {
    const auto handled = event.find(SdkMembers::LocalHandled);
    // True only for a boolean false. A missing member or one of another type does not count as a
    // refusal.
    const bool notHandled = handled != event.end() && handled->is_boolean() && !handled->get<bool>();
    const std::optional<std::string> key = StringMember(event, SdkMembers::TransactionKey);
    if (key && heldKeys.count(*key) > 0) {
        return;  // held for a full balance: said once already
    }
    if (notHandled || StringMember(event, SdkMembers::FinalizationState) == OstrelSDK::FinalizationStates::Pending) {
        Lumo::Log::Warning("Purchase finalization pending");
    }
}

// Checks the grant, credits it through Grant, reports the result to the SDK, and only then tells
// the player. A key already in the ledger with the same correlation is handled at once; otherwise
// the order record must agree with the grant. Storage errors are caught inside, so FinishPurchase
// is still reached and the grant is reported as not handled.
void GameServices::DeliverPurchase(const Document& result) {
    const std::optional<std::string> key = StringMember(result, SdkMembers::TransactionKey);
    const std::optional<std::string> id = StringMember(result, SdkMembers::ClientPurchaseId);
    bool ours = false;
    // Clearing the id also ends PurchaseDeadline. The flag remembers that the player is waiting
    // for this very purchase, which decides between a toast now and a message through
    // ShowAfterEntry.
    if (activePurchase && activePurchase == id) {
        activePurchase.reset();
        paymentVisible = false;
        ours = true;
    }

    std::int64_t granted = 0;
    bool handled = false;
    bool held = false;
    bool storageFailed = false;
    std::string notSaved;
    const auto& owner = PlayerProgress::Owner();
    // A grant that fails any of these tests is not credited and is reported as not handled. The id
    // must have the form of a GUID because it goes on to build the path of the order record.
    if (key && !UnicodeText::IsBlank(*key) && id && ServicesDetail::IsGuidText(*id) &&
        StringMember(result, SdkMembers::Source) == OstrelSDK::GrantSources::Purchase &&
        StringMember(result, SdkMembers::AuthorityMode) == OstrelSDK::GrantSources::DirectAuthority && owner &&
        *owner == OstrelSdkLumo::GetUserId()) {
        const std::optional<std::string> productId = StringMember(result, SdkMembers::ProductId);
        // Ties the transaction key to one purchase and one product. The same key with another pair
        // is not taken as a repeat, and Grant refuses it.
        const std::string correlation = *id + "/" + productId.value_or("");
        const Document* ledger = PlayerProgress::State()
                                     ? OstrelSDK::JsonNode::Member(&*PlayerProgress::State(), "processed")
                                     : nullptr;
        const Document* entry = OstrelSDK::JsonNode::Member(ledger, *key);
        if (productId && !UnicodeText::IsBlank(*productId) && entry && entry->is_string() &&
            entry->get_ref<const std::string&>() == correlation) {
            // Credited on an earlier delivery: the order record is not needed, and granted stays
            // 0, so no coins are announced a second time.
            handled = true;
        } else {
            const std::filesystem::path path = ServicesDetail::OrderRecordPath(PlayerProgress::DirectoryPath(), *id);
            try {
                const std::optional<Document> record = ServicesDetail::ReadStoredObject(path);
                const Document order = record.value_or(Document::object());
                if (!record) {
                    // Not started on this device (or its record was removed): not ours to credit.
                    Lumo::Log::Warning("Purchase delivery record unavailable: no " + path.string());
                }
                std::int32_t coins = 0;
                // Owner, purchase id and product must equal what TryBeginPurchase wrote, and the
                // coins must be a whole number of at least 1.
                if (record && StringMember(order, "owner") == *owner &&
                    StringMember(order, SdkMembers::ClientPurchaseId) == *id && productId &&
                    StringMember(order, SdkMembers::ProductId) == *productId &&
                    StoreCatalog::Integer(OstrelSDK::JsonNode::Member(&order, "coins"), coins) &&
                    coins >= 1) {
                    const auto reward = result.find(SdkMembers::RewardJson);
                    // Coins in the grant's reward come on top of the recorded ones: an order of
                    // 500 with 50 extra credits 550 under one key.
                    const std::int64_t extra = CoinRewards::Read(reward == result.end() ? nullptr : &*reward);
                    handled = Grant(*key, correlation, extra + coins, granted);
                    // Asked only after a refusal, since a successful Grant has already raised the
                    // balance that this test reads.
                    held = !handled && HeldForBalance(*key, extra + coins);
                }
            } catch (const Fondant::Core::StorageError& error) {
                // The grant stays due with the server, so it comes again.
                if (error.File() == path) {
                    // Reading the record and saving the progress throw the same type; the file
                    // named in the error tells them apart.
                    Lumo::Log::Warning(std::string("Purchase delivery record unavailable: ") + error.what());
                    storageFailed = true;
                } else {
                    // The record was fine; the progress write failed.
                    notSaved = CoinsNotSavedMessage("coin purchase", error, error.Error());
                }
            }
        }
    }

    if (held) {
        // Entered before FinishPurchase, so that OnPurchaseFinished already finds the key and
        // stays quiet about it.
        heldKeys.insert(*key);
    }
    // Reports every outcome, with an empty key when the grant has none. True stands for a new
    // credit as well as for one already in the ledger.
    OstrelSdkLumo::FinishPurchase(key.value_or(""), handled);
    // A held grant comes again at every start; the player and the log hear of it once.
    if (held && (ours || !ServicesDetail::IsTrue(result, SdkMembers::RefusedBefore))) {
        LogHeld(*key);
        ShowAfterEntry(BalanceFull);
    }
    if (!notSaved.empty()) {
        // Not finished as handled: the server keeps it due.
        if (ours) {
            GameToast::Show(notSaved);
        } else {
            ShowAfterEntry(notSaved);
        }
    } else if (ours && storageFailed) {
        // Paid, not lost: a player told the payment failed may pay again.
        GameToast::Show(SaveFailedCoinsLater);
    } else if (ours && !handled && !held) {
        // What remains is a grant that failed its checks or did not match its order. A repeat is
        // handled with nothing granted and shows no message at all.
        GameToast::Show(_("Payment failed. Please contact Customer Support"));
    }
    if (ours && granted > 0) {
        GameToast::Show(_("Payment successful"));
        Fondant::Game::UI::CoinsArrival::Celebrate(granted);
    } else if (granted > 0) {
        // Delivered again after a crash or a quit, or completed later: the player is told where
        // the coins came from.
        ShowAfterEntry(PurchaseArrivalText(granted), granted);
    }
}

// The one place where coins are added and the key is entered. The return value says whether the
// key counts as credited, while granted says how many coins are new: true with 0 means that an
// earlier call had credited it. A StorageError from the commit passes to the caller.
bool GameServices::Grant(const std::string& key, const std::string& correlation, std::int64_t amount,
                         std::int64_t& granted) {
    granted = 0;
    const auto& state = PlayerProgress::State();
    // Nothing to credit into, or only the placeholder of a file that waits for a restore:
    // committing it would overwrite the player's real (if unreadable) progress.
    if (!state || PlayerProgress::NeedsRestore()) {
        return false;
    }
    if (const std::string* credited = PlayerProgress::FindCredit(key)) {
        // A known key adds no coins either way. The same correlation is a repeat the server may
        // finish; a different one is refused.
        return *credited == correlation;
    }
    const std::int64_t balance = PlayerProgress::GetInt(PlayerProgress::CoinsKey);
    // Written as a subtraction so that a huge amount cannot overflow the sum. At a balance of
    // 2,147,483,600 an amount of 47 passes and 48 is refused; this also keeps the cast below
    // within range.
    if (amount < 1 || amount > std::numeric_limits<std::int32_t>::max() - balance) {
        return false;
    }
    // In place: a copy of a long ledger would cost more than the write itself.
    PlayerProgress::CommitCredit(key, correlation, static_cast<std::int32_t>(balance + amount));
    // Set only once the commit has returned. If it throws, granted stays 0 and the callers
    // celebrate nothing.
    granted = amount;

    // The follow-ups come after the commit, so the cloud copy and the coin display work from the
    // new balance.
    OstrelSdkLumo::SaveCloudNow("reward");
    OstrelSdkLumo::TrackEvent("reward_granted", "{\"phase\":\"local_commit\"}");
    if (auto* manager = Fondant::Game::Common::PuzzleMatchManager::instance;
        manager && manager->coinsSystem) {
        manager->coinsSystem->RefreshCoins();
    }
    return true;
}

// ---- gift codes -------------------------------------------------------------------------

void GameServices::Redeem(std::string_view input) {
    // Trimmed before it is measured and folded, so pasted spaces neither count towards the limit
    // nor turn blank input into an invalid code.
    const std::string_view code = TrimSpace(input);
    const std::size_t length = Utf16Length(code);
    // Sent in the form the server stores codes in, so every side agrees on what matches.
    const std::optional<std::string> folded = OstrelSDK::GiftCodes::Fold(code);
    std::string message;
    if (code.empty()) {
        message = N_("Enter a gift code first");
    } else if (folded && length <= MaxCodeLength && ready && !giftOwner && PlayerProgress::Owner() &&
               OstrelSdkLumo::IsSignedIn()) {
        giftTimedOut = false;
        // Doubles as the mark of a running claim: while it is set, another Redeem is refused. It
        // and the deadline are in place before the request goes out, so an answer given during the
        // call finds both.
        giftOwner = PlayerProgress::Owner();
        deadline = StartRoutine(GiftDeadline());
        OstrelSdkLumo::RedeemCode(*folded);
        return;
    } else {
        // An impossible code gets its own text. A valid one refused for another reason, such as no
        // sign-in or a claim still running, gets the general one.
        message = (!folded || length > MaxCodeLength) ? N_("This gift code is not valid") : RedeemFailed;
    }
    GameToast::Show(message);
    // A refused input completes at once. An accepted claim has returned above and raises this
    // event from CompleteGift or GiftDeadline.
    giftCompleted.Invoke(false);
}

// Ends the player's wait but not the claim: giftOwner stays set, so a late answer still passes
// CompleteGift and can be credited.
Lumo::Routine GameServices::GiftDeadline() {
    co_await Lumo::WaitForSecondsRealtime(GiftDeadlineSeconds);
    // Dropped first, because this routine is ending by itself and CompleteGift must not try to
    // stop it.
    deadline = {};
    giftTimedOut = true;
    GameToast::Show(GiftLater);
    // A claim the server committed comes again as a grant; this asks for it now.
    OstrelSdkLumo::RedeliverOutstanding();
    giftCompleted.Invoke(false);
}

// Takes the answer to a claim started by Redeem. A good one is written to disk as a receipt before
// it is credited, so a crash between the two leaves a file for RecoverGifts. Without a claim under
// way the answer is ignored.
void GameServices::CompleteGift(const Document& result) {
    if (!giftOwner) {
        return;
    }
    const bool timedOut = giftTimedOut;
    if (deadline) {
        StopRoutine(deadline);
        deadline = {};
    }
    std::int64_t granted = 0;
    std::string message;
    if (ServicesDetail::IsTrue(result, SdkMembers::Ok)) {
        const std::optional<std::string> key = StringMember(result, SdkMembers::TransactionKey);
        // The account may have changed while the request ran, so the owner who sent the code must
        // still be both the bound and the signed-in one.
        if (giftOwner == PlayerProgress::Owner() && *giftOwner == OstrelSdkLumo::GetUserId() &&
            StringMember(result, SdkMembers::Source) == OstrelSDK::GrantSources::Redeem &&
            StringMember(result, SdkMembers::AuthorityMode) == OstrelSDK::GrantSources::DirectAuthority && key && !UnicodeText::IsBlank(*key)) {
            try {
                Document receipt;
                receipt["owner"] = *giftOwner;
                receipt["session"] = sessionId;
                receipt["receivedAt"] = Lumo::Time::UnixMilliseconds();
                receipt["status"] = "pending";
                // The whole answer is kept, since ApplyGift reads key and reward from the receipt
                // alone, now or at a later recovery.
                receipt["result"] = result;
                const std::filesystem::path path =
                    PlayerProgress::DirectoryPath() / ("gift-" + Lumo::UniqueId::Hex32() + ".json");
                PlayerProgress::Write(path, receipt);
                message = ApplyGift(receipt, path, granted);
            } catch (const Fondant::Core::StorageError& error) {
                // The code is spent on the server and its grant not finished: it comes again.
                message = CoinsNotSavedMessage("gift code", error, error.Error());
            }
        } else {
            message = RedeemFailed;
        }
    } else {
        message = GiftError(StringMember(result, SdkMembers::ErrorCode), StringMember(result, SdkMembers::Message),
                            StringMember(result, OstrelSDK::RedeemReasons::Member));
    }
    // Released before giftCompleted is raised, so a listener may start the next claim right away.
    giftOwner.reset();
    if (message == BalanceFull) {
        LogHeld(StringMember(result, SdkMembers::TransactionKey).value_or(""));
    }
    if (timedOut) {
        // The player was told the claim failed: the coins did arrive after all.
        if (granted > 0) {
            Fondant::Game::UI::CoinsArrival::Celebrate(granted, GiftArrivalText(granted));
        } else if (message == BalanceFull) {
            GameToast::Show(message);
        }
        // GiftDeadline has already raised giftCompleted for this claim, so it is not raised again.
        return;
    }
    GameToast::Show(message);
    giftCompleted.Invoke(granted > 0);
    if (granted > 0) {
        Fondant::Game::UI::CoinsArrival::Celebrate(granted);
    }
}

// Logs the failure and picks the player's text from the errno value: no space, quota reached or
// file too large give the disk-full text, and another error such as EIO gives the plain one.
std::string GameServices::CoinsNotSavedMessage(const std::string& what, const std::exception& failure,
                                               int error) {
    Lumo::Log::Error("Storage error: the coins of a " + what + " were not saved, they come again: " +
                     failure.what());
    const bool full = error == ENOSPC || error == EDQUOT || error == EFBIG;
    return full ? CoinsNotSavedDiskFull : CoinsNotSaved;
}

// The count is used twice: as a number it picks the plural form, and as grouped text it fills the
// placeholder.
std::string GameServices::GiftArrivalText(std::int64_t coins) {
    return Lumo::Translation::Format(
        _n("{0} coin from your gift code", "{0} coins from your gift code", coins),
        {Fondant::Game::Common::NumberText::Grouped(coins)});
}

std::string GameServices::PurchaseArrivalText(std::int64_t coins) {
    return Lumo::Translation::Format(
        _n("{0} coin from an earlier purchase", "{0} coins from an earlier purchase", coins),
        {Fondant::Game::Common::NumberText::Grouped(coins)});
}

bool GameServices::CreditGift(const std::string& key, const Document& result, std::int64_t& granted,
                              bool& held) {
    // Shared by ApplyGift and DeliverGift. If the commit inside Grant throws, FinishPurchase is
    // not reached, so the server is not told of any outcome and both callers handle the error.
    const std::int64_t amount = CoinRewards::Read(OstrelSDK::JsonNode::Member(&result, SdkMembers::RewardJson));
    const bool credited = Grant(key, RedeemCorrelation, amount, granted);
    held = !credited && HeldForBalance(key, amount);
    if (held) {
        heldKeys.insert(key);
    }
    // The server delivers the gift again until it hears it is credited.
    OstrelSdkLumo::FinishPurchase(key, credited);
    return credited;
}

std::string GameServices::ApplyGift(const Document& receipt, const std::filesystem::path& path,
                                    std::int64_t& granted) {
    // Zeroed first, so the early returns below cannot leave an old amount with the caller.
    granted = 0;
    const Document* result = OstrelSDK::JsonNode::Member(&receipt, "result");
    const std::optional<std::string> key =
        result ? StringMember(*result, SdkMembers::TransactionKey) : std::optional<std::string>();
    const auto& owner = PlayerProgress::Owner();
    if (!owner || StringMember(receipt, "owner") != *owner || !key || UnicodeText::IsBlank(*key)) {
        // A receipt of another account is left on disk untouched.
        return RedeemFailed;
    }
    bool held = false;
    if (!CreditGift(*key, *result, granted, held)) {
        // The receipt file stays after a refusal, so RecoverGifts can try it again, for example
        // once coins have been spent.
        return held ? BalanceFull : InvalidReward;
    }
    // Deleted only after the credit is stored. If the deletion fails, a later recovery applies the
    // receipt again, and the ledger turns that into a repeat worth 0 coins. A file already gone is
    // no failure.
    if (ProgressDetail::Files().Unlink(path.c_str()) != 0 && errno != ENOENT) {
        Lumo::Log::Warning("Gift receipt cleanup pending");
    }
    // Credited with nothing granted means that the key was in the ledger before this call.
    return granted > 0 ? N_("Redeemed successfully") : AlreadyUsed;
}

// Handles gifts the server delivers by itself. No receipt is written here, because the server
// repeats the delivery until it hears of the credit.
void GameServices::DeliverGift(const Document& result) {
    const std::optional<std::string> key = StringMember(result, SdkMembers::TransactionKey);
    const auto& owner = PlayerProgress::Owner();
    if (!ServicesDetail::IsTrue(result, SdkMembers::Ok) || StringMember(result, SdkMembers::Source) != OstrelSDK::GrantSources::Redeem ||
        StringMember(result, SdkMembers::AuthorityMode) != OstrelSDK::GrantSources::DirectAuthority || !key || UnicodeText::IsBlank(*key) || !owner ||
        *owner != OstrelSdkLumo::GetUserId()) {
        return;  // not a gift of this account; it stays with the server
    }
    std::int64_t granted = 0;
    bool held = false;
    try {
        CreditGift(*key, result, granted, held);
    } catch (const Fondant::Core::StorageError& error) {
        // Not finished: it comes again.
        ShowAfterEntry(CoinsNotSavedMessage("gift code", error, error.Error()));
        return;
    }
    if (granted > 0) {
        ShowAfterEntry(GiftArrivalText(granted), granted);
    } else if (held && !ServicesDetail::IsTrue(result, SdkMembers::RefusedBefore)) {
        LogHeld(*key);
        ShowAfterEntry(BalanceFull);
    }
}

// Applies the receipts that an earlier crash, refusal or failed write left behind. Keys already
// credited add nothing, so running it repeatedly does no harm to the balance.
void GameServices::RecoverGifts() {
    if (!PlayerProgress::Owner()) {
        return;
    }
    // Collected first, because ApplyGift deletes receipts from the very directory being walked.
    std::vector<std::filesystem::path> receipts;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(PlayerProgress::DirectoryPath(), error)) {
        const std::string name = entry.path().filename().string();
        // The prefix and suffix are 10 characters together, so a longer name has something between
        // them; "gift-.json" is passed over.
        if (name.size() > 10 && name.starts_with("gift-") && name.ends_with(".json")) {
            receipts.push_back(entry.path());
        }
    }
    for (const std::filesystem::path& path : receipts) {
        try {
            const std::optional<Document> receipt = ServicesDetail::ReadStoredObject(path);
            if (!receipt) {
                continue;
            }
            std::int64_t granted = 0;
            // The returned text is dropped: at recovery only coins that arrived are announced, and
            // refusals stay quiet.
            ApplyGift(*receipt, path, granted);
            if (granted > 0) {
                ShowAfterEntry(GiftArrivalText(granted), granted);
            }
        } catch (const Fondant::Core::StorageError& error) {
            // Caught for each file, so one receipt that cannot be read or credited does not hold
            // back the others.
            Lumo::Log::Warning(std::string("Gift receipt pending: ") + error.what());
        }
    }
}

std::string GameServices::GiftError(const std::optional<std::string>& error,
                                    const std::optional<std::string>& message,
                                    const std::optional<std::string>& reason) {
    using Reasons = OstrelSDK::RedeemReasons;
    // The most exact source wins: first the reason, then the error code, then words in the
    // message. A reason missing from the table falls through to the code. The texts are returned
    // untranslated, and GameToast::Show looks them up.
    if (reason) {
        static const std::pair<const char*, const char*> shown[] = {
            {Reasons::Empty, N_("Enter a gift code first")},
            {Reasons::TooLong, N_("This gift code is not valid")},
            {Reasons::Unknown, N_("This gift code is not valid")},
            {Reasons::NotStarted, NotStarted},
            {Reasons::Ended, N_("This gift code event has ended")},
            {Reasons::Expired, N_("This gift code has expired")},
            {Reasons::AlreadyUsed, AlreadyUsed},
            {Reasons::UsedUp, N_("This gift code has been claimed as often as it may be")},
            {Reasons::SignedOut, N_("Sign in to claim a gift code")},
            {Reasons::Network, N_("Network error. Please check your connection and try again")},
            {Reasons::Storage,
             N_("The gift code service is unavailable; your code was not used. Please try again later")},
        };
        for (const auto& [code, text] : shown) {
            if (*reason == code) {
                return text;
            }
        }
    }
    const std::string text = message.value_or("");
    using Codes = OstrelSDK::RedeemErrorCodes;
    if (error == Codes::Network || error == Codes::AuthNetwork) {
        return N_("Network error. Please check your connection and try again");
    }
    if (error == Codes::EmptyInput) {
        // This code covers both empty and overlong input, so only the message can tell them apart.
        return Contains(text, {"too long"}) ? N_("This gift code is not valid") : N_("Enter a gift code first");
    }
    if (error == Codes::InvalidCode) {
        return N_("This gift code is not valid");
    }
    if (error == Codes::Unavailable) {
        return Contains(text, {"not started", "未开始"}) ? NotStarted : N_("This gift code event has ended");
    }
    if (error == Codes::Rejected) {
        std::string lower = text;
        // Lowers ASCII letters only. The bytes of UTF-8 Chinese text lie outside A to Z and stay
        // as they are, so those phrases still match.
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
        // The order of these tests decides when a message fits several: "Invalid code: already
        // used" is reported as used, because this test comes before the one for "invalid".
        if (Contains(lower, {"you have reached", "already used", "已达到该兑换码的使用上限"})) {
            return AlreadyUsed;
        }
        // The text table of servers that send text alone: words of their messages.
        if (Contains(lower, {"expired", "已过期"})) {  // not the seam's
            return N_("This gift code has expired");
        }
        if (Contains(lower, {"closed", "ended", "已关闭", "活动已结束"})) {  // not the seam's
            return N_("This gift code event has ended");
        }
        if (Contains(lower, {"not found", "usage limit", "invalid", "无效", "不存在"})) {
            return N_("This gift code is not valid");
        }
        if (Contains(lower, {"empty", "不能为空"})) {  // not the seam's
            return N_("Enter a gift code first");
        }
    }
    // Reached by unknown or missing error codes and by rejections whose words match nothing above.
    return RedeemFailed;
}

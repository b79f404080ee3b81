/*
 * Answers the game's SDK calls inside its own process, with a ServerStore as the server. Most
 * bridge calls check their input and queue work on the worker thread through Later or Request; the
 * results go back to the game as JSON events from Emit. A second thread, cloud, takes the uploads
 * and restores that may wait for the game's main thread, and the two threads hand work to each
 * other. Built-in screens are worked by closures posted through OnScreens. Core's lock guards the
 * shared sign-in state, and initialize must have run before queued work is accepted.
 */
#include "host/LocalHostBridge.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

#include "engine/Engine.h"
#include "engine/FileIo.h"
#include "engine/FileSystemCalls.h"
#include "engine/Log.h"
#include "engine/UnicodeText.h"
#include "engine/UniqueId.h"
#include "engine/Translation.h"
#include "host/CatalogRules.h"
#include "host/LocalHost_local.h"
#include "sdk/LumoMainThreadDispatcher.h"
#include "sdk/OstrelSdkLumo.h"
#include "sdk/bridge/BridgeRegistry.h"
#include "engine/Time.h"

namespace OstrelHost {

// ---- helpers ----------------------------------------------------------------------------

int64_t NowMs() {
    return Lumo::Time::UnixMilliseconds();
}

bool IsHex32(const std::string& text) {
    if (text.size() != 32) {
        return false;
    }
    for (const char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
            return false;
        }
    }
    return true;
}

// Creates the parent directories, then replaces the whole file. Only a file that was not replaced
// is an error: it is thrown as a StorageError, which Request tells apart from other failures so
// that the player hears of a storage problem.
void WriteFileAtomically(const std::filesystem::path& file, const std::string& text) {
    if (auto failure = Lumo::MakePrivateDirectories(file.parent_path())) {
        throw OstrelSDK::StorageError("storage error: cannot write " + file.string() + ": " + failure->Message());
    }
    if (const auto failure = Lumo::ReplaceFile(Lumo::FileSystemCalls::System(), file, text)) {
        if (!failure->replaced) {
            throw OstrelSDK::StorageError("storage error: cannot write " + file.string() + ": " +
                                          failure->Message());
        }
        // The new file is in place; only its directory entry may not be on the device yet.
        Lumo::Log::Warning("host: " + failure->Message());
    }
}

namespace {

// Never gives an empty name: an unset or empty USER falls to getlogin, which can return null when
// there is no login terminal, and that falls to a fixed name.
std::string LoginName() {
    if (const char* user = std::getenv("USER"); user && *user) {
        return user;
    }
    if (const char* name = getlogin(); name && *name) {
        return name;
    }
    return "Player";
}

std::string ReadFile(const std::filesystem::path& file, bool& exists) {
    std::ifstream in(file, std::ios::binary);
    // Tells only whether the file could be opened, so one that is there but cannot be opened
    // counts as missing and gives empty text.
    exists = static_cast<bool>(in);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

int64_t LocalHostBridge::Core::Latency() {
    const std::lock_guard guard(lock);
    // Equal or reversed limits give the fixed minimum, which also keeps the distribution's rule
    // that its lower bound is not above its upper one. With 50 and 200 the result is anything from
    // 50 to 200, both included.
    if (config.latencyMaxMs <= config.latencyMinMs) {
        return config.latencyMinMs;
    }
    std::uniform_int_distribution<int64_t> range(config.latencyMinMs, config.latencyMaxMs);
    return range(random);
}

bool LocalHostBridge::Core::Fault(double rate) {
    // Returns before drawing a number, so a fault that is switched off does not shift the seeded
    // sequence that the latencies and the other faults draw from.
    if (rate <= 0) {
        return false;
    }
    const std::lock_guard guard(lock);
    // The draw lies from 0 up to but not including 1: a rate of 0.25 hits about one time in four,
    // and a rate of 1 hits each time.
    return std::uniform_real_distribution<double>(0, 1)(random) < rate;
}

void LocalHostBridge::Core::Emit(const std::string& event, JsonValue payload) {
    if (!payload.is_object()) {
        payload = JsonValue::object();
    }
    payload[Members::Timestamp] = NowMs();
    // The option may drop an event with 0 or repeat it with 2. The random drop is decided once for
    // the event, so it takes all copies together.
    const int copies = options.eventCopies ? options.eventCopies(event) : 1;
    if (copies < 1 || Fault(config.dropEventRate)) {
        Lumo::Log::Warning("[OstrelHost] fault: dropped event " + event);
        return;
    }
    std::shared_ptr<OstrelSDK::LumoEventListener> target;
    {
        const std::lock_guard guard(lock);
        // Copied under the lock and called without it, so a listener may call back into the
        // bridge, and one replaced meanwhile stays alive until its event is delivered.
        target = listener;
    }
    const std::string text = JsonNode::Write(payload);
    for (int i = 0; target && i < copies; ++i) {
        target->onLumoEvent(event, text);
    }
}

// Queues the job behind a made-up server delay. The order of calls survives the random delays,
// because HostThread::Post never makes a job due before the one posted ahead of it: delays of 80
// and then 10 still run in that order. Before initialize there is no worker and the job is
// dropped.
void LocalHostBridge::Core::Later(std::function<void(Core&)> job) {
    if (!worker) {
        return;
    }
    // The strong reference keeps Core alive until the job has run or been dropped from the queue.
    worker->Post(Latency(), [self = shared_from_this(), job = std::move(job)] { job(*self); });
}

// Like Later, but for work the game waits on: whatever the job throws is turned into one call of
// failure, on the same worker thread, with the reason and whether storage was the cause.
void LocalHostBridge::Core::Request(const char* what, std::function<void(Core&)> job, Failure failure) {
    Later([what, job = std::move(job), failure = std::move(failure)](Core& c) {
        std::string reason;
        bool storage = false;
        try {
            job(c);
            return;
        } catch (const OstrelSDK::StorageError& e) {
            // Must come ahead of the std::exception handler, which would otherwise take this error
            // and lose the storage mark.
            reason = e.what();
            storage = true;
        } catch (const std::exception& e) {
            reason = e.what();
        } catch (...) {
            reason = "unknown failure";
        }
        Lumo::Log::Error(std::string("[OstrelHost] ") + what + " failed: " + reason);
        // The answer itself can throw, for instance from the game's listener or callback; it is
        // caught here so that the log names the request it belonged to.
        try {
            failure(c, reason, storage);
        } catch (const std::exception& e) {
            Lumo::Log::Error(std::string("[OstrelHost] ") + what + " failure not answered: " + e.what());
        }
    });
}

// Passes work to the thread that owns the screens. The weak reference lets Core go while work is
// still queued, and the screens are looked up only when the work runs, as they may be gone by
// then.
void LocalHostBridge::Core::OnScreens(std::function<void(HostScreens&)> work) {
    if (!screenQueue) {
        return;
    }
    screenQueue->Post([self = weak_from_this(), work = std::move(work)] {
        const std::shared_ptr<Core> core = self.lock();
        if (core && core->screens) {
            work(*core->screens);
        }
    });
}

// Gives a copy, so callers go on with one consistent account after the lock is released. The
// signedIn flag decides, because signOut clears that flag and leaves the account member filled.
std::optional<ServerStore::Account> LocalHostBridge::Core::SignedInAccount() const {
    const std::lock_guard guard(lock);
    if (!signedIn) {
        return std::nullopt;
    }
    return account;
}

// Runs both queues down before a sign-out or quit and returns whether they emptied in time. Timers
// are dropped, delays are skipped and, when a reason is given on the main thread, one last upload
// is added. The caller is blocked for at most about timeoutMs, apart from the main-thread work it
// runs itself.
bool LocalHostBridge::Core::Drain(const std::string& uploadReason, int64_t timeoutMs) {
    if (!worker) {
        return true;
    }
    if (worker->IsHostThread() || cloud->IsHostThread()) {
        return false;  // a host thread cannot wait for itself; what it leaves comes again
    }
    // Only the game's main thread answers snapshot calls; another caller drains without them.
    const bool onMainThread = OstrelSDK::LumoMainThreadDispatcher::IsMainThread();
    {
        // Its timer goes with the drain; the last upload below replaces it.
        const std::lock_guard guard(lock);
        uploadScheduled = false;
    }
    // Both queues start draining before the upload is posted. This also releases a hold left by a
    // pause, without which nothing queued would run and the wait would last until the deadline.
    worker->BeginDrain();
    cloud->BeginDrain();
    if (!uploadReason.empty() && onMainThread) {
        cloud->Post(0, [self = shared_from_this(), uploadReason] { self->Upload(uploadReason); });
    }
    // Quiet: both queues empty, nothing running, and nothing posted while we looked (the two
    // threads hand work to each other).
    const auto quiet = [this] {
        // The counters are read before the emptiness checks and again after them. If the worker
        // stands at 7 and looks empty, and a cloud job then hands it an eighth before the cloud
        // queue is seen empty, the second look reads 8 and the answer is no.
        const uint64_t w = worker->Posted();
        const uint64_t c = cloud->Posted();
        return worker->Empty() && cloud->Empty() && worker->Posted() == w && cloud->Posted() == c;
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool drained = false;
    for (;;) {
        if (onMainThread) {
            // A cloud job may be blocked on a call this very thread has to answer, so the pending
            // calls are run on each pass; otherwise both would wait until the timeout.
            OstrelSDK::LumoMainThreadDispatcher::RunPending();
        }
        // Checked ahead of the deadline, so even a timeout of 0 succeeds when there is nothing
        // left to do.
        if (quiet()) {
            drained = true;
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // Ended in either case: after a sign-out the same threads go on serving the game and need
    // their delays and timers back.
    worker->EndDrain();
    cloud->EndDrain();
    if (!drained) {
        Lumo::Log::Warning("[OstrelHost] the host could not finish in " + std::to_string(timeoutMs) +
                           " ms: " + std::to_string(worker->Queued()) + " server job(s) and " +
                           std::to_string(cloud->Queued()) +
                           " cloud job(s) left; what the server verified comes again at the next start");
    }
    return drained;
}

// Gives a blank record for a missing file, which is the normal first start, and also for a damaged
// one, so the caller has no error to handle.
LocalHostBridge::Core::DeviceRecord LocalHostBridge::Core::ReadDevice() const {
    DeviceRecord record;
    bool exists = false;
    const std::filesystem::path file = deviceDirectory / DeviceFileName;
    const std::string text = ReadFile(file, exists);
    if (!exists) {
        return record;
    }
    try {
        const JsonValue value = JsonNode::ParseStrict(text, true);
        const std::optional<std::string> id = JsonNode::Text(JsonNode::Member(&value, "accountId"));
        // An empty id is valid, since signOut writes one; a missing id or one that is not 32 hex
        // digits rejects the record.
        if (id && (id->empty() || IsHex32(*id))) {
            record.accountId = *id;
        } else {
            throw std::runtime_error("bad \"accountId\"");
        }
        record.signedOut = JsonNode::Boolean(JsonNode::Member(&value, "signedOut"));
        // May be absent: such a record is still good, and KnowDevice then makes the id and saves
        // it.
        if (const JsonValue* device = JsonNode::Member(&value, "deviceId")) {
            const std::optional<std::string> deviceId = JsonNode::Text(device);
            if (!deviceId || !IsHex32(*deviceId)) {
                throw std::runtime_error("bad \"deviceId\"");
            }
            record.deviceId = *deviceId;
        }
    } catch (const std::exception& e) {
        // Only this device's sign-in is lost; the account itself lives on the server.
        Lumo::Log::Warning("[OstrelHost] device sign-in record " + file.string() + " is unreadable (" +
                           e.what() + "); signing in afresh");
        return DeviceRecord{};
    }
    return record;
}

// Writes the whole record anew. The device id comes from Core rather than the caller, so a sign-in
// or sign-out cannot lose it once KnowDevice has set it.
void LocalHostBridge::Core::WriteDevice(const std::string& accountId, bool signedOut) const {
    JsonValue value = JsonValue::object();
    value["accountId"] = accountId;
    value["signedOut"] = signedOut;
    {
        // Held only for the copy, so that no other thread waits on the lock during the disk write.
        const std::lock_guard guard(lock);
        if (!deviceId.empty()) {
            value["deviceId"] = deviceId;
        }
    }
    WriteFileAtomically(deviceDirectory / DeviceFileName, JsonNode::Write(value));
}

// Makes sure the device has an id, both in the record and in Core. Core's copy is set first
// because WriteDevice takes the id from there; the other way round, the new id would be left out
// of the file.
void LocalHostBridge::Core::KnowDevice(DeviceRecord& record) {
    const bool made = record.deviceId.empty();
    if (made) {
        // Made by the host, never taken from the game: the server trusts it as far as it trusts
        // this device's record of who is signed in.
        record.deviceId = Lumo::UniqueId::Hex32();
    }
    {
        const std::lock_guard guard(lock);
        deviceId = record.deviceId;
    }
    if (made) {
        // Saved before any purchase carries it: a purchase under an id the device forgets could
        // never be refunded by its sweep.
        WriteDevice(record.accountId, record.signedOut);
        Lumo::Log::Info("[OstrelHost] this device is " + record.deviceId + " on the server");
    }
}

// ---- sign-in and consent (worker) ---------------------------------------------------------

namespace {

// The game shows its fallback screen, whose Retry starts over.
void SignInFailed(LocalHostBridge::Core& c, const std::string& reason, bool storage) {
    // A storage failure is the player's to fix (room on the disk, a file's rights): said so.
    const char* code = storage ? OstrelSDK::InitErrorCodes::Storage : OstrelSDK::InitErrorCodes::ServerUnavailable;
    // Has the form of Request's failure handler, so sign-in, consent and account switches all
    // report their failures through this one event.
    c.Emit(Events::OnInitResult,
           JsonValue::object({{Members::Ok, false}, {Members::ErrorCode, code}, {Members::Message, reason}}));
}

}  // namespace

// Finds the account to play with: the one in the device record if the server still has it, else
// the player's choice after a sign-out, else the account under the player's name, made if needed.
// What it throws reaches the game through SignInFailed.
void LocalHostBridge::Core::Bootstrap() {
    Emit(Events::BootstrapProgress, JsonValue::object({{Members::Stage, OstrelSDK::SdkStates::SigningIn}}));
    const int64_t now = NowMs();
    DeviceRecord device = ReadDevice();
    KnowDevice(device);
    std::optional<ServerStore::Account> chosen;
    if (!device.accountId.empty()) {
        chosen = store->FindAccount(device.accountId);
        if (!chosen) {
            Lumo::Log::Warning("[OstrelHost] this device's account is not on the server; signing in afresh");
        }
    }
    bool screensOn = false;
    {
        const std::lock_guard guard(lock);
        screensOn = builtinUi;
    }
    // Without the built-in screens nobody could answer a chooser, so even a signed-out device
    // falls through to the account under the player's name.
    if (!chosen && device.signedOut && screensOn) {
        // The player signed out: they pick the account.
        ShowChooser();
        // Sign-in pauses here; the button pressed in the chooser takes it up again through
        // SwitchTo.
        return;
    }
    if (!chosen) {
        const std::string name = options.playerName.empty() ? LoginName() : options.playerName;
        if (!Lumo::UnicodeText::IsUtf8(name)) {
            // Made into an account it could never be signed in to (every event naming it fails).
            throw std::invalid_argument(
                "the player name is not UTF-8 text; give one with --player or change the login name");
        }
        // The same player name on the same server is the same player on another device.
        bool created = false;
        chosen = store->FindOrCreateAccount(name, now, created);
        if (created) {
            Lumo::Log::Info("[OstrelHost] created local account " + chosen->id + " (" + name + ")");
        }
    }
    SignInTo(*chosen);
}

// Makes the account the current one on the device, on the server and in memory, then either goes
// on or stops for consent. Disk and store come first, so when one of them throws, the state in
// memory is unchanged.
void LocalHostBridge::Core::SignInTo(const ServerStore::Account& chosen) {
    const int64_t now = NowMs();
    const DeviceRecord device = ReadDevice();
    // Written only when something changes, so a normal start with the same account leaves the file
    // alone.
    if (device.accountId != chosen.id || device.signedOut) {
        WriteDevice(chosen.id, false);
    }
    store->SignIn(chosen.id, now);
    {
        const std::lock_guard guard(lock);
        account = chosen;
        signedIn = true;
        // An open purchase belongs to the account that was signed in before, so it must not carry
        // over.
        openPurchase.reset();
    }
    const std::string& version = config.legalDocumentVersion;
    // Acceptance is kept for each account and document version, so a new version in the
    // configuration asks everyone again.
    if (!store->HasAccepted(chosen.id, version)) {
        const char* accepted = std::getenv(AcceptTermsVariable);
        // The variable must name the exact version: 2026-01 does not accept 2026-02, and the
        // player is then asked as usual.
        if (accepted && version == accepted) {
            store->AcceptDocuments(chosen.id, version, now);
            Lumo::Log::Info("[OstrelHost] legal documents " + version + " accepted in advance (" +
                            AcceptTermsVariable + ")");
        } else {
            {
                const std::lock_guard guard(lock);
                // AcceptDocuments acts only while this is set, which makes a second acceptance of
                // the same prompt harmless.
                consentPending = true;
            }
            Emit(Events::TermsRequired, JsonValue::object({{Members::DocumentVersion, version}, {Members::UserId, chosen.id}}));
            ShowConsent();
            // The account is already marked signed in, but the login event, the restore and the
            // ready event all wait for AcceptDocuments.
            return;
        }
    }
    ContinueAfterConsent();
}

ServerStore::Account LocalHostBridge::Core::CreateFurtherAccount() {
    // A further account of the same player gets a number, so the chooser tells them apart and
    // the first one stays the one a new device of this player signs in to.
    return store->CreateNumberedAccount(options.playerName.empty() ? LoginName() : options.playerName,
                                        NowMs());
}

// Starts a change of account. With nobody signed in it happens at once; otherwise it goes through
// the cloud thread for the upload and comes back to the worker for SwitchNow.
void LocalHostBridge::Core::SwitchTo(const ServerStore::Account& chosen) {
    const std::optional<ServerStore::Account> current = SignedInAccount();
    if (current && current->id == chosen.id) {
        return;  // already playing as this account
    }
    if (current) {
        // The leaving account's last copy goes up first, while it is still the one signed in.
        cloud->Post(0, [self = shared_from_this(), chosen] {
            self->Upload("switch");
            // Back on the worker, where the other sign-in steps run, so a switch does not overlap
            // with one of them.
            self->worker->Post(0, [self, chosen] { self->SwitchNow(chosen); });
        });
        return;
    }
    SwitchNow(chosen);
}

// Finishes the change. The current account is read again because another switch or a sign-out may
// have come in between while the upload ran.
void LocalHostBridge::Core::SwitchNow(const ServerStore::Account& chosen) {
    const std::optional<ServerStore::Account> current = SignedInAccount();
    if (current && current->id == chosen.id) {
        return;
    }
    if (current && options.restartApplication) {
        // The game has the old account bound: it starts afresh as the new one.
        WriteDevice(chosen.id, false);
        {
            const std::lock_guard guard(lock);
            signedIn = false;
            openPurchase.reset();
        }
        Emit(Events::LoginStateChanged, JsonValue::object({{Members::SignedIn, false}, {Members::UserId, current->id}}));
        // Sent through the screens' queue so that the restart runs on the main thread and not on
        // the worker that is still inside this job.
        OnScreens([restart = options.restartApplication](HostScreens&) { restart(); });
        return;
    }
    // Reached when nobody is signed in or the options offer no restart; the account then changes
    // within the running game.
    SignInTo(chosen);
}

// Second half of a sign-in, shared by accounts that had already accepted and those that just did.
// It announces the login, restores on the cloud thread, then returns to the worker to redeliver
// and report ready, in that order.
void LocalHostBridge::Core::ContinueAfterConsent() {
    const std::optional<ServerStore::Account> current = SignedInAccount();
    if (!current) {
        return;
    }
    Emit(Events::LoginStateChanged,
         JsonValue::object(
             {{Members::SignedIn, true}, {Members::UserId, current->id}, {Members::DisplayName, current->displayName}}));
    if (const auto latest = store->LatestSnapshot(current->id)) {
        const std::lock_guard guard(lock);
        // Filled before the cloud job is posted, so the job already finds the server's latest copy
        // there.
        cachedRemote = latest->snapshot;
    }
    // The restore waits for the game's main thread, so it runs on the cloud thread; the ready
    // event follows it, so the game binds to restored progress.
    cloud->Post(0, [self = shared_from_this(), id = current->id] {
        try {
            self->RestoreIfEmpty();
        } catch (const std::exception& e) {
            // Not ready without the cloud check: the game would bind to progress a restore may
            // still replace. Its start-up screen offers Retry.
            Lumo::Log::Error(std::string("[OstrelHost] cloud restore failed: ") + e.what());
            // Makes the same split as Request does, which cannot see this exception because it is
            // thrown on another thread and in a later job.
            const bool storage = dynamic_cast<const OstrelSDK::StorageError*>(&e) != nullptr;
            // The text is copied into the job, as the exception is gone by the time the worker
            // runs it.
            self->worker->Post(0, [self, reason = std::string(e.what()), storage] {
                SignInFailed(*self, reason, storage);
            });
            return;
        }
        // What lapsed is settled with the device's own ledger at hand, before anything due is
        // sent: a grant this device credited but never finished is not refunded.
        self->RefundLapsed();
        self->worker->Post(0, [self, id] {
            const std::optional<ServerStore::Account> now = self->SignedInAccount();
            // The player may have signed out or switched during the restore. The ready event is
            // sent only if this is still the same account.
            if (now && now->id == id) {
                // Has its own handler so that a failed redelivery does not keep the game from
                // starting.
                try {
                    self->Redeliver();
                } catch (const std::exception& e) {
                    // Still due on the server: it comes on resume or at the next start.
                    Lumo::Log::Error(std::string("[OstrelHost] redelivery failed: ") + e.what());
                }
                self->Emit(Events::BootstrapReady, JsonValue::object({{Members::UserId, id}}));
                // Must be a timer: an ordinary post with this delay would make every later upload
                // wait behind it. It also means that a drain drops it rather than running it
                // early.
                self->cloud->PostTimer(self->config.cloudRetryMs, [self] { self->WatchForRestore(); });
            }
        });
    });
}

// Sends the grants the store hands over for the signed-in account. It runs both at the end of a
// sign-in and on each resume, and does nothing while nobody is signed in.
void LocalHostBridge::Core::Redeliver() {
    const std::optional<ServerStore::Account> current = SignedInAccount();
    if (!current) {
        return;
    }
    // Purchases and gifts alike come again until the game finishes them; "refusedBefore" tells
    // the game it has seen (and could not credit) this one already.
    for (const ServerStore::Grant& grant :
         store->TakeRedeliveries(current->id)) {
        // Gifts and purchases go out as different events with different payloads, so the source
        // decides both here and at the Emit below.
        const bool gift = grant.source == OstrelSDK::GrantSources::Redeem;
        JsonValue payload = gift ? GiftPayload(grant) : VerifiedPayload(grant);
        payload[Members::Redelivery] = true;
        if (grant.localHandled == false) {
            payload[Members::RefusedBefore] = true;
        }
        Emit(gift ? Events::RedeemResult : Events::PurchaseVerified, std::move(payload));
    }
}

// Serves both the built-in Accept button and the app's own screen.
void LocalHostBridge::Core::AcceptDocuments() {
    const std::optional<ServerStore::Account> current = SignedInAccount();
    bool pending = false;
    {
        const std::lock_guard guard(lock);
        // Read and cleared in one step. If both ways of accepting are used, the first goes on and
        // the second finds nothing pending; a sign-out clears it too, so a late press has no
        // effect.
        pending = consentPending;
        consentPending = false;
    }
    if (current && pending) {
        OnScreens([](HostScreens& s) { s.Hide("consent"); });
        // Recorded before the sign-in goes on: if the store throws here, the game gets a failure
        // instead of starting without a saved acceptance.
        store->AcceptDocuments(current->id, config.legalDocumentVersion, NowMs());
        ContinueAfterConsent();
    }
}

// The pending mark stays set, so the player can still accept on the screen that is shown again
// with the added paragraph.
void LocalHostBridge::Core::DeclineDocuments() {
    Emit(Events::BootstrapBlocked, JsonValue::object({{Members::Reason, OstrelSDK::SdkStates::TermsDeclined}}));
    ShowConsent(true);
}

std::string LocalHostBridge::ConsentBody(const std::string& version, bool declined) {
    // TRANSLATORS: {0} is the version of the legal documents, such as 2026-01.
    std::string body = Lumo::Translation::Format(
        _("Before you play, please read and accept our Terms of Service and Privacy Policy (version "
          "{0}).\n\n"
          "Your progress, coins and purchases are kept for your account on this device's server. "
          "We collect only the game events needed to run the game."),
        {version});
    if (declined) {
        // Decline must say what it did: nothing is stored, and the game waits for a choice.
        body += std::string("\n\n") + _("You declined: the game cannot start for this account until you accept.");
    }
    return body;
}

void LocalHostBridge::Core::ShowConsent(bool declined) {
    {
        // Without the built-in screens the app shows its own and calls acceptLegalDocuments.
        const std::lock_guard guard(lock);
        if (!builtinUi) {
            return;
        }
    }
    const std::string version = config.legalDocumentVersion;
    // The screen keeps the button actions for as long as it shows, so they hold Core weakly and do
    // nothing once it is gone.
    OnScreens([self = weak_from_this(), version, declined](HostScreens& screens) {
        // Put together when the work runs, so the translation is looked up on the main thread.
        // None of the choices is marked as back, so Escape does not get round the question.
        const std::string body = ConsentBody(version, declined);
        // The documents themselves, to read before choosing.
        screens.Show("consent", _("Terms of Service"), body,
                     {{_("Terms of Service"), {}, false, false, HostScreens::TermsDocument},
                      {_("Privacy Policy"), {}, false, false, HostScreens::PrivacyDocument},
                      {_("Decline"),
                       [self] {
                           if (auto core = self.lock()) {
                               // A press comes in on the main thread, so it only queues the work
                               // for the worker.
                               core->Later([](Core& c) { c.DeclineDocuments(); });
                           }
                       }},
                      {_("Accept"),
                       [self] {
                           if (auto core = self.lock()) {
                               // Accepting writes to the store and goes on with the sign-in,
                               // either of which may fail, so it uses Request and the game hears
                               // of it.
                               core->Request("consent", [](Core& c) { c.AcceptDocuments(); }, SignInFailed);
                           }
                       },
                       true}});
    });
}

// Reads the accounts on the calling thread and hands the screen a copy, so the main thread does
// not wait for the store while drawing up the list.
void LocalHostBridge::Core::ShowChooser() {
    const std::vector<ServerStore::Account> accounts = store->Accounts();
    const std::optional<ServerStore::Account> current = SignedInAccount();
    OnScreens([self = weak_from_this(), accounts, current](HostScreens& screens) {
        std::vector<HostScreens::Choice> choices;
        std::string body = _("Choose the account to play with on this device.");
        // The most recent few; the tool lists them all.
        const size_t first = accounts.size() > 3 ? accounts.size() - 3 : 0;
        for (size_t i = first; i < accounts.size(); ++i) {
            const ServerStore::Account& a = accounts[i];
            const bool isCurrent = current && current->id == a.id;
            // The start of the id tells apart accounts with the same name. The button below uses a
            // shorter form of both to fit.
            const std::string named = a.displayName + " (" + a.id.substr(0, 8) + ")";
            // TRANSLATORS: {0} is an account's name and the start of its id.
            body += "\n- " + (isCurrent ? Lumo::Translation::Format(_("{0}, signed in"), {named}) : named);
            // Carries only the id. The account is looked up again when the job runs, and if it is
            // no longer found the chooser just closes.
            choices.push_back(
                {a.displayName.substr(0, 10) + " (" + a.id.substr(0, 4) + ")", [self, id = a.id] {
                     if (auto core = self.lock()) {
                         core->Later([id](Core& c) {
                             // Queued before the switch, which may first wait for an upload, so
                             // the chooser goes away soon after the press.
                             c.OnScreens([](HostScreens& s) { s.Hide("chooser"); });
                             if (const auto chosen = c.store->FindAccount(id)) {
                                 c.SwitchTo(*chosen);
                             }
                         });
                     }
                 }});
        }
        // Added whatever the list holds, so a server without accounts still offers a choice.
        choices.push_back({_("New account"),
                           [self] {
                               if (auto core = self.lock()) {
                                   core->Later([](Core& c) {
                                       c.OnScreens([](HostScreens& s) { s.Hide("chooser"); });
                                       c.SwitchTo(c.CreateFurtherAccount());
                                   });
                               }
                           },
                           true});
        screens.Show("chooser", _("Accounts"), body, std::move(choices));
    });
}

// ---- the bridge -------------------------------------------------------------------------

void LocalHostBridge::Register(HostOptions options) {
    // Leaves a factory with the registry: each time it is called it builds a new bridge from its
    // own copy of the options.
    OstrelSDK::BridgeRegistry::Register(OstrelSDK::OstrelSdkLumo::BridgeClass, [options] {
        return std::static_pointer_cast<OstrelSDK::OstrelSdkLumoBridge>(
            std::make_shared<LocalHostBridge>(options));
    });
}

// Only makes Core; the store, the screens and both threads wait for initialize. Core must be owned
// by a shared pointer because its jobs hold references to it.
LocalHostBridge::LocalHostBridge(HostOptions options) : core(std::make_shared<Core>(std::move(options))) {}

LocalHostBridge::~LocalHostBridge() {
    // Does nothing if the game has already destroyed the host, as the destroyed mark is set on the
    // first call.
    onHostDestroy();
}

void LocalHostBridge::attachLumo(std::shared_ptr<OstrelSDK::LumoEventListener> listener) {
    const std::lock_guard guard(core->lock);
    // Replaces the listener before it; an event being delivered at that moment may still reach the
    // old one.
    core->listener = std::move(listener);
}

// Must run with an engine present, on the main thread, as it creates the screens. A bad
// configuration or a missing engine throws before anything is built.
void LocalHostBridge::initialize(const OstrelSDK::LumoActivity& activity, const std::string& configJson) {
    const char* overrideText = std::getenv(HostConfig::OverrideVariable);
    HostConfig config = HostConfig::Parse(configJson, overrideText ? overrideText : "");
    if (!activity.engine) {
        throw std::runtime_error("the host needs a running engine");
    }
    {
        const std::lock_guard guard(core->lock);
        if (core->initialized) {
            // A repeated call keeps the first configuration, store and threads, and still parses
            // its own argument above.
            return;
        }
        if (core->destroyed) {
            throw std::runtime_error("the host was destroyed");
        }
    }
    const std::filesystem::path serverDirectory = core->options.serverDirectory.empty()
                                                      ? ServerStore::DefaultDirectory()
                                                      : core->options.serverDirectory;
    // Built ahead of the threads, along with the configuration and the screens: once a worker
    // exists, Later accepts jobs that use all of these.
    core->store = std::make_shared<ServerStore>(serverDirectory);
    core->deviceDirectory = activity.persistentDataPath;
    core->config = config;
    core->random.seed(config.seed);
    core->screenQueue = std::make_shared<ScreenQueue>();
    core->screens = HostScreens::Create(core->screenQueue);
    core->worker = std::make_unique<HostThread>("host");
    core->cloud = std::make_unique<HostThread>("host-cloud");
    const std::lock_guard guard(core->lock);
    // Set last, so if a step above throws, the host does not count as initialized.
    core->initialized = true;
}

bool LocalHostBridge::installBuiltinUi() {
    const std::lock_guard guard(core->lock);
    // Read by Bootstrap and ShowConsent; while it is unset, consent is left to the app's own
    // screen and a signed-out start does not open the chooser.
    core->builtinUi = true;
    return true;
}

bool LocalHostBridge::isSignedIn() {
    const std::lock_guard guard(core->lock);
    return core->signedIn;
}

bool LocalHostBridge::canUsePayments() {
    const std::lock_guard guard(core->lock);
    return core->initialized && !core->destroyed && core->signedIn;
}

std::optional<std::string> LocalHostBridge::getUserId() {
    const std::lock_guard guard(core->lock);
    // Both are checked, because after a sign-out the old account is still stored and must not be
    // reported.
    if (!core->signedIn || !core->account) {
        return std::nullopt;
    }
    return core->account->id;
}

std::optional<std::string> LocalHostBridge::getDisplayName() {
    const std::lock_guard guard(core->lock);
    if (!core->signedIn || !core->account) {
        return std::nullopt;
    }
    return core->account->displayName;
}

void LocalHostBridge::bootstrap() {
    // Returns at once; the outcome comes later as an event: ready, terms required or a failed
    // init.
    core->Request("sign-in", [](Core& c) { c.Bootstrap(); }, SignInFailed);
}

void LocalHostBridge::loginInteractive() {
    core->Later([](Core& c) { c.ShowChooser(); });
}

void LocalHostBridge::acceptLegalDocuments() {
    core->Request("consent", [](Core& c) { c.AcceptDocuments(); }, SignInFailed);
}

void LocalHostBridge::DeclineLegalDocuments() {
    core->Later([](Core& c) { c.DeclineDocuments(); });
}

// Does the chooser's work without a screen. An empty id asks for a new account, and an unknown one
// is logged and changes nothing.
void LocalHostBridge::SwitchAccount(const std::string& accountId) {
    core->Request("account switch", [accountId](Core& c) {
        if (accountId.empty()) {
            c.SwitchTo(c.CreateFurtherAccount());
        } else if (const auto chosen = c.store->FindAccount(accountId)) {
            c.SwitchTo(*chosen);
        } else {
            Lumo::Log::Warning("[OstrelHost] no account " + accountId + " to switch to");
        }
    }, SignInFailed);
}

// Blocks while the queue drains, then signs out and saves that on the device. True means that
// nobody is signed in any more, also when that was so from the start.
bool LocalHostBridge::signOut() {
    {
        const std::lock_guard guard(core->lock);
        if (!core->initialized || !core->signedIn) {
            return !core->signedIn;
        }
    }
    // What this account queued (finishes, the last upload) completes while it is still signed in.
    core->Drain("signout", DrainTimeoutMs);
    std::string previous;
    bool sheetOpen = false;
    {
        const std::lock_guard guard(core->lock);
        // Looked at again, because the drain ran with the lock free and its jobs may have ended
        // the sign-in.
        if (!core->signedIn) {
            return true;
        }
        previous = core->account ? core->account->id : std::string();
        core->signedIn = false;
        core->consentPending = false;
        // Remembered here, since the reset on the next line would leave the job below unable to
        // tell that a payment sheet has to be closed.
        sheetOpen = core->openPurchase.has_value();
        core->openPurchase.reset();
    }
    try {
        // The empty id with the mark makes the next Bootstrap offer the chooser, where the
        // built-in screens are on, instead of signing in again by name.
        core->WriteDevice("", true);
    } catch (const std::exception& e) {
        Lumo::Log::Error(std::string("[OstrelHost] sign-out not saved: ") + e.what());
        const std::lock_guard guard(core->lock);
        // The file still names the account, so the next start would sign in to it; the flag is set
        // back to agree with that and the caller gets false.
        core->signedIn = true;
        return false;
    }
    // Posted after the drain, so this news follows the events of the work that was finished. The
    // id is captured because the account in Core may be another one by then.
    core->Later([previous, sheetOpen](Core& c) {
        if (sheetOpen) {
            c.OnScreens([](HostScreens& s) { s.Hide("payment"); });
            c.Emit(Events::PaymentUiStateChanged, JsonValue::object({{Members::Visible, false}}));
        }
        c.Emit(Events::LoginStateChanged, JsonValue::object({{Members::SignedIn, false}, {Members::UserId, previous}}));
    });
    return true;
}

bool LocalHostBridge::signOutAndRestart() {
    // The restart is not tried when the sign-out failed, as the game would come back signed in to
    // the same account.
    return signOut() && restartApplication();
}

bool LocalHostBridge::restartApplication() {
    // False when the options give no way to restart, so the caller can tell that nothing will
    // happen.
    return core->options.restartApplication ? core->options.restartApplication() : false;
}

void LocalHostBridge::requestBootstrapExit(const std::string& reason) {
    core->Later([reason](Core& c) {
        c.Emit(Events::BootstrapExitRequested, JsonValue::object({{Members::Reason, reason}}));
    });
}

// ---- catalog ----------------------------------------------------------------------------

void LocalHostBridge::requestStoreCatalog(const std::string& requestId,
                                          std::shared_ptr<OstrelSDK::LumoStoreCatalogCallback> callback) {
    // Thrown to the caller directly, because without a callback there would be nobody to answer
    // from the worker.
    if (!callback) {
        throw std::invalid_argument("a catalog request needs a callback");
    }
    // Answered once even when the game's callback itself throws.
    const auto answer = [requestId, callback, answered = std::make_shared<std::atomic<bool>>(false)](
                            Core& c, const JsonValue& envelope) {
        // The flag is shared by the copies of this closure held by the job and by its failure
        // handler. If the callback throws, Request calls the handler, which finds the flag set and
        // sends no second answer.
        if (answered->exchange(true)) {
            return;
        }
        c.Emit(Events::StoreCatalogResult,
               JsonValue::object({{Members::RequestId, requestId}, {Envelope::HttpStatus, envelope[Envelope::HttpStatus]}}));
        callback->onStoreCatalogResult(requestId, JsonNode::Write(envelope));
    };
    core->Request("catalog", [answer](Core& c) {
        JsonValue envelope = JsonValue::object();
        // The faults are tried in turn, so the second rate applies only to what the first lets
        // through: with 0.1 for both, about 10% fail as network errors and 9% as server errors.
        if (c.Fault(c.config.catalogNetworkErrorRate)) {
            envelope = JsonValue::object({{Envelope::HttpStatus, 0},
                                          {Envelope::Code, -1},
                                          {Members::Message, "network unreachable"},
                                          {Envelope::Data, JsonValue::object()},
                                          {Envelope::ErrorCode, Envelope::NetworkError}});
        } else if (c.Fault(c.config.catalogServerErrorRate)) {
            envelope = JsonValue::object({{Envelope::HttpStatus, 503},
                                          {Envelope::Code, 503},
                                          {Members::Message, "service unavailable"},
                                          {Envelope::Data, JsonValue::object()},
                                          {Envelope::ErrorCode, Envelope::ServerError}});
        } else {
            const ServerStore::CatalogRevision catalog = c.store->CurrentCatalog();
            envelope = JsonValue::object({{Envelope::HttpStatus, 200},
                                          {Envelope::Code, 0},
                                          {Members::Message, Envelope::OkMessage},
                                          {Envelope::Data, JsonNode::Parse(catalog.document)},
                                          {Envelope::ErrorCode, ""}});
        }
        answer(c, envelope);
    }, [answer](Core& c, const std::string&, bool) {
        // Covers a job that threw before answering, for instance when the catalog could not be
        // read; the game gets an error envelope of the usual shape.
        answer(c, JsonValue::object({{Envelope::HttpStatus, 500},
                                     {Envelope::Code, 500},
                                     {Members::Message, "catalog unavailable"},
                                     {Envelope::Data, JsonValue::object()},
                                     {Envelope::ErrorCode, Envelope::ServerError}}));
    });
}

// Answers at once on the caller's thread, without the simulated delay or faults. It validates the
// whole catalog on each call, so it is not meant for use every frame. Empty before initialize and
// for a product not in the catalog.
std::optional<std::string> LocalHostBridge::getLocalizedProductPrice(const std::string& productId) {
    if (!core->store) {
        return std::nullopt;
    }
    for (const CatalogRow& row : CatalogRules::Validate(core->store->CurrentCatalog().document)) {
        if (row.productId == productId) {
            return OstrelSDK::CatalogRows::PriceText(row.usdPriceCents);
        }
    }
    return std::nullopt;
}

// Takes the list whole or not at all: ids are gathered in a local list that replaces the stored
// one only after each entry has passed. One good product followed by a subscription throws and
// leaves the earlier registration as it was.
void LocalHostBridge::registerConsumableProducts(const std::string& productsJson) {
    JsonValue list;
    try {
        list = JsonNode::ParseStrict(productsJson, true);
    } catch (const std::exception& e) {
        throw std::invalid_argument(std::string("product list is not valid JSON: ") + e.what());
    }
    if (!list.is_array()) {
        throw std::invalid_argument("product list must be a JSON array");
    }
    std::vector<std::string> ids;
    for (const JsonValue& entry : list) {
        const std::optional<std::string> id = JsonNode::Text(JsonNode::Member(&entry, Members::ProductId));
        const std::optional<std::string> kind = JsonNode::Text(JsonNode::Member(&entry, "productKind"));
        if (!entry.is_object() || !id || id->empty()) {
            throw std::invalid_argument("product list entry without a \"productId\"");
        }
        if (!kind || *kind != "consumable") {
            throw std::invalid_argument("product " + *id + " has kind \"" + kind.value_or("") +
                                        "\"; only \"consumable\" products are sold");
        }
        ids.push_back(*id);
    }
    const std::lock_guard guard(core->lock);
    core->registeredProducts = std::move(ids);
}

std::vector<std::string> LocalHostBridge::RegisteredProducts() const {
    const std::lock_guard guard(core->lock);
    return core->registeredProducts;
}

// ---- telemetry --------------------------------------------------------------------------

void LocalHostBridge::trackEvent(const std::string& eventName, const std::string& propertiesJson) {
    // Telemetry does not throw at the game over bad input: such an event is logged and dropped.
    // The limit counts bytes, so a name of 128 passes and one of 129 does not.
    if (eventName.empty() || eventName.size() > 128) {
        Lumo::Log::Warning("[OstrelHost] telemetry event without a usable name dropped");
        return;
    }
    // Stands for an event without properties, so the store gets a JSON object either way.
    std::string properties = "{}";
    if (!propertiesJson.empty()) {
        try {
            const JsonValue value = JsonNode::ParseStrict(propertiesJson, true);
            if (!value.is_object()) {
                throw std::runtime_error("not an object");
            }
            properties = JsonNode::Write(value);
        } catch (const std::exception& e) {
            Lumo::Log::Warning("[OstrelHost] telemetry event " + eventName +
                               " dropped: properties are not a JSON object");
            return;
        }
    }
    core->Later([eventName, properties](Core& c) {
        // Looked up when the job runs, not when the event was tracked; without a signed-in account
        // the event is stored with none.
        const std::optional<ServerStore::Account> current = c.SignedInAccount();
        c.store->Track(current ? std::optional<std::string>(current->id) : std::nullopt, eventName,
                       properties, NowMs());
    });
}

void LocalHostBridge::flushTelemetry() {
    core->Later([](Core& c) {
        const int64_t sent = c.store->FlushTelemetry(NowMs());
        c.Emit(Events::TelemetryStateChanged, JsonValue::object({{Members::Sent, sent}}));
    });
}

// ---- lifecycle --------------------------------------------------------------------------

void LocalHostBridge::onHostPause() {
    if (core->worker) {
        // Stops new jobs from starting, while one already running goes on to its end. Calls made
        // during the pause still queue up. The two threads are created together, so the one check
        // covers both.
        core->worker->Hold(true);
        core->cloud->Hold(true);
    }
}

void LocalHostBridge::onHostStop() {
    onHostPause();
}

void LocalHostBridge::onHostResume() {
    if (!core->worker) {
        return;
    }
    core->worker->Hold(false);
    core->cloud->Hold(false);
    // Grants may have come due during the pause. This is queued after the release and lands behind
    // the jobs held back until now.
    core->Later([](Core& c) { c.Redeliver(); });
}

// Ends the host once, from the game's call or the destructor. The order matters: close the
// screens' queue, drain while the account and the provider are still there, clear both, stop the
// threads, then destroy the screen object.
void LocalHostBridge::onHostDestroy() {
    {
        const std::lock_guard guard(core->lock);
        if (core->destroyed) {
            return;
        }
        core->destroyed = true;
    }
    if (core->screenQueue) {
        // Closed ahead of the drain, so what the last jobs post for the screens is dropped and
        // does not pile up for an object about to go.
        core->screenQueue->Close();
    }
    // Quitting completes what is queued (finishes, acknowledgements, the last upload), bounded;
    // what is left is delivered again at the next start.
    const bool drained = core->Drain("quit", DrainTimeoutMs);
    {
        const std::lock_guard guard(core->lock);
        // Cleared only now, because the finishes and the last upload in the drain need the account
        // and the snapshot provider.
        core->signedIn = false;
        core->provider.reset();
    }
    if (core->worker) {
        // Needed before both branches: Finish joins the thread, which ends only once it has been
        // told to stop.
        core->worker->Stop();
        core->cloud->Stop();
        if (drained) {
            // The worker never waits for the main thread; the cloud thread may (a snapshot call),
            // and is then let go to end on its own rather than joined.
            core->worker->Finish();
            core->cloud->Finish();
        } else {
            // A job past the deadline (a locked database) ends on its own, not on our time.
            core->worker->LetGo();
            core->cloud->LetGo();
        }
    }
    // Engine objects can be destroyed only while the engine is there, and not from the worker
    // thread, which may be the one to drop the last reference to the host.
    if (Lumo::Engine::Instance() && core->screens && !(core->worker && core->worker->IsHostThread())) {
        Lumo::Object::Destroy(core->screens->GetObject());
    }
}

void LocalHostBridge::setSnapshotProvider(std::shared_ptr<OstrelSDK::LumoSnapshotProvider> provider) {
    const std::lock_guard guard(core->lock);
    core->provider = std::move(provider);
}

// ---- tests and screens ------------------------------------------------------------------

HostScreens* LocalHostBridge::Screens() const {
    return core->screens.Get();
}

bool LocalHostBridge::PaymentSheetOpen() const {
    const std::lock_guard guard(core->lock);
    return core->openPurchase.has_value();
}

bool LocalHostBridge::IsIdle() const {
    // A host that has not been initialized has no threads and counts as idle.
    return !core->worker || (core->worker->Idle() && core->cloud->Idle());
}

void LocalHostBridge::WaitIdle(int64_t horizonMs) const {
    if (core->worker) {
        // The cloud thread hands back to the worker, and the worker to the cloud thread.
        for (int round = 0; round < 3; ++round) {
            core->worker->WaitIdle(horizonMs);
            core->cloud->WaitIdle(horizonMs);
        }
    }
}

std::shared_ptr<ServerStore> LocalHostBridge::Store() const {
    // Null until initialize has opened the store.
    return core->store;
}

}  // namespace OstrelHost

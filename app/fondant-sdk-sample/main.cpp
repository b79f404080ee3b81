// fondant-sdk-sample: the SDK's sample start-up, run headless against the local device host.
// It signs in, buys one coin pack, and prints each event, the sample's own log lines and the
// cloud copy of the sample's progress: the smallest working example of the SDK.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "DeviceSide.h"
#include "ProgramHelp.h"
#include "engine/Engine.h"
#include "engine/InstanceLock.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Paths.h"
#include "engine/Testing.h"
#include "engine/UniqueId.h"
#include "sdk/OstrelSdkLumo.h"
#include "sdk/SdkEventHandler.h"
#include "sdk/SdkEvents.h"
#include "sdk/json/JsonNode.h"
#include "sdk/samples/SampleLumoBootstrap.h"

namespace {

using OstrelSDK::JsonNode;
using OstrelSDK::JsonValue;
using OstrelSDK::OstrelSdkLumo;
using OstrelSDK::SdkEvents;
using OstrelSDK::SdkMembers;
using OstrelSDK::Samples::SampleLumoBootstrap;

// main fills this from the command line before anything starts, and SampleRun then reads it
// through a reference. The device part goes to RegisterDeviceSide as a whole, so its values must
// be final before that call.
struct Options {
    DeviceSideOptions device;
    // While this is false, a TermsRequired event ends the run with status 1, because Record then
    // sets termsWaiting instead of accepting.
    bool acceptTerms = false;
    std::string product;      // empty: the first coin pack of the catalog
    // main lets through values above 0 and up to 3600. The four waits (sign-in, catalog, purchase,
    // cloud copy) each get the full time, so the default of 30 allows about 120 seconds in all.
    double waitSeconds = 30;  // for each step
    // Affects the log sink that main installs and nothing in SampleRun, which prints its events
    // either way.
    bool verbose = false;
};

// The text is built once, on the first call, and every later call returns the same object. The
// defaults and limits in it are written out by hand: "30" mirrors Options::waitSeconds,
// "sdk-sample" mirrors DefaultPlayer and 3600 mirrors the range check in main, so a change to one
// of those needs a change here too. Designated initializers must also stay in the order in which
// ProgramHelp declares its members.
const Fondant::App::ProgramHelp& Help() {
    static const Fondant::App::ProgramHelp help{
        .name = "fondant-sdk-sample",
        .manSection = 1,
        .summary = "run the SDK's sample start-up headless against the local host",
        .synopsis = {"[--accept-terms] [--data-dir DIR] [--server-dir DIR] [--player NAME] [--product ID] "
                     "[--payment CHOICE] [--wait SECONDS] [--verbose]"},
        .description = {"Starts the SDK through its sample start-up component on a headless engine, against "
                        "the local device host, and prints what happens: the sign-in, one coin purchase and "
                        "the cloud copy of the sample's progress."},
        .options = {{"--accept-terms", "",
                     "accept the legal documents when the host asks (nobody is at its consent screen); "
                     "without it the run stops there",
                     ""},
                    {"--data-dir", "DIR", "the device: where the settings store lives",
                     "$XDG_DATA_HOME/fondant-sdk-sample, not the game's"},
                    {"--server-dir", "DIR", "the local server", "the host's"},
                    {"--player", "NAME", "the account a new device signs in to", "sdk-sample"},
                    {"--product", "ID", "the coin pack to buy", "the first of the catalog"},
                    {"--payment", "CHOICE",
                     "the answer to the payment sheet: buy, cancel, pending or decline", "buy"},
                    {"--wait", "SECONDS", "how long each step may take, up to 3600", "30"},
                    {"--verbose", "", "print every SDK log line, not only the sample's", ""}},
        .sections = {},
        .examples =
            {{"fondant-sdk-sample --accept-terms --data-dir /tmp/device --server-dir /tmp/server",
              "signs in on a fresh device and server, buys the first coin pack and shows the cloud copy"}},
        .exitCodes = {{"0", "the sign-in, the purchase and the cloud copy all worked"},
                      {"1",
                       "a step failed or did not finish in time, or the legal documents wait to be accepted"},
                      {"2", "an unknown option or a bad value"}},
    };
    return help;
}

// The sample uploads its own snapshot as the account's cloud copy, so by default it runs as a
// device and an account of its own and never writes over a player's cloud save.
constexpr const char* DefaultPlayer = "sdk-sample";

// An environment variable that is set but empty counts as unset. With XDG_DATA_HOME=/data the
// result is /data/fondant-sdk-sample; with only HOME=/home/u it is
// /home/u/.local/share/fondant-sdk-sample; with neither it is a directory under the current one.
std::filesystem::path DefaultDataDir() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    const char* home = std::getenv("HOME");
    const std::filesystem::path base = xdg && *xdg     ? std::filesystem::path(xdg)
                                       : home && *home ? std::filesystem::path(home) / ".local" / "share"
                                                       : std::filesystem::current_path();
    return base / "fondant-sdk-sample";
}

// The headless engine with the sample on it, ticked in real time so the host's threads and the
// main thread meet as they do in the game.
class SampleRun {
public:
    explicit SampleRun(const Options& options) : options(options) {}

    // Takes the directory lock, builds the engine, subscribes the recorder, adds the sample
    // component and runs the steps, then takes everything down in a fixed order. The result is the
    // process's exit status: 0 only when Steps returned 0, and 1 for a lock that was not acquired,
    // a failed step or an exception out of the steps.
    int Run() {
        const std::filesystem::path dataDir =
            options.device.dataDir.empty() ? DefaultDataDir() : std::filesystem::path(options.device.dataDir);
        // Like the game: one program per device directory, or two would write one settings store.
        Lumo::InstanceLock lock;
        // The lock is declared before the engine, and locals are destroyed in reverse order, so
        // the directory stays locked until the engine that uses it is gone.
        std::string problem;
        switch (lock.Acquire(dataDir, problem)) {
            case Lumo::InstanceLock::Result::Acquired:
                break;
            case Lumo::InstanceLock::Result::Busy:
                std::fprintf(stderr, "fondant-sdk-sample: %s is in use by another Fondant program\n",
                             dataDir.c_str());
                return 1;
            case Lumo::InstanceLock::Result::Failed:
                std::fprintf(stderr, "fondant-sdk-sample: cannot use %s\n", problem.c_str());
                return 1;
        }
        Lumo::HeadlessEngine engine(dataDir);
        std::printf("device data: %s\n", Lumo::Paths::PersistentDataPath().c_str());
        // Kept in a variable because the same handler has to be handed to -= later. It captures
        // this, and OnEvent is reached through the class rather than an instance, so the
        // subscription must end before this SampleRun does.
        const auto recorder = OstrelSDK::SdkEventHandler::FromCallable(
            [this](const std::string& event, const std::string& payload) { Record(event, payload); });
        // Subscribed before the component exists, so that events raised while it is being added
        // are recorded too; SignIn looks for its outcome in that record.
        OstrelSdkLumo::OnEvent += recorder;
        Lumo::Object* object = Lumo::Object::Create("SdkSample");
        sample = object->AddComponent<SampleLumoBootstrap>();
        // Tick dereferences this pointer without a check, so it has to be set before Steps makes
        // its first wait.
        this->engine = &engine;
        // Starts as a failure, so an exception that leaves Steps early still yields exit status 1.
        int status = 1;
        try {
            status = Steps();
        } catch (const std::exception& error) {
            // The facade passes a device-side failure on to its caller.
            std::printf("an SDK call failed: %s\n", error.what());
        }
        // The recorder stays subscribed through the quit and the frame after it, so events raised
        // during shutdown are still printed. Only then is it removed and the object destroyed,
        // with one more frame for the engine before the SDK's state is reset. The teardown also
        // runs after a failed step or a caught exception.
        engine.GetEngine().NotifyQuit();  // the sample stops the device side
        Tick();
        OstrelSdkLumo::OnEvent -= recorder;
        Lumo::Object::Destroy(object);
        Tick();
        OstrelSdkLumo::ResetForColdStart();
        return status;
    }

private:
    // The order matters, as each step uses what the one before it left: the purchase needs the
    // product that ChooseProduct registered, and ShowCloudCopy reads the PurchaseVerified payload
    // recorded during Buy. The first failure ends the run with 1.
    int Steps() {
        if (!SignIn()) {
            return 1;
        }
        const std::optional<std::string> product = ChooseProduct();
        if (!product || !Buy(*product)) {
            return 1;
        }
        return ShowCloudCopy() ? 0 : 1;
    }

    bool SignIn() {
        std::printf("config: %s\n", sample->ConfigPath().c_str());
        // Any of four outcomes ends the wait, so a blocked or failed start is reported at once
        // instead of after the whole waiting time.
        WaitFor([this] {
            return Seen(SdkEvents::BootstrapReady) || Seen(SdkEvents::BootstrapBlocked) || termsWaiting ||
                   failed;
        });
        // BootstrapReady wins over the other signs. Among the failures termsWaiting is tested
        // first, because it has a remedy to print; with --accept-terms it stays false and a block
        // is reported as such.
        if (!Seen(SdkEvents::BootstrapReady)) {
            if (termsWaiting) {
                std::printf(
                    "sign-in waits for the legal documents to be accepted: run again with --accept-terms\n");
            } else if (Seen(SdkEvents::BootstrapBlocked)) {
                std::printf("sign-in blocked: the legal documents were not accepted\n");
            } else {
                // Reached when the wait ended through failed or through its deadline, and the flag
                // tells the two apart.
                std::printf("sign-in failed: %s\n", failed ? "the SDK did not start" : "no answer in time");
            }
            return false;
        }
        std::printf("signed in: %s (%s)\n", OstrelSdkLumo::GetDisplayName().c_str(),
                    OstrelSdkLumo::GetUserId().c_str());
        return true;
    }

    // Asks the server for its catalog and registers its coin packs as the sample's consumables.
    std::optional<std::string> ChooseProduct() {
        std::optional<std::string> answer;
        OstrelSdkLumo::RequestStoreCatalog([&answer](const std::string& text) { answer = text; });
        if (!WaitFor([&answer] { return answer.has_value(); })) {
            std::printf("catalog: no answer in time\n");
            return std::nullopt;
        }
        const JsonValue envelope = JsonNode::Parse(*answer);
        const JsonValue* rows = JsonNode::Member(JsonNode::Member(&envelope, OstrelSDK::CatalogEnvelope::Data), "iap");
        // Collects one entry per catalog row in the form that ApplyStoreCatalogSnapshot is given
        // below. Each is marked "consumable", which matches the StartConsumablePurchase call in
        // Buy.
        JsonValue products = JsonValue::array();
        // value_or returns a temporary string that lives until the end of the full expression, so
        // the pointer from c_str() is valid for the whole printf call.
        std::printf("catalog revision %s:",
                    JsonNode::Text(JsonNode::Member(JsonNode::Member(&envelope, OstrelSDK::CatalogEnvelope::Data), OstrelSDK::CatalogEnvelope::Revision))
                        .value_or("?")
                        .c_str());
        for (const JsonValue& row : JsonNode::Elements(rows)) {
            const std::string id = JsonNode::Text(JsonNode::Member(&row, SdkMembers::ProductId)).value_or("");
            products.push_back({{SdkMembers::ProductId, id}, {"productKind", "consumable"}});
            std::printf(" %s %s", id.c_str(), OstrelSdkLumo::GetLocalizedProductPrice(id).c_str());
        }
        std::printf("\n");
        // Also guards the front() call further down, which needs at least one element. The raw
        // answer is printed because an error reply from the server would end up here as well.
        if (products.empty()) {
            std::printf("catalog: no coin packs (%s)\n", answer->c_str());
            return std::nullopt;
        }
        const JsonValue document = {{"products", products}};
        if (!SampleLumoBootstrap::ApplyStoreCatalogSnapshot(JsonNode::Write(document), "")) {
            std::printf("catalog: the device side refused the product list\n");
            return std::nullopt;
        }
        // A product named on the command line wins over the catalog's order and is returned as
        // typed. The whole list has been registered by then in either case.
        if (!options.product.empty()) {
            return options.product;
        }
        return products.front()[SdkMembers::ProductId].get<std::string>();
    }

    bool Buy(const std::string& product) {
        // A new id for every run, printed so that the purchase can be found again on the server,
        // whose admin tool lists purchases by client purchase id.
        const std::string purchaseId = Lumo::UniqueId::Hex32();
        std::printf("buying %s (client purchase id %s)\n", product.c_str(), purchaseId.c_str());
        if (!OstrelSdkLumo::StartConsumablePurchase(product, purchaseId)) {
            std::printf("purchase refused at the start\n");
            return false;
        }
        // PurchaseVerified is left out on purpose of these outcomes: a verified purchase still has
        // to be finished by the sample. If time runs out in between, the message below says so.
        const auto over = [this] {
            return Seen(SdkEvents::PurchaseFinished) || Seen(SdkEvents::PurchaseCanceled) ||
                   Seen(SdkEvents::PurchasePending) || Seen(SdkEvents::PurchaseStartFailed);
        };
        if (!WaitFor(over)) {
            std::printf(
                "purchase: no outcome in time%s\n",
                Seen(SdkEvents::PurchaseVerified) ? " (verified, but the sample did not finish it)" : "");
            return false;
        }
        // PurchaseFinished decides. Any of the other three outcomes is printed by name and makes
        // the step fail, a pending purchase included.
        if (!Seen(SdkEvents::PurchaseFinished)) {
            for (const char* outcome :
                 {SdkEvents::PurchaseCanceled, SdkEvents::PurchasePending, SdkEvents::PurchaseStartFailed}) {
                if (Seen(outcome)) {
                    std::printf("purchase not completed: %s\n", outcome);
                }
            }
            return false;
        }
        // The reward is JSON inside JSON: the event's payload is parsed first, then the text of
        // its RewardJson member is parsed as a document of its own.
        const JsonValue verified = JsonNode::Parse(Payload(SdkEvents::PurchaseVerified));
        const JsonValue reward =
            JsonNode::Parse(JsonNode::Text(JsonNode::Member(&verified, SdkMembers::RewardJson)).value_or(""));
        const JsonValue* gold = JsonNode::Member(&reward, "gold");
        // The concatenated string is a temporary that outlives the printf call, as it is destroyed
        // at the end of the full expression. A reward without "gold" is reported but does not fail
        // the step.
        std::printf("purchase finished; the reward %s\n",
                    gold ? ("has \"gold\" " + JsonNode::Write(*gold)).c_str() : "has no \"gold\"");
        return true;
    }

    // The sample saves to the cloud after each credited purchase; show the copy that holds it.
    bool ShowCloudCopy() {
        const JsonValue verified = JsonNode::Parse(Payload(SdkEvents::PurchaseVerified));
        // The transaction key ties the cloud copy to this purchase. A copy cached from an earlier
        // run lists other keys, so it does not end the wait.
        const std::string key = JsonNode::Text(JsonNode::Member(&verified, SdkMembers::TransactionKey)).value_or("");
        std::string copy;
        // Runs again before every frame and rereads the cached copy each time. Since copy lives
        // outside the lambda, the last one read is still there to be printed when the wait times
        // out.
        const bool arrived = WaitFor([&copy, &key] {
            copy = OstrelSdkLumo::GetCachedRemoteSnapshot();
            const JsonValue parsed = JsonNode::Parse(copy);
            for (const JsonValue& id :
                 JsonNode::Elements(JsonNode::Member(&parsed, "processedTransactions"))) {
                // Text gives an optional, and an empty one compares unequal to any string, so an
                // entry that is not text is passed over.
                if (JsonNode::Text(&id) == key) {
                    return true;
                }
            }
            return false;
        });
        std::printf("cloud snapshot: %s\n", copy.c_str());
        if (!arrived) {
            std::printf("the cloud copy with this purchase did not arrive in time\n");
        }
        return arrived;
    }

    // Every SDK event comes through here. It is stored before it is acted on, so events raised
    // inside AcceptLegalDocuments would land after the TermsRequired that caused them.
    void Record(const std::string& event, const std::string& payload) {
        events.push_back({event, payload});
        std::printf("event %s %s\n", event.c_str(), payload.c_str());
        // The arrival of this event alone counts as failure; its payload is printed but not
        // examined.
        if (event == SdkEvents::OnInitResult) {
            failed = true;
        } else if (event == SdkEvents::TermsRequired) {
            // The host's consent screen has no one in front of it here: the flag is the answer.
            if (options.acceptTerms) {
                std::printf("accepting the legal documents\n");
                OstrelSdkLumo::AcceptLegalDocuments();
            } else {
                termsWaiting = true;
            }
        }
    }

    // Looks through the whole history, which is never cleared, so the answer means "at some time
    // in this run". That suits a single purchase: a second Buy in the same run would find the
    // first one's PurchaseFinished and return at once.
    bool Seen(std::string_view event) const {
        for (const auto& [name, payload] : events) {
            if (name == event) {
                return true;
            }
        }
        return false;
    }

    // Searches from the newest event back, so a repeated event yields its latest payload. An event
    // that never came gives an empty string.
    std::string Payload(std::string_view event) const {
        for (auto it = events.rbegin(); it != events.rend(); ++it) {
            if (it->first == event) {
                return it->second;
            }
        }
        return "";
    }

    // Steps one frame by the real time since the last one, capped at 0.1 seconds: after a stall of
    // 250 ms the engine is told 0.1, not 0.25. The first frame measures from the construction of
    // this SampleRun. Frames advance only in WaitFor and in Run's teardown, so a step that needs
    // the engine to move has to wait through WaitFor.
    void Tick() {
        const auto now = std::chrono::steady_clock::now();
        const float dt = std::chrono::duration<float>(now - lastTick).count();
        lastTick = now;
        engine->Step(1, dt > 0.1f ? 0.1f : dt);
    }

    // Ticks frames until `done` holds or the step's time is up; true when it held.
    bool WaitFor(const std::function<bool()>& done) {
        // Adding a duration in double keeps fractions of a second, so --wait 0.5 really waits half
        // a second.
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(options.waitSeconds);
        // The condition is tested before the clock, so one that already holds returns true without
        // running a frame.
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            // Keeps the loop from spinning on a full core while the host's threads work; it caps
            // the rate at about 250 frames a second.
            std::this_thread::sleep_for(std::chrono::milliseconds(4));
            Tick();
        }
        return true;
    }


    // A reference, so the Options must outlive this object; the ones in main do.
    const Options& options;
    // Points at the engine that is a local of Run, and is valid only while Run is executing.
    Lumo::HeadlessEngine* engine = nullptr;
    // Not owned here: the component belongs to the object that Run creates and destroys.
    SampleLumoBootstrap* sample = nullptr;
    // Name and payload of each event in order of arrival. Seen and Payload are both answered from
    // it.
    std::vector<std::pair<std::string, std::string>> events;
    bool failed = false;
    bool termsWaiting = false;
    std::chrono::steady_clock::time_point lastTick = std::chrono::steady_clock::now();
};

}  // namespace

// Options are checked in full before the log, the device side or the engine is touched, so a bad
// command line leaves no trace. RegisterDeviceSide must come before the run and
// UnregisterDeviceSide after it, because the sample talks to that side from its first frame to its
// last.
int main(int argc, char** argv) {
    Options options;
    const std::vector<std::string> args(argv + 1, argv + argc);
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // An option that takes a value but stands last fails its hasValue test and falls through
        // to the final branch, which reports the missing value.
        const bool hasValue = i + 1 < args.size();
        if (const auto answered = Help().AnswerStandardOption(arg)) {
            return *answered;
        }
        if (arg == "--verbose") {
            options.verbose = true;
        } else if (arg == "--accept-terms") {
            options.acceptTerms = true;
        } else if (arg == "--player" && hasValue) {
            // The increment takes the value and the loop's own increment then moves past it. arg
            // still refers to the option's name, which is what the BadValue calls need.
            options.device.playerName = args[++i];
        } else if (arg == "--payment" && hasValue) {
            options.device.payment = args[++i];
            if (!IsPaymentChoice(options.device.payment)) {
                return Help().BadValue(arg, options.device.payment);
            }
        } else if (arg == "--data-dir" && hasValue) {
            options.device.dataDir = args[++i];
        } else if (arg == "--server-dir" && hasValue) {
            options.device.serverDir = args[++i];
        } else if (arg == "--product" && hasValue) {
            options.product = args[++i];
        } else if (arg == "--wait" && hasValue) {
            try {
                // stod throws when the text does not start with a number or is out of range. The
                // index has moved to the value by then, so args[i] below names the right text
                // either way.
                options.waitSeconds = std::stod(args[++i]);
            } catch (const std::exception&) {
                options.waitSeconds = -1;
            }
            // Written as a negated range so that NaN, which stod accepts as "nan" and which fails
            // every comparison, is refused along with 0, negatives and the -1 from the catch.
            if (!(options.waitSeconds > 0 && options.waitSeconds <= 3600)) {
                return Help().BadValue(arg, args[i]);
            }
        } else {
            const bool takesValue = arg == "--data-dir" || arg == "--server-dir" || arg == "--player" ||
                                    arg == "--product" || arg == "--payment" || arg == "--wait";
            if (takesValue) {
                return Help().MissingValue(arg);
            }
            // A lone "-" is treated as an unexpected argument; an option needs at least one
            // character after the dash.
            return arg.size() > 1 && arg.front() == '-' ? Help().UnknownOption(arg)
                                                        : Help().UsageError("unexpected argument " + arg);
        }
    }

    // The sample's own lines (and every line with --verbose) go to stdout, in order with the events.
    Lumo::Log::SetStderrLevel(Lumo::LogLevel::Error);
    Lumo::Log::SetSink([verbose = options.verbose](Lumo::LogLevel level, const std::string& line) {
        // rfind with position 0 can match only at the start, which makes it a prefix test. Errors
        // pass without --verbose too.
        if (verbose || line.rfind("[OstrelSDK] ", 0) == 0 || level == Lumo::LogLevel::Error) {
            std::printf("%s\n", line.c_str());
        }
    });
    // An empty name given with --player also ends up as the default account.
    if (options.device.playerName.empty()) {
        options.device.playerName = DefaultPlayer;
    }
    std::string error;
    if (!RegisterDeviceSide(options.device, error)) {
        std::fprintf(stderr, "fondant-sdk-sample: %s\n", error.c_str());
        return 1;
    }
    // The temporary SampleRun is destroyed at the end of this statement, so engine, sample and
    // recorder are all gone before the device side is unregistered.
    const int status = SampleRun(options).Run();
    UnregisterDeviceSide();
    std::fflush(stdout);
    return status;
}

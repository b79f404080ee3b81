// fondant-server: the local server's admin tool. Accounts, gift codes, the catalog, purchases,
// cloud copies and telemetry of the server the game's local host uses.
#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ProgramHelp.h"
#include "host/CatalogRules.h"
#include "host/HostConfig.h"
#include "host/ServerStore.h"
#include "engine/Time.h"
#include "sdk/GiftCodes.h"

namespace {

using OstrelHost::ServerStore;

// The two failure statuses that this program sets itself. Success is a plain 0, and command-line
// mistakes take whatever ProgramHelp returns, which the help text lists as 2.
constexpr int ExitRefused = 1;
constexpr int ExitStore = 3;
// The figure stands as plain text in three places of the help: the description, "codes add" and
// "catalog set". Changing the constant stops the build here until they are brought into line.
static_assert(ServerStore::MaxGrantCoins == 1000000, "the help names the most coins of one grant");

// Marks a mistake on the command line, thrown from any depth of parsing. main turns it into the
// usage message, where other exceptions become a refusal or a store failure, so a command that
// throws a plain runtime_error instead gets a different exit status.
struct UsageError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

const Fondant::App::ProgramHelp& Help() {
    static const Fondant::App::ProgramHelp help{
        .name = "fondant-server",
        .manSection = 1,
        .summary = "administer the local server of Fondant's accounts, purchases, gift codes and cloud saves",
        .synopsis = {"[--server-dir DIR] COMMAND [ARGS]"},
        .description =
            {"The game signs in, buys coins, redeems gift codes and saves to the cloud through a local "
             "server kept in one SQLite database. This tool lists and changes what that server holds. "
             "A database of a newer schema, a damaged one or another program's is refused and never "
             "written over.",
             "TIME is Unix seconds or YYYY-MM-DD[THH:MM[:SS]] in UTC. Codes compare without regard to "
             "case and surrounding spaces.",
             "One grant gives at most 1000000 coins: a gift code or a catalog pack above that is "
             "refused, so that a player's balance stays within what the game can hold (2147483647) "
             "through years of play."},
        .options = {{"--server-dir", "DIR", "the server's directory, as given to the game",
                     "$XDG_DATA_HOME/fondant-server, else ~/.local/share/fondant-server"}},
        .sections =
            {{"Commands",
              {{"accounts", "list the accounts"},
               {"codes add CODE --coins N [--per-account N] [--total N] [--starts TIME] [--ends TIME]",
                "add a gift code worth N coins (1 to 1000000), with optional limits and a time window"},
               {"codes list", "list the gift codes, their uses and whether they are active"},
               {"codes disable CODE", "stop a gift code from being redeemed"},
               {"catalog show", "the current coin catalog, as the game receives it"},
               {"catalog set FILE",
                "publish FILE ({\"iap\":[...]}) as the next catalog revision; a pack gives at most 1000000 "
                "coins"},
               {"purchases list", "list the purchases and their states"},
               {"purchases complete CLIENT_PURCHASE_ID", "verify a pending purchase"},
               {"purchases refund TRANSACTION_KEY", "refund a purchase the game has not finished"},
               {"cloud show ACCOUNT", "every cloud revision of an account"},
               {"telemetry", "the stored telemetry events"}}}},
        .examples = {{"fondant-server codes add WINTER --coins 500 --per-account 1 --ends 2027-01-31",
                      "a gift code of 500 coins, once per account, until the end of January"},
                     {"fondant-server --server-dir /tmp/test-server accounts",
                      "the accounts of a server made for a test"}},
        .exitCodes = {{"0", "done"},
                      {"1", "refused: no such account, code or purchase, or a file that cannot be read"},
                      {"2", "an unknown command or option, or a bad value"},
                      {"3", "the server's database is unusable"}},
    };
    return help;
}

int64_t NowMs() {
    return Lumo::Time::UnixMilliseconds();
}

// The tool handles times in milliseconds, and ParseTime multiplies by 1000 where this divides. The
// rest of a second is dropped, so 1500 prints as 1970-01-01T00:00:01Z. gmtime_r gives UTC, which
// the literal Z promises whatever the machine's time zone.
std::string FormatTime(int64_t ms) {
    const std::time_t seconds = static_cast<std::time_t>(ms / 1000);
    std::tm parts{};
    gmtime_r(&seconds, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &parts);
    return text;
}

// from_chars skips no spaces and takes no plus sign, and the end check demands that the whole text
// was used. So "500" passes, while "5x", " 5", "+5" and the empty text are refused, as are 0 and
// numbers too large for 64 bits. Callers with a tighter limit pass it as most, as --coins does.
int64_t ParseCount(const std::string& option, std::string_view text, int64_t most = 2147483647) {
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > most) {
        throw UsageError(option + " needs a whole number from 1 to " + std::to_string(most) + ", not \"" +
                         std::string(text) + "\"");
    }
    return value;
}

// Tries plain Unix seconds first and a calendar date second, and returns milliseconds for either.
// Text made of digits alone is therefore read as seconds: "2027" means 1970-01-01T00:33:47Z, not
// the year.
int64_t ParseTime(const std::string& option, const std::string& text) {
    int64_t seconds = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (error == std::errc() && end == text.data() + text.size() && seconds >= 0 && seconds < 253402300800) {
        return seconds * 1000;
    }
    std::tm parts{};
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    char tail = 0;
    // The trailing %c detects leftovers: "2027-01-01" fills three fields, while "2027-01-01x"
    // fills four and is no longer a bare date.
    const int date = std::sscanf(text.c_str(), "%4d-%2d-%2d%c", &year, &month, &day, &tail);
    const int full =
        std::sscanf(text.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d", &year, &month, &day, &hour, &minute, &second);
    const bool dateOnly = date == 3;
    // Five fields mean that hour and minute are there; the seconds may be missing and then stay 0.
    // As sscanf says nothing about text after the last field, the character test is what refuses
    // other letters behind a valid time, while it lets a closing Z through.
    const bool withTime = full >= 5 && text.find_first_not_of("0123456789-T:Z") == std::string::npos;
    if (!(dateOnly || withTime) || month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 ||
        minute > 59 || second > 60 || year < 1970) {
        throw UsageError(option + " needs Unix seconds or YYYY-MM-DD[THH:MM[:SS]], not \"" + text + "\"");
    }
    // std::tm counts years from 1900 and months from 0, so 2027-01-01 is stored as 127, 0 and 1.
    // timegm reads the fields as UTC, where mktime would apply the local zone; this date gives
    // 1798761600 seconds, returned as 1798761600000.
    parts.tm_year = year - 1900;
    parts.tm_mon = month - 1;
    parts.tm_mday = day;
    parts.tm_hour = hour;
    parts.tm_min = minute;
    parts.tm_sec = second;
    return static_cast<int64_t>(timegm(&parts)) * 1000;
}

// A code as typed, for a message: bytes that are not printable ASCII as \xNN, so a code that
// is not UTF-8 can be named on one line.
std::string Escaped(std::string_view text) {
    std::string out;
    // The bytes have to be unsigned: a negative char would be widened with its sign and print as
    // more than two hex digits. The backslash is escaped as \x5C as well, so an escape in the
    // output cannot be confused with one that was typed. A byte E9 after "caf" comes out as
    // caf\xE9.
    for (const unsigned char c : text) {
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out;
}

// A CODE argument: text the game could send. Anything else is a mistake of the command line.
std::string CodeArgument(const std::string& text) {
    // Fold's result serves only as the test. The code is passed on as typed, and normalizing it is
    // left to ServerStore.
    if (!OstrelSDK::GiftCodes::Fold(text)) {
        throw UsageError("the gift code \"" + Escaped(text) + "\" is not UTF-8 text");
    }
    return text;
}

// For the table columns: a limit that was not set shows as a dash.
std::string Optional(const std::optional<int64_t>& value) {
    return value ? std::to_string(*value) : "-";
}

// The host configuration shipped with the game (and its one-run override) sets the window.
int64_t RefundWindowMs() {
    // The file is read on each call from the assets directory fixed at build time, not from the
    // server's directory.
    std::ifstream in(std::filesystem::path(FONDANT_ASSETS_DIR) /
                     "StreamingAssets/config/ossdk_direct_config.json");
    std::ostringstream text;
    text << in.rdbuf();
    const char* overrideText = std::getenv(OstrelHost::HostConfig::OverrideVariable);
    try {
        // A file that did not open leaves the stream in a failed state, and an empty JSON object
        // is parsed in its place, so the override from the environment is still handed to Parse.
        return OstrelHost::HostConfig::Parse(in ? text.str() : "{}", overrideText ? overrideText : "")
            .refundWindowMs;
    } catch (const OstrelHost::ConfigError& e) {
        // A configuration error costs a warning, not the command: the purchase list is still
        // printed, with its lapsed marks based on the default window. The warning goes to stderr
        // and stays out of the listing.
        std::cerr << "fondant-server: " << e.what() << "; using the default refund window\n";
        return OstrelHost::HostConfig{}.refundWindowMs;
    }
}

int Accounts(ServerStore& store) {
    const auto accounts = store.Accounts();
    // The header and the total go through std::cout and the rows through printf. They come out in
    // order because the C++ streams are synchronized with stdio by default; switching that off
    // would let the two mix. The other listings rely on the same thing.
    std::cout << "id                                display name         last seen\n";
    for (const auto& a : accounts) {
        std::printf("%s  %-20s %s\n", a.id.c_str(), a.displayName.c_str(), FormatTime(a.lastSeenAt).c_str());
    }
    std::cout << accounts.size() << " account(s)\n";
    return 0;
}

// Each subcommand is matched by name and by argument count together, so a known name with the
// wrong number of arguments reaches the usage error at the end.
int Codes(ServerStore& store, const std::vector<std::string>& args) {
    if (args.empty()) {
        throw UsageError("codes needs add, list or disable");
    }
    if (args[0] == "list" && args.size() == 1) {
        std::cout << "code                 coins  uses  per account  total  starts               ends        "
                     "         state\n";
        for (const auto& c : store.Codes()) {
            // The casts to long long match %lld on platforms where int64_t is a plain long. The
            // temporary strings behind the c_str() calls live until printf has returned.
            std::printf("%-20s %6lld %5lld  %11s  %5s  %-20s %-20s %s\n", c.code.c_str(),
                        static_cast<long long>(c.coins), static_cast<long long>(c.uses),
                        Optional(c.perAccountLimit).c_str(), Optional(c.totalLimit).c_str(),
                        c.startsAt ? FormatTime(*c.startsAt).c_str() : "-",
                        c.endsAt ? FormatTime(*c.endsAt).c_str() : "-", c.disabled ? "disabled" : "active");
        }
        return 0;
    }
    if (args[0] == "disable" && args.size() == 2) {
        store.DisableCode(CodeArgument(args[1]));
        // Prints the normalized code rather than the typed one, since codes compare without case
        // or outer spaces and this form names the entry that was meant.
        std::cout << "disabled " << ServerStore::NormalizeCode(args[1]) << "\n";
        return 0;
    }
    if (args[0] == "add" && args.size() >= 2) {
        ServerStore::GiftCode code;
        code.code = CodeArgument(args[1]);
        // Records that --coins was given at all, so that leaving it out is reported as its own
        // mistake rather than passing on whatever value a new GiftCode holds.
        bool coins = false;
        std::vector<std::string> given;
        // Options come in pairs after "add" and the code. For "add WINTER --coins 500
        // --per-account 1" the loop visits index 2 and index 4, each time with the value one place
        // further on. An odd word at the end is reported as an option without its value.
        for (size_t i = 2; i < args.size(); i += 2) {
            const std::string& option = args[i];
            if (i + 1 >= args.size()) {
                throw UsageError(option + " needs a value");
            }
            // The second would silently win over the first.
            if (std::find(given.begin(), given.end(), option) != given.end()) {
                throw UsageError(option + " is given twice");
            }
            given.push_back(option);
            const std::string& value = args[i + 1];
            if (option == "--coins") {
                // The one count with the tighter limit; --per-account and --total may go up to
                // ParseCount's default of 2147483647.
                code.coins = ParseCount(option, value, ServerStore::MaxGrantCoins);
                coins = true;
            } else if (option == "--per-account") {
                code.perAccountLimit = ParseCount(option, value);
            } else if (option == "--total") {
                code.totalLimit = ParseCount(option, value);
            } else if (option == "--starts") {
                code.startsAt = ParseTime(option, value);
            } else if (option == "--ends") {
                code.endsAt = ParseTime(option, value);
            } else {
                throw UsageError("unknown option " + option);
            }
        }
        if (!coins) {
            throw UsageError("codes add needs --coins N");
        }
        // Runs only after every option has been parsed, so a mistake in the last one leaves the
        // store unchanged. The message is built from what the store returned, not from what was
        // typed.
        const auto added = store.AddCode(code, NowMs());
        std::cout << "added " << added.code << " (" << added.coins << " coins)\n";
        return 0;
    }
    throw UsageError("codes needs add CODE --coins N, list, or disable CODE");
}

int Catalog(ServerStore& store, const std::vector<std::string>& args) {
    if (args.size() == 1 && args[0] == "show") {
        const auto catalog = store.CurrentCatalog();
        // The stored document is printed as it is, and the rows below come from running the same
        // text through the catalog rules, so they show how it is understood.
        std::cout << catalog.document << "\n";
        for (const auto& row : OstrelHost::CatalogRules::Validate(catalog.document)) {
            std::printf(
                "  %-24s %7lld coins  %-8s %s\n", row.productId.c_str(), static_cast<long long>(row.coins),
                OstrelSDK::CatalogRows::PriceText(row.usdPriceCents).c_str(),
                OstrelSDK::CatalogRows::CoinIcons[row.coinIcon]);
        }
        return 0;
    }
    if (args.size() == 2 && args[0] == "set") {
        // Opened in binary mode so that the text handed to the store is the file's bytes without
        // any newline translation.
        std::ifstream in(args[1], std::ios::binary);
        // Tested before SetCatalog, so an unreadable file cannot be published as an empty catalog.
        if (!in) {
            std::cerr << "fondant-server: cannot read " << args[1] << "\n";
            return ExitRefused;
        }
        std::ostringstream text;
        text << in.rdbuf();
        // The store assigns the revision number, which is known only from its answer.
        const auto catalog = store.SetCatalog(text.str(), NowMs());
        std::cout << "catalog revision " << catalog.revision << " published\n";
        return 0;
    }
    throw UsageError("catalog needs show, or set FILE");
}

int Purchases(ServerStore& store, const std::vector<std::string>& args) {
    if (args.size() == 1 && args[0] == "list") {
        // Only the device that bought a purchase knows whether it credited it without finishing it,
        // so the list refunds nothing: it marks what that device's next start refunds unless it
        // credited it.
        std::set<std::string> lapsed;
        // Keys are gathered into a set first, so that the loop over the purchases can look each
        // one up instead of searching the lapsed list again for every row.
        for (const auto& grant : store.LapsedPurchases(NowMs(), RefundWindowMs())) {
            lapsed.insert(grant.transactionKey);
        }
        if (!lapsed.empty()) {
            std::cout << lapsed.size()
                      << " unacknowledged purchase(s) past the refund window (lapsed): refunded at the "
                         "next start of the device that bought them unless a device credited them\n";
        }
        std::cout << "client purchase id                account   product               coins  state      "
                     "transaction key                       updated\n";
        for (const auto& p : store.Purchases()) {
            // %.8s cuts the account id to its first 8 characters to keep the row short. "cloud
            // show" expects the id in the form that "accounts" prints in full.
            std::printf("%s  %.8s  %-20s %6lld  %-10s %-37s %s\n", p.clientPurchaseId.c_str(),
                        p.accountId.c_str(), p.productId.c_str(), static_cast<long long>(p.coins),
                        p.transactionKey && lapsed.count(*p.transactionKey) ? "lapsed" : p.state.c_str(),
                        p.transactionKey.value_or("-").c_str(),
                        FormatTime(p.updatedAt).c_str());
        }
        return 0;
    }
    if (args.size() == 2 && args[0] == "complete") {
        // Takes the client purchase id, while refund takes the transaction key. The key printed
        // here is the one a later refund of this purchase needs.
        const auto grant = store.VerifyPurchase(args[1], NowMs());
        std::cout << "verified " << args[1] << " as " << grant.transactionKey
                  << "; the game receives it at its next start or resume\n";
        return 0;
    }
    if (args.size() == 2 && args[0] == "refund") {
        const auto grant = store.Refund(args[1], NowMs());
        std::cout << "refunded " << grant.transactionKey << " (" << grant.coins << " coins)\n";
        return 0;
    }
    throw UsageError("purchases needs list, complete CLIENT_PURCHASE_ID or refund TRANSACTION_KEY");
}

int Cloud(ServerStore& store, const std::vector<std::string>& args) {
    if (args.size() != 2 || args[0] != "show") {
        throw UsageError("cloud needs show ACCOUNT");
    }
    // Keeps two cases apart: an unknown account is refused with status 1, while a known account
    // that has saved nothing yet prints "0 revision(s)" and succeeds.
    if (!store.FindAccount(args[1])) {
        std::cerr << "fondant-server: no account " << args[1] << "\n";
        return ExitRefused;
    }
    const auto snapshots = store.Snapshots(args[1]);
    for (const auto& s : snapshots) {
        std::cout << "revision " << s.revision << "  " << FormatTime(s.createdAt) << "\n"
                  << s.snapshot << "\n";
    }
    std::cout << snapshots.size() << " revision(s)\n";
    return 0;
}

// An event without an account shows a dash, and longer account ids are cut to 8 characters as in
// the purchase list. Whether sentAt is set decides between "sent" and "unsent".
int Telemetry(ServerStore& store) {
    const auto events = store.Telemetry();
    for (const auto& e : events) {
        std::printf("%6lld  %s  %.8s  %-24s %s  %s\n", static_cast<long long>(e.id),
                    FormatTime(e.createdAt).c_str(), e.accountId.value_or("-").c_str(), e.name.c_str(),
                    e.properties.c_str(), e.sentAt ? "sent" : "unsent");  // not the seam's
    }
    std::cout << events.size() << " event(s)\n";
    return 0;
}

}  // namespace

// Reads the leading options, checks the command's name, and only then opens the store and hands it
// to one command function. Those functions return the exit status for outcomes they report
// themselves and throw for the rest, and the catch clauses at the end turn each kind of exception
// into its status.
int main(int argc, char** argv) {
    const auto& help = Help();
    std::vector<std::string> args(argv + 1, argv + argc);
    std::filesystem::path directory;
    // Standard options are recognized in the first position only, and answered before any database
    // is opened.
    if (!args.empty()) {
        if (const auto answered = help.AnswerStandardOption(args[0])) {
            return *answered;
        }
    }
    // Accepted only ahead of the command. Once the pair is erased the command is args[0] whether
    // or not a directory was given: "--server-dir /tmp/s accounts" becomes just "accounts".
    if (!args.empty() && args[0] == "--server-dir") {
        if (args.size() < 2) {
            return help.MissingValue(args[0]);
        }
        directory = args[1];
        args.erase(args.begin(), args.begin() + 2);
        if (!args.empty() && args[0] == "--server-dir") {
            return help.UsageError("--server-dir is given twice");
        }
    }
    if (args.empty()) {
        return help.UsageError("a command is needed");
    }
    // Options have been consumed by now, so a leading dash here means one that is not known. A
    // lone "-" passes on and is reported as an unknown command.
    if (args[0].size() > 1 && args[0].front() == '-') {
        return help.UnknownOption(args[0]);
    }
    const std::string command = args[0];
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    // Checked before the store is opened, so a mistyped command does not touch the database. The
    // list and the branches below have to be kept together: a name added only here would end in
    // the "takes no arguments" error.
    static const std::vector<std::string> Commands = {"accounts",  "codes", "catalog",
                                                      "purchases", "cloud", "telemetry"};
    if (std::find(Commands.begin(), Commands.end(), command) == Commands.end()) {
        return help.UsageError("unknown command " + command);
    }
    try {
        // Constructed inside the try block so that a database that cannot be opened is reported
        // with status 3 like any later storage error. With no --server-dir the store names its own
        // default directory.
        ServerStore store(directory.empty() ? ServerStore::DefaultDirectory() : directory);
        if (command == "accounts" && rest.empty()) {
            return Accounts(store);
        }
        if (command == "codes") {
            return Codes(store, rest);
        }
        if (command == "catalog") {
            return Catalog(store, rest);
        }
        if (command == "purchases") {
            return Purchases(store, rest);
        }
        if (command == "cloud") {
            return Cloud(store, rest);
        }
        if (command == "telemetry" && rest.empty()) {
            return Telemetry(store);
        }
        // Reached when accounts or telemetry is followed by extra words, since their branches
        // demand an empty rest.
        throw UsageError(command + " takes no arguments");
    } catch (const UsageError& e) {
        return help.UsageError(e.what());
    } catch (const OstrelSDK::StorageError& e) {
        // The database could not be opened, read or written (locked, full, damaged): it says
        // so and names the file.
        std::cerr << "fondant-server: " << e.what() << "\n";
        return ExitStore;
    } catch (const std::exception& e) {
        // Whatever else a command throws counts as a refusal: the message is printed and the
        // status is 1.
        std::cerr << "fondant-server: " << e.what() << "\n";
        return ExitRefused;
    }
}

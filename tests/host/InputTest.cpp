/*
 * Checks what the host accepts from outside: the JSON text that becomes a HostConfig, and the
 * command line of the server tool. The config tests call the parser directly and look at the
 * values or at the member named in the error. The tool tests run the real program through a shell
 * and judge it by exit code and printed text. Their commands share one server directory on disk,
 * so what one command stores is what the next one finds, and the order of the cases matters.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>

#include "HostFixture.h"
#include "host/HostConfig.h"
#include "host/ServerStore.h"
#include "host/Sqlite.h"

using OstrelHost::ConfigError;
using OstrelHost::HostConfig;

TEST(HostConfigTest, TheShippedFileHasNoFaultsAndASmallLatency) {
    // A missing asset does not pass unnoticed: the text stays empty, and Parse throws on empty
    // text.
    std::ifstream in(std::filesystem::path(FONDANT_ASSETS_DIR) /
                     "StreamingAssets/config/ossdk_direct_config.json");
    std::stringstream text;
    text << in.rdbuf();
    const HostConfig config = HostConfig::Parse(text.str());
    EXPECT_LE(config.latencyMaxMs, 100);
    for (const double rate :
         {config.catalogNetworkErrorRate, config.catalogServerErrorRate, config.redeemNetworkErrorRate,
          config.duplicateVerifiedRate, config.duplicateRedeemRate, config.dropEventRate,
          config.finishNetworkErrorRate, config.cloudUploadNetworkErrorRate}) {
        EXPECT_EQ(rate, 0);
    }
    // Three days in milliseconds, 259,200,000; the LL suffix makes the whole product 64-bit.
    EXPECT_EQ(config.refundWindowMs, 3LL * 24 * 60 * 60 * 1000);
}

// The second text is merged into the first member by member, also inside nested objects. Replacing
// "faults" as a whole would lose the dropEvent of 0.5 that the first text set.
TEST(HostConfigTest, AnOverrideReplacesMembersForOneRun) {
    const HostConfig config = HostConfig::Parse(R"({"seed":5,"faults":{"dropEvent":0.5}})",
                                                R"({"faults":{"catalogNetworkError":1}})");
    EXPECT_EQ(config.seed, 5u);
    EXPECT_EQ(config.dropEventRate, 0.5);
    EXPECT_EQ(config.catalogNetworkErrorRate, 1);
}

TEST(HostConfigTest, ABadFileNamesTheMember) {
    // Each row pairs a text with a fragment its error must contain. The rows cover unknown
    // members, wrong types, values out of range, a min above its max, a member given twice, a root
    // that is no object and broken JSON. The quotes around "latency" keep a message about
    // latencyMs from matching.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"latency":5})", "\"latency\""},
        {R"({"latencyMs":{"min":-1}})", "latencyMs.min"},
        {R"({"latencyMs":{"min":50,"max":10}})", "latencyMs.min"},
        {R"({"latencyMs":{"mid":5}})", "latencyMs.mid"},
        {R"({"latencyMs":[0,1]})", "latencyMs"},
        {R"({"seed":"one"})", "seed"},
        {R"({"seed":1.5})", "seed"},
        {R"({"refundWindowMs":1e30})", "refundWindowMs"},
        {R"({"legalDocumentVersion":""})", "legalDocumentVersion"},
        {R"({"faults":{"dropEvent":2}})", "faults.dropEvent"},
        {R"({"faults":{"dropEvent":"often"}})", "faults.dropEvent"},
        {R"({"faults":{"meteor":0.1}})", "faults.meteor"},
        {R"({"seed":1,"seed":2})", "seed"},
        {"[]", "object"},
        {"{\"seed\":", "JSON"},
        {"", "JSON"},
    };
    for (const auto& [text, member] : cases) {
        try {
            // The result is dropped because the call must throw; a row that parses is recorded as
            // a failure and the loop goes on to the next.
            HostConfig::Parse(text);
            ADD_FAILURE() << "accepted " << text;
        } catch (const ConfigError& e) {
            EXPECT_NE(std::string(e.what()).find(member), std::string::npos) << e.what();
        }
    }
    // An override is checked as strictly as the file: an unknown member in it is refused even over
    // an empty, valid base.
    EXPECT_THROW(HostConfig::Parse("{}", "{\"nope\":1}"), ConfigError);
}

namespace {

// The exit code, or -1 when the program could not be started or did not exit normally, and its
// standard output and error as one text.
struct ToolRun {
    int status;
    std::string out;
};

// The tool with `args` (after --server-dir SERVER when given), its output and exit status.
ToolRun Tool(const std::filesystem::path& server, const std::string& args) {
    // The quotes keep a path with spaces one argument, while args goes to the shell as written, so
    // a case can use expansions such as $(printf ...).
    const std::string dir = server.empty() ? "" : " --server-dir '" + server.string() + "'";
    const std::string command = std::string(FONDANT_SERVER_TOOL) + dir + " " + args + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    std::string out;
    std::array<char, 512> chunk{};
    // A line longer than 511 characters arrives in several pieces, which the append joins again.
    while (pipe && fgets(chunk.data(), static_cast<int>(chunk.size()), pipe)) {
        out += chunk.data();
    }
    // pclose waits for the command and returns its wait status, so the exit code has to be
    // unpacked from it below.
    const int status = pipe ? pclose(pipe) : -1;
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

}  // namespace

// Exit code 0 means done, 1 a well-formed request that was refused, 2 a faulty command line and 3
// a database that cannot be used.
TEST(ServerToolTest, CommandsAnswerWithClearErrorsAndExitCodes) {
    TempDir dir;
    struct Case {
        std::string args;
        int status;
        const char* says;
    };
    // The temporary stream is closed at the end of the statement, so the file is complete before
    // the tool reads it.
    std::ofstream(dir.path / "bad.json")
        << R"({"iap":[{"productId":"x","rewards":{"1":5},"coinIcon":"Huge"}]})";
    std::ofstream(dir.path / "good.json")
        << R"({"iap":[{"productId":"x","rewards":{"1":5},"coinIcon":"Large"}]})";
    // Only the second row breaks the limit, by one coin, so the error has to name product y and
    // not x.
    std::ofstream(dir.path / "huge.json")
        << R"({"iap":[{"productId":"x","rewards":{"1":5},"coinIcon":"Large"},)"
           R"({"productId":"y","rewards":{"1":1000001},"coinIcon":"Large"}]})";
    // The rows run in order on one server: "sweet" exists because Sweet was added before, and the
    // good catalog becomes revision 2 because the refused ones used up no number. printf turns
    // octal 351 into the single byte 0xE9, which is not valid UTF-8 and which the message prints
    // as \xE9.
    const Case cases[] = {
        {"codes add Sweet --coins 25 --per-account 1 --ends 2099-12-31", 0, "added SWEET"},
        {"codes add sweet --coins 5", 1, "exists"},
        {"codes add other --coins 0", 2, "--coins"},
        {"codes add other --coins 1000001", 2, "from 1 to 1000000"},
        {"codes add other --coins 2147483647", 2, "from 1 to 1000000"},
        {"codes add other --coins 1000000", 0, "added OTHER"},
        {"codes add other --coins 5 --ends tomorrow", 2, "--ends"},
        {"codes add other", 2, "--coins"},
        {"codes add twice --coins 5 --coins 7", 2, "--coins is given twice"},
        {"codes add twice --coins 5 --total 2 --total 3", 2, "--total is given twice"},
        {"codes add \"$(printf 'caf\\351')\" --coins 5", 2, "\"caf\\xE9\" is not UTF-8"},
        {"codes disable \"$(printf '\\377')\"", 2, "\"\\xFF\" is not UTF-8"},
        {"codes add 'Caf\xc3\xa9' --coins 5", 0, "added CAF\xc3\x89"},
        {"codes add 'CAF\xc3\x89' --coins 5", 1, "exists"},
        {"codes list", 0, "SWEET"},
        {"codes disable nothing", 1, "no gift code"},
        {"codes disable sweet", 0, "disabled SWEET"},
        {"catalog set " + (dir.path / "bad.json").string(), 1, "row 1 (\"x\")"},
        {"catalog set " + (dir.path / "missing.json").string(), 1, "cannot read"},
        {"catalog set " + (dir.path / "huge.json").string(), 1, "product y gives 1000001 coins"},
        {"catalog set " + (dir.path / "good.json").string(), 0, "revision 2"},
        {"catalog show", 0, "\"revision\":2"},
        {"purchases complete 0123", 1, "unknown purchase"},
        {"purchases refund txn-none", 1, "unknown transaction"},
        {"purchases list", 0, "client purchase id"},
        {"cloud show nobody", 1, "no account"},
        {"accounts", 0, "0 account"},
        {"telemetry", 0, "0 event"},
        {"launch rockets", 2, "unknown command"},
        {"accounts extra", 2, "no arguments"},
    };
    for (const Case& c : cases) {
        const ToolRun run = Tool(dir.path / "server", c.args);
        EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.out;
        EXPECT_NE(run.out.find(c.says), std::string::npos) << c.args << "\n" << run.out;
    }
    // The help names the most coins one grant may give.
    const ToolRun twice = Tool(dir.path / "server", "--server-dir x accounts");
    // Tool already puts --server-dir in front of the arguments, so the one in the arguments is the
    // second.
    EXPECT_EQ(twice.status, 2);
    EXPECT_NE(twice.out.find("--server-dir is given twice"), std::string::npos) << twice.out;
    // An empty path leaves --server-dir out: the help needs no server.
    const ToolRun help = Tool({}, "--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("at most 1000000 coins"), std::string::npos) << help.out;
    // A damaged database is refused with its own exit code and left as it is.
    std::filesystem::create_directories(dir.path / "broken");
    std::ofstream(dir.path / "broken" / "server.db") << "definitely not SQLite";
    const ToolRun run = Tool(dir.path / "broken", "accounts");
    EXPECT_EQ(run.status, 3);
    EXPECT_NE(run.out.find("damaged"), std::string::npos) << run.out;
    // Another program holds the write lock past the wait: a storage error naming the file, not a
    // refusal, and nothing added.
    {
        OstrelHost::SqliteDatabase other(dir.path / "server" / OstrelHost::ServerStore::DatabaseFileName, false);
        // BEGIN IMMEDIATE takes the write lock at once instead of at the first write, so the tool
        // is sure to meet it.
        other.Execute("BEGIN IMMEDIATE");
        const ToolRun locked = Tool(dir.path / "server", "codes add held --coins 5");
        EXPECT_EQ(locked.status, 3) << locked.out;
        EXPECT_NE(locked.out.find("storage error"), std::string::npos) << locked.out;
        EXPECT_NE(locked.out.find("server.db: database is locked"), std::string::npos) << locked.out;
        other.Execute("ROLLBACK");
    }
    // Codes are listed in upper case, so "held" would show up as HELD had the blocked command
    // stored it.
    EXPECT_EQ(Tool(dir.path / "server", "codes list").out.find("HELD"), std::string::npos);
}

// The tool cannot ask the devices what they credited, so it marks what lapsed and refunds nothing.
TEST(ServerToolTest, TheListMarksWhatTheWindowLetsLapseAndRefundsNothing) {
    TempDir dir;
    {
        // The inner scope closes this store before the tool opens the same file.
        OstrelHost::ServerStore store(dir.path);
        const auto account = store.CreateAccount("Late", 0);
        // Time 0 lies far behind the real clock the tool uses, so with a window of 1000 ms the
        // verified purchase has lapsed. The second purchase stays pending and is not counted,
        // which is why the tool reports exactly one.
        store.OpenPurchase(account.id, "fondant.coins.100", std::string(32, 'a'), std::string(32, 'd'), 0);
        store.VerifyPurchase(std::string(32, 'a'), 0);
        store.OpenPurchase(account.id, "fondant.coins.100", std::string(32, 'b'), std::string(32, 'd'), 0);
        store.SettlePurchase(std::string(32, 'b'), "pending", 0);
    }
    // The tool inherits this variable from the test process; it is removed right after the run so
    // that later commands and tests do not see it.
    setenv("OSTREL_HOST_CONFIG", R"({"refundWindowMs":1000})", 1);
    const ToolRun run = Tool(dir.path, "purchases list");
    unsetenv("OSTREL_HOST_CONFIG");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("1 unacknowledged purchase(s) past the refund window"), std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("lapsed"), std::string::npos) << run.out;
    {
        OstrelHost::ServerStore store(dir.path);
        // The stored state is read as well, because the printed list alone would not show whether
        // a refund was written.
        EXPECT_EQ(store.Purchases().front().state, "verified");
    }
    EXPECT_NE(run.out.find("pending"), std::string::npos) << "a pending purchase waits for the tool";
    const ToolRun complete = Tool(dir.path, "purchases complete " + std::string(32, 'b'));
    EXPECT_EQ(complete.status, 0) << complete.out;
    EXPECT_NE(complete.out.find("verified"), std::string::npos);
}

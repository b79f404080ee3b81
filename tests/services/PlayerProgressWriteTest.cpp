/*
 * Drives the progress store through a replaceable file system and checks what each outcome leaves
 * on disk and in memory. WriteTest binds an account whose saved file and in-memory state differ on
 * purpose. A test then installs a StepFault or ShortWrites object, commits, puts the real file
 * system back and compares the file's bytes, the state and the temporary file. A fault either
 * reports an error, after which memory must be unchanged, or kills a forked child, after which the
 * parent binds again and reads what survived. The fault objects are locals, so they must be
 * uninstalled before their scope ends.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ProgressFixture.h"
#include "core/Errors.h"
#include "engine/FileStepFault.h"

namespace {

using Document = PlayerProgress::Document;
using FileFaults::Step;
using FileFaults::StepFault;
using FileFaults::StepName;
using Lumo::FileSystemCalls;

// Comparing the file with this exact text, not with a parsed document, shows that a failed write
// left its bytes untouched.
const std::string Old = R"({"version":1,"walletSavedAt":1700000000000,"played":true,)"
                        R"("values":{"num_coins":40,"num_lives":2},"processed":{}})";

// Each call builds an equal document, so a test can commit one and compare the file with another.
// It starts from Old: 40 coins become 1040, the save time moves on by one, and num_lives stays 2.
Document NewDocument() {
    Document next = Document::parse(Old);
    next["values"]["num_coins"] = 1040;
    next["walletSavedAt"] = 1700000000001;
    next["processed"]["grant-1"] = "order-1";
    for (int level = 1; level <= 50; ++level) {
        next["values"]["level_score_" + std::to_string(level)] = level * 1000;
    }
    return next;
}

class WriteTest : public ProgressTest {
protected:
    // The order matters: the base class makes the data directory, the legacy claim keeps Bind from
    // writing, and the old file has to exist before Bind reads it.
    void SetUp() override {
        ProgressTest::SetUp();
        ClaimLegacy();
        WriteFile(ProgressFile("alice"), Old);
        PlayerProgress::Bind("alice");
        // The file says 2 lives and memory says 3. The store is therefore dirty, and a failed
        // commit that lost or reloaded the state would show.
        PlayerProgress::SetInt("num_lives", 3);  // in memory only
        file = ProgressFile("alice");
        tmp = file;
        // Appends to the file name itself; the / operator would have made a path below the file.
        tmp += ".tmp";
    }

    std::filesystem::path file;
    std::filesystem::path tmp;
};

// One way for a commit to fail: the step that breaks and the errno it breaks with.
struct FailureCase {
    Step step;
    int error;
};

class FailedWriteTest : public WriteTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailedWriteTest, LeavesTheOldFileAndTheStateAlone) {
    // A copy, since State() gives access to the live document, which a faulty rollback would
    // change along with the expectation.
    const Document before = *PlayerProgress::State();
    StepFault fault;
    fault.step = GetParam().step;
    fault.error = GetParam().error;
    PlayerProgress::SetFileSystem(&fault);
    // A permission error has its own exception type; the other errno values in the table surface
    // as IoError.
    if (GetParam().error == EACCES) {
        EXPECT_THROW(PlayerProgress::Commit(NewDocument()), Fondant::Core::AccessError);
    } else {
        EXPECT_THROW(PlayerProgress::Commit(NewDocument()), Fondant::Core::IoError);
    }
    PlayerProgress::SetFileSystem(nullptr);
    EXPECT_FALSE(fault.armed) << "the fault was reached";
    EXPECT_EQ(ReadFile(file), Old);
    EXPECT_FALSE(std::filesystem::exists(tmp)) << "no temporary file is left behind";
    EXPECT_EQ(*PlayerProgress::State(), before);
    // The third life has still not reached the disk, so the store must go on asking for a flush.
    EXPECT_TRUE(PlayerProgress::Dirty());

    // The same commit without the fault shows that the failure left nothing behind that blocks a
    // later write.
    PlayerProgress::Commit(NewDocument());
    EXPECT_EQ(ReadFile(file), NewDocument().dump()) << "the next write goes through";
}

INSTANTIATE_TEST_SUITE_P(Faults, FailedWriteTest,
                         ::testing::Values(FailureCase{Step::Open, ENOSPC}, FailureCase{Step::Open, EACCES},
                                           FailureCase{Step::Write, ENOSPC}, FailureCase{Step::Write, EIO},
                                           FailureCase{Step::Sync, EIO}, FailureCase{Step::Sync, ENOSPC},
                                           FailureCase{Step::Close, EIO}, FailureCase{Step::Rename, EIO},
                                           FailureCase{Step::Rename, ENOSPC}),
                         [](const ::testing::TestParamInfo<FailureCase>& info) {
                             // Test names may hold only letters, digits and underscores, so spaces
                             // in a step name are replaced. The errno is appended because a step
                             // can occur twice, as Open does with ENOSPC and EACCES, and names
                             // must be unique.
                             std::string name = StepName(info.param.step);
                             for (char& c : name) {
                                 c = c == ' ' ? '_' : c;
                             }
                             return name + "_" + std::to_string(info.param.error);
                         });

// The file is already replaced when the directory cannot be synced; the caller still hears of it
// (so a purchase is not acknowledged) and the state stays as it was.
TEST_F(WriteTest, FailedDirectorySyncIsReported) {
    const Document before = *PlayerProgress::State();
    // The second round commits over a file the first round already replaced, while memory still
    // holds the state from before both.
    for (const Step step : {Step::DirectoryOpen, Step::DirectorySync}) {
        StepFault fault;
        fault.step = step;
        PlayerProgress::SetFileSystem(&fault);
        EXPECT_THROW(PlayerProgress::Commit(NewDocument()), Fondant::Core::IoError) << StepName(step);
        PlayerProgress::SetFileSystem(nullptr);
        EXPECT_EQ(*PlayerProgress::State(), before);
        EXPECT_TRUE(PlayerProgress::Dirty());
    }
}

// A credit changes the document in place and writes the ledger from its kept text: whatever
// fails, the document, the file and that text stay one and the same.
TEST_F(WriteTest, ACreditIsWrittenWholeOrUndoneWhole) {
    // The last argument is the balance after the credit, not the amount: 40 coins become 140, a
    // credit of 100.
    PlayerProgress::CommitCredit("grant-1", "order-1", 140);
    EXPECT_EQ(ReadFile(file), PlayerProgress::State()->dump());
    EXPECT_EQ(PlayerProgress::GetInt("num_lives"), 3) << "the flush's change went with it";
    EXPECT_EQ(*PlayerProgress::FindCredit("grant-1"), "order-1");
    // A grant already in the ledger is refused even with the same order, so repeating a delivery
    // cannot add coins twice.
    EXPECT_THROW(PlayerProgress::CommitCredit("grant-1", "order-1", 240),
                 Fondant::Core::InvalidOperationError);

    const Document before = *PlayerProgress::State();
    // Only memory is compared in this loop, because a failed directory sync comes after the file
    // has been replaced. The credit edits the live document, so each failure has to take back both
    // the balance and the ledger entry.
    for (const Step step : {Step::Open, Step::Write, Step::Rename, Step::DirectorySync}) {
        StepFault fault;
        fault.step = step;
        PlayerProgress::SetFileSystem(&fault);
        EXPECT_THROW(PlayerProgress::CommitCredit("grant-2", "order-2", 240), Fondant::Core::IoError)
            << StepName(step);
        PlayerProgress::SetFileSystem(nullptr);
        EXPECT_EQ(*PlayerProgress::State(), before) << StepName(step);
        EXPECT_EQ(PlayerProgress::FindCredit("grant-2"), nullptr) << StepName(step);
    }
    // An entry that needs escaping, then a replaced document: the text follows each.
    PlayerProgress::CommitCredit("grant-\"2\"", "order-2", 240);
    EXPECT_EQ(ReadFile(file), PlayerProgress::State()->dump());
    EXPECT_EQ(PlayerProgress::Text(), PlayerProgress::State()->dump());
    // Commit replaces the whole document, ledger included, so the entry with the quotes must
    // vanish from lookup as well as from the kept text.
    PlayerProgress::Commit(NewDocument());
    EXPECT_EQ(PlayerProgress::FindCredit("grant-\"2\""), nullptr);
    PlayerProgress::CommitCredit("grant-3", "order-3", 1);
    EXPECT_EQ(ReadFile(file), PlayerProgress::State()->dump());
    // The two entries are grant-1, which NewDocument brings along, and grant-3.
    EXPECT_EQ(PlayerProgress::State()->at("processed").size(), 2u);
}

// A grant writes the level records from text kept since the last one and trusts the tallies a
// grant left: any other change in between (a value, a replaced document with broken tallies,
// a leftover temporary file) must still give the whole document's own text.
TEST_F(WriteTest, GrantsBetweenOtherChangesWriteTheWholeDocument) {
    // Compares both the file and the kept text with a fresh dump, so a stale piece of reused text
    // shows up at the step named by the argument.
    const auto fileIsTheDocument = [&](const char* after) {
        EXPECT_EQ(ReadFile(file), PlayerProgress::State()->dump()) << after;
        EXPECT_EQ(PlayerProgress::Text(), PlayerProgress::State()->dump()) << after;
    };
    PlayerProgress::CommitCredit("grant-1", "order-1", 140);
    fileIsTheDocument("a grant");
    PlayerProgress::CommitCredit("grant-2", "order-2", 150);
    fileIsTheDocument("a second grant");

    PlayerProgress::SetInt("level_score_7", 7000);  // a new record, before the coins' place
    PlayerProgress::CommitCredit("grant-3", "order-3", 160);
    fileIsTheDocument("a grant after a new record");
    PlayerProgress::SetInt("num_coins", 100);  // spent
    // Committing the current state is a plain flush: it writes what SetInt changed in memory.
    PlayerProgress::Commit(*PlayerProgress::State());
    fileIsTheDocument("a flush after spending");
    // The balance was 100 after spending, so this grant is worth 10. Working from the 160 of the
    // previous grant would give a wrong result.
    PlayerProgress::CommitCredit("grant-4", "order-4", 110);
    fileIsTheDocument("a grant after spending");
    EXPECT_EQ(PlayerProgress::GetInt("num_coins"), 110);

    StepFault fault;
    fault.step = Step::Write;
    PlayerProgress::SetFileSystem(&fault);
    EXPECT_THROW(PlayerProgress::CommitCredit("grant-5", "order-5", 210), Fondant::Core::IoError);
    PlayerProgress::SetFileSystem(nullptr);
    // The balance goes from 110 to 210, so the tally must read 100. If the failed attempt had left
    // its own tally behind, the repeat would bring it to 200.
    PlayerProgress::CommitCredit("grant-5", "order-5", 210);
    fileIsTheDocument("the failed grant again");
    EXPECT_EQ(PlayerProgress::State()->at("sync").at("grants").at("grant-5"), 100) << "its coins are tallied";

    Document replaced = NewDocument();
    // A string stands where the grants need an object, so the next credit cannot add to it and has
    // to build new tallies.
    replaced["sync"] = Document::object({{"grants", "not tallies"}});
    PlayerProgress::Commit(replaced);
    WriteFile(tmp, "left by a crash");
    PlayerProgress::CommitCredit("grant-7", "order-7", 1100);
    fileIsTheDocument("a grant after a replaced document");
    EXPECT_TRUE(PlayerProgress::State()->at("sync").at("grants").is_object()) << "the tallies were made anew";
    EXPECT_FALSE(std::filesystem::exists(tmp));
}

// The file is the library's own compact text of the document, whatever its members hold.
TEST_F(WriteTest, TheFileIsTheCompactTextOfTheDocumentByteForByte) {
    // Covers the cases where a writer could differ from the library: escapes, control bytes,
    // multi-byte characters, the ends of the 64-bit integer ranges, fractions and empty
    // containers. The length 13 in "controls" takes in the literal's closing zero byte, so that
    // text also holds a NUL.
    const std::vector<std::pair<std::string, Document>> members = {
        {"plain", "text"},
        {"quote\"d", "a \"b\" c\\d"},
        {"controls", std::string("tab\tline\n\x01\x1f\x7f", 13)},
        {"caf\xc3\xa9", "\xe6\x97\xa5\xe6\x9c\xac / slash"},
        {"numbers", Document::array({0, -1, INT64_MIN, INT64_MAX, UINT64_MAX, 1.5, -0.25, 1e300})},
        {"empty", Document::object({{"o", Document::object()}, {"a", Document::array()}, {"", ""}})},
        {"flags", Document::array({true, false, nullptr})},
    };
    for (const auto& [name, value] : members) {
        // Starting afresh each time keeps one member's text from hiding a mistake in the next.
        Document next = NewDocument();
        next[name] = value;
        PlayerProgress::Commit(next);
        EXPECT_EQ(ReadFile(file), next.dump()) << name;
        EXPECT_EQ(PlayerProgress::Text(), next.dump()) << name;
    }
    // Text that is not UTF-8 is refused before anything is written.
    const std::string before = ReadFile(file);
    Document broken = NewDocument();
    // The bytes FF and FE never occur in UTF-8, so the document can be built but not turned into
    // text.
    broken["bad"] = std::string("\xff\xfe");
    EXPECT_THROW(PlayerProgress::Commit(broken), Fondant::Core::JsonError);
    EXPECT_EQ(ReadFile(file), before);
}

// A point at which the child dies: just before the step when before is true, otherwise just after
// it.
struct CrashCase {
    Step step;
    bool before;
    bool newFile;  // what must be on disk afterwards
};

class CrashTest : public WriteTest, public ::testing::WithParamInterface<CrashCase> {};

// A child process commits and dies at one step; the file holds one whole document either way.
TEST_P(CrashTest, LeavesTheOldOrTheNewDocument) {
    const CrashCase& c = GetParam();
    // The child inherits a copy of the bound store, so its commit changes the shared file but not
    // the parent's memory.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        StepFault fault;
        fault.step = c.step;
        // SIGKILL cannot be caught, so no handler or destructor gets to tidy up, much as in a
        // sudden loss of the process.
        fault.kill = true;
        fault.before = c.before;
        PlayerProgress::SetFileSystem(&fault);
        try {
            // Both ways out of the child use _exit, which skips the fixture's teardown; that would
            // delete the directory the parent is about to inspect. Code 2 means the commit threw,
            // 3 that it finished alive, and either fails the signal check below.
            PlayerProgress::Commit(NewDocument());
        } catch (...) {
            ::_exit(2);
        }
        ::_exit(3);  // the step was never reached
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), SIGKILL);

    EXPECT_EQ(ReadFile(file), c.newFile ? NewDocument().dump() : Old);
    // The parent still holds the state from before the fork, so it has to unbind and bind again to
    // read what the child left. In the old-file cases num_lives is then 2, as the unsaved 3 is
    // dropped.
    PlayerProgress::Detach();
    PlayerProgress::Bind("alice");
    EXPECT_FALSE(PlayerProgress::NeedsRestore());
    EXPECT_EQ(*PlayerProgress::State(), c.newFile ? NewDocument() : Document::parse(Old));

    // A stale temporary file does not get in the way of the next write.
    Document later = NewDocument();
    // Makes this document differ from NewDocument, so the write is visible even where the child
    // had already put the new file in place.
    later["values"]["num_lives"] = 4;
    PlayerProgress::Commit(later);
    EXPECT_EQ(ReadFile(file), later.dump());
    EXPECT_FALSE(std::filesystem::exists(tmp));
}

// The rename is the turning point: a death before it leaves the old document, a death after it the
// new one.
INSTANTIATE_TEST_SUITE_P(
    Steps, CrashTest,
    ::testing::Values(CrashCase{Step::Open, false, false}, CrashCase{Step::Write, false, false},
                      CrashCase{Step::Sync, true, false}, CrashCase{Step::Sync, false, false},
                      CrashCase{Step::Close, false, false}, CrashCase{Step::Rename, true, false},
                      CrashCase{Step::Rename, false, true}, CrashCase{Step::DirectorySync, false, true}),
    [](const ::testing::TestParamInfo<CrashCase>& info) {
        // The prefix keeps the two Sync cases and the two Rename cases apart, as test names must
        // be unique.
        std::string name = std::string(info.param.before ? "before_" : "after_") + StepName(info.param.step);
        for (char& c : name) {
            c = c == ' ' ? '_' : c;
        }
        return name;
    });

// The system may take fewer bytes than offered; the file must still be whole.
class ShortWrites : public FileSystemCalls {
public:
    // Successful and interrupted calls alternate, beginning with a success. A text of 20 bytes
    // goes 7, EINTR, 7, EINTR, 6, so the caller must advance by the returned count and repeat the
    // call on EINTR.
    ssize_t Write(int fd, const void* data, size_t size) override {
        if (interrupt) {
            interrupt = false;
            errno = EINTR;
            return -1;
        }
        interrupt = true;
        return FileSystemCalls::Write(fd, data, size < 7 ? size : 7);
    }

private:
    bool interrupt = false;
};

TEST_F(WriteTest, ShortAndInterruptedWritesStillWriteEverything) {
    ShortWrites writes;
    PlayerProgress::SetFileSystem(&writes);
    // The fifty level records alone exceed a thousand bytes, so at seven bytes a call this takes
    // well over a hundred writes.
    PlayerProgress::Commit(NewDocument());
    PlayerProgress::SetFileSystem(nullptr);
    EXPECT_EQ(ReadFile(file), NewDocument().dump());
}

TEST_F(WriteTest, WriteCreatesOrReplacesAnyOwnedFile) {
    const auto order = PlayerProgress::DirectoryPath() / "order-0123456789abcdef0123456789abcdef.json";
    auto orderTmp = order;
    orderTmp += ".tmp";
    // If the temporary file were reused without being emptied, the tail of these 4096 bytes would
    // follow the record.
    WriteFile(orderTmp, std::string(4096, 'x'));  // stale and longer than the record
    const Document record = Document::parse(R"({"owner":"alice","coins":100,"note":"ünïcödé"})");
    PlayerProgress::Write(order, record);
    // The literal also fixes the form: members keep their order and non-ASCII letters stay as
    // UTF-8 instead of becoming escapes.
    EXPECT_EQ(ReadFile(order), R"({"owner":"alice","coins":100,"note":"ünïcödé"})");
    EXPECT_FALSE(std::filesystem::exists(orderTmp));

    Document invalid = record;
    invalid["note"] = std::string("\xff\xfe");
    // A document that cannot be written is the services' one storage kind, naming the file.
    try {
        // Caught by hand because the exception's contents are checked too. Commit is expected to
        // raise JsonError for the same kind of text, while Write reports a StorageError with the
        // path.
        PlayerProgress::Write(order, invalid);
        ADD_FAILURE() << "a text that is not UTF-8 was written";
    } catch (const Fondant::Core::StorageError& error) {
        EXPECT_EQ(error.File(), order);
        EXPECT_NE(std::string(error.what()).find(order.string()), std::string::npos) << error.what();
    }
    EXPECT_EQ(ReadFile(order), record.dump());
}

}  // namespace

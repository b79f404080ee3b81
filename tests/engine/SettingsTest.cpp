// The settings store on a failing disk, and values it cannot write or read as they are.
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "EngineFixture.h"
#include "FileStepFault.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Settings.h"

namespace fs = std::filesystem;
using FileFaults::Step;
using FileFaults::StepFault;
using FileFaults::StepName;

namespace {

// Names the settings file and the temporary file beside it that a save goes through. The store
// itself is static, so tests change it through Settings and use Reload to see what the disk really
// holds.
class SettingsTest : public EngineTest {
protected:
    void SetUp() override {
        // The base goes first because the paths below are built from its dataDir.
        EngineTest::SetUp();
        file = dataDir / "settings.json";
        tmp = file;
        tmp += ".tmp";
    }
    void TearDown() override {
        // A null pointer brings back the real file calls. Tests install objects from their own
        // stack, and one that ends early at an ASSERT would otherwise leave the store pointing at
        // a dead object.
        Lumo::Settings::SetFileSystem(nullptr);
        EngineTest::TearDown();
    }

    // Reads in binary so that files compare byte for byte. A missing file gives an empty string.
    static std::string ReadFile(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The unnamed stream closes at the end of its statement, so the text is on disk before Reload
    // makes the store read it.
    void WriteFile(const std::string& text) const {
        std::ofstream(file, std::ios::binary) << text;
        Lumo::Settings::Reload();
    }

    // A store saved once, then changed in memory.
    void SaveOldThenChange() {
        // Afterwards the disk holds 40 coins and the name, while memory holds 1040 coins, the same
        // name and sound 0. The bytes on disk are kept in old for comparison.
        Lumo::Settings::SetInt("num_coins", 40);
        Lumo::Settings::SetString("name", "Ada");
        ASSERT_TRUE(Lumo::Settings::Save());
        old = ReadFile(file);
        Lumo::Settings::SetInt("num_coins", 1040);
        Lumo::Settings::SetInt("sound", 0);
    }
    static void ExpectChangedValues(const std::string& context) {
        EXPECT_EQ(Lumo::Settings::GetInt("num_coins"), 1040) << context;
        // The default of 1 differs from the stored 0, so a lost key cannot pass as the right
        // value.
        EXPECT_EQ(Lumo::Settings::GetInt("sound", 1), 0) << context;
        EXPECT_EQ(Lumo::Settings::GetString("name"), "Ada") << context;
    }

    fs::path file;
    fs::path tmp;
    std::string old;
};

// A step of the save to break, the errno it fails with, and a part of the message expected in the
// log.
struct FailureCase {
    Step step;
    int error;
    const char* logged;
};

// GoogleTest finds this by its name and prints the step and error text for a failing case instead
// of raw bytes.
void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << StepName(c.step) << " " << std::strerror(c.error);
}

class FailedSettingsSave : public SettingsTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(FailedSettingsSave, ReturnsFalseLogsAndLeavesTheOldFileWhole) {
    SaveOldThenChange();
    StepFault fault;
    fault.step = GetParam().step;
    fault.error = GetParam().error;
    // Installed after the helper's good save, so the fault strikes the save under test and not the
    // one that wrote the old file.
    Lumo::Settings::SetFileSystem(&fault);
    Lumo::LogCapture log;
    EXPECT_FALSE(Lumo::Settings::Save());
    Lumo::Settings::SetFileSystem(nullptr);
    // The fault disarms itself when it strikes. If it were still armed, the save would have failed
    // for some other reason.
    EXPECT_FALSE(fault.armed) << "the fault was reached";
    EXPECT_TRUE(log.Contains(Lumo::LogLevel::Error, GetParam().logged)) << "log names the failed step";
    EXPECT_TRUE(log.Contains(Lumo::LogLevel::Error, std::strerror(GetParam().error)));
    // Nothing may touch the real file before the replace step, so a failure up to and including
    // that step leaves the same bytes.
    EXPECT_EQ(ReadFile(file), old);
    EXPECT_FALSE(fs::exists(tmp)) << "no temporary file is left behind";
    ExpectChangedValues("the values in memory stay");

    EXPECT_TRUE(Lumo::Settings::Save()) << "the next save goes through";
    // Reload drops the values in memory, so the checks after it see what the second save wrote.
    Lumo::Settings::Reload();
    ExpectChangedValues("after a restart");
}

// The steps come in the order a save takes them, from creating the temporary file to replacing the
// old one. The directory steps come after the replacement, where the old file is gone, and so have
// their own test below.
INSTANTIATE_TEST_SUITE_P(Faults, FailedSettingsSave,
                         ::testing::Values(FailureCase{Step::Open, ENOSPC, "Unable to create"},
                                           FailureCase{Step::Open, EACCES, "Unable to create"},
                                           FailureCase{Step::Write, ENOSPC, "Unable to write"},
                                           FailureCase{Step::Write, EIO, "Unable to write"},
                                           FailureCase{Step::Sync, EIO, "Unable to flush"},
                                           FailureCase{Step::Close, EIO, "Unable to close"},
                                           FailureCase{Step::Rename, EIO, "Unable to replace"},
                                           FailureCase{Step::Rename, ENOSPC, "Unable to replace"}),
                         [](const ::testing::TestParamInfo<FailureCase>& info) {
                             // Test names must be unique, and the error number tells two cases of
                             // the same step apart.
                             return std::string(StepName(info.param.step)) + "_" +
                                    std::to_string(info.param.error);
                         });

// The file is already replaced when the directory cannot be synced: it is whole and new, but
// not known to be on the device, so the caller still hears of it.
TEST_F(SettingsTest, AFailedDirectorySyncIsReportedAndTheNewFileIsWhole) {
    for (const Step step : {Step::DirectoryOpen, Step::DirectorySync}) {
        // Each round puts 40 coins back on disk, so the 1040 read after the reload must come from
        // this round's failed save.
        SaveOldThenChange();
        StepFault fault;
        fault.step = step;
        Lumo::Settings::SetFileSystem(&fault);
        Lumo::LogCapture log;
        EXPECT_FALSE(Lumo::Settings::Save()) << StepName(step);
        Lumo::Settings::SetFileSystem(nullptr);
        EXPECT_FALSE(fault.armed) << StepName(step);
        EXPECT_TRUE(log.Contains(Lumo::LogLevel::Error, "directory")) << StepName(step);
        Lumo::Settings::Reload();
        ExpectChangedValues(StepName(step));
    }
}

TEST_F(SettingsTest, ShortAndInterruptedWritesStillWriteEverything) {
    // Lets calls take turns: the first writes at most three bytes, the second fails with EINTR,
    // and so on. Ten bytes go out as 3, 3, 3 and 1 with an interruption between each, so the
    // caller must both retry and carry on from where the last write ended.
    class ShortWrites : public Lumo::FileSystemCalls {
    public:
        ssize_t Write(int fd, const void* data, size_t size) override {
            interrupt = !interrupt;
            if (!interrupt) {
                errno = EINTR;
                return -1;
            }
            return FileSystemCalls::Write(fd, data, size < 3 ? size : 3);
        }

    private:
        bool interrupt = false;
    } writes;
    SaveOldThenChange();
    Lumo::Settings::SetFileSystem(&writes);
    EXPECT_TRUE(Lumo::Settings::Save());
    Lumo::Settings::SetFileSystem(nullptr);
    Lumo::Settings::Reload();
    ExpectChangedValues("after a restart");
}

// Text that is not UTF-8 has no JSON form. It must not cost the other settings their save, now
// or at any later save, and the file keeps what it last held for that key.
TEST_F(SettingsTest, AValueThatIsNotUtf8KeepsItsSavedValueAndTheRestIsSaved) {
    SaveOldThenChange();
    // The bytes 0xFF and 0xFE never occur in UTF-8. This key has a good value on disk, while the
    // one below has none.
    Lumo::Settings::SetString("name", "A\xff\xfe");
    Lumo::Settings::SetString("new\xc3", "x");  // a key cut inside a character
    Lumo::LogCapture log;
    EXPECT_FALSE(Lumo::Settings::Save()) << "not everything is on disk";
    EXPECT_TRUE(log.Contains(Lumo::LogLevel::Error, "\"name\" is not valid UTF-8"));
    // The broken byte of the key is written out as the four characters \xc3, which keeps the log
    // line itself valid text.
    EXPECT_TRUE(log.Contains(Lumo::LogLevel::Error, "\"new\\xc3\" is not valid UTF-8"));
    EXPECT_EQ(Lumo::Settings::GetString("name"), "A\xff\xfe") << "memory keeps what was set";

    Lumo::Settings::SetInt("music", 0);
    // Memory still holds the two bad entries, so this save reports failure again although it
    // writes the new music value.
    EXPECT_FALSE(Lumo::Settings::Save());
    Lumo::Settings::Reload();
    EXPECT_EQ(Lumo::Settings::GetInt("num_coins"), 1040);
    EXPECT_EQ(Lumo::Settings::GetInt("sound", 1), 0);
    EXPECT_EQ(Lumo::Settings::GetInt("music", 1), 0) << "a later save still goes through";
    EXPECT_EQ(Lumo::Settings::GetString("name"), "Ada") << "the last value that could be saved";
    // The bad key never had a saved value to fall back on, so it is absent after the reload.
    EXPECT_FALSE(Lumo::Settings::HasKey("new\xc3"));

    Lumo::Settings::SetString("name", "Zoë");
    // The reload has dropped the bad entries from memory and the new name is valid, so the save is
    // complete again.
    EXPECT_TRUE(Lumo::Settings::Save());
}

TEST_F(SettingsTest, IntegersOutsideThirtyTwoBitsReadAsTheDefault) {
    // 4294967301 is 2^32 + 5 and would turn into 5 if it were cut to 32 bits. The other bad values
    // lie just past each limit or at the top of the unsigned 64-bit range.
    WriteFile(R"({"wrapsToFive":4294967301,"belowMin":-2147483649,"aboveMax":2147483648,)"
              R"("unsignedTop":18446744073709551615,"max":2147483647,"min":-2147483648})");
    struct Case {
        const char* key;
        int expected;
    };
    // The lowest int is written as -2147483647 - 1 because 2147483648 on its own does not fit an
    // int.
    for (const Case c : {Case{"wrapsToFive", -7}, Case{"belowMin", -7}, Case{"aboveMax", -7},
                         Case{"unsignedTop", -7}, Case{"max", 2147483647}, Case{"min", -2147483647 - 1}}) {
        EXPECT_EQ(Lumo::Settings::GetInt(c.key, -7), c.expected) << c.key;
        // The key counts as present even when its number cannot be read as an int.
        EXPECT_TRUE(Lumo::Settings::HasKey(c.key)) << c.key;
    }
}

// The store is kept between reads and follows the data path: another folder's file is read
// once the path moves there, and setting the same path again keeps what is not yet saved.
TEST_F(SettingsTest, TheStoreFollowsAMoveOfTheDataPath) {
    WriteFile(R"({"level":3})");
    const fs::path other = dataDir / "other";
    fs::create_directories(other);
    std::ofstream(other / "settings.json", std::ios::binary) << R"({"level":9})";

    EXPECT_EQ(Lumo::Settings::GetInt("level"), 3);
    Lumo::Settings::SetInt("coins", 5);  // in memory only
    // The path is the same as before, so the store must not be read again: that would lose the
    // unsaved coins.
    Lumo::Paths::SetPersistentDataPath(dataDir);
    EXPECT_EQ(Lumo::Settings::GetInt("coins"), 5);

    Lumo::Paths::SetPersistentDataPath(other);
    EXPECT_EQ(Lumo::Settings::GetInt("level"), 9);
    // Unsaved values belong to the folder they were set in and do not move along to the next one.
    EXPECT_FALSE(Lumo::Settings::HasKey("coins"));

    Lumo::Paths::SetPersistentDataPath(dataDir);
    EXPECT_EQ(Lumo::Settings::GetInt("level"), 3);
}

}  // namespace

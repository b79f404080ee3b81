/*
 * Tests what the engine reads from and writes to disk: resources, streaming assets, settings and
 * private directories, plus the log capture the other tests rely on. Each engine test works on
 * real files under its own dataDir, and the asset tests also redirect the global assets path
 * there. Failures are checked twice, through the returned value and, where it matters, through the
 * message that was logged. Settings tests rebuild host over the same directory to imitate a
 * restart.
 */
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <fstream>

#include "EngineFixture.h"
#include "engine/FileIo.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Resources.h"
#include "engine/Routine.h"
#include "engine/Settings.h"

namespace fs = std::filesystem;

namespace {

// The stream is a temporary, so it is flushed and closed when the statement ends and the text is
// complete before the caller goes on. An existing file is truncated.
void WriteFile(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

// Points the assets at a folder of the test's own.
class AssetsTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // The assets path is set through a static call and outlasts the engine, so the old value
        // is kept for TearDown. The base SetUp has to run first because it fills dataDir.
        previous = Lumo::Paths::AssetsPath();
        assets = dataDir / "assets";
        Lumo::Paths::SetAssetsPath(assets);
    }
    void TearDown() override {
        Lumo::Paths::SetAssetsPath(previous);
        EngineTest::TearDown();
    }
    fs::path previous, assets;
};

}  // namespace

TEST_F(AssetsTest, ResourcesLoadByPathWithoutExtensionAndList) {
    WriteFile(assets / "Resources/Levels/12.json", R"({"id":12})");
    WriteFile(assets / "Resources/Levels/3.json", "{}");
    WriteFile(assets / "Resources/Notes/readme.txt", "hello");
    EXPECT_EQ(Lumo::Resources::LoadText("Levels/12"), R"({"id":12})");
    EXPECT_EQ(Lumo::Resources::LoadText("Notes/readme"), "hello");
    // Names come back without their extension and in text order, not numeric order: "12" sorts
    // before "3".
    EXPECT_EQ(Lumo::Resources::List("Levels"), (std::vector<std::string>{"12", "3"}));

    Lumo::LogCapture log;
    EXPECT_FALSE(Lumo::Resources::LoadText("Levels/99").has_value());
    EXPECT_TRUE(log.Contains(Lumo::LogLevel::Warning, "Levels/99"));
    // A path may not climb out of the resources folder.
    WriteFile(assets / "secret.json", "{}");
    EXPECT_FALSE(Lumo::Resources::LoadText("../secret").has_value());
}

// A file read before comes from memory until it changes: a rewrite of the same size, a
// replacement by rename and a removal are all seen at the next read.
TEST_F(AssetsTest, AKeptResourceFollowsEveryChangeOfItsFile) {
    const fs::path file = assets / "Resources/Levels/5.json";
    // Dating the file an hour back guarantees that a later plain rewrite gets a different time,
    // however coarse the file system's clock is.
    const auto writtenLongAgo = [&file](const std::string& text) {
        WriteFile(file, text);
        fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(1));
    };
    writtenLongAgo(R"({"id":5})");
    EXPECT_EQ(Lumo::Resources::LoadText("Levels/5"), R"({"id":5})");
    EXPECT_EQ(Lumo::Resources::LoadText("Levels/5"), R"({"id":5})");  // kept

    WriteFile(file, R"({"id":6})");  // the same size, written now
    EXPECT_EQ(Lumo::Resources::LoadText("Levels/5"), R"({"id":6})");

    writtenLongAgo(R"({"id":7})");
    EXPECT_EQ(Lumo::Resources::LoadText("Levels/5"), R"({"id":7})");
    const fs::path replacement = assets / "Resources/Levels/5.new";
    WriteFile(replacement, R"({"id":8})");
    // With time and size both copied, a check of those two alone would still return the old id 7.
    fs::last_write_time(replacement, fs::last_write_time(file));
    fs::rename(replacement, file);  // another file under the name, with the same time and size
    EXPECT_EQ(Lumo::Resources::LoadText("Levels/5"), R"({"id":8})");

    fs::remove(file);
    Lumo::LogCapture log;
    EXPECT_FALSE(Lumo::Resources::LoadText("Levels/5").has_value());
}

TEST_F(AssetsTest, StreamingAssetsArriveAsynchronouslyOrTimeOut) {
    WriteFile(assets / "StreamingAssets/config/sdk.json", R"({"a":1})");
    auto request = Lumo::WebRequest::Get("config/sdk.json", 5);
    EXPECT_FALSE(request->IsDone());  // the answer comes on a later frame
    EXPECT_TRUE(host->RunUntil([&] { return request->IsDone(); }, 5));
    EXPECT_TRUE(request->Succeeded());
    EXPECT_EQ(request->Text(), R"({"a":1})");

    // A missing file is also reported through the request: it becomes done without success, and
    // its error names the file.
    auto missing = Lumo::WebRequest::Get("config/none.json", 5);
    EXPECT_TRUE(host->RunUntil([&] { return missing->IsDone(); }, 5));
    EXPECT_FALSE(missing->Succeeded());
    EXPECT_NE(missing->Error().find("none.json"), std::string::npos);

    // The answer would take 10 seconds, longer than both the 0.5 second timeout and the 5 second
    // limit of RunUntil, so only the timeout can finish this request in time.
    Lumo::WebRequest::SetArtificialDelay(10);
    auto slow = Lumo::WebRequest::Get("config/sdk.json", 0.5f);
    EXPECT_TRUE(host->RunUntil([&] { return slow->IsDone(); }, 5));
    // The delay is a static setting, so it is put back before the last check and cannot slow later
    // tests.
    Lumo::WebRequest::SetArtificialDelay(0);
    EXPECT_FALSE(slow->Succeeded());
}

TEST_F(EngineTest, PersistentDataPathFollowsTheOverride) {
    EXPECT_EQ(Lumo::Paths::PersistentDataPath(), dataDir);
}

TEST_F(EngineTest, SettingsSurviveARestart) {
    Lumo::Settings::SetInt("num_coins", 250);
    Lumo::Settings::SetString("name", "Ada");
    // Set and deleted before the save, so the key must be absent after the reload and GetInt must
    // return the caller's default, -1.
    Lumo::Settings::SetInt("gone", 1);
    Lumo::Settings::DeleteKey("gone");
    ASSERT_TRUE(Lumo::Settings::Save());
    // Assigning the new engine directly would construct it while the old one still lives; the
    // reset keeps the two from overlapping.
    host.reset();  // the engine goes, as at quit
    host = std::make_unique<Lumo::HeadlessEngine>(dataDir);
    EXPECT_EQ(Lumo::Settings::GetInt("num_coins"), 250);
    EXPECT_EQ(Lumo::Settings::GetString("name"), "Ada");
    EXPECT_FALSE(Lumo::Settings::HasKey("gone"));
    EXPECT_EQ(Lumo::Settings::GetInt("gone", -1), -1);
    // No temporary file is left beside the store.
    for (const auto& entry : fs::directory_iterator(dataDir)) {
        EXPECT_EQ(entry.path().extension() == ".tmp", false) << entry.path();
    }
}

TEST_F(EngineTest, AStoreWriteIsTheOwnersAloneAndFollowsNoPlantedLink) {
    // Someone who can write into the data directory plants the temporary file's name as a link.
    const fs::path victim = dataDir / "victim.txt";
    WriteFile(victim, "keep me");
    fs::create_symlink(victim, dataDir / "settings.json.tmp");
    // The umask belongs to the whole process. It is restored before the ASSERT below, which leaves
    // the test at once when it fails.
    const mode_t before = ::umask(0);  // the widest umask must not widen the files either

    Lumo::Settings::SetInt("num_coins", 7);
    const bool saved = Lumo::Settings::Save();
    ::umask(before);
    ASSERT_TRUE(saved);

    std::ifstream in(victim, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}), "keep me");
    // symlink_status looks at the link itself; plain exists would follow it and answer for the
    // target.
    EXPECT_FALSE(fs::exists(fs::symlink_status(dataDir / "settings.json.tmp")));
    const fs::file_status stored = fs::symlink_status(dataDir / "settings.json");
    EXPECT_EQ(stored.type(), fs::file_type::regular);
    // Exactly mode 0600, even though the umask masked nothing.
    EXPECT_EQ(stored.permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(EngineTest, PrivateDirectoriesAreMadeAndTightenedToTheOwner) {
    const mode_t before = ::umask(0);
    const fs::path made = dataDir / "a" / "b";
    // The result is empty on success and holds the error otherwise, hence the ASSERT_FALSE.
    const auto failure = Lumo::MakePrivateDirectories(made);
    ::umask(before);
    ASSERT_FALSE(failure) << failure->Message();
    for (const fs::path& dir : {dataDir / "a", made}) {
        EXPECT_EQ(fs::status(dir).permissions(), fs::perms::owner_all) << dir;
    }
    // Mode 0741 on a directory that already exists; the second call must bring it back to 0700.
    fs::permissions(made, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_exec);
    ASSERT_FALSE(Lumo::MakePrivateDirectories(made));
    EXPECT_EQ(fs::status(made).permissions(), fs::perms::owner_all) << "an existing one is tightened";

    WriteFile(dataDir / "plain", "x");
    const auto notADirectory = Lumo::MakePrivateDirectories(dataDir / "plain");
    ASSERT_TRUE(notADirectory);
    EXPECT_NE(notADirectory->Message().find("plain"), std::string::npos);
}

TEST_F(EngineTest, ACorruptSettingsFileIsMovedAsideAndTheStoreStartsEmpty) {
    // The second text needs its explicit length of 23: 17 bytes of whole object, the NUL, then 5
    // more bytes. Built from the literal alone, the string would end at the NUL.
    const std::string damaged[] = {
        "{\"num_coins\": 12,",  // cut off mid-write
        // Whole up to a NUL: the parser alone would stop there and take what came before.
        std::string("{\"num_coins\": 12}\0{\"x\":", 23),
    };
    for (const std::string& text : damaged) {
        host.reset();
        // Clears the copy set aside in the previous round, so that the count below is exactly one
        // per damaged text.
        for (const auto& entry : fs::directory_iterator(dataDir)) {
            fs::remove(entry.path());
        }
        WriteFile(dataDir / "settings.json", text);
        // Installed before the engine is built, so that messages logged while it starts are
        // caught.
        Lumo::LogCapture log;
        host = std::make_unique<Lumo::HeadlessEngine>(dataDir);
        EXPECT_FALSE(Lumo::Settings::HasKey("num_coins"));
        EXPECT_TRUE(log.Contains("settings.json"));
        int kept = 0;
        for (const auto& entry : fs::directory_iterator(dataDir)) {
            // rfind with position 0 can match only at the start, which makes this a prefix test;
            // the rest of the name is left open.
            if (entry.path().filename().string().rfind("settings.json.corrupt-", 0) == 0) {
                ++kept;
                std::ifstream in(entry.path(), std::ios::binary);
                std::string stored((std::istreambuf_iterator<char>(in)), {});
                EXPECT_EQ(stored, text);
            }
        }
        EXPECT_EQ(kept, 1);
        // After the damaged file has been moved away, the store must still accept values and save
        // them.
        Lumo::Settings::SetInt("num_coins", 5);
        EXPECT_TRUE(Lumo::Settings::Save());
    }
}

TEST(Log, CaptureSeesEveryLevelAndRestoresThePreviousSink) {
    std::vector<std::string> outer;
    // SetSink returns the sink it replaces. This one holds a reference to outer, so it must be
    // taken out again before the test returns.
    auto previous = Lumo::Log::SetSink([&](Lumo::LogLevel, const std::string& m) { outer.push_back(m); });
    {
        Lumo::LogCapture capture;
        Lumo::Log::Info("one");
        Lumo::Log::Warning("two");
        Lumo::Log::Error("three");
        EXPECT_EQ(capture.Count(Lumo::LogLevel::Info), 1u);
        EXPECT_TRUE(capture.Contains(Lumo::LogLevel::Error, "three"));
        EXPECT_FALSE(capture.Contains(Lumo::LogLevel::Error, "two"));
    }
    Lumo::Log::Info("after");
    Lumo::Log::SetSink(previous);
    // The three messages sent during the capture never reached this sink; only the one logged
    // after the capture ended did.
    EXPECT_EQ(outer, (std::vector<std::string>{"after"}));
}

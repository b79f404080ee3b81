#include <algorithm>

#include "EngineFixture.h"
#include "engine/Log.h"
#include "engine/Scene.h"

using Lumo::Object;
using Lumo::SceneManager;

class SceneTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        SceneManager::Register("One", [] { Object::Create("one-thing"); });
        SceneManager::Register("Two", [] { Object::Create("two-thing"); });
    }
    void TearDown() override {
        SceneManager::ClearRegistry();
        EngineTest::TearDown();
    }
};

TEST_F(SceneTest, LoadingASceneReplacesItsObjectsButKeepsPersistentOnes) {
    ASSERT_TRUE(SceneManager::LoadSceneNow("One"));
    auto* keeper = Object::Create("keeper");
    Object::Create("keeper-child", keeper);
    Object::DontDestroyOnLoad(keeper);
    keeper->AddComponent<Recorder>(&events, "keeper");
    host->Step();

    ASSERT_TRUE(SceneManager::LoadScene("Two"));
    EXPECT_NE(Object::Find("one-thing"), nullptr);  // the load waits for the end of the frame
    host->Step();
    EXPECT_EQ(SceneManager::ActiveScene(), "Two");
    EXPECT_EQ(Object::Find("one-thing"), nullptr);
    EXPECT_NE(Object::Find("two-thing"), nullptr);
    EXPECT_NE(Object::Find("keeper"), nullptr);
    EXPECT_NE(keeper->FindChild("keeper-child"), nullptr);
    EXPECT_EQ(std::count(events.begin(), events.end(), "keeper.destroy"), 0);
}

// A load finds the scene's roots as they are now: one taken out from under a kept object goes
// with the scene, one put under a kept object stays, and one freed on its own is not looked at.
TEST_F(SceneTest, ALoadGoesByTheRootsAsTheyAreNow) {
    ASSERT_TRUE(SceneManager::LoadSceneNow("One"));
    auto* keeper = Object::Create("keeper");
    Object::DontDestroyOnLoad(keeper);
    auto* leaving = Object::Create("leaving", keeper);
    auto* staying = Object::Create("staying");
    auto* gone = Object::Create("gone");
    leaving->SetParent(nullptr);
    staying->SetParent(keeper);
    Object::Destroy(gone);
    host->Step();

    ASSERT_TRUE(SceneManager::LoadSceneNow("Two"));
    EXPECT_EQ(Object::Find("leaving"), nullptr);
    EXPECT_EQ(Object::Find("one-thing"), nullptr);
    EXPECT_NE(Object::Find("staying"), nullptr);
    EXPECT_NE(Object::Find("keeper"), nullptr);
    EXPECT_NE(Object::Find("two-thing"), nullptr);
}

TEST_F(SceneTest, AnUnknownSceneIsAnErrorThatChangesNothing) {
    ASSERT_TRUE(SceneManager::LoadSceneNow("One"));
    Lumo::LogCapture log;
    EXPECT_FALSE(SceneManager::LoadScene("Nowhere"));
    host->Step();
    EXPECT_TRUE(log.Contains(Lumo::LogLevel::Error, "Nowhere"));
    EXPECT_EQ(SceneManager::ActiveScene(), "One");
    EXPECT_NE(Object::Find("one-thing"), nullptr);
}

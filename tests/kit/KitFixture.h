#pragma once

// The kit's real scenes (home, level map, gameplay) on the headless engine with the shipped
// levels and configuration, driven by pointer taps on their buttons.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/CoinsSystem.h"
#include "common/LivesSystem.h"
#include "common/PuzzleMatchManager.h"
#include "engine/Audio.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "engine/Testing.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "popups/Popup.h"
#include "scenes/KitNavigation.h"
#include "scenes/KitScenes.h"
#include "services/PlayerProgress.h"

class KitFixture : public ::testing::Test {
protected:
    using Navigation = Fondant::Game::Scenes::KitNavigation;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        dataDir =
            std::filesystem::temp_directory_path() / (std::string("fondant-kit-") + info->test_suite_name() +
                                                      "-" + info->name() + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dataDir);
        std::filesystem::create_directories(dataDir);
        host = std::make_unique<Lumo::HeadlessEngine>(dataDir);
        Lumo::Screen::SetSize(1080, 1920);
        Fondant::Game::Scenes::RegisterKitScenes(0);
    }

    void TearDown() override {
        host.reset();
        std::filesystem::remove_all(dataDir);
    }

    // Loads a scene now and lets its components start.
    void Load(const char* scene) {
        ASSERT_TRUE(Lumo::SceneManager::LoadSceneNow(scene));
        host->Step(2);
        manager = Fondant::Game::Common::PuzzleMatchManager::instance;
        ASSERT_NE(manager, nullptr);
    }

    static std::string Active() { return Lumo::SceneManager::ActiveScene(); }

    // The object at a path of names from a root object ("HomeCanvas/Play"); each name after
    // the first is looked for among the descendants, so layout containers need not be named.
    static Lumo::Object* At(const std::string& path) {
        Lumo::Object* object = nullptr;
        size_t start = 0;
        while (start <= path.size()) {
            const size_t slash = path.find('/', start);
            const std::string name =
                path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            object = object ? Descendant(object, name) : Lumo::Object::Find(name);
            if (!object || slash == std::string::npos) {
                break;
            }
            start = slash + 1;
        }
        return object;
    }
    // The first descendant with that name, nearest first.
    static Lumo::Object* Descendant(Lumo::Object* root, const std::string& name) {
        std::vector<Lumo::Object*> level{root};
        while (!level.empty()) {
            std::vector<Lumo::Object*> next;
            for (Lumo::Object* object : level) {
                for (Lumo::Object* child : object->Children()) {
                    if (child->Name() == name && !child->IsDestroyed()) {
                        return child;
                    }
                    next.push_back(child);
                }
            }
            level = std::move(next);
        }
        return nullptr;
    }

    // Presses and releases at the middle of a control, one frame each, then lets a scene load
    // that the tap asked for.
    void Tap(const std::string& path) {
        Lumo::Object* control = At(path);
        ASSERT_NE(control, nullptr) << path;
        TapObject(control);
    }
    // A button on the panel of an open popup.
    void TapInPopup(const std::string& popupName, const std::string& button) {
        Lumo::Object* popup = Popup(popupName);
        ASSERT_NE(popup, nullptr) << popupName;
        Lumo::Object* control = Descendant(popup, button);
        ASSERT_NE(control, nullptr) << button;
        TapObject(control);
    }
    void TapObject(Lumo::Object* control) {
        const Lumo::Vec2 centre = control->GetComponent<Lumo::UI::RectTransform>()->ScreenRect().Center();
        host->PointerDown(centre);
        host->Step();
        host->PointerUp(centre);
        host->Step(2);
    }

    static std::string TextAt(const std::string& path) {
        Lumo::Object* object = At(path);
        auto* text = object ? object->GetComponent<Lumo::UI::Text>() : nullptr;
        return text ? text->text : "<missing " + path + ">";
    }

    // The open popup with this object name, or null.
    static Lumo::Object* Popup(const std::string& name) {
        for (auto* popup : Lumo::Object::FindObjectsOfType<Fondant::Game::Popups::Popup>()) {
            if (popup->GetObject()->Name() == name && !popup->IsClosing()) {
                return popup->GetObject();
            }
        }
        return nullptr;
    }

    static void SetLives(int lives) { PlayerProgress::SetInt("num_lives", lives); }
    static int Lives() { return PlayerProgress::GetInt("num_lives"); }
    static void SetCoins(int coins) { PlayerProgress::SetInt("num_coins", coins); }
    static int Coins() { return PlayerProgress::GetInt("num_coins"); }

    std::filesystem::path dataDir;
    std::unique_ptr<Lumo::HeadlessEngine> host;
    Fondant::Game::Common::PuzzleMatchManager* manager = nullptr;
};

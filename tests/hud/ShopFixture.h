#pragma once

// The kit's screens on the headless engine with a stand-in for the account services, so the
// coin shop and the gift code popup can be driven through taps and keys.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kit/FakeServices.h"
#include "kit/KitFixture.h"

class ShopFixture : public KitFixture {
protected:
    void SetUp() override {
        KitFixture::SetUp();
        services = std::make_unique<FakeServices>();
        Fondant::Game::Common::AccountServices::Attach(services.get());
    }
    void TearDown() override {
        Fondant::Game::Common::AccountServices::Detach(services.get());
        if (manager) {
            manager->SetCoinPurchaseBackend(nullptr);
        }
        KitFixture::TearDown();
        services.reset();
    }
    // Home, with purchases going to the stand-in.
    void OpenHome() {
        Load(Navigation::HomeSceneName);
        manager->SetCoinPurchaseBackend(services.get());
    }
    void Key(Lumo::Key key) {
        Lumo::Input::QueueKey(key);
        host->Step();
    }
    void Type(const std::string& text) {
        Lumo::Input::QueueText(text);
        host->Step();
    }

    std::unique_ptr<FakeServices> services;
};

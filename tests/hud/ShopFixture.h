#pragma once

// The kit's screens on the headless engine with a stand-in for the account services, so the
// coin shop and the gift code popup can be driven through taps and keys.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/ICoinPurchaseBackend.h"
#include "kit/KitFixture.h"
#include "popups/ShopServices.h"
#include "services/StoreCatalog.h"

class FakeServices : public Fondant::Game::Popups::ShopServices,
                     public Fondant::Game::Common::ICoinPurchaseBackend {
public:
    StoreCatalog* Catalog() const override { return catalog.get(); }
    bool CanBuy() const override { return canBuy; }
    void RequestCatalog(bool resumed) override { catalogRequests.push_back(resumed); }
    bool GiftPending() const override { return giftPending; }
    bool GiftBlocking() const override { return giftBlocking; }
    void Redeem(std::string_view code) override {
        redeemed.emplace_back(code);
        giftPending = true;
        giftBlocking = true;
    }
    Lumo::UI::Listeners<bool>& GiftCompleted() override { return giftCompleted; }
    bool TryBeginPurchase(const Fondant::Game::Common::IapItem& item) override {
        purchases.push_back(item.storeId);
        return startsPurchases;
    }

    // A redemption ends: the flags clear and the popups hear how it went.
    void FinishGift(bool success) {
        giftPending = false;
        giftBlocking = false;
        giftCompleted.Invoke(success);
    }

    std::unique_ptr<StoreCatalog> catalog = std::make_unique<StoreCatalog>();
    bool canBuy = true;
    bool startsPurchases = true;
    bool giftPending = false;
    bool giftBlocking = false;
    std::vector<bool> catalogRequests;
    std::vector<std::string> redeemed;
    std::vector<std::string> purchases;
    Lumo::UI::Listeners<bool> giftCompleted;
};

class ShopFixture : public KitFixture {
protected:
    void SetUp() override {
        KitFixture::SetUp();
        services = std::make_unique<FakeServices>();
        Fondant::Game::Popups::ShopServices::SetOverride(services.get());
    }
    void TearDown() override {
        Fondant::Game::Popups::ShopServices::SetOverride(nullptr);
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

#pragma once

// A stand-in for the account services, attached where the live component would be: it records
// what the kit asks of it and answers as each test sets it.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/AccountServices.h"
#include "services/StoreCatalog.h"

class FakeServices : public Fondant::Game::Common::AccountServices {
public:
    void FlushProgress(bool immediate) override { flushes.push_back(immediate); }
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
    void Logout() override { ++logouts; }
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
    std::vector<bool> flushes;
    int logouts = 0;
    Lumo::UI::Listeners<bool> giftCompleted;
};

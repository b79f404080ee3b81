// The coin shop and the gift code popup, opened from the home screen and driven by taps and
// keys against a stand-in for the account services.
#include <gtest/gtest.h>

#include "ShopFixture.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "popups/BuyCoinsPopup.h"
#include "popups/GiftCodePopup.h"
#include "popups/IapRow.h"
#include "services/GameToast.h"
#include "ui/AnimatedButton.h"

using namespace Fondant::Game;

namespace {

TEST(BuyCoinsPopupTest, PriceLabelsAreDollarsWithTwoDecimals) {
    const std::pair<int, const char*> cases[] = {
        {199, "$1.99"}, {100, "$1.00"}, {12345, "$123.45"}, {5, "$0.05"}, {0, ""}, {-250, ""},
    };
    for (const auto& [cents, label] : cases) {
        EXPECT_EQ(Popups::BuyCoinsPopup::PriceLabel(cents), label) << cents;
    }
}

class ShopTest : public ShopFixture {
protected:
    Lumo::Object* OpenShop() {
        Tap("HomeCanvas/CoinShop");
        Lumo::Object* shop = Popup(Popups::BuyCoinsPopup::Name);
        EXPECT_NE(shop, nullptr);
        return shop;
    }
    static std::string Balance() {
        Lumo::Object* shop = Popup(Popups::BuyCoinsPopup::Name);
        Lumo::Object* text = shop ? Descendant(shop, "NumCoins") : nullptr;
        return text ? text->GetComponent<Lumo::UI::Text>()->text : "<no balance>";
    }
    static std::vector<Popups::IapRow*> Rows() {
        std::vector<Popups::IapRow*> rows;
        for (auto* row : Lumo::Object::FindObjectsOfType<Popups::IapRow>()) {
            if (!row->GetObject()->IsDestroyed()) {
                rows.push_back(row);
            }
        }
        return rows;
    }
    static const char* Remote(int revision) {
        return revision == 2
                   ? R"({"revision":2,"iap":[{"productId":"coins_999","rewards":{"1":999},"usdPriceCents":799,"coinIcon":"Small"}]})"
                   : R"({"revision":3,"iap":[{"productId":"coins_1","rewards":{"1":1},"coinIcon":"VerySmall"}]})";
    }
};

TEST_F(ShopTest, RowsShowTheCatalogsOffersPricesAndTheGroupedBalance) {
    SetCoins(1234);
    OpenHome();
    Lumo::Object* shop = OpenShop();
    ASSERT_NE(shop, nullptr);
    EXPECT_EQ(Balance(), "1,234");
    const std::vector<Popups::IapRow*> rows = Rows();
    ASSERT_EQ(rows.size(), services->catalog->Items().size());
    EXPECT_EQ(rows.front()->priceText->text, "$0.99");
    EXPECT_EQ(rows.back()->numCoinsText->text, "14,000");
    // The pack's picture grows with its size; the catalog's tag stands on a pill.
    EXPECT_EQ(rows.front()->coinsImage->sprite, "CoinPack0");
    EXPECT_EQ(rows.back()->coinsImage->sprite, "CoinPack5");
    EXPECT_EQ(rows.back()->extraText->text, "Best value");
    EXPECT_TRUE(rows.back()->tagPill->GetObject()->ActiveSelf());
    EXPECT_EQ(rows.front()->extraText->text, "");
    EXPECT_FALSE(rows.front()->tagPill->GetObject()->ActiveSelf());
    EXPECT_EQ(services->catalogRequests, std::vector<bool>{false}) << "an opening asks for a fresh catalog";

    // The balance follows the coins component.
    manager->coinsSystem->SpendCoins(234);
    EXPECT_EQ(Balance(), "1,000");

    // An offer without a price shows an empty label.
    ASSERT_TRUE(services->catalog->Accept(Remote(3), true, false));
    host->Step();
    ASSERT_EQ(Rows().size(), 1u);
    EXPECT_EQ(Rows().front()->priceText->text, "");
}

TEST_F(ShopTest, BuyButtonsFollowWhetherAPurchaseCanStart) {
    OpenHome();
    OpenShop();
    host->Step();
    ASSERT_FALSE(Rows().empty());
    EXPECT_TRUE(Rows().front()->purchaseButton->interactable);
    // The payment sheet is up (or a purchase runs): no row takes a press.
    services->canBuy = false;
    host->Step();
    for (const auto* row : Rows()) {
        EXPECT_FALSE(row->purchaseButton->interactable);
    }
    TapObject(Rows().front()->purchaseButton->GetObject());
    EXPECT_TRUE(services->purchases.empty());
    services->canBuy = true;
    host->Step();
    EXPECT_TRUE(Rows().front()->purchaseButton->interactable);
}

TEST_F(ShopTest, APressBuysOnceAndACatalogChangeWaitsForItsWindow) {
    OpenHome();
    OpenShop();
    Popups::IapRow* first = Rows().front();
    const int rebuilds = Lumo::Object::FindObjectOfType<Popups::BuyCoinsPopup>()->RebuildCount();
    TapObject(first->purchaseButton->GetObject());
    ASSERT_EQ(services->purchases, std::vector<std::string>{first->cachedItem.storeId});
    // A second tap inside the press window buys nothing more.
    TapObject(first->purchaseButton->GetObject());
    EXPECT_EQ(services->purchases.size(), 1u);

    // The catalog changes while the press is being handled: the row stays until the window ends.
    ASSERT_TRUE(services->catalog->Accept(Remote(2), true, false));
    host->Step();
    auto* shop = Lumo::Object::FindObjectOfType<Popups::BuyCoinsPopup>();
    EXPECT_TRUE(shop->rowsChanged);
    EXPECT_EQ(shop->RebuildCount(), rebuilds);
    EXPECT_FALSE(first->GetObject()->IsDestroyed());
    host->RunFor(Fondant::Game::UI::AnimatedButton::PressWindowSeconds);
    host->Step();
    EXPECT_EQ(shop->RebuildCount(), rebuilds + 1);
    ASSERT_EQ(Rows().size(), 1u);
    EXPECT_EQ(Rows().front()->numCoinsText->text, "999");
    EXPECT_EQ(Rows().front()->priceText->text, "$7.99");
}

TEST_F(ShopTest, APurchaseThatCannotStartSaysSoAndTheShopStaysOpen) {
    OpenHome();
    services->startsPurchases = false;
    OpenShop();
    TapObject(Rows().front()->purchaseButton->GetObject());
    ASSERT_NE(GameToast::Active(), nullptr);
    EXPECT_EQ(GameToast::Active()->Current(), Popups::BuyCoinsPopup::UnableToStart);
    EXPECT_NE(Popup(Popups::BuyCoinsPopup::Name), nullptr);
    TapInPopup(Popups::BuyCoinsPopup::Name, "Close");
    EXPECT_EQ(Popup(Popups::BuyCoinsPopup::Name), nullptr);
}

TEST_F(ShopTest, WithoutServicesTheShopListsTheShippedOffersAndSellsNothing) {
    Common::AccountServices::Detach(services.get());
    OpenHome();
    OpenShop();
    host->Step();
    ASSERT_FALSE(Rows().empty());
    for (const auto* row : Rows()) {
        EXPECT_FALSE(row->purchaseButton->interactable);
    }
}

TEST_F(ShopTest, TheCoinsCounterOpensTheShopAndTheLivesCounterTheLivesPopup) {
    OpenHome();
    Tap("HomeCanvas/Counters/CoinsButton");
    EXPECT_NE(Popup(Popups::BuyCoinsPopup::Name), nullptr);
    Lumo::Input::QueueKey(Lumo::Key::Escape);
    host->Step(2);
    EXPECT_EQ(Popup(Popups::BuyCoinsPopup::Name), nullptr) << "Escape closes the topmost popup";

    // Full lives: the popup still opens and says so.
    Tap("HomeCanvas/Counters/LivesButton");
    EXPECT_NE(Popup("Popups/BuyLivesPopup"), nullptr);
}

class GiftCodeTest : public ShopFixture {
protected:
    void OpenGift() {
        OpenHome();
        Tap("HomeCanvas/GiftCode");
        popup = Lumo::Object::FindObjectOfType<Popups::GiftCodePopup>();
        ASSERT_NE(popup, nullptr);
        ASSERT_NE(popup->input, nullptr);
    }
    Popups::GiftCodePopup* popup = nullptr;
};

TEST_F(GiftCodeTest, TypedCodeIsClaimedAndTheButtonsFollowTheDeadline) {
    OpenGift();
    EXPECT_TRUE(popup->input->IsFocused()) << "the field takes the keyboard at once";
    Type("SWEET\n-2026");
    EXPECT_EQ(popup->input->GetText(), "SWEET-2026") << "no line breaks";
    TapInPopup(Popups::GiftCodePopup::Name, "ClaimBtn");
    ASSERT_EQ(services->redeemed, std::vector<std::string>{"SWEET-2026"});

    // Waiting within the deadline: nothing can be sent, edited or closed.
    host->Step();
    EXPECT_FALSE(popup->claim->interactable);
    EXPECT_FALSE(popup->close->interactable);
    EXPECT_FALSE(popup->input->interactable);
    popup->Close();
    host->Step();
    EXPECT_NE(Lumo::Object::FindObjectOfType<Popups::GiftCodePopup>(), nullptr);

    // Past the deadline with the answer still out: close and edit again, but no second code.
    services->giftBlocking = false;
    host->Step();
    EXPECT_FALSE(popup->claim->interactable);
    EXPECT_TRUE(popup->close->interactable);
    EXPECT_TRUE(popup->input->interactable);

    // A failure keeps the code and the focus for a correction.
    services->FinishGift(false);
    host->Step();
    EXPECT_EQ(popup->input->GetText(), "SWEET-2026");
    EXPECT_TRUE(popup->input->IsFocused());
    EXPECT_TRUE(popup->claim->interactable);

    // A success clears the field and leaves it ready for the next code.
    TapInPopup(Popups::GiftCodePopup::Name, "ClaimBtn");
    services->FinishGift(true);
    host->Step();
    EXPECT_EQ(popup->input->GetText(), "");
    EXPECT_TRUE(popup->input->IsFocused());
    Type("NEXT-1");
    EXPECT_EQ(popup->input->GetText(), "NEXT-1") << "typing goes on without a click";
    TapInPopup(Popups::GiftCodePopup::Name, "CloseBtn");
    EXPECT_EQ(Lumo::Object::FindObjectOfType<Popups::GiftCodePopup>(), nullptr);
}

// Return in the field sends the code, as Claim does, and the key is the field's: no button of
// the popup or the home screen under it is pressed with it. While the answer is out it sends
// nothing more.
TEST_F(GiftCodeTest, ReturnInTheFieldClaimsTheCodeOnce) {
    OpenGift();
    Type("SWEET-1");
    Key(Lumo::Key::Return);
    ASSERT_EQ(services->redeemed, std::vector<std::string>{"SWEET-1"});
    EXPECT_NE(Popup(Popups::GiftCodePopup::Name), nullptr);
    popup->input->ActivateInputField();
    Key(Lumo::Key::Return);
    EXPECT_EQ(services->redeemed.size(), 1u) << "no second code while the first is out";

    services->giftBlocking = false;
    services->FinishGift(false);
    host->Step();
    ASSERT_TRUE(popup->input->IsFocused());
    Key(Lumo::Key::Return);
    EXPECT_EQ(services->redeemed, (std::vector<std::string>{"SWEET-1", "SWEET-1"}));
    EXPECT_NE(Popup(Popups::GiftCodePopup::Name), nullptr);
}

// The home screen walks its popups' buttons with the keys, but a focused field keeps its keys:
// a space or an arrow in a code presses nothing. The pad's B, which no field takes, closes it.
TEST_F(GiftCodeTest, AFocusedFieldKeepsItsKeysFromTheButtonFocusAndTheBButtonStillCloses) {
    OpenGift();
    ASSERT_TRUE(popup->input->IsFocused());
    Type("AB");
    for (const Lumo::Key key : {Lumo::Key::Tab, Lumo::Key::Down, Lumo::Key::Space, Lumo::Key::Right,
                                Lumo::Key::Space, Lumo::Key::Escape}) {
        Key(key);
    }
    EXPECT_TRUE(services->redeemed.empty());
    ASSERT_NE(Lumo::Object::FindObjectOfType<Popups::GiftCodePopup>(), nullptr);
    EXPECT_EQ(popup->input->GetText(), "AB");
    popup->input->ActivateInputField();
    Lumo::Input::QueuePadButton(Lumo::PadButton::B, true);
    Lumo::Input::QueuePadButton(Lumo::PadButton::B, false);
    host->Step(2);
    EXPECT_EQ(Popup(Popups::GiftCodePopup::Name), nullptr);
}

TEST_F(GiftCodeTest, TheFieldEditsAtTheCaretAndStopsAt128Characters) {
    OpenGift();
    Type("ACD");
    Key(Lumo::Key::Left);
    Key(Lumo::Key::Left);
    Type("B");
    EXPECT_EQ(popup->input->GetText(), "ABCD");
    Key(Lumo::Key::Home);
    Key(Lumo::Key::Delete);
    EXPECT_EQ(popup->input->GetText(), "BCD");
    Key(Lumo::Key::End);
    Key(Lumo::Key::Backspace);
    Type("-X");
    EXPECT_EQ(popup->input->GetText(), "BC-X");

    EXPECT_EQ(GameToast::Active(), nullptr) << "nothing was cut yet";

    // A paste arrives as text: what goes past the limit is dropped, and the player is told.
    Type(std::string(200, 'Z'));
    EXPECT_EQ(popup->input->GetText().size(), 128u);
    EXPECT_EQ(popup->input->GetText().substr(0, 4), "BC-X");
    host->Step();
    ASSERT_NE(GameToast::Active(), nullptr);
    EXPECT_EQ(GameToast::Active()->Current(), Popups::GiftCodePopup::CodeCut);
}

TEST_F(GiftCodeTest, WithoutServicesClaimExplainsAndKeepsTheCode) {
    Common::AccountServices::Detach(services.get());
    OpenGift();
    Type("\xE3\x80\x80 ");  // an ideographic space and a space: blank, as the services see it
    TapInPopup(Popups::GiftCodePopup::Name, "ClaimBtn");
    ASSERT_NE(GameToast::Active(), nullptr);
    EXPECT_EQ(GameToast::Active()->Current(), Popups::GiftCodePopup::EnterCodeFirst);
    popup->input->SetText("");
    Type("CANDY");
    TapInPopup(Popups::GiftCodePopup::Name, "ClaimBtn");
    host->RunFor(2.1);
    EXPECT_EQ(GameToast::Active()->Current(), Popups::GiftCodePopup::RedeemFailed);
    EXPECT_EQ(popup->input->GetText(), "CANDY");
    EXPECT_TRUE(popup->input->IsFocused());
}

}  // namespace

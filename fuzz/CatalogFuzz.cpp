// A store catalog from the server or the store cache: Accept takes a whole well-formed document or
// nothing. A refused document leaves the offer and the accepted document as they were; an
// accepted one offers exactly its rows, each with a product id, coins and a known icon, and
// accepting it again changes nothing. The local server's catalog rules and the game's agree on
// every input: what the server lets the tool publish the game accepts with the same rows, and
// what the game would accept the server publishes.

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "common/IapItem.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/UnicodeText.h"
#include "host/CatalogRules.h"
#include "sdk/json/JsonNode.h"
#include "services/StoreCatalog.h"

using Fondant::Game::Common::IapItem;

namespace {

bool Same(const std::vector<IapItem>& a, const std::vector<IapItem>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].storeId != b[i].storeId || a[i].numCoins != b[i].numCoins ||
            a[i].usdPriceCents != b[i].usdPriceCents || a[i].discount != b[i].discount ||
            a[i].mostPopular != b[i].mostPopular || a[i].bestValue != b[i].bestValue ||
            a[i].coinIcon != b[i].coinIcon) {
            return false;
        }
    }
    return true;
}

// No store cache: every input starts from the shipped fallback alone.
void UseEmptyDataDirectory() {
    static const bool done = [] {
        Lumo::Paths::SetPersistentDataPath(FuzzCheck::ScratchDirectory("catalog"));
        Lumo::Log::SetSink([](Lumo::LogLevel, const std::string&) {});
        return true;
    }();
    (void)done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    UseEmptyDataDirectory();
    const std::string_view text = FuzzCheck::Text(data, size);
    bool gameAccepts = false;  // without a revision, which the server adds itself
    for (const bool remote : {true, false}) {
        StoreCatalog catalog;
        FuzzCheck::Require(!catalog.Items().empty(), "the shipped fallback is on offer");
        const std::vector<IapItem> before = catalog.Items();
        const auto acceptedBefore = catalog.Accepted();

        if (!catalog.Accept(text, remote, false)) {
            FuzzCheck::Require(Same(catalog.Items(), before) && catalog.Accepted() == acceptedBefore,
                               "a refused catalog changes nothing");
            continue;
        }
        const OstrelSDK::JsonValue document = OstrelSDK::JsonNode::ParseStrict(text, true);
        FuzzCheck::Require(catalog.Items().size() == document["iap"].size(), "every row is on offer");
        std::set<std::string> ids;
        for (const IapItem& item : catalog.Items()) {
            FuzzCheck::Require(!Lumo::UnicodeText::IsBlank(item.storeId), "every offer has a product id");
            FuzzCheck::Require(ids.insert(item.storeId).second, "product ids are unique");
            FuzzCheck::Require(item.numCoins >= 1 && item.usdPriceCents >= 0, "an offer gives coins");
        }
        FuzzCheck::Require(catalog.Accepted().has_value() == remote, "only a remote catalog is kept");
        const std::vector<IapItem> offered = catalog.Items();
        gameAccepts = gameAccepts || !remote;
        if (remote) {
            FuzzCheck::Require(catalog.Accept(text, true, false), "the same catalog is accepted again");
            FuzzCheck::Require(Same(catalog.Items(), offered), "accepting it again changes nothing");
        }
    }

    // The server publishes only what its rules pass, with a revision of its own.
    std::vector<OstrelHost::CatalogRow> rows;
    try {
        rows = OstrelHost::CatalogRules::Validate(std::string(text));
    } catch (const OstrelHost::CatalogError&) {
        FuzzCheck::Require(!gameAccepts, "the server publishes what the game accepts");
        return 0;
    }
    StoreCatalog catalog;
    FuzzCheck::Require(
        catalog.Accept(OstrelHost::CatalogRules::WithRevision(std::string(text), 1), true, false),
        "the game accepts what the server may publish");
    FuzzCheck::Require(catalog.Items().size() == rows.size(), "the game offers every published row");
    for (size_t i = 0; i < rows.size(); ++i) {
        const IapItem& item = catalog.Items()[i];
        FuzzCheck::Require(item.storeId == rows[i].productId && item.numCoins == rows[i].coins &&
                               item.usdPriceCents == rows[i].usdPriceCents,
                           "the game reads a published row as the server does");
        FuzzCheck::Require(static_cast<size_t>(item.coinIcon) == rows[i].coinIcon && item.tag == rows[i].tag,
                           "the game shows a published row's icon and tag as the server has them");
    }
    return 0;
}

/*
 * Keeps the current list of coin packs and decides which catalog document may replace it. The
 * shipped fallback, the cache file and later server documents all go through Accept, which checks
 * everything before it changes a member. Only remote documents are remembered in `accepted`, whose
 * revision is the bar the next one must pass.
 */
#include "StoreCatalog.h"

#include <string>

#include "PlayerProgress.h"
#include "PlayerProgress_local.h"
#include "Services_local.h"
#include "core/Errors.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Resources.h"
#include "sdk/CatalogRows.h"
#include "sdk/SdkEvents.h"
#include "sdk/json/JsonNode.h"

namespace {
using Document = StoreCatalog::Document;
using Fondant::Game::Common::CoinIcon;
using Fondant::Game::Common::IapItem;

const Document* Find(const Document& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

IapItem ToItem(const OstrelSDK::CatalogRow& row) {
    IapItem item;
    item.storeId = row.productId;
    item.numCoins = row.coins;
    item.usdPriceCents = row.usdPriceCents;
    item.coinIcon = static_cast<CoinIcon>(row.coinIcon);
    item.tag = row.tag;
    return item;
}
}  // namespace

StoreCatalog::StoreCatalog() : cache(Lumo::Paths::PersistentDataPath() / CacheFileName) {
    if (Lumo::Resources::Exists(FallbackResource)) {
        // Loaded as not remote, so it sets the items but leaves `accepted` empty; a cached catalog
        // then replaces it whatever its revision, as long as that is not negative.
        if (const auto text = Lumo::Resources::LoadText(FallbackResource)) {
            Accept(*text, false, true);
        }
    }
    try {
        std::string text;
        if (ProgressDetail::ReadText(cache, text)) {
            // Counts as remote so that its revision binds later server documents; it is not saved,
            // having just come from that very file.
            Accept(text, true, false);
        }
    } catch (const Fondant::Core::StorageError& error) {
        Lumo::Log::Warning(std::string("Store cache unavailable: ") + error.what());
    }
}

bool StoreCatalog::Integer(const Document* token, std::int32_t& number) {
    return OstrelSDK::CatalogRows::Int32(token, number);
}

bool StoreCatalog::Accept(std::string_view json, bool remote, bool save) {
    Document document;
    try {
        document = ServicesDetail::ParseObject(json, true);
    } catch (const Fondant::Core::JsonError&) {
        return false;
    }
    const Document* iap = Find(document, "iap");
    if (!iap || !iap->is_array()) {
        return false;
    }
    if (remote) {
        std::int32_t revision = 0;
        if (!Integer(Find(document, OstrelSDK::CatalogEnvelope::Revision), revision) || revision < 0) {
            return false;
        }
        if (accepted) {
            std::int32_t current = 0;
            Integer(Find(*accepted, OstrelSDK::CatalogEnvelope::Revision), current);
            // With revision 7 accepted, 8 goes on to the row checks. Another 7 is true only if its
            // content is equal, and 6 is false because the revision itself differs. Neither
            // touches the items or raises Changed.
            if (revision <= current) {
                return OstrelSDK::JsonNode::DeepEquals(document, *accepted);
            }
        }
    }
    std::string problem;
    // All rows are read before `items` is touched, so a refusal leaves the old list whole.
    const auto rows = OstrelSDK::CatalogRows::Read(*iap, problem);
    if (!rows) {
        Lumo::Log::Warning("Store catalog refused: " + problem);
        return false;
    }
    std::vector<IapItem> next;
    for (const OstrelSDK::CatalogRow& row : *rows) {
        next.push_back(ToItem(row));
    }
    // Replaces the vector's contents, so pointers to elements obtained through Items() do not
    // outlive an accepted catalog.
    items = std::move(next);
    if (remote) {
        accepted = document;
        if (save) {
            try {
                ProgressDetail::EnsureDirectory(cache.parent_path());
                PlayerProgress::Write(cache, *accepted);
            } catch (const Fondant::Core::StorageError& error) {
                // A failed write costs only the cache: the new catalog stays in use and Accept
                // still returns true.
                Lumo::Log::Warning(std::string("Store cache write failed: ") + error.what());
            }
        }
    }
    // Raised once `items` and `accepted` are both set, so a listener that reads either sees the
    // new catalog.
    Changed.Invoke();
    return true;
}

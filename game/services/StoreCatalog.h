#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/IapItem.h"
#include "engine/ui/Listeners.h"

// The coin packs on sale. Starts from the catalog shipped with the app, then the store cache of
// the last server catalog, and afterwards takes only well-formed server catalogs of a higher
// revision: one bad row refuses the whole document and the previous list stays. Main thread only.
class StoreCatalog {
public:
    using Document = nlohmann::ordered_json;

    static constexpr const char* FallbackResource = "Jellowind/store_fallback";
    static constexpr const char* CacheFileName = "shop-7d60bae93f2da258-v1.json";

    // Reads the shipped fallback and then the store cache in the persistent data directory.
    StoreCatalog();

    // Validates and adopts a catalog document; true when it is (now) the current one. `remote`
    // documents need a "revision" above the accepted one (the same revision answers whether
    // the content is the same); with `save` an adopted remote document goes to the store cache.
    bool Accept(std::string_view json, bool remote, bool save);

    // True when `token` is a JSON integer that fits a signed 32-bit number, which lands in
    // `number`; otherwise false and `number` is 0.
    static bool Integer(const Document* token, std::int32_t& number);

    const std::vector<Fondant::Game::Common::IapItem>& Items() const { return items; }
    // The last document accepted from the server or the cache; none while only the fallback holds.
    const std::optional<Document>& Accepted() const { return accepted; }
    const std::filesystem::path& CachePath() const { return cache; }

    // Raised after each accepted document.
    Lumo::UI::Listeners<> Changed;

private:
    std::filesystem::path cache;
    std::optional<Document> accepted;
    std::vector<Fondant::Game::Common::IapItem> items;
};

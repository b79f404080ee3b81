#include "StoreCatalog.h"

#include <array>
#include <set>
#include <string>

#include "PlayerProgress.h"
#include "PlayerProgress_local.h"
#include "Services_local.h"
#include "core/Errors.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Resources.h"
#include "sdk/CatalogTag.h"
#include "sdk/json/JsonNode.h"

namespace {
using Document = StoreCatalog::Document;
using Fondant::Game::Common::CoinIcon;
using Fondant::Game::Common::IapItem;

// Names only, letter for letter: a number or another spelling is not an icon.
bool ParseCoinIcon(const Document& value, CoinIcon& icon) {
    static constexpr std::array<const char*, 6> Names = {"VerySmall",   "Small", "MediumSmall",
                                                         "MediumLarge", "Large", "VeryLarge"};
    if (!value.is_string()) {
        return false;
    }
    const auto& text = value.get_ref<const std::string&>();
    for (size_t i = 0; i < Names.size(); ++i) {
        if (text == Names[i]) {
            icon = static_cast<CoinIcon>(i);
            return true;
        }
    }
    return false;
}

const Document* Find(const Document& object, const char* key) {
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// One row of "iap", or none when anything about it is wrong.
std::optional<IapItem> ReadRow(const Document& row, std::set<std::string>& seen) {
    if (!row.is_object()) {
        return std::nullopt;
    }
    const Document* productId = Find(row, "productId");
    if (!productId || !productId->is_string() ||
        ServicesDetail::IsBlank(productId->get_ref<const std::string&>()) ||
        !seen.insert(productId->get<std::string>()).second) {
        return std::nullopt;
    }
    const Document* rewards = Find(row, "rewards");
    std::int32_t coins = 0;
    if (!rewards || !rewards->is_object() || rewards->size() != 1 ||
        !StoreCatalog::Integer(Find(*rewards, "1"), coins) || coins < 1) {
        return std::nullopt;
    }
    IapItem item;
    const Document* icon = Find(row, "coinIcon");
    if (!icon || !ParseCoinIcon(*icon, item.coinIcon)) {
        return std::nullopt;
    }
    if (const Document* price = Find(row, "usdPriceCents")) {
        if (!StoreCatalog::Integer(price, item.usdPriceCents) || item.usdPriceCents < 1) {
            return std::nullopt;
        }
    }
    if (const Document* tag = Find(row, OstrelSDK::CatalogTag::Member)) {
        if (!tag->is_string() || !OstrelSDK::CatalogTag::Valid(tag->get_ref<const std::string&>())) {
            return std::nullopt;
        }
        item.tag = tag->get<std::string>();
    }
    item.storeId = productId->get<std::string>();
    item.numCoins = coins;
    return item;
}
}  // namespace

StoreCatalog::StoreCatalog() : cache(Lumo::Paths::PersistentDataPath() / CacheFileName) {
    if (Lumo::Resources::Exists(FallbackResource)) {
        if (const auto text = Lumo::Resources::LoadText(FallbackResource)) {
            Accept(*text, false, true);
        }
    }
    try {
        std::string text;
        if (ProgressDetail::ReadText(cache, text)) {
            Accept(text, true, false);
        }
    } catch (const Fondant::Core::IoError&) {
        Lumo::Log::Warning("Store cache unavailable");
    } catch (const Fondant::Core::AccessError&) {
        Lumo::Log::Warning("Store cache unavailable");
    }
}

bool StoreCatalog::Integer(const Document* token, std::int32_t& number) {
    number = 0;
    if (!token || !token->is_number_integer()) {
        return false;
    }
    if (token->is_number_unsigned()) {
        const auto value = token->get<std::uint64_t>();
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
            return false;
        }
        number = static_cast<std::int32_t>(value);
        return true;
    }
    const auto value = token->get<std::int64_t>();
    if (value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max()) {
        return false;
    }
    number = static_cast<std::int32_t>(value);
    return true;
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
        if (!Integer(Find(document, "revision"), revision) || revision < 0) {
            return false;
        }
        if (accepted) {
            std::int32_t current = 0;
            Integer(Find(*accepted, "revision"), current);
            if (revision <= current) {
                return OstrelSDK::JsonNode::DeepEquals(document, *accepted);
            }
        }
    }
    std::vector<IapItem> next;
    std::set<std::string> seen;
    for (const Document& row : *iap) {
        std::optional<IapItem> item = ReadRow(row, seen);
        if (!item) {
            return false;
        }
        next.push_back(std::move(*item));
    }
    items = std::move(next);
    if (remote) {
        accepted = document;
        if (save) {
            try {
                ProgressDetail::EnsureDirectory(cache.parent_path());
                PlayerProgress::Write(cache, *accepted);
            } catch (const Fondant::Core::IoError&) {
                Lumo::Log::Warning("Store cache write failed");
            } catch (const Fondant::Core::AccessError&) {
                Lumo::Log::Warning("Store cache write failed");
            }
        }
    }
    Changed.Invoke();
    return true;
}

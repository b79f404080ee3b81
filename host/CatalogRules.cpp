/*
 * Checks, builds and stamps the JSON catalog of coin packs. Validate and WithRevision both parse
 * through ParseDocument; Validate then reads the "iap" array into rows, while WithRevision copies
 * the members without checking the rows. DefaultDocument writes a catalog from a built-in table,
 * and PackName words a row's coins.
 */
#include "host/CatalogRules.h"

#include <array>

#include "engine/NumberText.h"
#include "engine/Translation.h"
#include "sdk/CatalogTag.h"
#include "sdk/json/JsonNode.h"

#include "sdk/SdkEvents.h"

namespace OstrelHost {

namespace {

using OstrelSDK::JsonNode;
using OstrelSDK::JsonValue;

// The parser's error is rethrown as a CatalogError, so callers meet one exception type; a top
// level array or number is refused too, because they look up members by name.
JsonValue ParseDocument(const std::string& documentText) {
    JsonValue document;
    try {
        document = JsonNode::ParseStrict(documentText, true);
    } catch (const OstrelSDK::JsonParseError& e) {
        throw CatalogError(std::string("catalog is not valid JSON: ") + e.what());
    }
    if (!document.is_object()) {
        throw CatalogError("catalog must be a JSON object");
    }
    return document;
}

}  // namespace

std::vector<CatalogRow> CatalogRules::Validate(const std::string& documentText) {
    const JsonValue document = ParseDocument(documentText);
    const JsonValue* iap = JsonNode::Member(&document, "iap");
    std::string problem;
    std::optional<std::vector<CatalogRow>> rows;
    if (iap) {
        rows = OstrelSDK::CatalogRows::Read(*iap, problem);
    } else {
        problem = "catalog needs an \"iap\" array";
    }
    // `problem` was filled by whichever branch failed: by Read, or above when there is no "iap"
    // member.
    if (!rows) {
        throw CatalogError(problem);
    }
    // *rows names the vector inside the optional, so without the move it would be copied.
    return std::move(*rows);
}

std::string CatalogRules::DefaultDocument() {
    struct Pack {
        const char* id;
        int coins;
        int cents;
        const char* icon;
        const char* tag;
    };
    constexpr std::array<Pack, 6> packs = {{
        {"fondant.coins.100", 100, 99, "VerySmall", nullptr},
        {"fondant.coins.550", 550, 499, "Small", nullptr},
        {"fondant.coins.1200", 1200, 999, "MediumSmall", "Most popular"},
        {"fondant.coins.2500", 2500, 1999, "MediumLarge", nullptr},
        {"fondant.coins.6500", 6500, 4999, "Large", nullptr},
        {"fondant.coins.14000", 14000, 9999, "VeryLarge", "Best value"},
    }};
    JsonValue iap = JsonValue::array();
    for (const Pack& pack : packs) {
        JsonValue row = JsonValue::object();
        row[OstrelSDK::SdkMembers::ProductId] = pack.id;
        row["rewards"] = JsonValue::object({{"1", pack.coins}});
        row["coinIcon"] = pack.icon;
        row["usdPriceCents"] = pack.cents;
        // A pack without a tag gets no tag member at all, rather than a null one.
        if (pack.tag) {
            row[OstrelSDK::CatalogTag::Member] = pack.tag;
        }
        iap.push_back(std::move(row));
    }
    JsonValue document = JsonValue::object();
    document["iap"] = std::move(iap);
    return JsonNode::Write(document);
}

std::string CatalogRules::WithRevision(const std::string& documentText, int64_t revision) {
    const JsonValue document = ParseDocument(documentText);
    JsonValue out = JsonValue::object();
    out[OstrelSDK::CatalogEnvelope::Revision] = revision;
    for (const auto& [key, value] : document.items()) {
        // A revision already in the document is skipped, or it would overwrite the one just set.
        if (key != OstrelSDK::CatalogEnvelope::Revision) {
            out[key] = value;
        }
    }
    return JsonNode::Write(out);
}

std::string CatalogRules::PackName(const CatalogRow& row) {
    return Lumo::Translation::Format(_n("{0} coin", "{0} coins", row.coins), {Lumo::NumberText::Grouped(row.coins)});
}

}  // namespace OstrelHost

// A progress document (a file on disk or a cloud snapshot to restore): Parse either refuses it as
// a JSON, data or argument error, or returns a document that is written and read back unchanged,
// and that the SDK, which compares and stores snapshot texts, reads as the same value.

#include <optional>
#include <string>

#include "FuzzCheck.h"
#include "core/Errors.h"
#include "sdk/json/JsonNode.h"
#include "services/PlayerProgress.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::optional<PlayerProgress::Document> document;
    try {
        document = PlayerProgress::Parse(FuzzCheck::Text(data, size));
    } catch (const Fondant::Core::JsonError&) {
        return 0;
    } catch (const Fondant::Core::DataError&) {
        return 0;
    } catch (const Fondant::Core::ArgumentError&) {
        return 0;
    }
    FuzzCheck::Require(
        document->is_object() && document->contains("values") && document->contains("processed"),
        "an accepted document has its structure");

    // What Commit writes, and what the next start reads.
    const std::string written = document->dump();
    const PlayerProgress::Document again = PlayerProgress::Parse(written);
    FuzzCheck::Require(again == *document, "a document reads back as it was written");
    FuzzCheck::Require(again.dump() == written, "writing twice gives the same text");

    const OstrelSDK::JsonValue snapshot = OstrelSDK::JsonNode::ParseStrict(written, true);
    FuzzCheck::Require(OstrelSDK::JsonNode::Write(snapshot) == written,
                       "the SDK reads a snapshot text as the same document");
    return 0;
}

/*
 * Turns one or two JSON texts into a HostConfig and throws ConfigError for whatever it cannot use.
 * Parse starts from the struct's defaults, lets Apply write the main text's members over them and
 * then those of the override, so a later value wins and an absent one stays as it was. ParseObject
 * makes sure each text is a JSON object, and Milliseconds and Rate check a value before it is
 * stored. The configuration is a local of Parse until it is complete, so an error never leaves the
 * caller a half-filled one.
 */
#include "host/HostConfig.h"

#include <cmath>

#include "sdk/json/JsonNode.h"

namespace OstrelHost {

namespace {

using OstrelSDK::JsonNode;
using OstrelSDK::JsonValue;

// `what` opens each message, which tells an error in the override from one in the main text.
JsonValue ParseObject(const std::string& text, const std::string& what) {
    JsonValue value;
    try {
        value = JsonNode::ParseStrict(text, true);
    } catch (const OstrelSDK::JsonParseError& e) {
        // A member given twice is refused instead of one of its values winning unseen, and the
        // message names it.
        if (e.GetKind() == OstrelSDK::JsonParseError::Kind::DuplicateMember) {
            throw ConfigError(what + ": member \"" + e.Member() + "\" appears twice");
        }
        throw ConfigError(what + " is not valid JSON: " + e.what());
    }
    // Valid JSON such as [] or 5 stops here, since Apply walks named members.
    if (!value.is_object()) {
        throw ConfigError(what + " must be a JSON object");
    }
    return value;
}

// Both ends are allowed: with a max of 60000, 60000 passes while 60001, -1 and 1.5 throw. An
// unsigned number is compared as unsigned first, so one too large for int64_t is refused before
// the signed reads.
int64_t Milliseconds(const JsonValue& value, const std::string& name, int64_t max) {
    if (!value.is_number_integer() || (value.is_number_unsigned() && value.get<uint64_t>() > uint64_t(max)) ||
        value.get<int64_t>() < 0 || value.get<int64_t>() > max) {
        throw ConfigError("host configuration member \"" + name + "\" must be a whole number from 0 to " +
                          std::to_string(max));
    }
    return value.get<int64_t>();
}

// Takes whole numbers too, so a plain 0 or 1 is a valid rate.
double Rate(const JsonValue& value, const std::string& name) {
    if (!value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() < 0 ||
        value.get<double>() > 1) {
        throw ConfigError("host configuration member \"" + name + "\" must be a number from 0 to 1");
    }
    return value.get<double>();
}

// Touches only the members the document has, which is what lets a second call layer an override on
// the first.
void Apply(HostConfig& config, const JsonValue& document) {
    constexpr int64_t MaxLatency = 60'000;
    // 365 days are 31,536,000,000 ms, more than 32 bits hold, hence the LL on the first factor.
    constexpr int64_t MaxWindow = 365LL * 24 * 60 * 60 * 1000;
    for (const auto& [key, value] : document.items()) {
        if (key == "latencyMs") {
            if (!value.is_object()) {
                throw ConfigError(
                    "host configuration member \"latencyMs\" must be an object {\"min\":..,\"max\":..}");
            }
            // Each end is set by itself: an override with only "max" keeps the "min" already in
            // the config.
            for (const auto& [part, number] : value.items()) {
                if (part == "min") {
                    config.latencyMinMs = Milliseconds(number, "latencyMs.min", MaxLatency);
                } else if (part == "max") {
                    config.latencyMaxMs = Milliseconds(number, "latencyMs.max", MaxLatency);
                } else {
                    throw ConfigError("host configuration has an unknown member \"latencyMs." + part + "\"");
                }
            }
        } else if (key == "seed") {
            // The whole uint64_t range is allowed. The sign is asked only of a signed number,
            // because an unsigned one above the int64_t range would read as negative.
            if (!value.is_number_integer() || (!value.is_number_unsigned() && value.get<int64_t>() < 0)) {
                throw ConfigError("host configuration member \"seed\" must be a whole number of 0 or more");
            }
            config.seed = value.get<uint64_t>();
        } else if (key == "legalDocumentVersion") {
            if (!value.is_string() || value.get<std::string>().empty() ||
                value.get<std::string>().size() > 64) {
                throw ConfigError(
                    "host configuration member \"legalDocumentVersion\" must be a text of 1 to 64 "
                    "characters");
            }
            config.legalDocumentVersion = value.get<std::string>();
        } else if (key == "refundWindowMs") {
            config.refundWindowMs = Milliseconds(value, key, MaxWindow);
        } else if (key == "cloudUploadDelayMs") {
            // The two cloud delays share the latency's cap of 60000 ms, not the refund window's.
            config.cloudUploadDelayMs = Milliseconds(value, key, MaxLatency);
        } else if (key == "cloudRetryMs") {
            config.cloudRetryMs = Milliseconds(value, key, MaxLatency);
        } else if (key == "faults") {
            if (!value.is_object()) {
                throw ConfigError("host configuration member \"faults\" must be an object of rates");
            }
            for (const auto& [fault, rate] : value.items()) {
                // The full path goes into the messages, as in "faults.dropEvent".
                const std::string name = "faults." + fault;
                if (fault == "catalogNetworkError") {
                    config.catalogNetworkErrorRate = Rate(rate, name);
                } else if (fault == "catalogServerError") {
                    config.catalogServerErrorRate = Rate(rate, name);
                } else if (fault == "redeemNetworkError") {
                    config.redeemNetworkErrorRate = Rate(rate, name);
                } else if (fault == "duplicatePurchaseVerified") {
                    config.duplicateVerifiedRate = Rate(rate, name);
                } else if (fault == "duplicateRedeemResult") {
                    config.duplicateRedeemRate = Rate(rate, name);
                } else if (fault == "dropEvent") {
                    config.dropEventRate = Rate(rate, name);
                } else if (fault == "finishNetworkError") {
                    config.finishNetworkErrorRate = Rate(rate, name);
                } else if (fault == "cloudUploadNetworkError") {
                    config.cloudUploadNetworkErrorRate = Rate(rate, name);
                } else {
                    throw ConfigError("host configuration has an unknown member \"" + name + "\"");
                }
            }
        } else {
            throw ConfigError("host configuration has an unknown member \"" + key + "\"");
        }
    }
    // Checked after the loop, as the two ends may come in either order or only one may be given. A
    // lone "min" of 100 fails against the default max of 60.
    if (config.latencyMinMs > config.latencyMaxMs) {
        throw ConfigError("host configuration member \"latencyMs.min\" is above \"latencyMs.max\"");
    }
}

}  // namespace

HostConfig HostConfig::Parse(const std::string& text, const std::string& overrideText) {
    HostConfig config;
    Apply(config, ParseObject(text, "host configuration"));
    // The main text has passed every check by now, so an override cannot mend a bad value in it.
    if (!overrideText.empty()) {
        Apply(config,
              ParseObject(overrideText, std::string("host configuration override ") + OverrideVariable));
    }
    return config;
}

}  // namespace OstrelHost

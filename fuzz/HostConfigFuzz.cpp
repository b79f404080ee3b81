// The local host's configuration file and its override: either a configuration whose every
// value lies in its range, or a ConfigError naming what is wrong. An override that repeats the
// file changes nothing, and an empty object overrides nothing.

#include <string>

#include "FuzzCheck.h"
#include "host/HostConfig.h"

using OstrelHost::ConfigError;
using OstrelHost::HostConfig;

namespace {

// Both ends count as in range. NaN fails both comparisons, so it is reported as out of range.
bool InRange(double rate) {
    return rate >= 0 && rate <= 1;
}

// Rates are compared exactly, which suits values read twice from the same text. A field missing
// from this list could be changed by an override without being noticed, so a new field belongs
// here too.
bool Same(const HostConfig& a, const HostConfig& b) {
    return a.latencyMinMs == b.latencyMinMs && a.latencyMaxMs == b.latencyMaxMs && a.seed == b.seed &&
           a.legalDocumentVersion == b.legalDocumentVersion && a.refundWindowMs == b.refundWindowMs &&
           a.cloudUploadDelayMs == b.cloudUploadDelayMs && a.cloudRetryMs == b.cloudRetryMs &&
           a.catalogNetworkErrorRate == b.catalogNetworkErrorRate &&
           a.catalogServerErrorRate == b.catalogServerErrorRate &&
           a.redeemNetworkErrorRate == b.redeemNetworkErrorRate &&
           a.duplicateVerifiedRate == b.duplicateVerifiedRate &&
           a.duplicateRedeemRate == b.duplicateRedeemRate && a.dropEventRate == b.dropEventRate;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(FuzzCheck::Text(data, size));
    HostConfig config;
    try {
        // Only ConfigError counts as a refusal; an exception of another type leaves the target and
        // ends the run.
        config = HostConfig::Parse(text);
    } catch (const ConfigError& error) {
        FuzzCheck::Require(std::string(error.what()).find("host configuration") != std::string::npos,
                           "an error says it is about the host configuration");
        return 0;
    }
    // The chain bounds both ends: 0 <= min <= max <= 60000. Equal ends pass, such as 0 and 0,
    // while 200 with 100 fails.
    FuzzCheck::Require(config.latencyMinMs >= 0 && config.latencyMinMs <= config.latencyMaxMs &&
                           config.latencyMaxMs <= 60000,
                       "the latency range is whole and in order");
    FuzzCheck::Require(
        config.refundWindowMs >= 0 && config.cloudUploadDelayMs >= 0 && config.cloudRetryMs >= 0,
        "no span is negative");
    FuzzCheck::Require(!config.legalDocumentVersion.empty(), "the legal documents have a version");
    FuzzCheck::Require(InRange(config.catalogNetworkErrorRate) && InRange(config.catalogServerErrorRate) &&
                           InRange(config.redeemNetworkErrorRate) && InRange(config.duplicateVerifiedRate) &&
                           InRange(config.duplicateRedeemRate) && InRange(config.dropEventRate),
                       "every fault rate lies in 0 to 1");
    // This parse stands outside the try on purpose: the text was accepted once, so a ConfigError
    // for the same text given as file and override is itself a broken property and ends the run.
    FuzzCheck::Require(Same(HostConfig::Parse(text, text), config),
                       "repeating the file as override changes nothing");
    FuzzCheck::Require(Same(HostConfig::Parse(text, "{}"), config), "an empty override changes nothing");
    return 0;
}

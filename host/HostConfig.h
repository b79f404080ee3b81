#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace OstrelHost {

// The host configuration cannot be used; the message names the member.
class ConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// What assets/StreamingAssets/config/ossdk_direct_config.json sets. Every member is optional;
// an unknown member or a value of the wrong kind or range is an error naming it.
struct HostConfig {
    // Each answer of the host comes after a delay drawn from this range.
    int64_t latencyMinMs = 20;
    int64_t latencyMaxMs = 60;
    // Seeds the latency and fault draws, so a run with faults can be repeated.
    uint64_t seed = 1;
    // The legal documents' version; a new version asks every account again.
    std::string legalDocumentVersion = "2026-01";
    // A verified purchase left unacknowledged this long is refunded, unless a device credited it
    // (its key is in the signed-in device's ledger or in a cloud copy's).
    int64_t refundWindowMs = 3LL * 24 * 60 * 60 * 1000;
    // A burst of "dirty" marks becomes one upload this long after the first.
    int64_t cloudUploadDelayMs = 3000;
    // A failed or timed-out snapshot call is tried again after this long.
    int64_t cloudRetryMs = 5000;
    // Fault rates, each from 0 (never) to 1 (always).
    double catalogNetworkErrorRate = 0;
    double catalogServerErrorRate = 0;
    double redeemNetworkErrorRate = 0;
    double duplicateVerifiedRate = 0;
    double duplicateRedeemRate = 0;
    double dropEventRate = 0;
    // A purchase finish or a cloud upload lost on the way: the server never hears of it.
    double finishNetworkErrorRate = 0;
    double cloudUploadNetworkErrorRate = 0;

    // The configuration text; when `overrideText` is not empty (the OSTREL_HOST_CONFIG
    // variable), its members replace those of `text`.
    static HostConfig Parse(const std::string& text, const std::string& overrideText = {});
    static constexpr const char* OverrideVariable = "OSTREL_HOST_CONFIG";
};

}  // namespace OstrelHost

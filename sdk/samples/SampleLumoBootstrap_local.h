#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "sdk/OstrelSdkSnapshotProvider.h"
#include "sdk/samples/SampleLumoBootstrap.h"

namespace OstrelSDK::Samples {

// The sample provider's constants, also at namespace scope so the file's helpers can use them.
namespace SampleValues {
constexpr const char* Prefix = "ossdk_sample.";
constexpr const char* KeyTransactions = "ossdk_sample.processedTransactions";
constexpr const char* KeyGrants = "ossdk_sample.processedGrants";
constexpr int BaselineCoins = 120;
constexpr int BaselineBooster1 = 2;
constexpr int BaselineCurLevel = 3;
constexpr int BaselineMaxLevel = 3;
constexpr int BaselineTutorialStep = 5;
constexpr int BaselineSkinAState = 2;
}  // namespace SampleValues

// The sample's progress lives in the settings store; this provider turns it into the cloud
// snapshot and back, and credits purchase rewards against it.
class SampleLumoBootstrap::SampleSnapshotProvider final : public OstrelSdkSnapshotProvider {
public:
    static constexpr const char* Prefix = SampleValues::Prefix;
    static constexpr const char* KeyTransactions = SampleValues::KeyTransactions;
    static constexpr const char* KeyGrants = SampleValues::KeyGrants;
    static constexpr int BaselineCoins = SampleValues::BaselineCoins;
    static constexpr int BaselineBooster1 = SampleValues::BaselineBooster1;
    static constexpr int BaselineCurLevel = SampleValues::BaselineCurLevel;
    static constexpr int BaselineMaxLevel = SampleValues::BaselineMaxLevel;
    static constexpr int BaselineTutorialStep = SampleValues::BaselineTutorialStep;
    static constexpr int BaselineSkinAState = SampleValues::BaselineSkinAState;

    std::string BuildSnapshot() override;
    void ApplySnapshot(const std::string& dataJson) override;
    bool HasPersistableData(const std::string& dataJson) override;

    // Adds the reward's "gold" to the coins once per transaction key and saves. True when the
    // transaction is (now) credited and stored; false leaves the store as it was.
    bool ApplyDirectReward(const std::string& transactionKey, std::string_view rewardJson);
    void MarkDirty();
};

}  // namespace OstrelSDK::Samples

#pragma once

#include <string>

// Where the sample's device side lives and how it is found by the SDK.
struct DeviceSideOptions {
    std::string dataDir;          // empty: the game's data directory
    std::string serverDir;        // empty: the host's default server directory
    std::string playerName;       // empty: the login name
    std::string payment = "buy";  // the payment sheet's answer, as IsPaymentChoice accepts
};

bool IsPaymentChoice(const std::string& choice);

// Registers the device side under the SDK's bridge class; false with a message when it cannot.
bool RegisterDeviceSide(const DeviceSideOptions& options, std::string& error);
void UnregisterDeviceSide();

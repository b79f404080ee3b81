#include "DeviceSide.h"

#include <stdlib.h>

#include "host/LocalHostBridge.h"
#include "sdk/OstrelSdkLumo.h"
#include "sdk/bridge/BridgeRegistry.h"

bool IsPaymentChoice(const std::string& choice) {
    return choice == "buy" || choice == "cancel" || choice == "pending" || choice == "decline";
}

bool RegisterDeviceSide(const DeviceSideOptions& options, std::string& error) {
    // Nobody is at the host's payment sheet in this run: the host answers it as told.
    if (::setenv(OstrelHost::LocalHostBridge::PaymentVariable, options.payment.c_str(), 1) != 0) {
        error = "cannot set the payment answer for the host";
        return false;
    }
    // No restart hook: the sample then starts the SDK afresh in this process instead.
    OstrelHost::LocalHostBridge::Register({options.serverDir, options.playerName, {}});
    return true;
}

void UnregisterDeviceSide() {
    OstrelSDK::BridgeRegistry::Unregister(OstrelSDK::OstrelSdkLumo::BridgeClass);
}

#pragma once

#include <string>

namespace OstrelSDK {

// Receives the device-side events. May be called on any thread.
class LumoEventListener {
public:
    virtual ~LumoEventListener() = default;
    virtual void onLumoEvent(const std::string& event, const std::string& payloadJson) = 0;
};

}  // namespace OstrelSDK

#pragma once

#include <string>

namespace OstrelSDK {

// Answer of one store catalog request; repeats the request id. May be called on any thread.
class LumoStoreCatalogCallback {
public:
    virtual ~LumoStoreCatalogCallback() = default;
    virtual void onStoreCatalogResult(const std::string& requestId, const std::string& resultJson) = 0;
};

}  // namespace OstrelSDK

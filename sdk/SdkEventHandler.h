#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

namespace OstrelSDK {

// An event handler: (event name, payload JSON text). Two handlers are equal when they call the
// same method on the same target, so a handler can be removed with a freshly made copy:
//   OstrelSdkLumo::OnEvent += SdkEventHandler::Bind<&GameServices::HandleEvent>(this);
//   OstrelSdkLumo::OnEvent -= SdkEventHandler::Bind<&GameServices::HandleEvent>(this);
class SdkEventHandler {
public:
    using Function = void (*)(const std::string& event, const std::string& payloadJson);

    // A plain function; equal to every handler made from the same function.
    SdkEventHandler(Function function) : function(function) {}

    // A member function on a target object; equal to every handler of the same method and target.
    template <auto Method, class T>
    static SdkEventHandler Bind(T* target) {
        SdkEventHandler handler;
        handler.target = target;
        handler.method = &MethodTag<Method>;
        handler.call = [target](const std::string& event, const std::string& payloadJson) {
            (target->*Method)(event, payloadJson);
        };
        return handler;
    }

    // Any other callable. Each call makes a new handler, equal only to its own copies.
    template <class F>
    static SdkEventHandler FromCallable(F callable) {
        auto shared = std::make_shared<F>(std::move(callable));
        SdkEventHandler handler;
        handler.target = shared.get();
        handler.method = &CallableTag<F>;
        handler.call = [shared](const std::string& event, const std::string& payloadJson) {
            (*shared)(event, payloadJson);
        };
        return handler;
    }

    void operator()(const std::string& event, const std::string& payloadJson) const {
        if (function) {
            function(event, payloadJson);
        } else if (call) {
            call(event, payloadJson);
        }
    }

    bool operator==(const SdkEventHandler& other) const {
        return function == other.function && target == other.target && method == other.method;
    }

private:
    SdkEventHandler() = default;

    template <auto Method>
    static inline const char MethodTag = 0;
    template <class F>
    static inline const char CallableTag = 0;

    Function function = nullptr;
    const void* target = nullptr;
    const void* method = nullptr;
    std::function<void(const std::string&, const std::string&)> call;
};

}  // namespace OstrelSDK

/*
 * Turns stored exceptions into message text for logs and reports.
 */
#include "sdk/SdkErrors.h"

namespace OstrelSDK {

std::string DispatchError::InnerMessage() const {
    // The check is needed: rethrowing a null exception_ptr is undefined behaviour.
    return inner ? ErrorMessage(inner) : std::string();
}

std::string ErrorMessage(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown error";
    }
}

}  // namespace OstrelSDK

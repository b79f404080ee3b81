#pragma once

#include <exception>
#include <stdexcept>
#include <string>

namespace OstrelSDK {

// The SDK is used in a state that does not allow the call (e.g. no dispatcher yet).
class InvalidOperationError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

// A blocking hand-off to the main thread did not finish in time.
class SdkTimeoutError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Work handed to the main thread failed there; Inner() is what the work threw.
class DispatchError : public std::runtime_error {
public:
    DispatchError(const std::string& message, std::exception_ptr inner)
        : std::runtime_error(message), inner(std::move(inner)) {}
    const std::exception_ptr& Inner() const { return inner; }
    // The inner error's message, or "" when it carries none.
    std::string InnerMessage() const;

private:
    std::exception_ptr inner;
};

// No bridge factory is registered under the requested class name.
class BridgeClassNotFoundError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Storage the platform side keeps (a database, a device file) cannot be used; what() names the
// file. Start-up reports it as a storage error, not as a bad configuration.
class StorageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The message of any error: what() for std::exception, a fixed text otherwise.
std::string ErrorMessage(const std::exception_ptr& error);

}  // namespace OstrelSDK

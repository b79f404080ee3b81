#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

#include "sdk/SdkErrors.h"

// The few failure kinds of the game, caught by kind where the behaviour says so.
namespace Fondant::Core {

// Stored or received data that is not what it must be; carries a fixed message.
class DataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Text that is not valid JSON, or JSON of the wrong shape.
class JsonError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A file the game keeps (progress, order records, gift receipts, the store cache, its
// resources) cannot be read or written: the one kind the services catch for any of them. what()
// says what failed and names the file; File() is that file when one is known. The SDK's own
// storage kind is its base, so whatever reports an SDK storage error reports this one alike.
class StorageError : public OstrelSDK::StorageError {
public:
    explicit StorageError(const std::string& message, std::filesystem::path file = {}, int error = 0)
        : OstrelSDK::StorageError(message), file(std::move(file)), error(error) {}
    const std::filesystem::path& File() const { return file; }
    // The system's error number of the failed call (ENOSPC: the disk is full), 0 when unknown.
    int Error() const { return error; }

private:
    std::filesystem::path file;
    int error = 0;
};

// A file or device operation failed.
class IoError : public StorageError {
public:
    using StorageError::StorageError;
};

// The operating system refused access.
class AccessError : public StorageError {
public:
    using StorageError::StorageError;
};

// A stored file holds bytes that are not a document the game wrote (damaged, cut short).
class DamagedFileError : public StorageError {
public:
    using StorageError::StorageError;
};

// A caller passed a value the operation does not take.
class ArgumentError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// The operation is not allowed in the current state.
class InvalidOperationError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

}  // namespace Fondant::Core

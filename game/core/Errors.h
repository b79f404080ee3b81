#pragma once

#include <stdexcept>
#include <string>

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

// A file or device operation failed.
class IoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The operating system refused access.
class AccessError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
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

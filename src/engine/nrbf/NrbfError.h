#pragma once

#include <stdexcept>
#include <string>

namespace tarvisk::engine {

// A stream that is not a well-formed object stream, or a graph that cannot be written as one. The
// message is one line, fit to follow a log text.
class NrbfError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace tarvisk::engine

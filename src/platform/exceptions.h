#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// An invalid argument from the program itself (an impossible date, an index
// outside an array, a search with an empty pattern). Bad data never raises it:
// that leaves values unset instead.
class InvalidArgumentException : public std::invalid_argument {
 public:
  explicit InvalidArgumentException(const std::string& what) : std::invalid_argument(what) {}
};

}  // namespace platform

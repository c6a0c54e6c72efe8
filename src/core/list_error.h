// EListError: the error of the engine's lists, raised for an index out of range and for the
// operations a list refuses. Messages are Windows-1252, worded as the platform's lists word them.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace qorvex {

class EListError : public std::runtime_error {
 public:
  explicit EListError(const std::string& Message) : std::runtime_error(Message) {}
};

// "Listenindex überschreitet das Maximum (Index)".
inline EListError ListIndexError(int64_t Index) {
  return EListError("Listenindex \xFC" "berschreitet das Maximum (" + std::to_string(Index) + ")");
}

}  // namespace qorvex

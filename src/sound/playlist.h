#pragma once
// A playlist of a playlist package: a named list of sounds. Sounds are addressed as
// (playlist name, entry name).
#include <string>

namespace qorvex {

class TQorSound_PlayList {
 public:
  explicit TQorSound_PlayList(std::string name) : Name(std::move(name)) {}
  std::string Name;
};

}  // namespace qorvex

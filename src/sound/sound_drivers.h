#pragma once
// TQorSound_Drivers: the sound engine's list of output drivers, index = driver number. Entry 0
// is "Default" (the system's default device); then the playback devices of the audio system
// in its order, names in Windows-1252. Empty when the audio system reports no devices.
#include <string>
#include <vector>

namespace qorvex {

class TQorSound_Drivers {
 public:
  int Count() const { return static_cast<int>(Names.size()); }
  // Empty when index is out of range.
  std::string Get(int index) const;
  void Clear() { Names.clear(); }
  void Add(std::string name) { Names.push_back(std::move(name)); }

  std::vector<std::string> Names;
};

}  // namespace qorvex

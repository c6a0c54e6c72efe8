#pragma once
// Picture sets of QuarteredPicture (picture_patterns.h) written by the gallery builder's own
// writer, as the builder saves a new set.
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace qorvex::test {

// One picture of a set: its size before the builder scales it, and its comment ("" for none:
// the builder then writes no "DESCRIPTION").
struct QuarteredSetPicture {
  std::pair<int, int> size;
  std::string comment;
};

// Builds the set named Name in a working file beside File and writes it to File (its folder
// made first), the pictures in order as "Image1", "Image2", ...; fails the test on a write error.
void SaveQuarteredSet(const std::filesystem::path& File, const std::string& Name,
                      const std::vector<QuarteredSetPicture>& Pictures);

}  // namespace qorvex::test

#pragma once
// The files a batch of added pictures is made of.
//
// Every name that is a file is taken; a folder gives every file below it, to any depth, links
// included. Each real folder (device and inode) is searched once, so a link back to a parent
// cannot make the search endless. The list is ordered by full path without regard to case
// (Unicode case folding, the same on every machine; ties in code-unit order) and holds no name
// twice; names that differ only in case are different files here. Names that are neither file
// nor folder, and folders that cannot be read, give nothing.
#include <filesystem>
#include <vector>

namespace qorvex {

std::vector<std::filesystem::path> ListPictureFiles(const std::vector<std::filesystem::path>& names);

}  // namespace qorvex

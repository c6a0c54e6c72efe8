#pragma once
// FindFilesByExtension: the files of a folder (and its sub-folders) with one extension, in the
// system's path form. The map and gallery lists run it on their threads; it touches no shared
// state.
//
// Entries of one folder are taken in byte order of their disk names, so a list comes out the same
// on every run. Links count as what they point to; a folder already entered in this search
// (device and inode) is not entered again, so a link cycle ends. Only regular files are taken (a
// FIFO or device would block its opener). Names the system's path form cannot name, entries whose
// type cannot be read and unreadable folders are skipped; a missing folder gives no file.
#include <string>
#include <string_view>
#include <vector>

namespace qorvex {

// Folder is a system path ending with "\". A sub-folder is searched when Recurse is set and its
// name does not begin with "." (hidden), its files appearing at its place. A file is taken when
// FilterByExtension is false or the part of its name from the last "." equals Extension under
// the ASCII case rule. Names are Folder + name with WithPath, else bare.
std::vector<std::string> FindFilesByExtension(std::string_view Folder, std::string_view Extension,
                                              bool FilterByExtension, bool Recurse, bool WithPath);

}  // namespace qorvex

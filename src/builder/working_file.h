#pragma once
// The builder's working file: where a new picture set lives until it is saved.
//
// Its name is the picture-set folder + "tmp" + the whole days of the local date-time (days since
// 30 December 1899) and the milliseconds of that day, each as 8 upper-case hexadecimal digits,
// + ".dat". The file is created exclusively: when the name is taken (another builder started in
// the same millisecond), the milliseconds count on to the next free name, so no other instance's
// file is ever replaced.
#include <filesystem>
#include <string>

namespace qorvex {

// The name for the date-time now (a TDateTime) in folder.
std::filesystem::path WorkingFileName(const std::filesystem::path& folder, double now);
// Creates folder when missing and an empty working file in it; its name, empty when nothing
// could be created.
std::filesystem::path CreateWorkingFile(const std::filesystem::path& folder, double now);

}  // namespace qorvex

#pragma once
// Fitting a path into a width: leading folders give way to "..." one by one (after a drive of
// the form "C:", which goes last), down to "..." + separator + the last part, and below that the
// last part alone. The separator is the caller's ("\" for the system's paths, "/" as the open
// dialog shows them); the width comes from a measure the caller supplies (a label's font), so
// nothing here needs GL.
//
// Every step removes one folder (or the drive), so a path of N bytes takes at most N + 3 steps
// and N + 4 measurements. A separator of "." would let the "..." marker pass for folders and
// the steps go round; after N + 3 steps the result is the last part.
#include <functional>
#include <string>
#include <string_view>

namespace qorvex {

// The width of a text, in the caller's units.
using TPathWidthMeasure = std::function<double(std::string_view Text)>;

// The path as it fits MaxWidth; the last part when nothing shorter exists.
std::string ShortenPath(std::string_view Path, char Separator, const TPathWidthMeasure& Measure, double MaxWidth);

// One step of ShortenPath on a folder part (ending with Separator): a lone separator becomes
// empty; otherwise a leading separator is kept aside, a leading "..." + separator marker (and
// only that exact marker) is taken off, and the first folder is replaced by the marker, or the
// rest becomes empty when no separator is left; the kept separator goes back in front.
std::string DropFirstFolder(std::string_view Dir, char Separator);

}  // namespace qorvex

#pragma once
// The map messages: the two boxes that refuse a map header, and those that refuse a damaged map
// or gallery (titled by which of the two failed), go to an entry each program installs at
// start-up. The viewer's entry posts the box to its main thread (and shows none without a
// display), the server's logs the text, tests install a recorder. Without an entry the text
// goes to standard error as one line.
//
// Headers are read on the menus' list threads and in the server too, so ShowMapMessage may be
// called from any thread, and an entry must never block its caller waiting for a person.
// Installing an entry while other threads show messages is safe; each call uses the entry
// installed when it began.
#include <functional>
#include <string>

namespace qorvex {

using TMapMessageEntry = std::function<void(const std::string& Text, const std::string& Caption)>;

inline constexpr char kMapErrorCaption[] = "Error loading map";
inline constexpr char kGalleryErrorCaption[] = "Error loading gallery";
inline constexpr char kInvalidMapHeaderText[] =
    "You have tried to load a map, which does not have a valid header. This map can not be "
    "loaded!";
inline constexpr char kNewerMapVersionText[] =
    "You have tried to load a map which was created with a newer version.\r\n"
    "The map file is not compatible to the current engine.\r\n"
    "The map loading process will terminate now!";

// Text, then on a line of its own the file DiskFile (a disk path, UTF-8) as the user's system
// writes it, in the messages' Windows-1252 text; Text alone without a file.
std::string FileMessageText(const std::string& Text, const std::string& DiskFile);

// Installs the entry; an empty function restores the standard-error line.
void SetMapMessageEntry(TMapMessageEntry Entry);
void ShowMapMessage(const std::string& Text, const std::string& Caption);

}  // namespace qorvex

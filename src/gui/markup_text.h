#pragma once
// Text from outside (master-server shouts, lobby chat, player names) shown in a markup text box.
// Every tag of the box's markup begins with "[/", so breaking each "[/" into "[ /" leaves no tag
// in the text: it shows literally and cannot close the segment it is put in, colour or hide the
// rest, or forge a line of its own. Nothing else of the text changes (8-bit text kept as is).
#include <string>
#include <string_view>

namespace qorvex {

std::string MarkupSafeText(std::string_view Text);

}  // namespace qorvex

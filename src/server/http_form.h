#pragma once
// Form and path encoding of the web administration: the fields of posted data and page-name
// queries, their decoding, and the escaping of texts written into pages.
#include <string>

namespace qorvex {

// The value of the first "&"-separated pair of Data whose whole name is Name (for a page name,
// only the part after "?" is searched), decoded with DecodeFormValue and with the umlaut entities
// turned into characters; empty when no pair has that name.
std::string GetFormField(const std::string& Data, const std::string& Name);

// "+" becomes a blank and "%" with two hexadecimal digits the byte they name (each decoded once,
// left to right; any other "%" is kept); then every CR LF becomes "<br>", or with ToLineBreaks
// every "<br>" becomes CR LF.
std::string DecodeFormValue(const std::string& Text, bool ToLineBreaks = false);

// & < > " become their HTML character entities.
std::string HtmlEscape(const std::string& Text);

}  // namespace qorvex

#pragma once

#include <string>
#include <string_view>

namespace nimbrel {

// Rich-text files are 8-bit text in a declared code page; the program's text
// is UTF-8. Every character beyond ASCII becomes the rich-text Unicode escape
// \uN? (N signed 16-bit, characters beyond the first plane as a surrogate
// pair), so the degree sign and the bullet read right in any word processor.
// ASCII, control words included, passes unchanged.
std::string RtfEncodeNonAscii(std::string_view utf8);

// Text that goes into a rich-text file as text: \ { and } escaped, so it can
// neither close a group of the document nor start a control word.
std::string RtfEscapeText(std::string_view text);

} // namespace nimbrel

#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "designer/SigDesign.h"

namespace nimbrel {

// The designer's model as lines of text, for reading a template back on the
// command line and for writing one from a script:
//   Shown: 1111111                      (parts 1 to 7)
//   Field N: Bold=B;Italic=I;Underline=U;Styled=S;FontFamily=...;FontSize=...;FontColor=...;BackColor=...
//   Table: Align=...;CellColor=...;BorderWidth=...;BorderColor=...
//   Picture: file name, or nothing
//   Editable: yes|no
//   TextMode: yes|no
std::string FormatTemplateModel(const SigDesign& design, bool editable);

// Raised for input that is not in that form; the message names the line.
class ModelFormatError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct ParsedTemplateModel {
    SigDesign Design;    // Shown, Styles and TextMode
    std::string Picture; // as given: a file name, a path, or empty
};

// Reads the form above, which must be UTF-8 without NUL. Every line but
// "Editable:" must be there once; flags are 0 or 1, colours six hexadecimal
// digits (field and border colours may be empty), the width 0 to 5, the
// alignment LEFT, CENTER or RIGHT, a size one to three digits, a family
// letters, digits, blanks, -, _ and commas (both may be empty). Messages quote only
// the start of a bad line.
ParsedTemplateModel ParseTemplateModel(std::string_view text);

} // namespace nimbrel

#pragma once

#include <optional>
#include <string>

#include "designer/Colors.h"

namespace nimbrel {

// The two colour dialogs of the page: the first serves the field text colour
// and both table colours, the second the field background.
enum class ColorDialogId { Text = 0, Background = 1 };

// The modal dialogs the designer runs, besides the message boxes of the Ui
// port. The page implements them with widgets; tests answer them directly.
class DesignerDialogs {
  public:
    virtual ~DesignerDialogs() = default;

    // The edited text on OK, the preset text on Cancel.
    virtual std::string InputBox(const std::string& caption, const std::string& prompt,
                                 const std::string& preset) = 0;
    // The chosen colour on OK, nothing on Cancel.
    virtual std::optional<Rgb> PickColor(ColorDialogId dialog, Rgb start) = 0;
    // One picture's full path, or nothing.
    virtual std::optional<std::string> PickPicture(const std::string& initialFolder) = 0;
};

} // namespace nimbrel

#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "designer/SigDesign.h"

namespace nimbrel {

inline constexpr const char* kSigBoxPrompt = "Select Signature to View/Edit";

struct ControlState {
    bool Enabled = false;
    bool Checked = false;
    bool operator==(const ControlState&) const = default;
};

enum class AlignButton { Left, Center, Right };

// Everything the "Signature Creator" page shows. The page holds no state of
// its own: after every operation it sets its controls from this.
struct DesignerPageState {
    // SigBox: display names sorted without letter case, the selected one,
    // and the edit text shown when nothing is selected.
    std::vector<std::string> SigBoxItems;
    std::optional<std::string> SigBoxSelected;
    std::string SigBoxText = kSigBoxPrompt;

    ControlState SigName;
    std::string SigNameText;
    ControlState EditSig;
    ControlState CreateSigBtn{true, false};
    ControlState SaveSigBtn;
    ControlState SigHtml;

    // The twelve designer controls follow one switch (EnableDesigner), but a
    // text preview disables the picture and style buttons on its own.
    bool DesignerEnabled = false;
    bool PicButtonEnabled = false;
    bool StyleBtnEnabled = false;
    AlignButton Align = AlignButton::Left;

    // The HTML viewer and the text box share one place; one of them shows.
    bool ViewerShown = true;
    std::vector<std::string> ViewerLines;
    bool MemoShown = false;
    std::vector<std::string> MemoLines;

    bool operator==(const DesignerPageState&) const = default;
};

} // namespace nimbrel

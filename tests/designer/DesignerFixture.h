#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>

#include "designer/TemplateDesigner.h"
#include "tests/TestSupport.h"

namespace nimbrel::test {

// Answers the designer's dialogs from queues; an empty queue cancels.
class FakeDialogs final : public DesignerDialogs {
  public:
    std::string InputBox(const std::string&, const std::string&, const std::string& preset) override;
    std::optional<Rgb> PickColor(ColorDialogId dialog, Rgb start) override;
    std::optional<std::string> PickPicture(const std::string& initialFolder) override;

    std::deque<std::string> names;
    std::deque<std::optional<Rgb>> colors;
    std::deque<std::string> pictures;
    std::vector<std::pair<ColorDialogId, Rgb>> colorStarts;
    std::string pictureFolder;
};

// A core harness with a cookie file of one line, a signature folder and a
// catalogue of four templates: the two defaults (a text one and a
// hand-made HTML one), one made by the designer and one hand-made.
class DesignerFixture : public ::testing::Test {
  protected:
    DesignerFixture();

    TemplateDesigner& Page();
    std::filesystem::path TemplateFile(const std::string& name) const;
    void AddTemplate(const std::string& fileName, const std::string& displayName, const std::string& text);

    CoreHarness h;
    FakeDialogs dialogs;
    SigDesign design;
    DialogTexts texts{"Now in", {"Jo Doe", "555-0100", ""}};
    std::optional<TemplateDesigner> page;
};

inline constexpr const char* kCookieLine = "A cookie a day";

} // namespace nimbrel::test

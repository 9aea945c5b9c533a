#include <gtest/gtest.h>

#include <filesystem>

#include "mswin/context.h"
#include "mswin/shell/frame.h"
#include "mswin/shell_hooks.h"
#include "pictures/color_model.h"
#include "support/scratch_directory.h"

namespace kov {
namespace {

StatusBarSettings created;

TEST(StatusLine, ColoursAreTheIniFilesOrDerivedFromTheBackground) {
    const test::ScratchDirectory directory;
    directory.write("colors.ini",
                    "[Corvane StatusLine]\nBackColor=10/200/30\nHighLightColor=\nShadowColor=grey\nTextColor=1/2/3\n");
    mw_context().ini_file = std::filesystem::absolute("colors.ini").string();
    mw_hooks.status_bar_create = [](HWND, const StatusBarSettings& settings) -> HWND {
        created = settings;
        return nullptr;
    };
    mw_create_status_line();
    const COLORREF background = RGB(10, 200, 30);
    EXPECT_EQ(created.background, background);
    EXPECT_EQ(created.highlight, mw_color_contrast(background, Shade::lighter)) << "an empty value";
    EXPECT_EQ(created.shadow, COLORREF{0}) << "a value that is no colour";
    EXPECT_EQ(created.text, RGB(1, 2, 3));
}

}  // namespace
}  // namespace kov

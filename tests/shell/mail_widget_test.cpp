#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "pictures/decoders.h"
#include "support/windows/kovrun_test.h"
#include "support/windows/picture.h"

namespace kov::test {
namespace {

using MailWidget = KovrunTest;

// How many pixels of the picture are near that colour; JPEG moves colours a little.
int pixels_near(const Dib& dib, int red, int green, int blue) {
    int count = 0;
    for (int y = 0; y < dib.height; ++y) {
        const auto row = dib.row(y);
        for (int x = 0; x < dib.width; ++x) {
            const auto at = static_cast<std::size_t>(3 * x);
            if (std::abs(row[at + 2] - red) < 12 && std::abs(row[at + 1] - green) < 12 &&
                std::abs(row[at] - blue) < 12) {
                ++count;
            }
        }
    }
    return count;
}

TEST_F(MailWidget, APictureOfTheScreenIsAttachedAsJpeg) {
    start(R"(
title = "Picture"
border = true
lines = 10
columns = 40
bg_color_name = "10/200/30"
field = [{name = "amount", type = "single_line_text", line = 2, column = 2, length = 10}]
kpl = '''
proc snap
vars mail, quality, missing, nobody, screen, widget, summary
mail = sm_mail_new("snap")
quality = sm_mail_widget(mail, "@current", "", 101)
missing = sm_mail_widget(mail, "no_such_widget", "", 50)
nobody = sm_n_mail_widget("nobody", "@current", "", 50)
screen = sm_n_mail_widget("snap", "@current", "", 80)
widget = sm_mail_widget(mail, "amount", "", 80)
summary = quality ## " " ## missing ## " " ## nobody ## " " ## screen ## " " ## widget
summary = summary ## " " ## @id(mail)->mail_attachment_filename[1] ## " " ## @id(mail)->mail_attachment_filename[2]
summary = summary ## " " ## @id(mail)->mail_attachment_tag[2] ## " " ## @id(mail)->mail_attachment_delete[1]
@app()->title = "snap " ## summary ## "|" ## @id(mail)->mail_attachment_pathname[1]
'''
[keys]
PF4 = "^snap"
)");
    HWND shown = screen("Picture");
    ASSERT_TRUE(shown);
    ASSERT_TRUE(wait_until([&] { return Picture::of_screen(shown).count(RGB(10, 200, 30)) > 10'000; }));
    press_key(VK_F4);
    ASSERT_TRUE(wait_until([&] { return window_text(frame()).starts_with("snap "); }));
    const std::string title = window_text(frame());
    const std::size_t bar = title.find('|');
    ASSERT_NE(bar, std::string::npos);
    EXPECT_EQ(title.substr(0, bar), "snap -11 -4 253 1 2 first.jpg amount.jpg image/jpeg 1");

    const std::string path = title.substr(bar + 1);
    std::ifstream file(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), {}};
    ASSERT_TRUE(bytes.starts_with("\xFF\xD8\xFF")) << path;
    const std::optional<DecodedPicture> picture = mw_load_jpeg(bytes);
    ASSERT_TRUE(picture);
    const Dib& dib = picture->frames.front().dib;
    EXPECT_GT(dib.width, 200);
    EXPECT_GT(pixels_near(dib, 10, 200, 30), dib.width * dib.height / 3);
}

}  // namespace
}  // namespace kov::test

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "pictures/decoders.h"
#include "runtime/files.h"
#include "support/windows/kovrun_test.h"
#include "support/windows/picture.h"

namespace kov::test {
namespace {

using MailWidget = KovrunTest;

// The recording CDO classes of the tests, for the program that the test starts in its prefix.
void register_cdo_stand_in() {
    for (const char* id : {"{CD000001-8B95-11D1-82DB-00C04FB1625D}", "{CD000002-8B95-11D1-82DB-00C04FB1625D}"}) {
        const std::string key = std::string("Software\\Classes\\CLSID\\") + id + "\\InprocServer32";
        HKEY handle = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr),
                  ERROR_SUCCESS);
        const std::string path = KOV_CDO_STANDIN, model = "Apartment";
        RegSetValueExA(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                       static_cast<DWORD>(path.size() + 1));
        RegSetValueExA(handle, "ThreadingModel", 0, REG_SZ, reinterpret_cast<const BYTE*>(model.c_str()),
                       static_cast<DWORD>(model.size() + 1));
        RegCloseKey(handle);
    }
}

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
proc send
vars mail, result
mail = sm_mail_new("")
call sm_mail_widget(mail, "@current", "", 80)
call sm_prop_set_str(mail, PR_MAIL_TO, "boss@example.com")
call sm_prop_set_int(PR_MAIL_SYSTEM, PR_MAIL_FLAGS, PV_USE_CDO)
call sm_prop_set_str(PR_MAIL_SYSTEM, PR_MAIL_SERVER, "smtp.example.com")
call sm_prop_set_str(PR_MAIL_SYSTEM, PR_MAIL_FROM, "office@example.com")
result = sm_mail_send(mail)
@app()->title = "sent " ## result ## " " ## sm_prop_get_str(PR_MAIL_SYSTEM, PR_MAIL_MAPI_WHERE_FAILED)
'''
[keys]
PF4 = "^snap"
PF5 = "^send"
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

    // Sent through CDO, the picture goes and its file with it.
    register_cdo_stand_in();
    press_key(VK_F5);
    EXPECT_TRUE(frame_title_becomes("sent 0 ")) << window_text(frame());
}

// A screen's picture is named after the screen's file, also where that name has letters of the code page.
TEST_F(MailWidget, APictureIsNamedAfterItsScreenInTheCodePagesLetters) {
    ASSERT_TRUE(replace_file("Caf\xE9 \x80.scr", compile_screen(R"(
title = "Named"
lines = 4
columns = 20
)")));
    start("title = 'Opener'\nlines = 4\ncolumns = 20\n" + probe_on_f4(R"(proc probe
vars mail, number
call sm_r_window("Café €.scr", 2, 2)
mail = sm_mail_new("")
number = sm_mail_widget(mail, "@current", "", 80)
@app()->title = "snap " ## number ## " " ## @id(mail)->mail_attachment_filename[1]
)"));
    EXPECT_TRUE(probe_reports("Opener", "snap 1 Caf\xE9 \x80.jpg"));
}

}  // namespace
}  // namespace kov::test

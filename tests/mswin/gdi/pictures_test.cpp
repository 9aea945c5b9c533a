#include <gtest/gtest.h>

#include <kov/library.h>

#include "kovpack/command_line.h"
#include "mswin/gdi/bitmaps.h"
#include "mswin/gdi/icons.h"
#include "mswin/pictures/picture.h"
#include "mswin/pictures/picture_files.h"
#include "pictures/samples.h"
#include "runtime/setup/setup.h"
#include "support/scratch_directory.h"
#include "support/windows/desktop.h"
#include "support/windows/picture.h"

namespace kov {
namespace {

using test::flag_color;
using test::flag_height;
using test::flag_width;
using test::sample;
using Pixels = test::Picture;

Pixels drawn(const picture_rec& picture, HWND window = nullptr, int scale = 1) {
    const RECT whole{0, 0, flag_width * scale, flag_height * scale};
    return Pixels::drawn(whole.right, whole.bottom, [&](HDC dc) { mw_picture_draw(dc, window, whole, picture); });
}

void expect_flag(const Pixels& pixels, Rgb top_right = test::green, int scale = 1) {
    for (int y = 0; y < pixels.height(); ++y) {
        for (int x = 0; x < pixels.width(); ++x)
            ASSERT_EQ(pixels.at({x, y}), flag_color(x / scale, y / scale, top_right));
    }
}

class Pictures : public testing::Test, protected test::ScratchDirectory {
protected:
    Pictures() {
        mw_picture_library_open();
        set_string_option(SO_PATH, test::sample_directory());
    }
    ~Pictures() override { sm_l_close_all(); }
};

TEST_F(Pictures, EveryFormatIsFoundAlongThePathAndDrawn) {
    for (const char* name : {"flag", "flag_core.bmp", "flag_v5.bmp", "flag_interlaced", "flag.png", "flag.tif"}) {
        SCOPED_TRACE(name);
        const Picture picture = mw_picture_load(name);
        ASSERT_TRUE(picture);
        expect_flag(drawn(*picture, nullptr, 3), test::green, 3);
    }
    expect_flag(drawn(*mw_picture_load("flag_transparent.gif")), test::white);
    EXPECT_EQ(mw_picture_get_size(*mw_picture_load("flag.jpg")).cx, 8 * flag_width);

    write("misnamed.bmp", sample("flag.png"));
    write("cut.tif", sample("flag.tif").substr(0, 40));
    EXPECT_TRUE(mw_picture_load("misnamed.bmp"));
    EXPECT_FALSE(mw_picture_load("cut.tif"));
    EXPECT_FALSE(mw_picture_load("missing"));
    mw_picture_library_close();
    EXPECT_FALSE(mw_picture_load("flag.tif"));
}

TEST_F(Pictures, LibraryMembersComeBeforeFiles) {
    write("logo.tif", sample("flag.tif"));
    write("app.ico", sample("flag.ico"));
    const std::string command[] = {"library", "art.lib", "--file", "logo.tif", "app.ico"};
    ASSERT_EQ(pack::run_command_line(command).errors, "");
    write("logo.tif", sample("flag_backed.png"));
    remove_file("app.ico");
    ASSERT_GE(sm_l_open("art.lib"), 0);

    expect_flag(drawn(*mw_picture_load("logo")));
    const Icon icon = mw_icon_by_name("app");
    ASSERT_TRUE(icon);
    const Pixels pixels =
        Pixels::drawn(49, 45, [&](HDC dc) { DrawIconEx(dc, 0, 0, icon.get(), 0, 0, 0, nullptr, DI_NORMAL); });
    EXPECT_EQ(pixels.at({1, 44}), test::blue);
    EXPECT_EQ(pixels.at({48, 0}), test::white) << "transparent";
    EXPECT_FALSE(mw_icon_by_name("logo.tif"));
}

TEST_F(Pictures, EveryFormatIsReadFromALibrary) {
    const char* const members[] = {"flag.bmp", "flag_interlaced.gif", "flag.png", "flag.jpg", "flag.tif"};
    for (const char* member : members) write(member, sample(member));
    std::vector<std::string> command = {"library", "pictures.lib", "--file"};
    command.insert(command.end(), std::begin(members), std::end(members));
    ASSERT_EQ(pack::run_command_line(command).errors, "");
    for (const char* member : members) remove_file(member);
    set_string_option(SO_PATH, "");
    ASSERT_GE(sm_l_open("pictures.lib"), 0);

    for (const char* member : members) {
        SCOPED_TRACE(member);
        const Picture picture = mw_picture_load(member);
        ASSERT_TRUE(picture);
        const SIZE size = mw_picture_get_size(*picture);
        const int scale = size.cx / flag_width;
        EXPECT_EQ(size.cy, flag_height * scale);
        const Pixels pixels = drawn(*picture, nullptr, scale);
        if (std::string_view(member).ends_with(".jpg")) {
            EXPECT_EQ(pixels.at({0, 0}) & 0xF0F0F0, RGB(0xF0, 0, 0)) << "close to red";
        } else {
            expect_flag(pixels);
        }
    }
}

TEST_F(Pictures, AreSharedUntilTheLastUseAndPrivateOnesTakeButtonColours) {
    std::string gif = sample("flag.gif");
    write("grey.gif", gif.replace(gif.find(std::string("\xFF\0\0", 3), 13), 3, "\xC0\xC0\xC0"));
    Picture shared = mw_picture_load("grey.gif");
    EXPECT_EQ(drawn(*mw_picture_load("grey.gif", PictureColors::button)).count(RGB(192, 192, 192)), 0);
    EXPECT_GT(drawn(*shared).count(RGB(192, 192, 192)), 0);

    remove_file("grey.gif");
    EXPECT_EQ(mw_picture_load("grey.gif"), shared);
    shared.reset();
    EXPECT_FALSE(mw_picture_load("grey.gif"));
}

TEST_F(Pictures, AnAnimationRunsItsLoopsAndKeepsTheLastFrame) {
    const HWND window = CreateWindowA("STATIC", "", WS_POPUP, 0, 0, 7, 5, nullptr, nullptr, nullptr, nullptr);
    Picture picture = mw_picture_load("animated.gif");
    mw_picture_attach_window(picture.get(), window);
    expect_flag(drawn(*picture, window));

    // Three runs of two frames; the sixth tick ends them.
    for (int tick = 1; tick <= 6; ++tick) {
        MSG message;
        ASSERT_GT(GetMessageA(&message, window, WM_TIMER, WM_TIMER), 0);
        DispatchMessageA(&message);
        const bool shows_second_frame = tick % 2 == 1 || tick == 6;
        EXPECT_EQ(drawn(*picture, window, 2).part({6, 4, 10, 8}).count(test::yellow), shows_second_frame ? 16 : 0);
        if (tick == 6) {
            EXPECT_FALSE(KillTimer(window, message.wParam));
        }
    }

    mw_picture_attach_window(picture.get(), window);
    MSG pending;
    ASSERT_GT(GetMessageA(&pending, window, WM_TIMER, WM_TIMER), 0);
    picture.reset();
    EXPECT_FALSE(KillTimer(window, pending.wParam)) << "the last release stops the timers";
    DispatchMessageA(&pending);
}

TEST_F(Pictures, BitmapsAreTiledCentredAndConverted) {
    const Bitmap bitmap = mw_picture_to_bitmap("flag.png");
    const auto wallpaper = [&](Wallpaper style) {
        return Pixels::drawn(21, 15, [&](HDC dc) { mw_bitmap_tile(bitmap.get(), {}, {0, 0, 21, 15}, dc, style); });
    };
    expect_flag(wallpaper(Wallpaper::tiled).part({14, 10, 21, 15}));
    expect_flag(wallpaper(Wallpaper::centred).part({7, 5, 14, 10}));
    EXPECT_EQ(wallpaper(Wallpaper::centred).at({0, 0}), test::white);

    const Dib dib = mw_bitmap_to_dib(WindowDc(nullptr), mw_picture_to_bitmap("flag.png", {14, 10}).get()).value();
    EXPECT_EQ(dib.bit_count, 24);
    expect_flag(Pixels::drawn(14, 10, [&](HDC dc) { mw_dib_draw(dc, {0, 0, 14, 10}, dib); }), test::green, 2);
}

}  // namespace
}  // namespace kov

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "rw_windows/gui_hook.h"
#include "support/scratch_directory.h"

namespace kov {
namespace {

void put_le(std::string& bytes, uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A BMP file as a painting program writes it. `colors` are blue, green, red; `masks` follow the header for bit
// fields; `rows` are stored as given (bottom row first).
std::string bmp(int width, int height, int bits, int compression, const std::vector<uint32_t>& colors,
                const std::string& rows, const std::vector<uint32_t>& masks = {}) {
    std::string header;
    put_le(header, 40, 4);
    put_le(header, static_cast<uint32_t>(width), 4);
    put_le(header, static_cast<uint32_t>(height), 4);
    put_le(header, 1, 2);
    put_le(header, static_cast<uint32_t>(bits), 2);
    put_le(header, static_cast<uint32_t>(compression), 4);
    put_le(header, static_cast<uint32_t>(rows.size()), 4);
    put_le(header, 0, 4);
    put_le(header, 0, 4);
    put_le(header, static_cast<uint32_t>(colors.size()), 4);
    put_le(header, 0, 4);
    for (uint32_t mask : masks) put_le(header, mask, 4);
    for (uint32_t color : colors) put_le(header, color, 4);
    std::string file = "BM";
    put_le(file, static_cast<uint32_t>(14 + header.size() + rows.size()), 4);
    put_le(file, 0, 4);
    put_le(file, static_cast<uint32_t>(14 + header.size()), 4);
    return file + header + rows;
}

class PictureOps : public ::testing::Test {
protected:
    // Loads a picture file through the GUI, as report objects do.
    rw_picture_rec load(const std::string& name, const std::string& bytes) {
        directory_.write(name, bytes);
        rw_picture_rec picture;
        rw_picture_entry entry{std::filesystem::absolute(name).string(), &picture};
        rw_picture_arg argument{nullptr, &entry};
        EXPECT_EQ(rw_windows_gui_hook(GuiOp::picture_load, nullptr, &argument), 0) << name;
        EXPECT_EQ(picture.flags, rw_picture_flag::windows | rw_picture_flag::release);
        return picture;
    }

    // In place: the held picture is let go.
    static const rw_picture_rec& raw(rw_picture_rec& picture) {
        EXPECT_EQ(rw_windows_gui_hook(GuiOp::picture_raw, nullptr, &picture), 0);
        EXPECT_EQ(picture.flags, 0) << "the held picture is let go";
        EXPECT_EQ(picture.gui_picture, nullptr);
        return picture;
    }
    static rw_picture_rec raw(rw_picture_rec&& picture) {
        raw(picture);
        return std::move(picture);
    }

    // What an operation on a stream writes.
    static std::string written(GuiOp op, rw_picture_rec& picture, int expected) {
        std::FILE* stream = std::tmpfile();
        rw_picture_entry entry{"", &picture};
        rw_picture_arg argument{stream, &entry};
        EXPECT_EQ(rw_windows_gui_hook(op, nullptr, &argument), expected);
        std::string bytes(static_cast<size_t>(std::ftell(stream)), '\0');
        std::rewind(stream);
        EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), stream), bytes.size());
        std::fclose(stream);
        return bytes;
    }

    const test::ScratchDirectory directory_;
};

TEST_F(PictureOps, APictureGoesThroughAMetafileBlockAndBackIntoAHeldPicture) {
    // Width 10 at one bit: 2 bytes of pixels in rows of 4.
    rw_picture_rec picture =
        load("mono.bmp", bmp(10, 2, 1, 0, {0x000000, 0xFFFFFF}, std::string("\x0F\xC0\0\0\xF0\x00\0\0", 8)));
    EXPECT_EQ(picture.row_bytes, 2);
    EXPECT_EQ(picture.colours, 2);
    EXPECT_EQ(picture.bits, 1);
    const std::string block = written(GuiOp::picture_write, picture, 0);
    EXPECT_EQ(block, std::string("\0\0\0\0\xFF\xFF\xFF\0\xF0\x00\x0F\xC0", 12)) << "palette, then the top row first";

    rw_picture_rec copy;
    copy.row_bytes = picture.row_bytes;
    copy.width = picture.width;
    copy.height = picture.height;
    copy.colours = picture.colours;
    copy.bits = picture.bits;
    std::FILE* stream = std::tmpfile();
    std::fwrite(block.data(), 1, block.size(), stream);
    std::fputs("next", stream);
    std::rewind(stream);
    rw_picture_entry entry{"", &copy};
    rw_picture_arg argument{stream, &entry};
    EXPECT_EQ(rw_windows_gui_hook(GuiOp::picture_read, nullptr, &argument), 0);
    EXPECT_EQ(std::ftell(stream), static_cast<long>(block.size())) << "exactly the block is read";
    ASSERT_EQ(copy.flags, rw_picture_flag::windows | rw_picture_flag::release);
    const std::string restored = raw(copy).rows;
    EXPECT_EQ(restored, std::string("\xF0\x00\x0F\xC0", 4));
    EXPECT_EQ(raw(picture).rows, restored);

    // A block cut short is left to the reader.
    rw_picture_rec cut;
    cut.row_bytes = 2;
    cut.width = 10;
    cut.height = 2;
    cut.colours = 2;
    cut.bits = 1;
    std::FILE* short_stream = std::tmpfile();
    std::fwrite(block.data(), 1, 5, short_stream);
    std::rewind(short_stream);
    rw_picture_entry short_entry{"", &cut};
    rw_picture_arg short_argument{short_stream, &short_entry};
    EXPECT_EQ(rw_windows_gui_hook(GuiOp::picture_read, nullptr, &short_argument), 0);
    EXPECT_EQ(cut.flags, 0);
    EXPECT_EQ(std::ftell(short_stream), 0);
    std::fclose(short_stream);
    std::fclose(stream);
}

TEST_F(PictureOps, RunLengthAndBitFieldPicturesComeOutDecoded) {
    struct Case {
        const char* name;
        std::string file;
        int32_t bits;
        std::string rows;  // top row first, as the raw form holds them
    };
    const Case cases[] = {
        // Bottom row: a run of four 1s. Top row: three absolute pixels (padded to a word), then a run of one 1.
        {"rle8.bmp",
         bmp(4, 2, 8, 1, {0, 0x0000FF, 0x00FF00, 0xFF0000},
             std::string("\x04\x01\0\0\0\x03\x02\x03\x02\0\x01\x01\0\x01", 14)),
         8, std::string("\x02\x03\x02\x01\x01\x01\x01\x01", 8)},
        // One row of three pixels 1, 2, 1 in a run of alternating nibbles; a delta skips the rest.
        {"rle4.bmp", bmp(5, 1, 4, 2, {0, 0xFFFFFF}, std::string("\x03\x12\0\x02\x02\0\0\x01", 8)), 4,
         std::string("\x12\x10\x00", 3)},
        // Five, six and five bits of red, green and blue, each shifted up to eight: pure red, and all bits set.
        {"565.bmp", bmp(2, 1, 16, 3, {}, std::string("\x00\xF8\xFF\xFF", 4), {0xF800, 0x07E0, 0x001F}), 24,
         std::string("\xF8\x00\x00\xF8\xFC\xF8", 6)},
        // 16 bits without masks are five bits each.
        {"555.bmp", bmp(1, 1, 16, 0, {}, std::string("\xE0\x03\0\0", 4)), 24, std::string("\x00\xF8\x00", 3)},
        // 32 bits stored blue, green, red and a spare byte.
        {"32.bmp", bmp(1, 1, 32, 0, {}, std::string("\x01\x02\x03\x00", 4)), 24, std::string("\x03\x02\x01", 3)},
    };
    for (const Case& c : cases) {
        const rw_picture_rec picture = raw(load(c.name, c.file));
        EXPECT_EQ(picture.bits, c.bits) << c.name;
        EXPECT_EQ(picture.rows, c.rows) << c.name;
        EXPECT_EQ(picture.row_bytes * picture.height, static_cast<int32_t>(c.rows.size())) << c.name;
    }
    const rw_picture_rec rle8 = raw(load(cases[0].name, cases[0].file));
    EXPECT_EQ(rle8.colours, 256);
    EXPECT_EQ(rle8.palette.substr(4, 8), std::string("\0\0\xFF\0\0\xFF\0\0", 8)) << "red, green, blue and 0";
}

TEST_F(PictureOps, GreyDataHasALineFeedBeforeEveryThirtySecondValue) {
    // 10 by 10 of one orange: (30 x 255 + 59 x 128 + 11 x 0) / 100 = 152 = 0x98.
    std::string rows;
    for (int y = 0; y < 10; ++y) rows += std::string("\0\0\0\0\0\0\0\0\0\0\0\0", 12);
    rw_picture_rec picture = load("grey.bmp", bmp(10, 10, 8, 0, {0xFF8000}, rows));
    const std::string grey = written(GuiOp::picture_grey, picture, 1);
    ASSERT_EQ(grey.size(), 204u);
    for (size_t at : {0u, 65u, 130u, 195u}) EXPECT_EQ(grey[at], '\n') << at;
    EXPECT_EQ(grey.substr(1, 6), "989898");
    rw_windows_gui_hook(GuiOp::picture_release, nullptr, &picture);
    EXPECT_EQ(picture.flags, 0);
    EXPECT_EQ(picture.gui_picture, nullptr);
}

TEST_F(PictureOps, ABmpFileHoldsThePixelsAndFailuresSaySo) {
    rw_picture_rec picture = load("in.bmp", bmp(4, 2, 8, 1, {0, 0x0000FF}, std::string("\x04\x01\0\0\x02\0\0\x01", 8)));
    const auto bmp_to = [&](const char* name) {
        rw_picture_entry entry{"", &picture};
        rw_picture_arg argument{const_cast<char*>(name), &entry};
        return rw_windows_gui_hook(GuiOp::picture_bmp, nullptr, &argument);
    };
    EXPECT_EQ(bmp_to("out.bmp"), 0);
    rw_picture_rec reloaded;
    rw_picture_entry entry{std::filesystem::absolute("out.bmp").string(), &reloaded};
    rw_picture_arg argument{nullptr, &entry};
    ASSERT_EQ(rw_windows_gui_hook(GuiOp::picture_load, nullptr, &argument), 0);
    EXPECT_EQ(raw(reloaded).rows, std::string("\0\0\0\0\x01\x01\x01\x01", 8)) << "expanded, not blank";

    EXPECT_EQ(bmp_to(""), 1);
    EXPECT_EQ(bmp_to("no such folder/out.bmp"), 1);
    rw_windows_gui_hook(GuiOp::picture_release, nullptr, &picture);
    EXPECT_EQ(bmp_to("out.bmp"), 1) << "no held picture";

    rw_picture_rec missing;
    missing.width = 7;
    rw_picture_entry missing_entry{"no such picture.bmp", &missing};
    rw_picture_arg missing_argument{nullptr, &missing_entry};
    EXPECT_EQ(rw_windows_gui_hook(GuiOp::picture_load, nullptr, &missing_argument), 1);
    EXPECT_EQ(missing.width, 7);
    EXPECT_EQ(missing.flags, 0);
}

}  // namespace
}  // namespace kov

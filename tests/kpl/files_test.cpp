#include <kov/fields.h>
#include <kov/fio.h>

#include "kpl/kpl_test.h"
#include "runtime/platform_hook.h"
#include "runtime/scope_guard.h"
#include "runtime/setup/setup.h"
#include "runtime/text.h"
#include "support/screens.h"

namespace kov::test {
namespace {

class FileTest : public KplTest {
protected:
    FileTest() {
        open_screen(R"(field = [
            {name = "rows", line = 0, column = 0, length = 12, elements = 2, max_occurrences = 5, text = ["1", "2", "3", "4"]},
            {name = "memo", type = "multiline_text", line = 3, column = 0, length = 10, elements = 2, max_occurrences = 9, word_wrap = true},
        ])");
    }

    static std::string contents(std::string_view path) { return replace_all(read_file(path).value_or("?"), "\r", ""); }
};

TEST_F(FileTest, LinesAndCharacters) {
    EXPECT_EQ(output_of(R"(vars h = sm_fio_open("f", "w+b"), i
        call sm_fio_puts("abcdef", h)
        call sm_fio_puts("ghij", h)
        call sm_fio_putc(122, h)
        call sm_fio_rewind(h)
        call note(sm_fio_getc(h))
        for i = 1 while i <= 5
            call note(sm_fio_gets(h, 4) ## "/" ## sm_fio_error())
        call note(sm_fio_close(h) ## sm_fio_close(h) ## sm_fio_close(64)))"),
              "97 bcde/-10 f/0 ghij/0 z/0 /-3 0-2-1");
}

TEST_F(FileTest, HandlesAreLimited) {
    EXPECT_EQ(sm_fio_open("f", "rw"), KOV_FIO_BAD_MODE);
    EXPECT_EQ(sm_fio_open("f", "r"), KOV_FIO_CANNOT_OPEN);
    EXPECT_EQ(sm_fio_error_set(1), KOV_FIO_CANNOT_OPEN);
    for (int handle = 0; handle < 64; ++handle) ASSERT_EQ(sm_fio_open("f", "a"), handle);
    EXPECT_EQ(sm_fio_open("f", "r"), KOV_FIO_NO_HANDLES);
    sm_fio_close(7);
    EXPECT_EQ(sm_fio_open("f", "r"), 7);
    EXPECT_EQ(sm_fio_puts("x", 7), KOV_FIO_IO_ERROR);
}

#ifndef _WIN32
TEST_F(FileTest, FailedCloseFreesTheHandle) {
    const int handle = sm_fio_open("/dev/full", "w");
    sm_fio_puts("lost", handle);
    EXPECT_EQ(sm_fio_close(handle), KOV_FIO_IO_ERROR);
    EXPECT_EQ(sm_fio_handle(handle), nullptr);
    EXPECT_EQ(sm_fio_a2f("/dev/full", "rows"), KOV_FIO_IO_ERROR);
}
#endif

TEST_F(FileTest, Arrays) {
    const std::tuple<const char*, int, const char*> cases[] = {
        {"ab\tc\nd", 0, "ab      c\nd\n"},
        {"a line that is too long\n\nx\n", KOV_FIO_LINE_CUT, "a line that\n\nx\n"},
        {"1\n2\n3\n4\n5\n6\n", KOV_FIO_TOO_MANY_LINES, "1\n2\n3\n4\n5\n"},
        {"", 0, ""},
    };
    for (const auto& [text, error, kept] : cases) {
        directory.write("in", text);
        EXPECT_EQ(sm_fio_f2a("in", "rows"), error);
        EXPECT_EQ(sm_fio_a2f("out", "rows"), 0);
        EXPECT_EQ(contents("out"), kept);
    }
    EXPECT_EQ(sm_fio_f2a("in", "nothing"), KOV_FIO_NO_ARRAY);
    EXPECT_EQ(sm_fio_f2a("nothing", "rows"), KOV_FIO_CANNOT_OPEN);

    run("global list[3] = {'a', 'b', 'c'}");
    directory.write("in", "x\n");
    EXPECT_EQ(sm_fio_f2a("in", "list"), 0);
    EXPECT_EQ(sm_n_num_occurs("list"), 1);
}

TEST_F(FileTest, WordWrappedField) {
    const char* const text = "some words that wrap\nand more";
    directory.write("in", text);
    EXPECT_EQ(sm_fio_f2a("in", "memo"), 0);
    EXPECT_EQ(sm_fio_a2f("out", "memo"), 0);
    EXPECT_EQ(contents("out"), text);
    directory.write("in", std::string(500, 'x'));
    EXPECT_EQ(sm_fio_f2a("in", "memo"), KOV_FIO_STORE_FAILED);
}

TEST_F(FileTest, EditorWorksMoreThanOnce) {
    static PlatformHook terminal_hook = rt_platform_hook;
    static std::string path;
    const ScopedValue editor(
        rt_platform_hook, +[](PlatformRequest request, int argument, void* data) {
            if (request != PlatformRequest::run_command) return terminal_hook(request, argument, data);
            path = replace_all(replace_all(static_cast<const char*>(data), "edit %d ", ""), "\"", "");
            replace_file(path, contents(path).substr(2));
            return 0;
        });
    set_string_option(SO_EDITOR, "");
    EXPECT_EQ(sm_fio_editor("rows"), KOV_FIO_NO_EDITOR);
    set_string_option(SO_EDITOR, "edit %d %s");
    EXPECT_EQ(sm_fio_editor("rows"), 0);
    EXPECT_EQ(sm_fio_editor("rows"), 0);
    EXPECT_STREQ(sm_i_fptr("rows", 1), "3");
    EXPECT_EQ(sm_n_num_occurs("rows"), 2);
    EXPECT_FALSE(file_exists(path));
}

}  // namespace
}  // namespace kov::test

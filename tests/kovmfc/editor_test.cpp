#include <kov/keys.h>
#include <kov/menus.h>

#include "kovmfc/library_test.h"

namespace kov::test {
namespace {

class Editor : public LibraryTest {
protected:
    Editor() {
        table.stream_error = [](const KFILE* stream) { return stream->error; };
        table.write = [](KFILE* stream, const char* bytes, int size) {
            stream->bytes.append(bytes, static_cast<size_t>(size));
            return 0;
        };
        table.write_byte = [](KFILE* stream, int value) { return stream->bytes += static_cast<char>(value), 0; };
        table.write_u16 = [](KFILE* stream, int value) {
            return stream->bytes += {static_cast<char>(value >> 8), static_cast<char>(value)}, 0;
        };
        table.read = read;
        table.read_byte = [](KFILE* stream) {
            unsigned char byte;
            return read(stream, &byte, 1) == 1 ? byte : -1;
        };
    }

    static int read(KFILE* stream, void* buffer, int size) {
        const size_t count =
            stream->bytes.copy(static_cast<char*>(buffer), static_cast<size_t>(size), stream->position);
        stream->position += count;
        return static_cast<int>(count);
    }
    std::string save() {
        KFILE file, *stream = &file;
        EXPECT_EQ(sm_PxMfcZxWriteDockingState(&stream, &table), 0);
        return file.bytes;
    }
    int restore(const std::string& bytes) {
        KFILE file{bytes}, *stream = &file;
        return sm_PxMfcZxReadDockingState(&stream, &table);
    }
    static void note(const std::string& call) { static_cast<Editor*>(host)->calls.push_back(call); }
};

TEST_F(Editor, DockingStateSurvivesARoundTrip) {
    sm_PxMwFloatToolBar("A", -5, 300, &table);
    const std::string one_record("\1\1A\0\0\xF8\0\x18\0\0\xFF\xFB\1\x2C\0\0\0\0", 18);
    EXPECT_EQ(save(), one_record);

    sm_PxMwDockToolBar("B", PV_TOOLBAR_LEFT, "A", &table);
    const std::string saved = save();
    sm_PxMwDockToolBar("A", PV_TOOLBAR_RIGHT, "B", &table);
    set(PR_TOOLBAR_HIDDEN, 1, "B");
    EXPECT_EQ(restore(saved), 0);
    EXPECT_EQ(save(), saved);
    EXPECT_EQ(get(PR_TOOLBAR_X_POSITION, "A"), -5);
}

TEST_F(Editor, DamagedSectionsAndFailingStreamsAreRefused) {
    EXPECT_EQ(restore(""), 0);
    EXPECT_EQ(restore("\1\x1E" + std::string(60, '\0')), -1);
    EXPECT_EQ(restore(std::string("\1\1A\0\0\xF8", 6)), -1);
    EXPECT_EQ(save(), std::string(1, '\0'));

    KFILE file{.error = 1}, *stream = &file;
    EXPECT_EQ(sm_PxMfcZxWriteDockingState(&stream, &table), -1);
    for (int number = 0; number < 256; ++number) get(PR_TOOLBAR_HIDDEN, std::to_string(number).c_str());
    EXPECT_EQ(save().front(), '\xFF');
    EXPECT_EQ(restore(save()), 0);
}

TEST_F(Editor, SetsItsMenusAndToolbarsUp) {
    static int (*const report_writer)(int, int, void*) = [](int, int, void*) { return 0; };
    table.report_hook = &report_writer;
    table.delete_item = [](int, const char*, const char*, const char* item) { return note(item), 0; };
    table.change_item = [](int, const char*, const char*, const char* item, int, int, const char*) {
        return note(item), 0;
    };
    EXPECT_EQ(sm_PxMfcZxSetupMenus(&table), 0);
    ASSERT_EQ(calls.size(), 36U);
    EXPECT_EQ(calls[0] + " " + calls[1], "sm_se_tool_box sm_se_hl_sep1");
    show_chain({"Main", "Edit", "Positioning", "Create"});
    EXPECT_EQ(get(PR_TOOLBAR_Y_POSITION, "Main"), get(PR_TOOLBAR_Y_POSITION, "Positioning"));
    EXPECT_EQ(get(PR_TOOLBAR_CURRENT_SITE, "Create"), PV_TOOLBAR_LEFT);
}

TEST_F(Editor, DialogueListsTheToolbarsAndAppliesTheChoice) {
    static int system_screen;
    static std::map<std::pair<int, int>, int> boxes;
    table.opening_system_screen = &system_screen;
    table.open_at_cursor = [](const char*) { return system_screen ? 0 : -1; };
    table.object_id = [](const char*) { return 1; };
    table.put_field = [](const char*, int, const char* text) { return note(text), 0; };
    table.set_item_int = [](int, int box, int property, int value) { return boxes[{box, property}] = value; };
    table.get_item_int = [](int, int box, int property) { return boxes[{box, property}]; };
    table.shrink_to_fit = [] {};
    table.input = [](int) { return boxes[{3, PR_SELECTED}] = 0, int{XMIT}; };
    table.close_screen = [] { return note("closed"), 0; };
    show_chain({"", "C", "A"});
    get(PR_TOOLBAR_HIDDEN, "B");

    sm_PxMfcToolbarConfig(&table);
    sync();
    EXPECT_EQ(calls, (std::vector<std::string>{"A", "B", "C", "closed"}));
    EXPECT_TRUE(toolbar("A"));
    EXPECT_EQ(get(PR_TOOLBAR_HIDDEN, "B"), 0);
    EXPECT_FALSE(toolbar("C"));
}

}  // namespace
}  // namespace kov::test

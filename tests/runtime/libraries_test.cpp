#include "runtime/file_name.h"
#include "runtime/qz/library_file.h"
#include "runtime/runtime_test.h"
#include "runtime/scope_guard.h"

namespace kov::test {
namespace {

class Libraries : public RuntimeTest {
protected:
    static std::string holding(const std::string& text) { return library_image({{{"m", FileKind::binary, text}}}); }
    static std::string member(std::string_view name = "m") { return contents_of(lib_find_member(name, FileKind::any)); }

    static int save(int library, std::string_view name, std::string_view contents) {
        Stream stream = lib_member_open(*lib_find_by_number(library), name);
        if (stream) qz_write(*stream, contents);
        return qz_close(std::move(stream));
    }
};

TEST_F(Libraries, HaveTheirStatedBytes) {
    EXPECT_EQ(holding("hi"), "QZ\0\x0C\0\0\x08\0\x04\0\x01\0"s + "\x01\0\0\x0E\0\0\0\0\0\x22\0\0\0\x11"s +
                                 "\x02\0\0\x08\0\0hi"s + "\x03\0\0\x11\0\x01\xFE\0\0\0\x20\0\0\0\x02m\0"s + end_block);
}

TEST_F(Libraries, AreSearchedNewestFirstAndTheSystemsLast) {
    for (const char* name : {"old", "new", "system"}) write(name, holding(name));
    const int older = sm_l_open("old"), newer = sm_l_open("new");
    ASSERT_GE(sm_l_open_syslib("system"), 0);
    EXPECT_EQ(sm_l_open("./old"), older);
    EXPECT_EQ(member(), "new");
    EXPECT_EQ(sm_l_close(newer), 0);
    EXPECT_EQ(sm_l_close(newer), LIB_ERR_NOT_OPEN);
    EXPECT_EQ(member(), "old");
    sm_l_close(older);
    EXPECT_EQ(member(), "system");
    EXPECT_FALSE(lib_find_member("m", FileKind::screen));
}

TEST_F(Libraries, MissingAndTruncatedOnesAreReported) {
    EXPECT_EQ(sm_l_open("none.lib"), LIB_ERR_NOT_FOUND);
    EXPECT_THAT(reports, ElementsAre("Error: library none.lib could not be opened."));
    const std::string image = holding("text");
    for (size_t size = 0; size < image.size() - end_block.size(); ++size) {
        write("cut.lib", image.substr(0, size));
        EXPECT_EQ(sm_l_open("cut.lib"), LIB_ERR_DAMAGED) << size;
    }
}

TEST_F(Libraries, AMemberIsReplacedOnlyInAWritableOneAndOnlyWhenClosed) {
    write("lib", holding("old"));
    const int library = sm_l_open("lib");
    EXPECT_EQ(save(library, "m", "refused"), -1);
    ASSERT_EQ(sm_l_open_write("lib"), library);
    qz_write(*lib_member_open(*lib_find_by_number(library), "m"), "never closed");
    EXPECT_EQ(member(), "old");

    EXPECT_EQ(save(library, "M", "new"), 0);
    EXPECT_EQ(save(library, "menu", ident_of(FileKind::menu)), 0);
    sm_l_close_all();
    sm_l_open("lib");
    EXPECT_EQ(member(), "new");
    EXPECT_TRUE(lib_find_member("menu", FileKind::menu));
}

TEST_F(Libraries, AWriterKilledAtAnyByteLeavesTheOldMember) {
    const std::string before = holding("old");
    write("lib", before);
    ASSERT_EQ(save(sm_l_open_write("lib"), "m", "new"), 0);
    const std::string after = read_file("lib").value();
    const size_t kept = before.size() - end_block.size();
    for (size_t written = 0; kept + written <= after.size(); ++written) {
        sm_l_close_all();
        write("lib", std::string(before).replace(kept, written, after, kept, written));
        const int library = sm_l_open_write("lib");
        EXPECT_EQ(member(), "old") << written;
        EXPECT_EQ(save(library, "m", "again"), 0);
        EXPECT_EQ(member(), "again") << written;
    }
}

TEST_F(Libraries, SourceControlHearsOfEveryWriteAndMayRefuseIt) {
    static std::vector<std::string> heard;
    static int answer;
    answer = 0;
    heard.clear();
    lib_source_control = [](kov_source_control_request request, const lib_member_rec& member) {
        heard.push_back(format_text("%d %s %s", request, base_name(member.library), member.member));
        return request == LIB_CHECK_OUT ? answer : 0;
    };
    const ScopeExit restore([] { lib_source_control = nullptr; });
    write("lib", holding("old"));
    const int library = sm_l_open_write("lib");

    EXPECT_EQ(save(library, "m", "new"), 0);
    lib_member_open(*lib_find_by_number(library), "dropped");
    EXPECT_EQ(qz_close(lib_member_open(*lib_find_by_number(library), "discarded"), true), 0);
    answer = -1;
    EXPECT_EQ(save(library, "m", "refused"), -1);
    EXPECT_EQ(member(), "new");
    EXPECT_THAT(heard, ElementsAre("1 lib m", "2 lib m", "1 lib dropped", "3 lib dropped", "1 lib discarded",
                                   "3 lib discarded", "1 lib m"));
}

TEST_F(Libraries, TwoWritersKeepEachOthersMembers) {
    write("lib", holding("old"));
    const auto one = LibraryFile::open(rt_fopen("lib", OpenMode::update));
    const auto other = LibraryFile::open(rt_fopen("lib", OpenMode::update));
    ASSERT_TRUE(one->store({"a", FileKind::binary, "from one"}) && other->store({"b", FileKind::binary, "from other"}));
    sm_l_open("lib");
    EXPECT_EQ(member("a") + member("b") + member(), "from onefrom otherold");
}

TEST_F(Libraries, ABinaryMemberIsCopiedOut) {
    write("lib", library_image({{{"logo.bmp", FileKind::binary, "B\0M"s}}}));
    sm_l_open("lib");
    const std::string copy = lib_extract_to_temp("logo.bmp").value();
    EXPECT_EQ(read_file(copy), "B\0M"s);
    EXPECT_EQ(extension_of(copy), "bmp");
    remove_file(copy);
    EXPECT_FALSE(lib_extract_to_temp("other.bmp"));
    EXPECT_TRUE(reports.empty());
}

}  // namespace
}  // namespace kov::test

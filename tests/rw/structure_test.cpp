#include <gtest/gtest.h>

#include "objects/screen.h"
#include "rw/structure/stream.h"

namespace kov {
namespace {

// One record as the stream holds it: kind, sub, value, length, data, all big-endian.
std::string record(int kind, int sub, uint32_t value, std::string_view data = {}) {
    const auto be16 = [](uint32_t v) {
        return std::string{static_cast<char>(v >> 8 & 0xFF), static_cast<char>(v & 0xFF)};
    };
    return be16(static_cast<uint32_t>(kind)) + be16(static_cast<uint32_t>(sub)) + be16(value >> 16) +
           be16(value & 0xFFFF) + be16(static_cast<uint32_t>(data.size())) + std::string(data);
}
std::string text(std::string_view value) { return std::string(value) + '\0'; }

constexpr uint32_t detail_source = 0x010103;  // integer 1 of a Detail
constexpr uint32_t detail_query = 0x000003;   // text 0 of a Detail
constexpr uint32_t action_string = 0x000005;  // text 0 of a Print node
constexpr uint32_t group_field = 0x000004;    // text 0 of a Group

std::string sample_stream() {
    return record(1, 0, 0, text("invoice")) + record(2, 0, 0, text("order_no")) + record(3, 0, 0) + record(6, 0, 0) +
           record(7, 20, 0) + record(8, 0, action_string, text("head")) + record(5, 4, 2, text("lines")) +
           record(8, 15, detail_source) + record(8, 0, detail_query, text("select * from t")) + record(7, 20, 0) +
           record(8, 0, action_string, text(":area")) + record(4, 0, 0x100) + record(8, 0, group_field, text("city")) +
           record(6, 3, 0) + record(7, 22, 0) + record(8, 0, action_string, text("noted()"));
}

TEST(StructureTest, AStreamReadsIntoLinkedNodes) {
    std::optional<rw_structure> read = rw_structure_read(sample_stream());
    ASSERT_TRUE(read);
    rw_node_rec* report = read->root.get();
    ASSERT_TRUE(report && report->is(NodeType::report));
    EXPECT_EQ(report->name, "invoice");
    EXPECT_EQ(report->object_name(), "invoice");
    ASSERT_TRUE(report->parameters);
    EXPECT_EQ(report->parameters->name, "order_no");
    rw_node_rec* format = report->formats.get();
    ASSERT_TRUE(format && format->page_header);
    EXPECT_EQ(rw_node_text_view(format->page_header.get(), rw_attr_of::action_string), "head");
    EXPECT_EQ(rw_node_int(format->page_header.get(), rw_attr_of::print_list), 1);
    rw_node_rec* detail = format->details.get();
    ASSERT_TRUE(detail);
    EXPECT_EQ(format->first_row_detail, detail);
    EXPECT_EQ(detail->detail_kind(), DetailKind::detail);
    EXPECT_EQ(detail->source(), SourceKind::sql);
    EXPECT_TRUE(rw_node_flag(detail, rw_attr_of::use_default_cursor));
    EXPECT_TRUE(rw_node_flag(detail->prints.get(), rw_attr_of::expands));
    rw_node_rec* group = detail->groups.get();
    ASSERT_TRUE(group && group->footer);
    EXPECT_EQ(group->owner_detail, detail);
    EXPECT_TRUE(rw_node_flag(group, rw_attr_of::one_detail_footer));
    EXPECT_EQ(group->footer->action(), Action::kpl_call);
    EXPECT_EQ(rw_node_int(group->footer.get(), rw_attr_of::print_list), 4);
    EXPECT_EQ(rw_node_name(detail->prints.get(), true), "Print: :area");
}

TEST(StructureTest, WritingGivesTheRecordsOfEachNodeAndReadsBackTheSame) {
    std::unique_ptr<rw_node_rec> report = rw_node_new(NodeType::report);
    rw_node_set_name(*report, "r");
    report->items.append_text(ItemCode::comments, "note");
    std::string expected = record(1, 0, 0, text("r"));
    for (int code : {59, 72, 74, 77}) expected += record(9, 0, static_cast<uint32_t>(code));
    expected += record(9, 7, 58, std::string("\x07\x3Anote", 6) + '\0');
    for (int code : {122, 123, 124, 125}) expected += record(9, 0, static_cast<uint32_t>(code));
    EXPECT_EQ(rw_structure_write(nullptr, report.get()), expected);

    std::optional<rw_structure> first = rw_structure_read(sample_stream());
    ASSERT_TRUE(first);
    const std::string written = rw_structure_write(first->inclusions.get(), first->root.get());
    std::optional<rw_structure> second = rw_structure_read(written);
    ASSERT_TRUE(second);
    EXPECT_EQ(rw_structure_write(second->inclusions.get(), second->root.get()), written);
}

TEST(StructureTest, EdgesOfReading) {
    // Parameters alone are an inclusion list and no structure.
    std::optional<rw_structure> only = rw_structure_read(record(2, 0, 0, text("letterhead")));
    ASSERT_TRUE(only);
    EXPECT_FALSE(only->root);
    EXPECT_EQ(only->inclusions->name, "letterhead");
    // A Detail before any Format gets a Format made for it.
    std::optional<rw_structure> bare = rw_structure_read(record(1, 0, 0) + record(5, 5, 0, text("once")));
    ASSERT_TRUE(bare && bare->root->formats);
    EXPECT_EQ(bare->root->formats->details->name, "once");
    // A second Format of sub 2 starts from the first one's attributes.
    const uint32_t lines = 0x000002, orientation = 0x010102;
    std::optional<rw_structure> formats =
        rw_structure_read(record(1, 0, 0) + record(3, 2, 1) + record(8, 0, lines, text("66")) +
                          record(8, 1, orientation) + record(3, 2, 0) + record(8, 0, lines, text("80")));
    ASSERT_TRUE(formats);
    const rw_node_rec* one = formats->root->formats.get();
    EXPECT_EQ(rw_node_text_view(one, rw_attr_of::layout_lines), "66");
    EXPECT_EQ(rw_node_text_view(one->next.get(), rw_attr_of::layout_lines), "80");
    EXPECT_EQ(rw_node_int(one->next.get(), rw_attr_of::layout_orientation), 1);
    EXPECT_EQ(one->flags, 1u);
    EXPECT_EQ(one->next->flags, 0u);
    // Carried Groups reach the row Details that follow them, and a chain of Groups copies.
    std::optional<rw_structure> carried = rw_structure_read(record(1, 0, 0) + record(10, 0, 0, text("region")) +
                                                            record(3, 2, 0) + record(5, 4, 0, text("rows")));
    ASSERT_TRUE(carried && carried->root->formats && carried->root->formats->details);
    const rw_node_rec* rows = carried->root->formats->details.get();
    ASSERT_TRUE(rows->groups);
    EXPECT_EQ(rows->groups->name, "region");
    EXPECT_EQ(rw_chain_copy(rows->groups.get())->name, "region");
    // Refused and cut records fail the whole stream.
    EXPECT_FALSE(rw_structure_read(record(1, 0, 0) + record(6, 4, 0)));
    EXPECT_FALSE(rw_structure_read(record(1, 0, 0) + record(3, 2, 0) + record(4, 0, 0)));
    EXPECT_FALSE(rw_structure_read(record(1, 0, 0) + record(8, 0, 0x0303)));
    EXPECT_FALSE(rw_structure_read(record(3, 2, 0) + record(2, 0, 0)));
    EXPECT_FALSE(rw_structure_read(record(1, 0, 0, text("r")).substr(0, 11)));
    EXPECT_FALSE(rw_structure_read(record(4, 0, 0).substr(0, 9)));
}

TEST(StructureTest, IntegersKeepSixteenBitsAcrossStoring) {
    std::unique_ptr<rw_node_rec> report = rw_node_new(NodeType::report);
    report->formats = rw_node_new(NodeType::format);
    rw_node_set_int(report->formats.get(), rw_attr_of::duplex, 40000);
    std::optional<rw_structure> read = rw_structure_read(rw_structure_write(nullptr, report.get()));
    ASSERT_TRUE(read);
    EXPECT_EQ(rw_node_int(read->root->formats.get(), rw_attr_of::duplex), 40000 - 65536);
}

TEST(StructureTest, TheStreamIsKeptInPiecesOfItems) {
    screen_rec screen;
    const std::string stream(300, 'x');
    rw_structure_set_items(screen, stream);
    const std::string expected = std::string("\xFF\x3D") + std::string(252, 'x') + '\0' + "\x33\x3D" +
                                 std::string(48, 'x') + '\0' + std::string("\x02\x00\x00", 3);
    EXPECT_EQ(scr_item_list(screen.items), expected);
    EXPECT_EQ(rw_structure_items(screen), stream);
    // A damaged stream leaves the screen without a structure.
    EXPECT_FALSE(rw_structure_load(screen));
    EXPECT_FALSE(rw_is_report_screen(&screen));
    rw_structure_set_items(screen, sample_stream());
    EXPECT_TRUE(rw_structure_load(screen));
    EXPECT_TRUE(rw_is_report_screen(&screen));
    EXPECT_EQ(rw_structure_of(&screen)->root->owner, &screen);
}

// How messages name a node: its kind, and its name or, without one, what it does.
TEST(StructureTest, NodesAreNamedByKindAndWhatTheyDo) {
    struct Case {
        NodeType type;
        int32_t kind;  // a Detail's kind or a Print node's action
        const char* name;
        const char* what;  // a Detail's query, a Group's break field, a Print node's action string
        const char* described;
        const char* plain;
    };
    const Case cases[] = {
        {NodeType::detail, 4, "", "select * from t", "Detail: SQL select * from t", "Detail"},
        {NodeType::detail, 5, "", "", "Instance: <Unnamed>", "Instance"},
        {NodeType::detail, 4, "lines", "select * from t", "Detail: lines", "lines"},
        {NodeType::group, 0, "", "city", "Group: city", "Group"},
        {NodeType::print, 22, "noted", "noted()", "Call: noted", "noted"},
        {NodeType::print, 23, "", "noted()", "Call: noted()", "Call"},
        {NodeType::print, 21, "", "tail!last", "Subreport: tail!last", "Subreport"},
        {NodeType::print, 26, "", "", "End Page: <Unnamed>", "End Page"},
        {NodeType::format, 0, "", "", "Format: <Unnamed>", "Format"},
    };
    for (const Case& c : cases) {
        std::unique_ptr<rw_node_rec> node = rw_node_new(c.type);
        rw_node_set_name(*node, c.name);
        if (c.type == NodeType::detail) {
            rw_node_set_int(node.get(), rw_attr_of::detail_kind, c.kind);
            rw_node_set_int(node.get(), rw_attr_of::source, static_cast<int32_t>(SourceKind::sql));
            rw_node_set_text(node.get(), rw_attr_of::query, c.what);
        } else if (c.type == NodeType::group) {
            rw_node_set_text(node.get(), rw_attr_of::break_on, c.what);
        } else if (c.type == NodeType::print) {
            rw_node_set_int(node.get(), rw_attr_of::action, c.kind);
            rw_node_set_text(node.get(), rw_attr_of::action_string, c.what);
        }
        EXPECT_EQ(rw_node_name(node.get(), true), c.described);
        EXPECT_EQ(rw_node_name(node.get(), false), c.plain);
    }
}

// A node freed through its screen leaves its chain whole: the first Group of a Detail gone, the second one is the
// first, with no Group before it.
TEST(StructureTest, AFreedGroupLeavesTheNextOneFirst) {
    screen_rec screen;
    rw_structure_set_items(screen, record(1, 0, 0, text("r")) + record(3, 0, 0) + record(5, 4, 0, text("lines")) +
                                       record(4, 0, 0, text("a")) + record(4, 0, 0, text("b")));
    ASSERT_TRUE(rw_structure_load(screen));
    rw_node_rec* detail = rw_structure_of(&screen)->root->formats->details.get();
    ASSERT_TRUE(detail && detail->groups && detail->groups->next);
    EXPECT_EQ(detail->groups->next->previous, detail->groups.get());
    ASSERT_TRUE(rw_node_delete(*detail->groups));
    ASSERT_TRUE(detail->groups);
    EXPECT_EQ(detail->groups->name, "b");
    EXPECT_EQ(detail->groups->previous, nullptr);
    EXPECT_FALSE(detail->groups->next);
}

TEST(NodeAttributesTest, IdsMustFitTheNode) {
    std::unique_ptr<rw_node_rec> print = rw_node_new(NodeType::print);
    EXPECT_EQ(rw_node_set_int(print.get(), rw_attr(NodeType::print, AttrKind::flag, 33), 1), 0);
    EXPECT_EQ(print->flags, 2u);
    EXPECT_EQ(rw_node_set_int(print.get(), rw_attr(NodeType::print, AttrKind::integer, 5), 1), 1);
    EXPECT_EQ(rw_node_set_text(print.get(), rw_attr_of::query, "x"), 1);
    EXPECT_EQ(rw_node_text(print.get(), rw_attr_of::query), nullptr);
    EXPECT_EQ(rw_node_int(print.get(), rw_attr(NodeType::print, AttrKind::integer, 9)), 0);
    EXPECT_EQ(rw_node_text(print.get(), rw_attr(NodeType::print, AttrKind::text, 7)), nullptr);

    std::unique_ptr<rw_node_rec> first = rw_node_new(NodeType::format);
    std::unique_ptr<rw_node_rec> second = rw_node_new(NodeType::format);
    rw_node_set_text(first.get(), rw_attr_of::page_size, "8.5 x 11 in");
    rw_node_set_int(first.get(), rw_attr_of::duplex, 2);
    rw_node_set_int(second.get(), rw_attr_of::floating_footer, 1);
    EXPECT_EQ(rw_node_copy_attr(first.get(), second.get(), 0), 0);
    EXPECT_EQ(rw_node_text_view(second.get(), rw_attr_of::page_size), "8.5 x 11 in");
    EXPECT_EQ(rw_node_int(second.get(), rw_attr_of::duplex), 2);
    EXPECT_TRUE(rw_node_flag(second.get(), rw_attr_of::floating_footer));
    rw_node_set_text(first.get(), rw_attr_of::page_size, nullptr);
    EXPECT_EQ(rw_node_copy_attr(first.get(), second.get(), rw_attr_of::page_size), 0);
    EXPECT_EQ(rw_node_text(second.get(), rw_attr_of::page_size), nullptr);
    EXPECT_EQ(rw_node_copy_attr(first.get(), print.get(), 0), 1);
}

}  // namespace
}  // namespace kov

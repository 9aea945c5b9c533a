#include <kov/fields.h>
#include <kov/properties.h>
#include <kov/xml.h>

#include "objects/application.h"
#include "objects/ids.h"
#include "objects/properties.h"
#include "objects/xml_writer.h"
#include "support/scratch_directory.h"
#include "support/screens.h"
#include "support/session_test.h"

namespace kov::test {
namespace {

constexpr std::string_view order_screen = R"(
xml_tag = "order"
field = [
    {name = "who", line = 0, column = 0, length = 12, xml_tag = "customer", xml_attributes = 'kind="firm"', xml_prefix = "<head>", xml_postfix = "</head>"},
    {name = "notes", type = "multiline_text", line = 1, column = 0, length = 8, elements = 2, word_wrap = true, xml_tag = "notes"},
    {name = "item", line = 4, column = 0, length = 6, elements = 2, max_occurrences = 4, xml_tag = "item"},
    {name = "count", line = 4, column = 10, length = 3, elements = 2, max_occurrences = 4, xml_tag = "count"},
    {name = "size", type = "radio_button", line = 7, column = 0, elements = 2, text = ["S", "L"]},
    {name = "untagged", line = 9, column = 0, length = 4},
]
sync = [{name = "lines", members = ["item", "count"], xml_tag = "line"}]
group = [{name = "sizes", members = ["size"], xml_tag = "size"}]
)";

constexpr const char* order_document = R"(<?xml version="1.0" encoding="UTF-8"?>
<order>
  <size>2</size>
  <line>
    <item>nut</item>
    <count/>
  </line>
  <line>
    <item/>
    <count/>
  </line>
  <line>
    <item>bolt</item>
    <count>7</count>
  </line>
  <head>
  <customer kind="firm">Café &amp; &lt;Co&gt;</customer>
  </head>
  <notes>leave it at the door
please</notes>
</order>
)";

class XmlTest : public SessionTest {
protected:
    XmlTest() { open_screen(order_screen); }
};

TEST_F(XmlTest, AnImportPutsAnExportBack) {
    sm_i_putfield("item", 4, "stale");
    sm_n_putfield("untagged", "kept");
    ASSERT_EQ(sm_xml_import(order_document), 0);
    EXPECT_STREQ(sm_n_fptr("who"), "Caf\xe9 & <Co>");
    EXPECT_STREQ(sm_i_fptr("count", 3), "7");
    EXPECT_STREQ(sm_n_fptr("untagged"), "kept");
    EXPECT_STREQ(sm_xml_export(), order_document);
    ASSERT_EQ(sm_xml_import(
                  "<order><line/><line/><line><count>12\t</count></line><line><count>123   </count></line></order>"),
              0)
        << "trailing blanks are padding";
    EXPECT_STREQ(sm_i_fptr("count", 3), "12\t");
    EXPECT_STREQ(sm_i_fptr("count", 4), "123");
    ASSERT_EQ(sm_xml_import(order_document), 0);

    const ScratchDirectory directory;
    ASSERT_EQ(sm_n_xml_export_file("lines.xml", "lines"), 0);
    open_form(order_screen);
    ASSERT_EQ(sm_n_xml_import_file("lines", "lines.xml"), 0);
    EXPECT_STREQ(sm_i_fptr("item", 3), "bolt");
    EXPECT_STREQ(sm_n_fptr("who"), "");
}

bool per_occurrence = false;

TEST_F(XmlTest, AnElementTakesTheAttributesOfItsOccurrence) {
    // A later row answers for each occurrence, as an object kind with attributes per occurrence would.
    static constexpr PropRow rows[] = {{PR_XML_ATTRIBUTES, PropType::text,
                                        [](prop_request_rec& request) -> int {
                                            if (!per_occurrence || request.object->object_name() != "item")
                                                return PR_E_NO_HANDLER;
                                            request.value.text = "n=\"" + std::to_string(request.item) + '"';
                                            return 0;
                                        },
                                        nullptr, 0, PropFlag::per_item}};
    static const prop_spec_rec spec{ObjectKind::field, rows};
    prop_register_tables({}, {&spec, 1});
    per_occurrence = true;

    object_rec* const item = obj_from_id(sm_prop_id_widget(PR_CURRENT_SCREEN, "item"));
    ASSERT_NE(item, nullptr);
    xml_writer_rec writer;
    ASSERT_EQ(xml_writer_init(writer), 0);
    for (const int occurrence : {1, 3}) {
        xml_open_element(writer, "item", item, occurrence);
        xml_close_element(writer);
    }
    xml_open_element(writer, "plain");
    const std::string_view run[] = {"a=\"1\"", "b=\"2\""};
    xml_write_packed_attrs(run, writer);
    xml_close_element(writer);
    EXPECT_EQ(xml_take_output(writer), R"(<item n="1"/><item n="3"/><plain a="1" b="2"/>)");
    EXPECT_EQ(sm_prop_error(), 0);
    per_occurrence = false;
}

TEST_F(XmlTest, AWriterStartsEachDocumentAfreshInTheCodePageOfItsStart) {
    xml_writer_rec writer;
    ASSERT_EQ(xml_writer_init(writer), 0);
    xml_open_element(writer, "left");
    xml_write_escaped(writer, "open");
    ASSERT_EQ(xml_writer_init(writer), 0);
    EXPECT_TRUE(writer.open_tags.empty());

    const int code_page = application().code_page;
    application().code_page = PV_UTF8;
    xml_write_escaped(writer, "caf\xe9\x01");
    application().code_page = code_page;
    xml_new_line(writer);
    xml_write_declaration(writer);
    EXPECT_EQ(xml_take_output(writer), "caf\xc3\xa9?\n<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
}

TEST_F(XmlTest, ARefusedDocumentChangesNothing) {
    ASSERT_EQ(sm_xml_import(order_document), 0);
    const std::pair<const char*, int> cases[] = {
        {"", PR_E_VALUE},
        {"<order><customer>new</customer>", PR_E_VALUE},
        {"<!DOCTYPE o [<!ENTITY e SYSTEM 'secret.txt'>]><o><customer>&e;</customer></o>", PR_E_VALUE},
        {"<o><customer>new</customer><line><count>too long</count></line></o>", PR_E_VALUE},
        {"<o><customer>new</customer><line><count>123\t</count></line></o>", PR_E_VALUE},
        {"<o><customer>new</customer><line><count>123\n</count></line></o>", PR_E_VALUE},
        {"<o><customer>new</customer><size>3</size></o>", PR_E_VALUE},
        {"<o><customer>one</customer><customer>two</customer></o>", PR_E_ITEM_RANGE},
    };
    for (const auto& [document, error] : cases) {
        EXPECT_EQ(sm_xml_import(document), error) << document;
        EXPECT_STREQ(sm_xml_export(), order_document);
    }
    EXPECT_EQ(sm_xml_import_file("missing.xml"), PR_E_ERROR);
    EXPECT_EQ(sm_n_xml_import("nothing", order_document), PR_E_OBJECT);
    EXPECT_EQ(sm_obj_xml_export(PR_APPLICATION), nullptr);
}

}  // namespace
}  // namespace kov::test

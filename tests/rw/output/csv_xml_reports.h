// The CSV and XML reports that their tests read back, byte by byte and with the tools that load such files.
#pragma once

#include "rw/output/output_fixture.h"

namespace kov::test {

class CsvAndXml : public OutputTest {
protected:
    void write_csv() {
        ASSERT_TRUE(open("csv", "r.csv", page(10)));
        line({{0, "name"}, {20, "city"}, {30, "note"}});
        line({{0, "O'Brien"}, {20, "Oslo"}, {30, "\"no\", "}});
        // An empty field keeps its column.
        rw_output_put_item(out, text_item(0, "Smith, J"));
        auto empty = text_item(20, "");
        empty->width = 1000;
        rw_output_put_item(out, std::move(empty));
        // A carriage return alone ends a line for many readers: it stands in quotes too.
        rw_output_put_item(out, text_item(30, "o\rk"));
        rw_output_line(out, nullptr, 100);
        EXPECT_EQ(finish(), 0);
    }

    void write_xml() {
        ASSERT_TRUE(open("xml", "r.xml", page(10)));
        EXPECT_EQ(rw_output_capability(out, DeviceInquiry::structured), 1);
        rw_output_operation(out, const_cast<rw_xml_info*>(&root_), DriverOp::subreport);
        rw_output_operation(out, const_cast<rw_xml_info*>(&root_), DriverOp::node_enter);  // the root: nothing
        for (std::string_view customer : {"Smith & <Sons>", "Jones"}) {
            rw_output_operation(out, const_cast<rw_xml_info*>(&city_), DriverOp::node_enter);
            auto item = text_item(0, customer);
            item->xml = &name_;
            rw_output_put_item(out, std::move(item));
            rw_output_line(out, nullptr, 100);
            rw_output_operation(out, const_cast<rw_xml_info*>(&city_), DriverOp::node_leave);
        }
        // A word-wrapped field is written once, whole.
        auto first = text_item(0, "a long");
        first->xml = &name_;
        first->text()->word_wrapped = true;
        first->text()->occurrence = 1;
        first->text()->whole_text = "a long note";
        auto second = text_item(0, "note");
        second->xml = &name_;
        second->text()->word_wrapped = true;
        second->text()->occurrence = 2;
        rw_output_put_item(out, std::move(first));
        rw_output_line(out, nullptr, 100);
        rw_output_put_item(out, std::move(second));
        rw_output_line(out, nullptr, 100);
        auto picture = std::make_unique<rw_output_item>();
        picture->flags = rw_item_flag::picture;
        picture->width = picture->printed_width = 100;
        picture->data = rw_picture_data{.name = "logo.png"};
        picture->xml = &logo_;
        rw_output_put_item(out, std::move(picture));
        rw_output_line(out, nullptr, 100);
        EXPECT_EQ(finish(), 0);
    }

private:
    const rw_xml_info root_{.tag = "customers", .prefix = {"<!-- list -->"}, .suffix = {"<!-- end -->"}};
    const rw_xml_info city_{.tag = "city"};
    const rw_xml_info name_{.tag = "name"};
    const rw_xml_info logo_{.tag = "logo"};
};

}  // namespace kov::test

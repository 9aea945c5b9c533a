// HTML documents as the driver writes them, as python's parser reads them, and the pictures beside them.
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <limits>
#include <regex>
#include <string_view>

#include <kov/properties.h>

#include "java/web/web_properties.h"
#include "objects/color_map.h"
#include "runtime/format.h"
#include "rw/drivers/html_text.h"
#include "rw/drivers/output_buffer.h"
#include "rw/gui_hooks.h"
#include "rw/output/device.h"
#include "rw/output/output_fixture.h"
#include "rw/report_fixture.h"
#include "support/paths.h"

namespace kov::test {
namespace {

std::string shell(const std::string& command) {
    const int code = std::system((command + " > cmd.out 2>&1").c_str());
    return std::to_string(code) + ":" + read_file("cmd.out").value_or("");
}

// Parses the document and answers "ok" when every link to an anchor of the document finds it, but for the last
// page's link to the page after it; else what is wrong.
constexpr const char* link_check = R"(
import sys, html.parser
class P(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(); self.names = set(); self.links = []; self.images = []
    def handle_starttag(self, tag, attrs):
        a = dict(attrs)
        if tag == 'a' and 'name' in a: self.names.add(a['name'])
        if tag == 'a' and a.get('href', '').startswith('#'): self.links.append(a['href'][1:])
        if tag == 'img': self.images.append(a['src'])
p = P(); p.feed(open(sys.argv[1], encoding='cp1252').read()); p.close()
pages = len([n for n in p.names if n.startswith('ROPAGE')])
missing = [l for l in p.links if l not in p.names and l != 'ROPAGE%d' % (pages + 1)]
print('ok' if not missing else 'missing %s' % missing, pages, ' '.join(sorted(set(p.images))))
)";

std::string check_links(const std::string& file) {
    replace_file("check.py", link_check);
    return shell("python3 check.py " + file);
}

size_t count(const std::string& text, const std::string& piece) {
    size_t n = 0;
    for (size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1)) ++n;
    return n;
}

TEST(HtmlText, EscapingDivisionsCharsetsAndNames) {
    size_t end = 0;
    EXPECT_EQ(web_html_escape("a<b & c", 99, true), "a&lt;b&nbsp;&amp;&nbsp;c");
    EXPECT_EQ(web_html_escape("a<b & c", 3, true), "a&lt;b");
    EXPECT_EQ(web_html_escape("\"q\" x  ", 99, false, &end), "&quot;q&quot; x  ");
    EXPECT_EQ(end, 15u);

    uint32_t attributes = html_attribute::bold;
    EXPECT_EQ(html_style_open("", "", 0, attributes), "<div class=\"sm_fontstyle\" style=\"font-weight:bold\">");
    attributes = 0;
    EXPECT_EQ(html_style_open("", "", 3, attributes), "");
    EXPECT_EQ(attributes, 0u);
    attributes = html_attribute::italic | html_attribute::underline;
    EXPECT_EQ(html_style_open("color:#ff0000", "Times New Roman,serif", 1, attributes),
              "<div class=\"sm_fontstyle\" style=\"color:#ff0000;font-size:60%;font-family:'Times New Roman',serif;"
              "font-style:italic;text-decoration:underline\">");
    EXPECT_NE(attributes & html_attribute::division, 0u);
    EXPECT_EQ(html_style_close(true), "</div>");

    EXPECT_EQ(html_charset_meta(), "<meta http-equiv=\"Content-type\" content=\"text/html;charset=windows-1252\">");
    const std::string first = html_temp_image_name("jpg");
    EXPECT_TRUE(first.starts_with("tvkTMP" + std::to_string(getpid()) + "-"));
    EXPECT_NE(first, html_temp_image_name("jpg"));
}

// Positions and spans come out as std::to_chars writes them, on either side of each digit count.
TEST(OutputBuffer, NumbersAreWrittenInDecimal) {
    for (const int64_t value :
         {int64_t{0}, int64_t{7}, int64_t{10}, int64_t{42}, int64_t{99}, int64_t{100}, int64_t{305}, int64_t{999},
          int64_t{1000}, int64_t{1009}, int64_t{4710}, int64_t{9999}, int64_t{10000}, int64_t{123456}, int64_t{-1},
          int64_t{-10000}, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max()}) {
        char ours[20];
        char theirs[20];
        const std::string_view written(ours, static_cast<size_t>(rw_put_number(ours, value) - ours));
        EXPECT_EQ(written, std::string_view(
                               theirs, static_cast<size_t>(std::to_chars(theirs, theirs + 20, value).ptr - theirs)));
    }
}

class Html : public OutputTest {};

// Each right-aligned cell of the document's rows with its text and the table column it ends before.
std::vector<std::pair<std::string, int>> right_cell_ends(const std::string& html) {
    std::vector<std::pair<std::string, int>> ends;
    const std::regex row(R"(<tr>([\s\S]*?)</tr>)");
    const std::regex cell(R"(<td([^>]*)>([\s\S]*?)</td>)");
    const std::regex colspan(R"(colspan=(\d+))");
    const std::regex tags(R"(<[^>]*>|&nbsp;|\s)");
    for (auto r = std::sregex_iterator(html.begin(), html.end(), row); r != std::sregex_iterator(); ++r) {
        const std::string cells = (*r)[1];
        int column = 0;
        for (auto c = std::sregex_iterator(cells.begin(), cells.end(), cell); c != std::sregex_iterator(); ++c) {
            const std::string attributes = (*c)[1];
            std::smatch span;
            column += std::regex_search(attributes, span, colspan) ? std::stoi(span[1]) : 1;
            if (attributes.find("align=right") != std::string::npos)
                ends.emplace_back(std::regex_replace(std::string((*c)[2]), tags, ""), column);
        }
    }
    return ends;
}

// Right-floating figures of one column end in one column of the page's table, after the page's left margin, as they
// do on a page of characters: alone on their line, after another cell, and floating as the last of a line.
TEST_F(Html, RightFloatingFiguresEndWhereTheirColumnEnds) {
    rw_page_spec layout;
    rw_layout_parse(layout, -1, -1, "40 x 10", "5", "0", "0", "0");
    ASSERT_TRUE(open("html", "f.html", layout));
    struct Figure {
        const char* text;
        Placement placement;
        const char* before;  // a fixed text in front of it on its line, or none
    };
    const Figure figures[] = {{"Amount", Placement::float_right, nullptr},
                              {"378.00", Placement::float_right, nullptr},
                              {"$907.20", Placement::float_right_too, nullptr},
                              {"840.00", Placement::float_right, "Net"}};
    for (const Figure& figure : figures) {
        if (figure.before) rw_output_put_item(out, text_item(2, figure.before));
        auto item = text_item(20, figure.text);
        item->width = 1000;
        item->width_chars = 10;
        item->placement = figure.placement;
        rw_output_put_item(out, std::move(item));
        ASSERT_EQ(rw_output_line(out, nullptr, 100), 0);
    }
    ASSERT_EQ(finish(), 0);
    // Column 20 and ten wide, after five columns of margin.
    EXPECT_THAT(right_cell_ends(contents("f.html")),
                testing::ElementsAre(testing::Pair("Amount", 35), testing::Pair("378.00", 35),
                                     testing::Pair("$907.20", 35), testing::Pair("840.00", 35)));
}

TEST_F(Html, PagesAreTablesOfCellsAndAPictureIsExportedOnce) {
    ASSERT_TRUE(open("html", "r.html", page(10, 20)));
    auto special = text_item(4, "a<b & \"c\"");
    special->web = std::make_unique<rw_web_data_rec>();
    special->web->foreground = {255, 0, 0, 1};
    special->web->properties.emplace_back(PR_LINK, "http://x/?a=1&b=\"2\"");
    rw_output_put_item(out, text_item(0, "Hi"));
    rw_output_put_item(out, std::move(special));
    ASSERT_EQ(rw_output_line(out, nullptr, 100), 0);
    const auto picture = solid_picture(8, 8, {255, 0, 0});
    const auto logo = [&] { return picture_item(2, 3, 1, "logo.png", picture); };
    rw_output_put_item(out, logo());
    ASSERT_EQ(rw_output_line(out, nullptr, 100), 0);
    rw_output_end_page(out, false);
    rw_output_put_item(out, logo());
    ASSERT_EQ(rw_output_line(out, nullptr, 100), 0);
    ASSERT_EQ(finish(), 0);

    const std::string html = contents("r.html");
    EXPECT_TRUE(
        html.starts_with("<html>\r\n<head>\r\n<meta http-equiv=\"Content-type\" "
                         "content=\"text/html;charset=windows-1252\">\r\n<title>Report</title>"));
    // The row that fixes the grid has a cell for each of the 20 columns.
    EXPECT_EQ(count(html, "<td>&nbsp;</td>"), 40u);
    EXPECT_NE(html.find("<td nowrap colspan=2 valign=baseline>"), std::string::npos) << html;
    EXPECT_NE(
        html.find("<div class=\"sm_fontstyle\" style=\"color:#ff0000\"><a href=\"http://x/?a=1&amp;b=&quot;2&quot;\">"
                  "a&lt;b&nbsp;&amp;&nbsp;&quot;c&quot;</a></div></td>"),
        std::string::npos)
        << html;
    EXPECT_EQ(count(html, "<img src=\"tvkTMP"), 2u);
    EXPECT_NE(html.find("<a name=\"ROPAGE2\"></a>"), std::string::npos);
    EXPECT_NE(html.find("<td center><a href=\"#ROPAGE2\">2</a></td>"), std::string::npos);
    EXPECT_TRUE(html.ends_with("</body></html>\r\n"));

    const std::string links = check_links("r.html");
    EXPECT_TRUE(links.starts_with("0:ok 2 ")) << links;
    // One JPEG for the picture of both pages, red as it was.
    size_t at = html.find("<img src=\"tvkTMP");
    const std::string jpeg = html.substr(at + 10, html.find('"', at + 10) - at - 10);
    EXPECT_EQ(count(html, jpeg), 2u);
    EXPECT_EQ(shell("identify -format '%m %w %h' " + jpeg), "0:JPEG 8 8");
    const std::string colour =
        shell("convert " + jpeg + " -format '%[fx:int(255*p{4,4}.r)] %[fx:int(255*p{4,4}.g)]' info:");
    int red = 0, green = 0;
    ASSERT_EQ(std::sscanf(colour.c_str(), "0:%d %d", &red, &green), 2) << colour;
    EXPECT_GT(red, 230);
    EXPECT_LT(green, 25);
}

// The grid of twelve columns that each page of the document below opens with, the blank row under it, and the texts
// that pages 1 and 3 carry.
constexpr std::string_view page_columns = R"(<table cellspacing=0 cellpadding=0>
<tr>
<td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td><td>&nbsp;</td>
<td>&nbsp;</td><td>&nbsp;</td></tr>
)";
constexpr std::string_view blank_row = R"(
<tr><td colspan=12>&nbsp;</td></tr>
)";
constexpr std::string_view page_texts = R"(<tr><td nowrap colspan=12 valign=baseline>a&lt;b&gt;&amp;&quot;c&quot;&nbsp;d
e</td>
<td nowrap valign=baseline><div class="sm_fontstyle" style="font-family:'Times New Roman';font-weight:bold;font-style:italic">Bold</div></td>

</tr>
<tr><td colspan=1>&nbsp;</td><td nowrap colspan=7 valign=baseline><div class="sm_fontstyle" style="text-decoration:underline"><b>
in&nbsp;&nbsp;two
</b></div></td>
</tr></table>
)";

// The heading of a page after the first, with its links to the pages before and after it, the first and the index.
std::string heading_after_the_first(int page) {
    return format_text(R"(<h3><a name="ROPAGE%d"></a><hr><table width="100%%"><tr><td>
<a href="#ROPAGE%d"><img alt="Previous" src="rwwebpgu.gif" style="border:0"></a>
<a href="#ROPAGE%d"><img alt="Next" src="rwwebpgd.gif" style="border:0"></a>
<a href="#ROPAGE1"><img alt="Top" src="rwwebtop.gif" style="border:0"></a>
<a href="#ROINDEX"><img alt="Index" src="rwwebind.gif" style="border:0"></a></td>
</tr></table><hr></h3>
)",
                       page, page - 1, page + 1);
}

// The document as it has long been written, each line ending in a line feed; the test gives each a carriage return.
std::string old_document() {
    const std::string empty_page = std::string(page_columns) + std::string(blank_row);
    const std::string page_of_texts = empty_page + std::string(page_texts);
    return R"(<html>
<head>
<meta http-equiv="Content-type" content="text/html;charset=windows-1252">
<title>Report</title>  </head>
<body >
<h3><a name="ROPAGE1"></a><hr><table width="100%"><tr><td>
<img alt="Previous" src="rwwebpui.gif" style="border:0"><a href="#ROPAGE2"><img alt="Next" src="rwwebpgd.gif" style="border:0"></a>
<img alt="Top" src="rwwebtpi.gif" style="border:0"><a href="#ROINDEX"><img alt="Index" src="rwwebind.gif" style="border:0"></a></td>
</tr></table><hr></h3>
)" + page_of_texts +
           heading_after_the_first(2) + empty_page + "</table>\n" + heading_after_the_first(3) + page_of_texts +
           heading_after_the_first(4) + std::string(page_columns) +
           R"(</table>
<a name="ROINDEX"></a><hr><p>
<table border=0 width="100%"><tr><td>
<h3><table border=1>
<tr><td valign=middle rowspan=1>Page Index</td>
<td center><a href="#ROPAGE1">1</a></td>
<td center><a href="#ROPAGE2">2</a></td>
<td center><a href="#ROPAGE3">3</a></td>
<td center><a href="#ROPAGE4">4</a></td>
</tr></table></h3>
</td></tr></table><hr>
<br><br><br></body></html>
)";
}

// Every byte of a document of styled texts, markup with line feeds, characters that have entities and positions of
// one to five digits, across two pages, as the driver has long written it.
TEST_F(Html, ADocumentComesOutByteForByteAsBefore) {
    ASSERT_TRUE(open("html", "r.html", page(3, 12)));
    const auto with_markup = [](rw_item_ptr item, std::string prefix, std::string suffix) {
        item->web = std::make_unique<rw_web_data_rec>();
        item->web->properties = {{PR_PREFIX_MARKUP, std::move(prefix)}, {PR_SUFFIX_MARKUP, std::move(suffix)}};
        return item;
    };
    for (int page = 0; page < 2; ++page) {
        rw_output_put_item(out, text_item(0, "a<b>&\"c\" d\ne"));
        rw_output_put_item(out, text_item(9, "Bold", rw_style::bold | rw_style::italic, "Times New Roman"));
        ASSERT_EQ(rw_output_line(out, nullptr, 100), 0);
        rw_output_put_item(out, with_markup(text_item(1, "in  two", rw_style::underline), "<b>\n", "\n</b>"));
        auto wide = text_item(3, "x");
        wide->x = 12345;
        rw_output_put_item(out, std::move(wide));
        ASSERT_EQ(rw_output_line(out, nullptr, 100), 0);
        rw_output_put_item(out, text_item(2, ""));
        ASSERT_EQ(rw_output_line(out, nullptr, 1000), 0);
        if (page == 0) rw_output_end_page(out, false);
    }
    ASSERT_EQ(finish(), 0);
    std::string expected;
    for (const char c : old_document()) expected += c == '\n' ? "\r\n" : std::string(1, c);
    EXPECT_EQ(contents("r.html"), expected);
}

// Prints, as python's parser reads them, the head's links, the body's attributes, the object links, pictures, rules,
// scripts and the tags of the application's markup, in document order.
constexpr const char* web_dump = R"(
import sys, html.parser
class P(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(); self.script = False; self.anchors = []
    def handle_starttag(self, tag, attrs):
        self.script = tag == 'script'
        if tag == 'a':
            own = not any(n == 'name' or (n == 'href' and v.startswith('#')) for n, v in attrs)
            self.anchors.append(own)
            if not own: return
        if tag == 'img' and any(v and v.startswith('rwweb') for n, v in attrs): return
        if tag in ('head', 'body', 'a', 'img', 'hr', 'b', 'link', 'i') and (tag != 'hr' or attrs):
            print(tag, ' '.join(n if v is None else '%s=%s' % (n, v) for n, v in attrs))
    def handle_endtag(self, tag):
        if tag == 'a' and not self.anchors.pop(): return
        if tag in ('a', 'b', 'i'): print('/' + tag)
    def handle_data(self, data):
        if self.script and data.strip(): print('script', data.strip().replace('\r\n', ' '))
        self.script = False
p = P(); p.feed(open(sys.argv[1], encoding='cp1252').read()); p.close()
)";

TEST_F(Html, WebPropertiesOfObjectsAndPageStandWhereTheyBelong) {
    rw_web_data_rec page_web;
    page_web.properties = {{PR_HEAD_MARKUP, "<link rel=\"stylesheet\" href=\"r.css\">"},
                           {PR_BODY_ATTRIBUTES, "bgcolor=\"#ffffff\""},
                           {PR_ON_LOAD, "start(\"a\")"},
                           {PR_ON_UNLOAD, "stop()"}};
    page_web.scripts = {"var n = 1;"};
    engine.layout.web = &page_web;
    ASSERT_TRUE(open("html", "r.html", page(10, 40)));

    const auto with_web = [](rw_item_ptr item, std::vector<std::pair<int, std::string>> properties,
                             std::vector<std::string> scripts = {}) {
        item->web = std::make_unique<rw_web_data_rec>();
        item->web->properties = std::move(properties);
        item->web->scripts = std::move(scripts);
        return item;
    };
    rw_output_put_item(out, with_web(text_item(0, "Total"),
                                     {{PR_LINK, "t.html?a=1&b=2"},
                                      {PR_ON_MOUSE_OVER, "hi(\"x\")"},
                                      {PR_ON_CLICK, "go(1)"},
                                      {PR_LINK_ATTRIBUTES, "target=\"_top\""},
                                      {PR_PREFIX_MARKUP, "<b>"},
                                      {PR_SUFFIX_MARKUP, "</b>"}},
                                     {"f();"}));
    // An image map links in place of the link; markup without a link.
    rw_output_put_item(out, with_web(text_item(10, "Map"), {{PR_LINK, "no.html"}, {PR_IMAGE_MAP, "map.html"}}));
    rw_output_put_item(out, with_web(text_item(20, "Plain"), {{PR_PREFIX_MARKUP, "<i>"}, {PR_SUFFIX_MARKUP, "</i>"}}));
    ASSERT_EQ(rw_output_line(out, nullptr, 100), 0);
    rw_output_put_item(out, with_web(line_item(0, rw_line_kind::horizontal, 10), {{PR_ATTRIBUTES, "size=3"}}));
    ASSERT_EQ(rw_output_line(out, nullptr, 100), 0);
    rw_item_ptr logo = picture_item(0, 3, 1, "logo.png", solid_picture(4, 2, {0x40, 0x40, 0x40}));
    // The application's attributes name the width (in capitals) and the alt text; "height" inside a quoted value
    // names nothing.
    rw_output_put_item(out, with_web(std::move(logo), {{PR_IMAGE_MAP, "/cgi/map"},
                                                       {PR_ATTRIBUTES, "WIDTH=50 alt=\"a height\""},
                                                       {PR_LABEL, "Logo"},
                                                       {PR_VERTICAL_ANCHOR, "0"}}));
    ASSERT_EQ(rw_output_line(out, nullptr, 100), 0);
    ASSERT_EQ(finish(), 0);

    const std::string html = contents("r.html");
    EXPECT_NE(html.find("<title>Report</title> <link rel=\"stylesheet\" href=\"r.css\"> </head>"), std::string::npos)
        << html;
    EXPECT_NE(html.find("<td nowrap colspan=5 valign=baseline><script type=\"text/javascript\">\r\nf();\r\n</script>"),
              std::string::npos)
        << html;
    replace_file("dump.py", web_dump);
    const std::string dump = shell("python3 dump.py r.html");
    const std::string jpeg = html.substr(html.find("tvkTMP"), html.find(".jpg") + 4 - html.find("tvkTMP"));
    EXPECT_EQ(dump,
              "0:head \n"
              "link rel=stylesheet href=r.css\n"
              "body onload=start(\"a\") onunload=stop() bgcolor=#ffffff\n"
              "script var n = 1;\n"
              "script f();\n"
              "a href=t.html?a=1&b=2 onmouseover=hi(\"x\") onclick=go(1) target=_top\n"
              "b \n"
              "/b\n"
              "/a\n"
              "a href=map.html\n"
              "/a\n"
              "i \n"
              "/i\n"
              "hr size=3\n"
              "a href=/cgi/map\n"
              "img src=" +
                  jpeg +
                  " ismap height=2 border=0 align=top width=50 alt=a height\n"
                  "/a\n");
    const std::string links = check_links("r.html");
    EXPECT_TRUE(links.starts_with("0:ok 1 ")) << links;
}

// Only texts and the title are cut to their most; a long link target, handler or label is an attribute value and
// arrives whole, escaped.
TEST_F(Html, LongLinksHandlersAndLabelsArriveWhole) {
    const std::string target = "q.html?" + std::string(1200, 'a') + "&end=1";
    const std::string script = "go(\"" + std::string(1200, 'b') + "\")";
    const std::string label = std::string(1200, 'c') + "<end>";
    rw_web_data_rec page_web;
    page_web.properties = {{PR_ON_LOAD, script}};
    engine.layout.web = &page_web;
    ASSERT_TRUE(open("html", "r.html", page(10, 40)));
    auto item = text_item(0, "Long");
    item->web = std::make_unique<rw_web_data_rec>();
    item->web->properties = {{PR_LINK, target}, {PR_ON_CLICK, script}};
    rw_output_put_item(out, std::move(item));
    ASSERT_EQ(rw_output_line(out, nullptr, 100), 0);
    auto picture = std::make_shared<rw_picture_rec>();
    picture->width = 1;
    picture->height = 1;
    picture->row_bytes = 4;
    picture->bits = 24;
    picture->rows = std::string(4, '\x40');
    rw_item_ptr logo = picture_item(0, 1, 1, "logo.png", picture);
    logo->web = std::make_unique<rw_web_data_rec>();
    logo->web->properties = {{PR_LABEL, label}};
    rw_output_put_item(out, std::move(logo));
    ASSERT_EQ(rw_output_line(out, nullptr, 100), 0);
    ASSERT_EQ(finish(), 0);

    const std::string html = contents("r.html");
    const std::string escaped_script = "go(&quot;" + std::string(1200, 'b') + "&quot;)";
    EXPECT_NE(html.find("<body onLoad=\"" + escaped_script + "\""), std::string::npos);
    EXPECT_NE(
        html.find("<a href=\"q.html?" + std::string(1200, 'a') + "&amp;end=1\" onClick=\"" + escaped_script + "\">"),
        std::string::npos);
    EXPECT_NE(html.find(" alt=\"" + std::string(1200, 'c') + "&lt;end&gt;\">"), std::string::npos);
}

TEST_F(Html, WithoutAnOutputFileTheOpenFails) {
    EXPECT_FALSE(open("html", ""));
    EXPECT_EQ(rw_error_last_message(), RwMessage::html_needs_output);
}

constexpr const char* listing = R"(
head_markup = "<meta name='kind' content='list'>"
javascript = ["var shown = 0;"]
[[label]]
line = 0
column = 0
text = "Customers & <friends>"
link = "customers.html"
prefix_markup = "<b>"
suffix_markup = "</b>"
[[field]]
name = "pageno"
line = 0
column = 24
length = 3
report_value = "PV_RW_PAGE_NUMBER"
[[box]]
type = "area"
name = "head"
line = 1
[[field]]
name = "cname"
line = 2
column = 2
length = 10
[[box]]
type = "area"
name = "row"
line = 3
[[report]]
name = "customers"
[[report.format]]
page_header = [{area = "head"}]
[[report.format.detail]]
name = "lines"
query = "select cname from customers order by cname"
print = [{area = "row"}]
)";

class HtmlReport : public ReportTest {
protected:
    HtmlReport() {
        web_props_register();
        make_customers();
        define_report("listing", listing);
    }
};

TEST_F(HtmlReport, AWholeRunLinksItsPagesAndBringsItsNavigationPictures) {
    const std::string path = directory.path() + "/r.html";
    ASSERT_EQ(sm_rw_runreport(("listing lines=4 driver=html overwrite output=" + path).c_str()), 0)
        << (sm_rw_error_message() ? sm_rw_error_message() : "");
    const std::string html = read_file(path).value_or("");
    for (const char* name : customer_names) EXPECT_NE(html.find(name), std::string::npos);
    // The report screen's and the widgets' web properties.
    EXPECT_NE(html.find("<a href=\"customers.html\"><b>Customers&nbsp;&amp;&nbsp;&lt;friends&gt;</b></a>"),
              std::string::npos)
        << html;
    EXPECT_NE(html.find("<meta name='kind' content='list'> </head>\r\n<body >\r\n<script type=\"text/javascript\">\r\n"
                        "var shown = 0;\r\n</script>"),
              std::string::npos);
    const std::string links = check_links(path);
    EXPECT_TRUE(links.starts_with("0:ok ")) << links;
    for (const char* gif :
         {"rwwebpui.gif", "rwwebpgd.gif", "rwwebtpi.gif", "rwwebind.gif", "rwwebpgu.gif", "rwwebtop.gif"}) {
        EXPECT_EQ(shell("identify -format '%m %w' " + directory.path() + "/" + gif), "0:GIF 24") << gif;
    }
    // A navigation picture that is there already is kept.
    replace_file(directory.path() + "/rwwebtop.gif", "mine");
    ASSERT_EQ(sm_rw_runreport(("listing lines=4 driver=html overwrite output=" + path).c_str()), 0);
    EXPECT_EQ(read_file(directory.path() + "/rwwebtop.gif"), "mine");
}

}  // namespace
}  // namespace kov::test

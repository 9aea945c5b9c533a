// The report metafile against hand-written bytes, its reader, and replays that match a direct run.
#include <gmock/gmock.h>

#include <filesystem>
#include <optional>

#include "kov/report.h"
#include "rw/gui_hooks.h"
#include "rw/metafile/metafile_reader.h"
#include "rw/output/output_fixture.h"
#include "rw/viewer/viewer_seam.h"

namespace kov::test {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

// Little-endian bytes, written out by hand.
struct Bytes {
    std::string data;
    Bytes& u16(int32_t v) {
        data += static_cast<char>(v & 0xFF);
        data += static_cast<char>((v >> 8) & 0xFF);
        return *this;
    }
    Bytes& u32(int64_t v) {
        for (int s = 0; s < 32; s += 8) data += static_cast<char>((v >> s) & 0xFF);
        return *this;
    }
    Bytes& text(std::string_view t) {
        data += t;
        return *this;
    }
    Bytes& header(int32_t band_y, int32_t x, int32_t width) {
        return u32(band_y).u16(144).u16(240).u16(0).u16(0).u32(x).u32(0).u32(width).u32(0);
    }
    size_t size() const { return data.size(); }
};

class Metafile : public OutputTest {
protected:
    void write_report(std::string_view driver, std::string_view output) {
        ASSERT_TRUE(open(driver, output, page(10, 20)));
        auto hi = text_item(2, "Hi");
        hi->web = std::make_unique<rw_web_data_rec>();
        hi->web->foreground = {0xA8, 0, 0, 1};
        rw_output_put_item(out, std::move(hi));
        rw_output_put_item(out, line_item(5, rw_line_kind::horizontal, 3));
        rw_output_line(out, nullptr, 100);
        auto picture = std::make_shared<rw_picture_rec>();
        picture->row_bytes = picture->height = picture->width = 1;
        picture->bits = 8;
        picture->rows = "\x7f";
        rw_output_put_item(out, picture_item(0, 1, 0, "logo", picture));
        rw_output_put_item(out, picture_item(3, 1, 0, "logo", picture));
        rw_output_line(out, nullptr, 100);
        ScratchDirectory::write("graph.tmp", "GRAPH");
        auto graph = std::make_unique<rw_output_item>();
        graph->flags = rw_item_flag::graph;
        graph->width = 100;
        graph->printed_width = 1;
        graph->data = rw_file_data{.chart = rw_temp_file("graph.tmp"), .size = 5};
        rw_output_put_item(out, std::move(graph));
        rw_output_line(out, nullptr, 100);
        rw_output_end_page(out, false);
        line({{0, "p2"}});
        ASSERT_EQ(finish(), 0);
    }
};

TEST_F(Metafile, TheFileHoldsExactlyTheseBytes) {
    write_report("rwmetafile", "r.rwm");
    Bytes b;
    b.text(std::string("RW\x06\x03", 4)).u16(100).u16(7).text(std::string("Report\0", 7));
    const auto page_start = [&](int64_t next) {
        b.u16(1).u16(36).u32(next).u16(0).u16(4).u32(2880).u32(2400).u32(0).u32(0).u32(0).u32(0).u16(144).u16(240);
    };
    const size_t page1_next = b.size() + 4;
    page_start(0);
    b.u16(3).u16(40).header(0, 200, 200).u16(2).text("Hi").u16(0).u32(0).u16(0);
    b.u16(9).u16(12).u16(10).u16(8).text(std::string("\xA8\0\0\x01\0\0\0\0", 8));
    b.u16(6).u16(32).header(0, 500, 300).u16(3).u16(1);
    b.u16(4).u16(0);
    const size_t block = b.size() + 4 + 28 + 2 + 4 + 4;
    b.u16(7).u16(38).header(240, 0, 100).u16(4).text("logo").u32(static_cast<int64_t>(block));
    b.u16(1).u16(1).u16(1).u16(0).u16(8).text("\x7f");
    b.u16(7).u16(38).header(240, 300, 100).u16(4).text("logo").u32(static_cast<int64_t>(block));
    b.u16(4).u16(0);
    b.u16(8).u16(43).header(480, 0, 100).u16(9).text("graph.tmp").u32(5).text("GRAPH");
    b.u16(4).u16(0);
    b.u16(2).u16(0);
    const size_t page2 = b.size();
    page_start(0);
    b.u16(3).u16(40).header(0, 0, 200).u16(2).text("p2").u16(0).u32(0).u16(0);
    b.u16(4).u16(0);
    b.u16(2).u16(0);
    for (int i = 0; i < 4; ++i) b.data[page1_next + i] = static_cast<char>((page2 >> (8 * i)) & 0xFF);
    EXPECT_EQ(contents("r.rwm"), b.data);
    EXPECT_FALSE(file_exists("graph.tmp"));  // embedded, then deleted
}

// A picture's rows of 24 bits a pixel are stored blue, green and red, as the window system writes a picture it holds,
// so that a document reads the same with it and without it; the picture itself has them red, green and blue.
TEST_F(Metafile, TrueColourRowsAreStoredBlueGreenRed) {
    ASSERT_TRUE(open("rwmetafile", "c.rwm", page(10, 20)));
    auto picture = std::make_shared<rw_picture_rec>();
    picture->width = 2;
    picture->height = 1;
    picture->row_bytes = 6;
    picture->bits = 24;
    picture->rows = "\x01\x02\x03\x04\x05\x06";
    rw_output_put_item(out, picture_item(0, 1, 0, "rgb", picture));
    rw_output_line(out, nullptr, 100);
    rw_output_end_page(out, false);
    ASSERT_EQ(finish(), 0);
    const std::string block("\x06\0\x02\0\x01\0\0\0\x18\0\x03\x02\x01\x06\x05\x04", 16);
    EXPECT_NE(contents("c.rwm").find(block), std::string::npos);

    std::unique_ptr<rw_metafile_reader> reader = rw_metafile_reader::open("c.rwm");
    ASSERT_NE(reader, nullptr);
    std::string rows;
    reader->page_walk([&](MetaRecord, const rw_metafile_page*, rw_metafile_object* object) {
        if (object && object->item->picture() && object->item->picture()->picture)
            rows = object->item->picture()->picture->rows;
        return 0;
    });
    EXPECT_EQ(rows, picture->rows);
}

// A damaged document's picture whose rows are too short for its width is read as no picture.
TEST_F(Metafile, PicturesWhoseRowsAreTooShortForTheirWidthAreNotRead) {
    struct Case {
        int32_t width;
        int32_t row_bytes;
        int32_t bits;
        bool read;
    };
    const Case cases[] = {
        {1, 1, 8, true}, {8, 1, 1, true}, {9, 1, 1, false}, {2000, 1, 8, false}, {2, 6, 24, true}, {3, 6, 24, false},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(open("rwmetafile", "short.rwm", page(10, 20)));
        auto picture = std::make_shared<rw_picture_rec>();
        picture->width = c.width;
        picture->height = 1;
        picture->row_bytes = c.row_bytes;
        picture->bits = c.bits;
        picture->rows.assign(static_cast<size_t>(c.row_bytes), '\x7f');
        rw_output_put_item(out, picture_item(0, 1, 0, "short", picture));
        rw_output_line(out, nullptr, 100);
        rw_output_end_page(out, false);
        ASSERT_EQ(finish(), 0);

        std::unique_ptr<rw_metafile_reader> reader = rw_metafile_reader::open("short.rwm");
        ASSERT_NE(reader, nullptr);
        bool read = false;
        reader->page_walk([&](MetaRecord, const rw_metafile_page*, rw_metafile_object* object) {
            if (object && object->item->picture() && object->item->picture()->picture) read = true;
            return 0;
        });
        EXPECT_EQ(read, c.read) << c.width << " " << c.row_bytes << " " << c.bits;
    }
}

TEST_F(Metafile, TheReaderIndexesWalksAndScans) {
    write_report("rwmetafile", "r.rwm");
    std::unique_ptr<rw_metafile_reader> reader = rw_metafile_reader::open("r.rwm");
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->title(), "Report");
    EXPECT_EQ(reader->info(MetaInfo::pages), 2);
    EXPECT_EQ(reader->info(MetaInfo::page_width), 2880);
    EXPECT_EQ(reader->info(MetaInfo::orientation), 0);
    EXPECT_EQ(reader->info(MetaInfo::duplex), -1);
    std::vector<std::string> seen;
    const auto record = [&](MetaRecord type, const rw_metafile_page*, rw_metafile_object* object) {
        std::string entry = std::to_string(static_cast<int>(type));
        if (object && object->item->text()) {
            entry += ":" + object->item->text()->text + ":" + std::to_string(object->item->text()->colours[0]);
        } else if (object && object->item->picture()) {
            const auto& picture = object->item->picture()->picture;
            entry += ":" + (picture ? picture->rows : std::string("none"));
        } else if (object && object->item->file()) {
            entry += ":" + read_file(object->item->file()->chart.path()).value_or("?");
        }
        seen.push_back(entry);
        return 0;
    };
    EXPECT_EQ(reader->page_walk(record), 0);
    EXPECT_THAT(seen, ElementsAre("1", "3:Hi:168", "6", "4", "7:\x7f", "7:\x7f", "4", "8:GRAPH", "4", "2"));
    seen.clear();
    EXPECT_EQ(reader->goto_page(PageSeek::from_last, 0), 0);
    EXPECT_EQ(reader->current_page(), 2);
    EXPECT_EQ(reader->goto_page(PageSeek::relative, 5), 0);
    EXPECT_EQ(reader->current_page(), 2);
    EXPECT_EQ(reader->scan(record), 0);
    EXPECT_THAT(seen, ElementsAre("1", "3:p2:0", "4"));
}

TEST_F(Metafile, PackedOrientationAndDuplexRoundTrip) {
    for (int orientation : {-1, 0, 1}) {
        for (int duplex = -1; duplex <= 5; ++duplex) {
            rw_page_spec layout = page(10, 20);
            layout.orientation = orientation;
            layout.duplex = duplex;
            engine.layout = layout;
            ASSERT_TRUE(open("rwmetafile", "d.rwm", layout));
            line({{0, "x"}});
            finish();
            auto reader = rw_metafile_reader::open("d.rwm");
            ASSERT_NE(reader, nullptr);
            EXPECT_EQ(reader->page_layout()->duplex, duplex);
            EXPECT_EQ(reader->page_layout()->orientation, orientation < 0 ? 0 : orientation);
        }
    }
}

TEST_F(Metafile, ReplayToTextGivesTheDirectRunsBytes) {
    engine.header = {[](rw_output_rec* out) {
        rw_output_put_item(out, text_item(0, "Page " + std::to_string(rw_output_page_number(out))));
        rw_output_line(out, nullptr, 100);
    }};
    const auto report = [&](std::string_view driver, std::string_view output) {
        ASSERT_TRUE(open(driver, output, page(5, 30)));
        for (int i = 1; i <= 9; ++i) {
            rw_output_put_item(out, text_item(i % 3, "row " + std::to_string(i)));
            if (i % 4 == 0) rw_output_put_item(out, text_item(20, "*"));
            rw_output_line(out, nullptr, 100);
            if (i == 5) rw_output_space(out, 100, true);
        }
        ASSERT_EQ(finish(), 0);
    };
    report("text", "direct.txt");
    report("rwmetafile", "r.rwm");
    EXPECT_EQ(sm_rw_play_metafile("r.rwm driver=text output=replay.txt lines=5 columns=30 overwrite"), 0);
    EXPECT_EQ(contents("replay.txt"), contents("direct.txt"));
    EXPECT_EQ(sm_rw_play_metafile("r.rwm driver=text output=two.txt frompage=2 topage=2 overwrite"), 0);
    EXPECT_EQ(contents("two.txt").substr(0, 8), "Page 2\r\n");
    EXPECT_EQ(contents("two.txt").find('\f'), std::string::npos);
    // A missing file, and one that is no metafile, fail and leave the next call unharmed.
    EXPECT_EQ(sm_rw_play_metafile("missing.rwm driver=text output=x.txt"), -1);
    ScratchDirectory::write("junk.rwm", "RWxx");
    EXPECT_EQ(sm_rw_play_metafile("junk.rwm driver=text output=x.txt overwrite"), -1);
    EXPECT_EQ(sm_rw_play_metafile("r.rwm driver=text output=again.txt overwrite"), 0);
}

TEST_F(Metafile, DamagedFilesAreRefusedNotLoopedOver) {
    write_report("rwmetafile", "r.rwm");
    const std::string good = contents("r.rwm");
    // The first page's next-page offset pointing back at itself.
    std::string looped = good;
    looped[19] = 15;
    looped[20] = looped[21] = looped[22] = 0;
    ScratchDirectory::write("loop.rwm", looped);
    EXPECT_EQ(rw_metafile_reader::open("loop.rwm"), nullptr);
    // A text object with a cell of no width.
    std::string zero = good;
    const size_t text = good.find(std::string("\x03\x00\x28\x00", 4));
    zero[text + 8] = zero[text + 9] = 0;
    ScratchDirectory::write("zero.rwm", zero);
    auto reader = rw_metafile_reader::open("zero.rwm");
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->page_walk([](auto, auto, auto) { return 0; }), 1);
    // Every cut of the file opens or is refused, and walks end.
    for (size_t size = 0; size < good.size(); size += 7) {
        ScratchDirectory::write("cut.rwm", good.substr(0, size));
        if (auto cut = rw_metafile_reader::open("cut.rwm")) {
            for (int page = 1; page <= cut->page_count(); ++page) {
                cut->goto_page(PageSeek::absolute, page);
                cut->page_walk([](auto, auto, auto) { return 0; });
            }
        }
    }
}

// A file cut short, as a copy taken while its run still wrote or a disk that filled, shows its pages that are whole.
TEST_F(Metafile, AFileCutShortShowsThePagesBeforeTheCut) {
    ASSERT_TRUE(open("rwmetafile", "r.rwm", page(10, 20)));
    for (const char* text : {"p1", "p2", "p3"}) {
        line({{0, text}});
        rw_output_end_page(out, false);
    }
    ASSERT_EQ(finish(), 0);
    const std::string good = contents("r.rwm");
    const size_t second = good.find("p2");
    ASSERT_NE(second, std::string::npos);
    ScratchDirectory::write("cut.rwm", good.substr(0, second + 2));
    auto cut = rw_metafile_reader::open("cut.rwm");
    ASSERT_NE(cut, nullptr) << "the first page is whole";
    EXPECT_EQ(cut->page_count(), 1);
    std::vector<std::string> seen;
    EXPECT_EQ(cut->page_walk([&](MetaRecord, const rw_metafile_page*, rw_metafile_object* object) {
        if (object && object->item->text()) seen.push_back(object->item->text()->text);
        return 0;
    }),
              0);
    EXPECT_THAT(seen, ElementsAre("p1"));
    // A file of its own: the reader above holds the first open.
    ScratchDirectory::write("first.rwm", good.substr(0, good.find("p1") + 2));
    EXPECT_EQ(rw_metafile_reader::open("first.rwm"), nullptr) << "no page is whole";
}

// A line that claims to be some seventeen million cells wide is drawn to the last column of a text page, as
// quickly as any other.
TEST_F(Metafile, AHugeLineReplaysCutAtThePagesLastColumn) {
    write_report("rwmetafile", "r.rwm");
    std::string wide = contents("r.rwm");
    const size_t line = wide.find(std::string("\x06\x00\x20\x00", 4));
    ASSERT_NE(line, std::string::npos);
    // The width, in hundredths of a cell.
    const std::string claimed = Bytes().u32(1'744'830'764).data;
    wide.replace(line + 4 + 20, claimed.size(), claimed);
    ScratchDirectory::write("wide.rwm", wide);
    ASSERT_EQ(sm_rw_play_metafile("wide.rwm driver=text output=wide.txt overwrite"), 0);
    const std::string text = contents("wide.txt");
    const size_t first = text.find("Hi");
    ASSERT_NE(first, std::string::npos);
    const std::string shown = text.substr(first, text.find('\r', first) - first);
    constexpr size_t last_column = 32767;
    // "Hi" at column 2, the line from column 5.
    EXPECT_EQ(shown.size(), last_column - 2);
    EXPECT_EQ(shown.find_first_not_of('-', 3), std::string::npos);
}

std::vector<int> stages;

TEST_F(Metafile, LiveModeTellsTheViewerAndAReaderSeesFinishedPages) {
    stages.clear();
    static std::string shown;
    // A reader that stays open over the run, as the viewer's does, indexes on what was written since.
    static std::unique_ptr<rw_metafile_reader> kept;
    rw_viewer_show = [](std::string_view file, bool temporary, bool live, rw_viewer_range) {
        shown = std::string(file) + (temporary ? " temporary" : "") + (live ? " live" : "");
        return 0;
    };
    rw_viewer_progress = [](ViewerStage stage, std::string_view file, int64_t) {
        // Every notice names the file it is about, as the viewer was shown it.
        stages.push_back(file == shown.substr(0, shown.find(' ')) ? static_cast<int>(stage) : -1);
        if (stage == ViewerStage::page_complete) {
            auto reader = rw_metafile_reader::open(shown.substr(0, shown.find(' ')));
            stages.push_back(reader ? reader->page_count() * 10 : -1);
            if (!kept) kept = std::move(reader);
        }
        if (stage == ViewerStage::document_complete && kept) {
            stages.push_back(kept->refresh() == 0 ? kept->page_count() * 10 : -1);
            std::string texts;
            kept->goto_page(PageSeek::absolute, 2);
            kept->page_walk([&](MetaRecord, const rw_metafile_page*, rw_metafile_object* object) {
                if (object && object->item && object->item->text()) texts += object->item->text()->text;
                return 0;
            });
            stages.push_back(texts == "d" ? 1000 : -1000);
            // Reading on again keeps the page that is shown.
            stages.push_back(kept->refresh() == 0 ? kept->current_page() : -1);
        }
        return 0;
    };
    ASSERT_TRUE(open("rwmetafile", "", page(3, 20)));
    for (const char* text : {"a", "b", "c", "d"}) line({{0, text}});
    finish();
    rw_viewer_show = nullptr;
    rw_viewer_progress = nullptr;
    EXPECT_THAT(shown, HasSubstr(".rwm temporary live"));
    // Objects, then the first page complete with one indexed page, the rest, and the end of the document, where the
    // reader kept open finds both pages, the second whole, and stays on the second when it reads on.
    EXPECT_THAT(stages, ElementsAre(1, 1, 1, 2, 10, 1, 3, 20, 1000, 2));
    kept.reset();
    remove_file(shown.substr(0, shown.find(' ')));
}

// A live file that no viewer takes is the run's own and goes when the run ends; one the viewer takes stays for it.
TEST_F(Metafile, ALiveFileNoViewerTookGoesWithTheRun) {
    static std::string shown;
    static int refused = 0;
    for (const int refuses : {1, 0}) {
        refused = refuses;
        rw_viewer_show = [](std::string_view file, bool, bool, rw_viewer_range) {
            shown = std::string(file);
            return refused;
        };
        rw_viewer_progress = [](ViewerStage, std::string_view, int64_t) { return 0; };
        ASSERT_TRUE(open("rwmetafile", "", page(3, 20)));
        EXPECT_TRUE(file_exists(shown)) << refuses;
        for (const char* text : {"a", "b", "c", "d"}) line({{0, text}});
        EXPECT_EQ(finish(), 0) << refuses;
        rw_viewer_show = nullptr;
        rw_viewer_progress = nullptr;
        EXPECT_EQ(file_exists(shown), refuses == 0) << refuses;
        remove_file(shown);
    }
}

// The viewer deletes a run's file when it lets it go, also while the run still writes into it (the user closed it, or
// the program ends under the run): the delete holds at once, and the file goes with the run's last handle on it, so
// that nothing needs to try again later.
TEST_F(Metafile, ALiveFileTheViewerLetsGoWhileTheRunWritesGoesThen) {
    static std::string shown;
    static std::optional<bool> removed;
    removed.reset();
    rw_viewer_show = [](std::string_view file, bool, bool, rw_viewer_range) {
        shown = std::string(file);
        return 0;
    };
    rw_viewer_progress = [](ViewerStage stage, std::string_view, int64_t) {
        if (stage == ViewerStage::page_complete && !removed) removed = remove_file(shown);
        return 0;
    };
    ASSERT_TRUE(open("rwmetafile", "", page(3, 20)));
    for (const char* text : {"a", "b", "c", "d"}) line({{0, text}});
    EXPECT_EQ(finish(), 0);
    rw_viewer_show = nullptr;
    rw_viewer_progress = nullptr;
    EXPECT_EQ(removed, true);
    EXPECT_FALSE(file_exists(shown));
    remove_file(shown);
}

// The texts of the reader's last page.
std::string last_page_texts(rw_metafile_reader& reader) {
    std::string texts;
    reader.goto_page(PageSeek::absolute, reader.page_count());
    reader.page_walk([&](MetaRecord, const rw_metafile_page*, rw_metafile_object* object) {
        if (object && object->item && object->item->text()) texts += object->item->text()->text;
        return 0;
    });
    return texts;
}

// A reader kept over a live file may read past the last finished page while the next is half on disk: the run's
// buffer spilled the page's start, with no next-page offset yet, and its graph, whose size is still 0. Once that
// page is done, and the page after it, the reader indexes both and reads them as they are now.
TEST_F(Metafile, AReaderThatReadAHalfWrittenPageReadsItWholeOnceItIsDone) {
    Bytes b;
    b.text(std::string("RW\x06\x03", 4));
    const auto page_start = [&](Bytes& to) {
        to.u16(1).u16(36).u32(0).u16(0).u16(4).u32(2880).u32(2400).u32(0).u32(0).u32(0).u32(0).u16(144).u16(240);
    };
    const auto text = [&](Bytes& to, const std::string& t) {
        to.u16(3).u16(static_cast<int32_t>(38 + t.size())).header(0, 0, 200).u16(static_cast<int32_t>(t.size()));
        to.text(t).u16(0).u32(0).u16(0);
    };
    // Page 1 is longer than what a stream holds at once, so that walking it reads on past its end.
    page_start(b);
    text(b, std::string(3000, 'a'));
    text(b, std::string(3000, 'b'));
    b.u16(2).u16(0);
    const int64_t page2 = static_cast<int64_t>(b.size());
    Bytes half;
    page_start(half);
    text(half, "p2");
    half.u16(8).u16(39).header(0, 0, 100).u16(5).text("g.tmp").u32(0).text("GRAPH");
    File writer = rt_fopen("live.rwm", OpenMode::create_update);
    ASSERT_TRUE(writer);
    const auto write_at = [&](int64_t at, const std::string& bytes) {
        ASSERT_EQ(rt_fseek(writer.get(), at, SEEK_SET), 0);
        ASSERT_EQ(std::fwrite(bytes.data(), 1, bytes.size(), writer.get()), bytes.size());
        ASSERT_EQ(std::fflush(writer.get()), 0);
    };
    const auto offset = [](int64_t value) { return Bytes().u32(value).data; };
    write_at(0, b.data);
    write_at(8, offset(page2));
    std::unique_ptr<rw_metafile_reader> reader = rw_metafile_reader::open("live.rwm");
    ASSERT_NE(reader, nullptr);
    ASSERT_EQ(reader->page_count(), 1);
    write_at(page2, half.data);
    std::vector<std::string> seen;
    const auto walk = [&] {
        seen.clear();
        return reader->page_walk([&](MetaRecord type, const rw_metafile_page*, rw_metafile_object* object) {
            std::string entry = std::to_string(static_cast<int>(type));
            if (object && object->item->text()) entry += ":" + object->item->text()->text.substr(0, 2);
            if (object && object->item->file())
                entry += ":" + read_file(object->item->file()->chart.path()).value_or("?");
            seen.push_back(entry);
            return 0;
        });
    };
    // The viewer draws page 1 while page 2 is half on disk.
    ASSERT_EQ(walk(), 0);
    EXPECT_THAT(seen, ElementsAre("1", "3:aa", "3:bb", "2"));
    // Page 2 ends: its graph's size and its next-page offset are patched in.
    const int64_t size_field = page2 + static_cast<int64_t>(half.size()) - 5 - 4;
    write_at(size_field, offset(5));
    const int64_t page3 = static_cast<int64_t>(half.size()) + page2 + 4;
    write_at(page2 + static_cast<int64_t>(half.size()), Bytes().u16(2).u16(0).data);
    write_at(page2 + 4, offset(page3));
    ASSERT_EQ(reader->refresh(page3), 0);
    EXPECT_EQ(reader->page_count(), 2);
    ASSERT_EQ(reader->goto_page(PageSeek::absolute, 2), 0);
    ASSERT_EQ(walk(), 0);
    EXPECT_THAT(seen, ElementsAre("1", "3:p2", "8:GRAPH", "2"));
    Bytes last;
    page_start(last);
    text(last, "p3");
    last.u16(2).u16(0);
    write_at(page3, last.data);
    ASSERT_EQ(reader->refresh(page3 + static_cast<int64_t>(last.size())), 0);
    EXPECT_EQ(reader->page_count(), 3);
    ASSERT_EQ(reader->goto_page(PageSeek::absolute, 3), 0);
    ASSERT_EQ(walk(), 0);
    EXPECT_THAT(seen, ElementsAre("1", "3:p3", "2"));
}

// Reading on from where it stopped, after every notice of a run, a reader kept open finds what one opened afresh
// finds: pages whose chain had led on and pages that were not finished when it last read alike.
TEST_F(Metafile, AReaderKeptOverALiveRunReadsOnAsAFreshOneReads) {
    static std::string file;
    static std::unique_ptr<rw_metafile_reader> kept;
    static std::vector<std::string> differences;
    static int notices = 0;
    differences.clear();
    notices = 0;
    rw_viewer_show = [](std::string_view name, bool, bool, rw_viewer_range) {
        file = std::string(name);
        return 0;
    };
    rw_viewer_progress = [](ViewerStage stage, std::string_view, int64_t written) {
        ++notices;
        // After a page the writer tells how far it wrote, which the reader reads on to; else nothing.
        const int64_t size = static_cast<int64_t>(std::filesystem::file_size(file));
        if (written != (stage == ViewerStage::page_complete ? size : -1))
            differences.push_back(std::to_string(static_cast<int>(stage)) + ": written " + std::to_string(written));
        auto fresh = rw_metafile_reader::open(file);
        if (!kept) {
            kept = std::move(fresh);
            return 0;
        }
        const int result = kept->refresh(written);
        const std::string seen =
            std::to_string(result) + " " + std::to_string(kept->page_count()) + " " + last_page_texts(*kept);
        const std::string expected =
            fresh ? "0 " + std::to_string(fresh->page_count()) + " " + last_page_texts(*fresh) : "no file";
        if (seen != expected)
            differences.push_back(std::to_string(static_cast<int>(stage)) + ": " + seen + " / " + expected);
        return 0;
    };
    ASSERT_TRUE(open("rwmetafile", "", page(3, 20)));
    for (const char* text : {"a", "b", "c", "d", "e", "f", "g"}) line({{0, text}});
    finish();
    rw_viewer_show = nullptr;
    rw_viewer_progress = nullptr;
    ASSERT_NE(kept, nullptr);
    // The last page ends the chain: reading on once more reads it again, and finds no more.
    EXPECT_EQ(kept->refresh(), 0);
    EXPECT_EQ(kept->page_count(), 3);
    EXPECT_EQ(last_page_texts(*kept), "g");
    EXPECT_GT(notices, 8);
    EXPECT_THAT(differences, testing::IsEmpty());
    kept.reset();
    remove_file(file);
}

}  // namespace
}  // namespace kov::test

namespace kov::test {
namespace {

std::vector<std::string> gui_calls;

TEST_F(Metafile, PicturesTheGuiHoldsAreReadByItAndGoBackToItWhenLetGo) {
    write_report("rwmetafile", "r.rwm");
    gui_calls.clear();
    rw_gui_hook = [](GuiOp op, void*, void* data) {
        gui_calls.push_back(std::to_string(static_cast<int>(op)));
        if (op == GuiOp::picture_read) {
            auto* argument = static_cast<rw_picture_arg*>(data);
            argument->entry->picture->flags = rw_picture_flag::windows | rw_picture_flag::release;
            // The GUI reads the palette and the rows itself: here one row of one byte.
            std::fgetc(static_cast<std::FILE*>(argument->first));
        }
        return 0;
    };
    {
        auto reader = rw_metafile_reader::open("r.rwm");
        ASSERT_NE(reader, nullptr);
        std::vector<std::string> seen;
        reader->page_walk([&](MetaRecord type, const rw_metafile_page*, rw_metafile_object* object) {
            if (type == MetaRecord::picture)
                seen.push_back(object->item->picture()->picture ? "picture" : "none");
            else
                seen.push_back(std::to_string(static_cast<int>(type)));
            return 0;
        });
        // The walk goes on at the right place after each block.
        EXPECT_THAT(seen, ElementsAre("1", "3", "6", "4", "picture", "picture", "4", "8", "4", "2"));
    }
    rw_gui_hook = nullptr;
    EXPECT_THAT(gui_calls, ElementsAre("6", "9", "6", "9"));
}

// A damaged picture block that claims more rows than the file holds is not handed to the window system, which would
// make room for all of them first: the object has no picture, and the page is damaged from there on.
TEST_F(Metafile, APictureBlockLongerThanTheFileIsReadByNobody) {
    write_report("rwmetafile", "r.rwm");
    std::string damaged = contents("r.rwm");
    const size_t block = damaged.find(std::string("\x01\0\x01\0\x01\0\0\0\x08\0", 10));
    ASSERT_NE(block, std::string::npos);
    damaged[block + 4] = '\x30';  // 30,000 rows of a byte
    damaged[block + 5] = '\x75';
    ScratchDirectory::write("damaged.rwm", damaged);
    gui_calls.clear();
    rw_gui_hook = [](GuiOp op, void*, void*) {
        gui_calls.push_back(std::to_string(static_cast<int>(op)));
        return 0;
    };
    std::vector<std::string> seen;
    {
        auto reader = rw_metafile_reader::open("damaged.rwm");
        ASSERT_NE(reader, nullptr);
        EXPECT_EQ(reader->page_walk([&](MetaRecord type, const rw_metafile_page*, rw_metafile_object* object) {
            if (type == MetaRecord::picture)
                seen.push_back(object->item->picture()->picture ? "picture" : "none");
            else
                seen.push_back(std::to_string(static_cast<int>(type)));
            return 0;
        }),
                  1);
    }
    rw_gui_hook = nullptr;
    EXPECT_THAT(seen, ElementsAre("1", "3", "6", "4", "none"));
    EXPECT_THAT(gui_calls, testing::Not(testing::Contains(std::to_string(static_cast<int>(GuiOp::picture_read)))));
}

}  // namespace
}  // namespace kov::test

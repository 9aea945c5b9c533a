// Reading a report metafile: a page index built from the page chain, walks over one page's records, scans to the
// end of the file. The file may still be growing while it is read (a live run); refresh picks up finished pages.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "rw/output/output_item.h"
#include "rw/output/page_spec.h"

namespace kov {

enum class MetaRecord : int {
    none = 0,
    page_start = 1,
    page_end = 2,
    text = 3,
    band_end = 4,
    line = 6,
    picture = 7,
    file = 8,
    web_data = 9,
    title = 100,
};

struct rw_metafile_page {
    int64_t offset = 0;  // of the page-start record in the index; the next-page offset as parsed
    rw_page_spec layout;
    std::unique_ptr<rw_web_data_rec> web;
};

// What a walk receives for an object record: the band's vertical position and the rebuilt item.
struct rw_metafile_object {
    int32_t band_y = 0;
    rw_item_ptr item;
};

enum class MetaInfo : int {
    pages = 0,
    current_page = 1,
    orientation = 2,
    page_width = 3,
    page_height = 4,
    left = 5,
    top = 6,
    char_width = 7,
    line_height = 8,
    duplex = 9,
};

enum class PageSeek : int { absolute = 0, from_last = 1, relative = 2 };

class rw_metafile_reader {
public:
    // Receives page-start (page set), object (object set), band-end and page-end records. Non-zero stops.
    using Visitor = std::function<int(MetaRecord type, const rw_metafile_page* page, rw_metafile_object* object)>;

    // None when the name is empty, the file cannot be read or is no metafile.
    static std::unique_ptr<rw_metafile_reader> open(std::string_view path);
    ~rw_metafile_reader();

    // Indexes what the file holds now, from the last page indexed (which may have been unfinished) on. Reading on,
    // the current page stays and the stream is left anywhere (page_walk finds the page); a first reading makes it 1
    // and stands on it. `written`, when the writer tells it, is how far the file has been written and flushed, so
    // that reading on need not ask the system. 0, or 1 when it cannot be indexed.
    int refresh(int64_t written = -1);
    // 0, or 1 on a read error; a target outside the pages changes nothing.
    int goto_page(PageSeek mode, int n);
    // The current page's records in order, page end included. 0, or 1 for a malformed page or a read error.
    int page_walk(const Visitor& visit);
    // Every record except page ends from the present position to the end of the file.
    int scan(const Visitor& visit);
    int info(MetaInfo what) const;
    const rw_page_spec* page_layout() const;
    const std::optional<std::string>& title() const { return title_; }
    int page_count() const { return static_cast<int>(pages_.size()); }
    int current_page() const { return current_; }

private:
    rw_metafile_reader() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string path_;
    std::optional<std::string> title_;
    std::vector<rw_metafile_page> pages_;
    // Where the page after the last one indexed starts, once that page's chain led on; 0 while it did not.
    int64_t read_on_at_ = 0;
    int current_ = 0;
    bool walked_ = false;  // a page was walked since the file was last read on
};

}  // namespace kov

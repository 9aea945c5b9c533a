#include "rw/metafile/metafile_reader.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "runtime/files.h"
#include "rw/gui_hooks.h"
#include "rw/metafile/metafile_format.h"

namespace kov {

namespace {

struct RawRecord {
    MetaRecord type = MetaRecord::none;
    std::string body;
};

// The file, with room to look at the next record's header without seeking back.
struct Source {
    static constexpr size_t header_size = 4;
    // Reading on over at most this many bytes costs less than a seek, which drops what the stream holds.
    static constexpr int64_t longest_skip = 4096;

    std::FILE* file = nullptr;
    int64_t size = 0;  // when it was opened, or as far as the writer said it wrote
    // A header read ahead.
    char pending[header_size] = {};
    size_t pending_size = 0;
    // Where the stream stands, as the reads and seeks made here moved it; -1 when something else moved it.
    int64_t at = -1;

    int64_t tell() const { return (at >= 0 ? at : rt_ftell(file)) - static_cast<int64_t>(pending_size); }
    bool seek(int64_t offset) {
        pending_size = 0;
        const bool done = rt_fseek(file, offset, SEEK_SET) == 0;
        at = done ? offset : -1;
        return done;
    }
    // Forgets what the stream holds of the file beyond where it stands: a live file may have changed there since it was
    // read (a page half on disk then, its next-page offset and its graphs' sizes patched since). A seek alone may
    // keep the stream's bytes.
    void forget_read_ahead() {
        const int64_t here = tell();
        std::fflush(file);
        pending_size = 0;
        at = rt_fseek(file, here, SEEK_SET) == 0 ? here : -1;
    }
    // Moves on to `offset` by reading through the bytes before it, when it lies a little way on.
    bool skip_to(int64_t offset) {
        const int64_t here = at >= 0 ? tell() : -1;
        if (here < 0 || offset < here || offset - here > longest_skip) return seek(offset);
        char skipped[longest_skip];
        return read(skipped, static_cast<size_t>(offset - here));
    }
    size_t get(char* bytes, size_t count) {
        const size_t got = std::fread(bytes, 1, count, file);
        if (at >= 0) at += static_cast<int64_t>(got);
        return got;
    }
    bool read(char* bytes, size_t count) {
        size_t from = 0;
        if (pending_size > 0) {
            from = std::min(pending_size, count);
            std::memcpy(bytes, pending, from);
            std::memmove(pending, pending + from, pending_size - from);
            pending_size -= from;
        }
        return from == count || get(bytes + from, count - from) == count - from;
    }
    bool read(std::string& bytes, int64_t count) {
        bytes.resize(static_cast<size_t>(count));
        return read(bytes.data(), bytes.size());
    }
    // The type of the next record, leaving it to be read.
    int peek_type() {
        if (pending_size == 0) {
            const size_t got = get(pending, header_size);
            if (got < header_size) {
                // A short read at the end moves the position by what it got: go back to where the header began.
                if (got > 0 && rt_fseek(file, -static_cast<int64_t>(got), SEEK_CUR) == 0) {
                    if (at >= 0) at -= static_cast<int64_t>(got);
                } else if (got > 0) {
                    at = -1;
                }
                return -1;
            }
            pending_size = header_size;
        }
        return static_cast<uint8_t>(pending[0]) | static_cast<uint8_t>(pending[1]) << 8;
    }
};

// False at the end of the file or on a read error; what was read stays in the record.
bool read_record(Source& source, RawRecord& record) {
    record.type = MetaRecord::none;
    record.body.clear();
    char header[Source::header_size];
    if (!source.read(header, sizeof header)) return false;
    LeCursor cursor(std::string_view(header, sizeof header));
    record.type = static_cast<MetaRecord>(cursor.u16());
    const int32_t length = cursor.i16();
    return length <= 0 || source.read(record.body, length);
}

rw_page_spec parse_layout(LeCursor& cursor) {
    rw_page_spec layout;
    layout.units = cursor.u16();
    const int32_t packed = cursor.i16();
    layout.orientation = (packed & 3) <= 1 ? packed & 3 : -1;
    layout.duplex = (packed & 0x1C) >= 5 ? (packed - 8) >> 2 : -1;
    layout.page_width = cursor.i32();
    layout.page_height = cursor.i32();
    layout.left = cursor.i32();
    layout.right = cursor.i32();
    layout.top = cursor.i32();
    layout.bottom = cursor.i32();
    layout.char_width = cursor.i16();
    layout.line_height = cursor.i16();
    return layout;
}

// The web-data record that may follow, read only when it is there.
std::unique_ptr<rw_web_data_rec> read_following_web(Source& source) {
    if (source.peek_type() != static_cast<int>(MetaRecord::web_data)) return nullptr;
    RawRecord record;
    if (!read_record(source, record)) return nullptr;
    std::optional<rw_web_data_rec> web = rw_web_data_decode(record.body);
    return web ? std::make_unique<rw_web_data_rec>(std::move(*web)) : nullptr;
}

std::shared_ptr<rw_picture_rec> read_picture(Source& source, int64_t offset, const std::string& name) {
    std::FILE* file = source.file;
    const int64_t here = source.tell();
    const bool elsewhere = offset != here;
    if (elsewhere && !source.seek(offset)) return nullptr;
    auto picture = std::make_shared<rw_picture_rec>();
    std::string header;
    bool ok = source.read(header, rw_metafile_picture_header);
    LeCursor cursor(header);
    picture->row_bytes = cursor.i16();
    picture->width = cursor.i16();
    picture->height = cursor.i16();
    picture->colours = cursor.i16();
    picture->bits = cursor.i16();
    const int64_t rest = source.size - source.tell();
    const int64_t wanted = int64_t{std::max(picture->colours, 0)} * 4 +
                           int64_t{std::max(picture->row_bytes, 0)} * std::max(picture->height, 0);
    // A block that claims more than the file holds is damage: neither the window system nor the rows read it.
    const bool whole = wanted <= rest;
    bool gui = false;
    if (ok && whole && rw_gui_hook) {
        rw_picture_entry entry{name, picture.get()};
        rw_picture_arg argument{file, &entry};
        rw_call_gui(GuiOp::picture_read, nullptr, &argument);
        source.at = -1;  // the hook read from the stream
        gui = (picture->flags & rw_picture_flag::windows) != 0;
    }
    // Rows too short for the pixels they claim would have every reader walk a picture far larger than its bytes.
    const int64_t row_needs = (int64_t{picture->width} * (picture->bits > 0 ? picture->bits : 8) + 7) / 8;
    if (!gui && ok && whole && picture->width > 0 && picture->height > 0 && picture->row_bytes >= row_needs) {
        ok = (picture->colours <= 0 || source.read(picture->palette, int64_t{picture->colours} * 4)) &&
             source.read(picture->rows, int64_t{picture->row_bytes} * picture->height);
        if (!ok) picture->rows.clear();
        if (ok && rw_metafile_rows_swapped(picture->bits, picture->colours))
            picture->rows = rw_metafile_swap_red_blue(std::move(picture->rows));
    }
    if (elsewhere) source.seek(here);
    if (!gui && picture->rows.empty()) return nullptr;
    return picture;
}

// The embedded bytes of a graph, in a temporary file of their own; the stream moves past them in any case.
std::string extract_file(Source& source, int64_t size) {
    if (size <= 0) return {};
    const int64_t end = source.tell() + size;
    std::string name;
    if (std::optional<NewFile> target = open_temporary_file(".v")) {
        name = target->path;
        char piece[8192];
        for (int64_t left = size; left > 0;) {
            const size_t count = source.get(piece, static_cast<size_t>(std::min<int64_t>(left, 8192)));
            if (count == 0) break;
            std::fwrite(piece, 1, count, target->file.get());
            left -= static_cast<int64_t>(count);
        }
    }
    source.seek(end);
    return name;
}

uint32_t kind_flag(MetaRecord type) {
    switch (type) {
        case MetaRecord::text: return rw_item_flag::text;
        case MetaRecord::line: return rw_item_flag::box;
        case MetaRecord::picture: return rw_item_flag::picture;
        default: return rw_item_flag::graph;
    }
}

// False for a malformed object: a cell of no size, or a length that runs past the record.
bool parse_object(Source& source, const RawRecord& record, rw_metafile_object& object) {
    LeCursor cursor(record.body);
    auto item = std::make_unique<rw_output_item>();
    object.band_y = cursor.i32();
    item->char_width = cursor.i16();
    item->line_height = cursor.i16();
    item->column_shift = cursor.i16();
    item->placement = static_cast<Placement>(cursor.i16());
    item->x = cursor.i32();
    item->y = cursor.i32();
    item->width = cursor.i32();
    item->height = cursor.i32();
    item->flags = kind_flag(record.type);
    if (!cursor.ok() || item->char_width <= 0 || item->line_height <= 0) return false;
    const auto counted = [&](std::string& text) {
        const int32_t length = cursor.i16();
        if (length < 0) return false;
        text = std::string(cursor.bytes(static_cast<size_t>(length)));
        return cursor.ok();
    };
    switch (record.type) {
        case MetaRecord::text: {
            rw_text_data text;
            if (!counted(text.text) || !counted(text.font)) return false;
            text.style = cursor.i32();
            text.height = cursor.i16();
            item->printed_width = static_cast<int32_t>(text.text.size());
            item->data = std::move(text);
            break;
        }
        case MetaRecord::line: {
            rw_line_data line;
            line.kind = cursor.i16();
            line.width = cursor.i16();
            item->data = line;
            break;
        }
        case MetaRecord::picture: {
            rw_picture_data picture;
            if (!counted(picture.name)) return false;
            const int64_t offset = static_cast<uint32_t>(cursor.i32());
            picture.picture = read_picture(source, offset, picture.name);
            item->data = std::move(picture);
            break;
        }
        default: {
            rw_file_data embedded;
            std::string name;
            if (!counted(name)) return false;
            const int32_t size = cursor.i32();
            if (size > source.size - source.tell()) return false;
            embedded.chart = rw_temp_file(extract_file(source, size));
            embedded.size = embedded.chart.empty() ? 0 : size;
            item->data = std::move(embedded);
            break;
        }
    }
    item->web = read_following_web(source);
    if (rw_text_data* text = item->text(); text && item->web) {
        const rw_colour colours[2] = {item->web->foreground, item->web->background};
        for (int i = 0; i < 2; ++i) {
            text->colours[i * 4] = colours[i].red;
            text->colours[i * 4 + 1] = colours[i].green;
            text->colours[i * 4 + 2] = colours[i].blue;
            text->colours[i * 4 + 3] = colours[i].set;
        }
    }
    object.item = std::move(item);
    return true;
}

rw_metafile_page parse_page(Source& source, const RawRecord& record) {
    LeCursor cursor(record.body);
    rw_metafile_page page;
    page.offset = static_cast<uint32_t>(cursor.i32());
    page.layout = parse_layout(cursor);
    page.web = read_following_web(source);
    page.layout.web = page.web.get();
    return page;
}

bool is_object(MetaRecord type) {
    return type == MetaRecord::text || type == MetaRecord::line || type == MetaRecord::picture ||
           type == MetaRecord::file;
}

}  // namespace

struct rw_metafile_reader::Impl {
    File stream;
    Source source;
};

std::unique_ptr<rw_metafile_reader> rw_metafile_reader::open(std::string_view path) {
    if (path.empty() || path.size() > 260) return nullptr;
    std::unique_ptr<rw_metafile_reader> reader(new rw_metafile_reader);
    reader->impl_ = std::make_unique<Impl>();
    reader->path_ = path;
    if (reader->refresh() != 0) return nullptr;
    return reader;
}

rw_metafile_reader::~rw_metafile_reader() = default;

int rw_metafile_reader::refresh(int64_t written) {
    // A file that grows while it is read (a live run) is indexed on from its last page: after it, when its page
    // chain already led on, else from its own start again, since it may not have been finished when it was read. A
    // first reading starts at the title.
    const bool continuing = !pages_.empty() && impl_->stream;
    const bool after_last = continuing && read_on_at_ > 0;
    const int64_t resume = continuing ? pages_.back().offset : 0;
    const int was_current = current_;
    std::optional<rw_metafile_page> last;
    if (!continuing) {
        pages_.clear();
        title_.reset();
    } else if (!after_last) {
        last = std::move(pages_.back());
        pages_.pop_back();
    }
    current_ = 0;
    // The stream that read the pages before reads on, from where it stands to what was written since: opening the
    // file anew for every finished page, or seeking back, costs more than the page's own reading.
    if (continuing) {
        std::clearerr(impl_->stream.get());
        // A walk since the last reading may have read on into a page then half on disk. Reading on itself never
        // does: the writer tells of a page once the file ends with it.
        if (std::exchange(walked_, false)) impl_->source.forget_read_ahead();
    } else
        impl_->stream = rt_fopen(path_, OpenMode::read);
    std::FILE* file = impl_->stream.get();
    Source& source = impl_->source;
    const int64_t file_size = continuing && written >= 0 ? written : file ? rt_file_size(file) : 0;
    if (continuing)
        source.size = std::max<int64_t>(file_size, 0);
    else
        source = {.file = file, .size = std::max<int64_t>(file_size, 0), .at = 0};
    if (!file) {
        pages_.clear();
        return 1;
    }
    std::string magic;
    if (!continuing && (!source.read(magic, 4) || magic != rw_metafile_magic)) {
        pages_.clear();
        return 1;
    }
    const int64_t size = source.size;
    int64_t at = 0;
    RawRecord record;
    bool more = false;
    if (continuing) {
        at = after_last ? read_on_at_ : resume;
        more = at < size && source.skip_to(at) && read_record(source, record);
    } else {
        at = source.tell();
        more = read_record(source, record);
        if (more && record.type == MetaRecord::title) {
            title_ = std::string(record.body.c_str());
            at = source.tell();
            more = read_record(source, record);
        }
    }
    // Walk the page chain once. An offset that does not move forward, or points past the end, is damage.
    if (!after_last) read_on_at_ = 0;
    while (more && record.type == MetaRecord::page_start && !record.body.empty()) {
        rw_metafile_page page = parse_page(source, record);
        const int64_t next = page.offset;
        page.offset = at;
        pages_.push_back(std::move(page));
        read_on_at_ = std::max<int64_t>(next, 0);
        if (next <= 0) break;
        if (next <= at) {
            pages_.clear();
            return 1;
        }
        // A file cut short ends inside this page: the pages before it are whole, and they are what it shows.
        if (next > size) {
            pages_.pop_back();
            read_on_at_ = 0;
            if (pages_.empty() && !last) return 1;
            break;
        }
        at = next;
        // The next page has not been written yet.
        if (next == size) break;
        if (!source.skip_to(next)) return 1;
        more = read_record(source, record);
    }
    if (std::ferror(file)) {
        pages_.clear();
        return 1;
    }
    // A page indexed before stays, even when its start cannot be read again now.
    if (last && (pages_.empty() || pages_.back().offset < resume)) pages_.push_back(std::move(*last));
    // Reading on keeps the page shown, so that a viewer looking at it while the file grows need not draw it again.
    const int count = page_count();
    current_ = continuing && was_current >= 1 && was_current <= count ? was_current : count > 0 ? 1 : 0;
    // Reading on leaves the stream where the index ended, since a walk of the page puts it in place anyway.
    if (current_ && !continuing) source.seek(pages_[static_cast<size_t>(current_ - 1)].offset);
    return 0;
}

int rw_metafile_reader::goto_page(PageSeek mode, int n) {
    std::FILE* file = impl_->stream.get();
    if (!file) return 1;
    const int count = page_count();
    const int target = mode == PageSeek::absolute ? n : mode == PageSeek::from_last ? count - n : current_ + n;
    if (target >= 1 && target <= count && target != current_) {
        if (impl_->source.seek(pages_[static_cast<size_t>(target - 1)].offset)) current_ = target;
    }
    return std::ferror(file) ? 1 : 0;
}

int rw_metafile_reader::page_walk(const Visitor& visit) {
    std::FILE* file = impl_->stream.get();
    Source& source = impl_->source;
    if (!file || current_ == 0) return 0;
    walked_ = true;
    if (!source.seek(pages_[static_cast<size_t>(current_ - 1)].offset)) return 1;
    RawRecord record;
    if (!read_record(source, record) || record.type != MetaRecord::page_start || record.body.empty()) return 1;
    const rw_metafile_page page = parse_page(source, record);
    if (visit(MetaRecord::page_start, &page, nullptr) != 0) return 0;
    // One record for every object in turn; each item lives for its call only.
    rw_metafile_object object;
    for (;;) {
        if (!read_record(source, record)) return 1;
        if (record.type == MetaRecord::page_end) {
            visit(MetaRecord::page_end, nullptr, nullptr);
            return 0;
        }
        if (record.type == MetaRecord::page_start) return 1;
        if (record.type == MetaRecord::band_end) {
            if (visit(MetaRecord::band_end, nullptr, nullptr) != 0) return 0;
        } else if (is_object(record.type)) {
            if (!parse_object(source, record, object)) return 1;
            const int stop = visit(record.type, nullptr, &object);
            object.item.reset();
            if (stop != 0) return 0;
        }
    }
}

int rw_metafile_reader::scan(const Visitor& visit) {
    std::FILE* file = impl_->stream.get();
    Source& source = impl_->source;
    if (!file) return 1;
    walked_ = true;
    RawRecord record;
    rw_metafile_object object;
    while (read_record(source, record)) {
        int result = 0;
        if (record.type == MetaRecord::page_start) {
            const rw_metafile_page page = parse_page(source, record);
            result = visit(record.type, &page, nullptr);
        } else if (record.type == MetaRecord::band_end) {
            result = visit(record.type, nullptr, nullptr);
        } else if (is_object(record.type)) {
            if (!parse_object(source, record, object)) return 1;
            result = visit(record.type, nullptr, &object);
            object.item.reset();
        }
        if (result != 0) break;
    }
    return std::ferror(file) ? 1 : 0;
}

const rw_page_spec* rw_metafile_reader::page_layout() const {
    return current_ ? &pages_[static_cast<size_t>(current_ - 1)].layout : nullptr;
}

int rw_metafile_reader::info(MetaInfo what) const {
    if (what == MetaInfo::pages) return page_count();
    const rw_page_spec* layout = page_layout();
    if (!layout) return 0;
    switch (what) {
        case MetaInfo::current_page: return current_;
        case MetaInfo::orientation: return layout->orientation;
        case MetaInfo::page_width: return layout->landscape() ? layout->page_height : layout->page_width;
        case MetaInfo::page_height: return layout->landscape() ? layout->page_width : layout->page_height;
        case MetaInfo::left: return layout->left;
        case MetaInfo::top: return layout->top;
        case MetaInfo::char_width: return rw_char_width_or_default(layout->char_width);
        case MetaInfo::line_height: return rw_line_height_or_default(layout->line_height);
        case MetaInfo::duplex: return layout->duplex;
        default: return 0;
    }
}

}  // namespace kov

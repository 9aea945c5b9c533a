// The driver "rwmetafile": every object the output hands over, page by page, with each page's layout, in the report
// metafile. A page start holds the offset of the next page, patched in when the page ends, so that a reader can
// index the pages of a file that is still being written.
#include <map>
#include <optional>

#include "objects/application.h"
#include "runtime/files.h"
#include "runtime/group_commit.h"
#include "rw/drivers/destination.h"
#include "rw/drivers/drivers.h"
#include "rw/gui_hooks.h"
#include "rw/metafile/metafile_format.h"
#include "rw/metafile/metafile_reader.h"
#include "rw/output/device.h"
#include "rw/output/raise.h"
#include "rw/viewer/viewer_seam.h"

namespace kov {

namespace {

enum class Mode { named = 0, live = 1, web = 2 };

struct MetaState : rw_driver_state {
    rw_device_rec* device = nullptr;
    MetaState* shared = nullptr;  // the parent's state, whose file this device writes into
    File stream;                  // a temporary file
    rw_output_file named;         // the file the device names
    int64_t page_position = 0;    // of the next-page field of the page being written; 0 before the first page
    // Where the stream stands, as the writes and seeks made here moved it, once known. After a flush the stream
    // would have to ask the system, once for every page of a live file.
    std::optional<int64_t> position;
    Mode mode = Mode::named;
    bool no_colour = false;
    std::string temporary;
    // Until the viewer or the web host takes it: removed with the state, so that no way out leaves it behind.
    bool owns_temporary = false;
    // A live file reaches the disk at each flush, committed behind the run.
    std::unique_ptr<GroupCommit> committer;
    std::map<std::string, int64_t> pictures;  // first offset of each picture block

    MetaState& owner() { return shared ? *shared : *this; }
    std::FILE* file() { return owner().stream ? owner().stream.get() : owner().named.get(); }

    ~MetaState() override {
        committer.reset();
        stream.reset();
        if (owns_temporary) remove_file(temporary);
    }
};

bool put(MetaState& state, std::string_view bytes) {
    const bool written = rw_write_all(state.file(), bytes);
    std::optional<int64_t>& position = state.owner().position;
    if (position && written) *position += static_cast<int64_t>(bytes.size());
    if (!written) position.reset();
    return written;
}

// A live file is written in commit mode: each flush reaches the disk. The viewer reads what was flushed at once;
// the disk follows behind, and a commit that failed fails the next flush.
bool commit(MetaState& state) { return state.owner().committer->flush(); }

int64_t tell(MetaState& state) {
    std::optional<int64_t>& position = state.owner().position;
    if (!position) {
        const int64_t at = rt_ftell(state.file());
        if (at < 0) return at;
        position = at;
    }
    return *position;
}

bool seek(MetaState& state, int64_t offset) {
    const bool done = rt_fseek(state.file(), offset, SEEK_SET) == 0;
    state.owner().position = done ? std::optional(offset) : std::nullopt;
    return done;
}

bool record(MetaState& state, MetaRecord type, std::string_view body) {
    if (body.size() > static_cast<size_t>(rw_metafile_max_length)) return false;
    std::string bytes;
    put_le16(bytes, static_cast<int32_t>(type));
    put_le16(bytes, static_cast<int32_t>(body.size()));
    bytes.append(body);
    return put(state, bytes);
}

bool web_record(MetaState& state, const rw_web_data_rec* web) {
    if (!web) return true;
    std::string body;
    if (!rw_web_data_encode(*web, body)) return false;
    return body.empty() || record(state, MetaRecord::web_data, body);
}

std::string page_body(const rw_page_spec& layout) {
    std::string body;
    put_le32(body, 0);
    put_le16(body, layout.units);
    put_le16(body, (layout.orientation & 3) | (layout.duplex * 4 + 8));
    for (int32_t value : {layout.page_width, layout.page_height, layout.left, layout.right, layout.top, layout.bottom})
        put_le32(body, value);
    put_le16(body, layout.char_width);
    put_le16(body, layout.line_height);
    return body;
}

bool notify(MetaState& state, ViewerStage stage, int64_t written = -1) {
    if (state.owner().mode != Mode::live || !rw_viewer_progress) return true;
    return rw_viewer_progress(stage, state.owner().temporary, written) == 0;
}

int page_begin(MetaState& state, const rw_page_spec& layout) {
    MetaState& owner = state.owner();
    if (owner.page_position == 0) {
        std::string title = rw_device_text(state.device, DeviceInquiry::title);
        if (title.empty()) title = "Untitled";
        title.push_back('\0');
        if (!record(state, MetaRecord::title, title)) return 1;
    }
    std::string header;
    put_le16(header, static_cast<int32_t>(MetaRecord::page_start));
    put_le16(header, rw_metafile_page_body);
    if (!put(state, header)) return 1;
    owner.page_position = tell(state);
    if (!put(state, page_body(layout))) return 1;
    return web_record(state, layout.web) ? 0 : 1;
}

int page_end(MetaState& state) {
    MetaState& owner = state.owner();
    if (!record(state, MetaRecord::page_end, {})) return 1;
    const int64_t end = tell(state);
    std::string offset;
    put_le32(offset, end);
    if (!seek(state, owner.page_position) || !put(state, offset) || !seek(state, end)) return 1;
    if (owner.mode == Mode::live && (!commit(state) || !notify(state, ViewerStage::page_complete, end))) return 1;
    return 0;
}

std::string object_header(MetaState& state, const rw_output_item& item) {
    std::string header;
    put_le32(header, rw_device_position(state.device));
    put_le16(header, item.char_width);
    put_le16(header, item.line_height);
    put_le16(header, item.column_shift);
    put_le16(header, static_cast<int32_t>(item.placement));
    put_le32(header, item.x);
    put_le32(header, item.y);
    put_le32(header, item.width);
    put_le32(header, item.height);
    return header;
}

bool counted(std::string& body, std::string_view text) {
    if (text.size() > static_cast<size_t>(rw_metafile_max_length)) return false;
    put_le16(body, static_cast<int32_t>(text.size()));
    body.append(text);
    return true;
}

bool text_record(MetaState& state, const rw_output_item& item) {
    const rw_text_data* text = item.text();
    std::string body = object_header(state, item);
    const std::string_view printed =
        std::string_view(text->text).substr(0, static_cast<size_t>(std::max(item.printed_width, 0)));
    if (!counted(body, printed) || !counted(body, text->font)) return false;
    put_le32(body, text->style);
    put_le16(body, text->height);
    if (!record(state, MetaRecord::text, body)) return false;
    if (state.owner().no_colour && item.web) {
        rw_web_data_rec plain = *item.web;
        plain.foreground = {};
        plain.background = {};
        return web_record(state, &plain);
    }
    return web_record(state, item.web.get());
}

bool line_record(MetaState& state, const rw_output_item& item) {
    std::string body = object_header(state, item);
    const rw_line_data line = item.line() ? *item.line() : rw_line_data{};
    put_le16(body, line.kind);
    put_le16(body, line.width);
    return record(state, MetaRecord::line, body) && web_record(state, item.web.get());
}

bool picture_block(MetaState& state, const rw_picture_rec* picture, const std::string& name) {
    std::string block;
    if (!picture) {
        // No picture: an empty block, so that a reader finds the next record where it should.
        block.assign(rw_metafile_picture_header, '\0');
        return put(state, block);
    }
    for (int32_t value : {picture->row_bytes, picture->width, picture->height, picture->colours, picture->bits})
        put_le16(block, value);
    if (!put(state, block)) return false;
    if (picture->flags & rw_picture_flag::windows) {
        rw_picture_entry entry{name, const_cast<rw_picture_rec*>(picture)};
        rw_picture_arg argument{state.file(), &entry};
        state.owner().position.reset();  // the hook writes into the stream
        return rw_call_gui(GuiOp::picture_write, nullptr, &argument) == 0;
    }
    if (rw_metafile_rows_swapped(picture->bits, picture->colours))
        return put(state, picture->palette) && put(state, rw_metafile_swap_red_blue(picture->rows));
    return put(state, picture->palette) && put(state, picture->rows);
}

bool picture_record(MetaState& state, const rw_output_item& item) {
    const rw_picture_data* picture = item.picture();
    const std::string name = picture ? picture->name : std::string();
    std::string body = object_header(state, item);
    if (!counted(body, name)) return false;
    // The block offset is the last field: a new picture's block follows right after the record.
    const int64_t candidate = tell(state) + 4 + static_cast<int64_t>(body.size()) + 4;
    auto [found, inserted] = state.owner().pictures.emplace(name, candidate);
    put_le32(body, found->second);
    if (!record(state, MetaRecord::picture, body)) return false;
    if (inserted && !picture_block(state, picture ? picture->picture.get() : nullptr, name)) return false;
    return web_record(state, item.web.get());
}

bool file_record(MetaState& state, const rw_output_item& item) {
    const rw_file_data* file = item.file();
    const std::string name = file ? file->chart.path() : std::string();
    std::string body = object_header(state, item);
    if (!counted(body, name)) return false;
    put_le32(body, 0);
    if (!record(state, MetaRecord::file, body)) return false;
    const int64_t size_at = tell(state) - 4;
    int64_t copied = 0;
    if (File from = name.empty() ? nullptr : rt_fopen(name, OpenMode::read)) {
        char piece[8192];
        for (size_t count; (count = std::fread(piece, 1, sizeof piece, from.get())) > 0;) {
            if (!put(state, std::string_view(piece, count))) return false;
            copied += static_cast<int64_t>(count);
        }
        from.reset();
        remove_file(name);
    }
    if (copied > 0) {
        const int64_t end = tell(state);
        std::string size;
        put_le32(size, copied);
        if (!seek(state, size_at) || !put(state, size) || !seek(state, end)) return false;
    }
    return web_record(state, item.web.get());
}

int object(MetaState& state, const rw_output_item& item) {
    bool ok = false;
    switch (item.kind()) {
        case rw_item_flag::box: ok = line_record(state, item); break;
        case rw_item_flag::text: ok = item.text() && text_record(state, item); break;
        case rw_item_flag::picture: ok = picture_record(state, item); break;
        default: ok = file_record(state, item); break;
    }
    if (!ok) return 1;
    if (state.owner().mode == Mode::named) return rw_device_preview_poll(state.device, "Metafile");
    return notify(state, ViewerStage::object_written) ? 0 : 1;
}

int open(rw_device_rec* device, void* argument) {
    auto state = std::make_unique<MetaState>();
    state->device = device;
    state->no_colour = rw_device_number(device, DeviceInquiry::no_colour) == 1;
    std::string name = rw_device_text(device, DeviceInquiry::output);
    // A parent of another driver, or one without a stream, has nothing a metafile could be written into.
    rw_driver_state* const parent_state = rw_device_parent_driver_state(device);
    auto* parent = dynamic_cast<MetaState*>(parent_state);
    if (name.empty() && parent && parent->file()) {
        state->shared = &parent->owner();
    } else {
        if (name.empty()) {
            if (parent_state) {
                rw_output_raise(rw_error(ErrorContext::file, RwMessage::metafile_needs_output));
                return 1;
            }
            // The viewer deletes the file when it lets it go, also while the run still writes into it.
            std::optional<NewFile> file = open_temporary_file(".rwm", WhileOpen::deletable);
            if (!file) {
                rw_output_raise(rw_error(ErrorContext::file, RwMessage::cannot_create_output));
                return 1;
            }
            state->temporary = name = file->path;
            state->owns_temporary = true;
            state->stream = std::move(file->file);
            state->mode = prop_app_in_web() ? Mode::web : Mode::live;
        } else if (!state->named.open(name, ReplacementMode::create_update)) {
            return 1;
        }
        if (!put(*state, rw_metafile_magic)) {
            rw_output_raise(rw_error(ErrorContext::file, RwMessage::cannot_create_output), ErrorSlot::file, name);
            return 1;
        }
    }
    auto& layout = const_cast<rw_page_spec&>(rw_device_layout(device));
    rw_layout_default_margins(layout, 250, LengthUnit::inches);
    if (state->mode == Mode::live) {
        state->committer = GroupCommit::start(state->file());
        if (!state->committer || !commit(*state)) return 1;
        // The viewer deletes the file when it lets it go; a file that no viewer took goes with the run.
        if (rw_viewer_show && rw_viewer_show(state->temporary, true, true, {}) == 0) state->owns_temporary = false;
    }
    *static_cast<std::unique_ptr<rw_driver_state>*>(argument) = std::move(state);
    return 0;
}

int close(void* argument) {
    auto& slot = *static_cast<std::unique_ptr<rw_driver_state>*>(argument);
    auto* state = dynamic_cast<MetaState*>(slot.get());
    if (!state || state->shared) {
        slot.reset();
        return 0;
    }
    bool ok = true;
    const bool paged = state->page_position != 0;
    if (paged && !record(*state, MetaRecord::page_end, {})) ok = false;
    // The last commit is waited for.
    if (state->committer && !state->committer->finish()) ok = false;
    state->committer.reset();
    if (state->stream && rt_fclose(std::move(state->stream)) != 0) ok = false;
    // A named file that failed on its way leaves the one it was to replace as it was.
    if (state->named && !state->named.store(state->device)) ok = false;
    if (state->mode == Mode::live && !notify(*state, ViewerStage::document_complete)) ok = false;
    // A web host takes a file with pages.
    if (state->mode == Mode::web && paged) state->owns_temporary = false;
    slot.reset();
    return ok ? 0 : 1;
}

}  // namespace

int rw_metafile_driver(rw_device_rec* device, int operation, void* argument) {
    // The state of a device is the one this driver gave it at op 1.
    auto* state = static_cast<MetaState*>(rw_device_driver_state(device));
    switch (static_cast<DriverOp>(operation)) {
        case DriverOp::open: return open(device, argument);
        case DriverOp::close: return close(argument);
        case DriverOp::line_end: return state && !record(*state, MetaRecord::band_end, {}) ? 1 : 0;
        case DriverOp::page_end: return state ? page_end(*state) : 0;
        case DriverOp::page_begin: return state ? page_begin(*state, *static_cast<rw_page_spec*>(argument)) : 0;
        case DriverOp::item: return state ? object(*state, *static_cast<rw_output_item*>(argument)) : 0;
        default: return 0;
    }
}

}  // namespace kov

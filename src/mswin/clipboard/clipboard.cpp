#include "mswin/clipboard/clipboard.h"

#include <ole2.h>

#include <algorithm>

#include <kov/clipboard.h>

#include "kpl/functions/rows.h"
#include "mswin/clipboard/data_object.h"
#include "mswin/context.h"
#include "mswin/ini.h"
#include "mswin/pictures/picture.h"
#include "objects/com_hook.h"
#include "objects/screen.h"
#include "px/fields/field.h"
#include "px/fields/field_data.h"
#include "px/opcodes.h"
#include "runtime/bytes.h"
#include "runtime/file_name.h"
#include "runtime/format.h"
#include "runtime/scope_guard.h"
#include "runtime/text.h"

namespace kov {
namespace {

constexpr std::size_t max_link_name = 31;
constexpr std::size_t max_link_topic = 63;

CLIPFORMAT link_format() { return static_cast<CLIPFORMAT>(RegisterClipboardFormatA("Link")); }

// The whole block, which may be longer than what it holds.
std::optional<std::string> read_block(CLIPFORMAT format) {
    IDataObject* object = nullptr;
    if (FAILED(OleGetClipboard(&object))) return std::nullopt;
    const DataObjectPointer owner(object);
    FORMATETC wanted = global_memory_format(format);
    STGMEDIUM medium{};
    if (FAILED(object->GetData(&wanted, &medium))) return std::nullopt;
    const ScopeExit release([&] { ReleaseStgMedium(&medium); });

    const void* const bytes = medium.tymed == TYMED_HGLOBAL ? GlobalLock(medium.hGlobal) : nullptr;
    if (!bytes) return std::nullopt;
    const ScopeExit unlock([&] { GlobalUnlock(medium.hGlobal); });
    return std::string(static_cast<const char*>(bytes), GlobalSize(medium.hGlobal));
}

std::string link_to(const field_rec& field) {
    std::string bytes;
    const std::string service = mw_ini_base_name();
    for (const std::string_view part :
         {std::string_view(service), base_name(field.owner->name), field.object_name(), std::string_view()}) {
        append_terminated(bytes, part);
    }
    return bytes;
}

// A line that the selection runs past is taken up to where its data ends. A grid's column names its cell by the line,
// its record being the column's first, whose own occurrence is the top row's.
std::string selected_part(const SelectionRequest& selection, int line) {
    element_rec& element = selection.field->element();
    const bool all_occurrences = selection.flags.has(SelectionFlag::all_occurrences);
    const bool by_line = all_occurrences || selection.field->kind == px_widget_kind::grid_column;
    std::string text = px_field_text_copy(element, by_line ? line + 1 : 0);
    const bool is_last = line == selection.end.line;
    int end = selection.end.character;
    if (!is_last) {
        int occurrence = line;
        end = px_field_get_length(element) - 1;
        px_text_skip_blanks(element, occurrence, end);
        ++end;
    }
    text = text.substr(0, static_cast<std::size_t>(std::max(end, 0)));
    // A selection may begin past the data of its line.
    if (line == selection.start.line)
        text.erase(0, std::min(static_cast<std::size_t>(selection.start.character), text.size()));
    if (!is_last && text.ends_with(' ')) text.pop_back();
    return !is_last && all_occurrences ? text + '\n' : text;
}

int put_selection(const SelectionRequest& selection) {
    if (!selection.field) return px_no_object;
    std::string text;
    if (selection.flags.has(SelectionFlag::raw_offsets)) {
        text = px_field_value_text(selection.field->element(), selection.raw_start,
                                   selection.raw_end - selection.raw_start);
    } else {
        for (int line = selection.start.line; line <= selection.end.line; ++line)
            text += selected_part(selection, line);
    }
    return mw_clip_set_text(text, &selection.field->field()) ? px_ok : px_clipboard_refused;
}

int get_text(SelectionRequest& request) {
    request.text = mw_clip_get_text();
    request.separators = "\n";
    return request.text ? px_ok : px_system_failure;
}

void mw_ole_start() {
    const HRESULT started = OleInitialize(nullptr);
    mw_context().set(ShellFlag::ole_started, SUCCEEDED(started));
    if (com_startup_hook) com_startup_hook(started);
}

// What was copied outlives the program. Every COM object goes before OLE does.
void stop_ole() {
    if (com_request_hook) {
        com_request_rec request;
        com_request_hook(ComRequest::shut_down, request);
    }
    if (!mw_context().has(ShellFlag::ole_started)) return;
    OleFlushClipboard();
    OleUninitialize();
    mw_context().clear(ShellFlag::ole_started);
}

}  // namespace

std::optional<std::string> mw_clip_get_text() {
    const std::optional<std::string> block = read_block(CF_TEXT);
    if (!block) return std::nullopt;
    std::string_view text = block->c_str();
    if (text.ends_with('\r')) text.remove_suffix(1);
    return replace_all(text, "\r\n", "\n");
}

bool mw_clip_set_text(std::string_view text, const field_rec* source) {
    // A line end that came with its carriage return, as another program wrote it, keeps just the one.
    const std::string windows_lines = replace_all(replace_all(text, "\r\n", "\n"), "\n", "\r\n");
    std::vector<ClipboardEntry> entries = {{CF_TEXT, windows_lines + '\0'}};
    if (source && !source->object_name().empty()) entries.push_back({link_format(), link_to(*source)});
    return SUCCEEDED(OleSetClipboard(make_data_object(std::move(entries)).get()));
}

std::optional<DdeLink> mw_clip_get_link() {
    const std::string block = read_block(link_format()).value_or("");
    ByteReader reader(block);
    const DdeLink link{std::string(reader.terminated()), std::string(reader.terminated()),
                       std::string(reader.terminated())};
    const auto fits = [](const std::string& part, std::size_t limit) {
        return part.size() <= limit && std::ranges::none_of(part, is_control);
    };
    const bool usable = reader.ok() && fits(link.service, max_link_name) && fits(link.topic, max_link_topic) &&
                        fits(link.item, max_link_name);
    return usable ? std::optional(link) : std::nullopt;
}

int mw_dde_paste_link(field_rec& field, std::string_view field_name, const DdeLink& link, DdeLinkType type) {
    const std::string key = format_text("%s!%s", base_name(field.owner->name), field_name);
    if (!dde_link_start_hook || !dde_link_start_hook(field, link, type)) return dde_link_failed;
    mw_ini_put("Corvane Dde", key.c_str(), format_text("%s|%s!%s", link.service, link.topic, link.item));
    return 0;
}

namespace {

void* picture_bitmap(const char* name, int width, int height) {
    return mw_picture_to_bitmap(text_view(name), {width, height}).release();
}

}  // namespace

void mw_install_clipboard() {
    com_picture_bitmap_hook = picture_bitmap;
    mw_handlers().on<get_text>(PX_OP_CLIP_GET);
    mw_handlers().on<put_selection>(PX_OP_CLIP_PUT);
    mw_at_stage(ShellStage::register_classes, mw_ole_start);
    mw_at_stage(ShellStage::closing, stop_ole);
    install_kpl_functions({
        KPL_FUNCTION(sm_n_PxMwCopyToClipboard, "(s)"),
        KPL_FUNCTION(sm_i_PxMwCopyToClipboard, "(s,i)"),
        KPL_FUNCTION(sm_ii_PxMwCopyToClipboard, "(s,i,i)"),
        KPL_FUNCTION(sm_n_PxMwPasteFromClipboard, "(s)"),
        KPL_FUNCTION(sm_i_PxMwPasteFromClipboard, "(s,i)"),
        KPL_FUNCTION(sm_ii_PxMwPasteFromClipboard, "(s,i,i)"),
    });
}

}  // namespace kov

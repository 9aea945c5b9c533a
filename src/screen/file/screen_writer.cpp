#include "screen/file/screen_writer.h"

#include <kov/messages.h>
#include <kov/screens.h>

#include "kpl/statement_hooks.h"
#include "menus/arrays/scrolling.h"
#include "menus/splitters/splitter.h"
#include "menus/splitters/splitter_file.h"
#include "objects/fonts.h"
#include "objects/ids.h"
#include "objects/report_hook.h"
#include "runtime/boundary.h"
#include "runtime/display_hook.h"
#include "runtime/qz/blocks.h"
#include "runtime/qz/libraries.h"
#include "runtime/text.h"
#include "screen/file/screen_blocks.h"
#include "screen/file/screen_setup.h"

namespace kov {
namespace {

// What the report writer is told: the whole screen replaces a file.
constexpr int replacing_save = 3;

bool write_splitters(KFILE& stream, const screen_rec& screen) { return splitter_write_blocks(stream, screen) == 0; }

// In file order: what a block refers to comes before it.
constexpr bool (*block_writers[])(KFILE&, const screen_rec&) = {
    scr_write_header,       scr_write_fields,          scr_write_scroll_params, scr_write_groups,
    scr_write_table_views,  scr_write_sync_groups,     scr_write_labels,        scr_write_label_items,
    scr_write_boxes,        scr_write_initial_data,    scr_write_prop_arrays,   scr_write_group_selections,
    scr_write_screen_items, scr_write_control_strings, scr_write_card_links,    write_splitters,
};

FileKind file_kind_of(screen_rec& screen) {
    if (call_report_hook(ReportEvent::is_report_screen, 0, &screen) != 0) return FileKind::report;
    return attr_find<splitter_list_rec>(screen) ? FileKind::splitter_screen : FileKind::screen;
}

int write_blocks(screen_rec& screen, KFILE& stream) {
    if (qz_write_ident(stream, {.kind = file_kind_of(screen)}) != 0) return -1;
    for (const auto write : block_writers) {
        if (!write(stream, screen)) return -1;
    }
    return qz_write_end_block(stream);
}

int tell_database_manager(int state) { return dbi_hook ? dbi_hook(DbiRequest::screen_saving, state, nullptr) : 0; }

// `open` answers the stream to write, or null after it has set the number of a message.
template <typename Open>
int save_screen(int screen_id, Open open) {
    object_rec* const object = obj_from_id(screen_id);
    if (!object) return SM_PR_OBJID;
    screen_rec* const screen = object_cast<screen_rec>(object);
    if (!screen) return SM_PR_OBJECT_TYPE;

    int message = 0;
    Stream stream = open(message);
    if (!stream) return message;
    const bool written = scr_write_screen_file(*screen, *stream) == 0;
    return qz_close(std::move(stream), !written) == 0 && written ? 0 : SM_FILEIO;
}

}  // namespace

int scr_write_screen_file(screen_rec& screen, KFILE& stream) {
    send_notice(PX_EV_SCREEN_SAVING, 0, &screen);
    call_report_hook(ReportEvent::screen_saving, replacing_save, &screen);
    scr_drop_addin_settings(screen);
    scr_font_refresh(screen);

    const CurrentScreenScope scope(screen);
    const int database_state = tell_database_manager(1);
    for (const auto& field : screen.fields) scrl_set_top_occurrence_in(screen, field->number(), 1, keep_shift_offset);
    const int result = write_blocks(screen, stream);
    tell_database_manager(database_state);
    return result;
}

}  // namespace kov

using namespace kov;

int sm_save_screen(int screen_id, const char* file_name) try {
    return save_screen(screen_id, [&](int& message) {
        message = SM_NOFILE;
        return text_view(file_name).empty() ? nullptr : qz_disk_open(file_name, DiskAccess::replace);
    });
}
KOV_BOUNDARY(-1)

int sm_l_save_screen(int screen_id, int library_number, const char* member_name) try {
    return save_screen(screen_id, [&](int& message) {
        Library* const library = lib_find_by_number(library_number);
        message = !library ? SM_LIB_NOT_OPEN : !lib_is_writable(*library) ? SM_LIB_READ_ONLY : SM_LIB_MEMBER_WRITE;
        return library ? lib_member_open(*library, text_view(member_name)) : nullptr;
    });
}
KOV_BOUNDARY(-1)

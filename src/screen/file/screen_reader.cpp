#include "screen/file/screen_reader.h"

#include <algorithm>
#include <climits>
#include <new>
#include <optional>
#include <string>
#include <utility>

#include <kov/dialogs.h>

#include "fields/local_data_blocks.h"
#include "menus/arrays/array_blocks.h"
#include "menus/splitters/splitter_file.h"
#include "menus/wrap/wrap.h"
#include "objects/application.h"
#include "runtime/boundary.h"
#include "runtime/messages.h"
#include "runtime/qz/blocks.h"
#include "runtime/run_mode.h"
#include "runtime/scope_guard.h"
#include "screen/dialogue/control_strings.h"
#include "screen/display/marks.h"
#include "screen/file/screen_blocks.h"
#include "screen/file/screen_setup.h"
#include "screen/messages/message_display.h"
#include "screen/windows/open_options.h"
#include "screen/windows/screen_entry.h"
#include "screen/windows/window_close.h"
#include "screen/windows/window_stack.h"

namespace kov {
namespace {

// Answers 0 or a ScreenOpenError.
using BlockReader = int (*)(ScreenReading& reading, BlockInput& block);

template <bool (*read)(ScreenReading&, BlockInput&)>
int own_reader(ScreenReading& reading, BlockInput& block) {
    return read(reading, block) ? 0 : screen_damaged;
}

template <int (*read)(screen_rec&, std::string_view, int)>
int array_reader(ScreenReading& reading, BlockInput& block) {
    return read(*reading.screen, block.rest(), block.count);
}

bool read_control_strings(ScreenReading& reading, BlockInput& block) {
    return app_read_ctrl_block(*reading.screen, block.count, block.rest());
}

int read_splitter(ScreenReading& reading, BlockInput& block) {
    return splitter_read_block(*reading.screen, block.subtag, block.rest());
}

// Null for a block that is skipped.
BlockReader reader_of(ScreenBlock tag) {
    switch (tag) {
        case ScreenBlock::field_counts: return own_reader<scr_read_field_count>;
        case ScreenBlock::fields:
        case ScreenBlock::more_fields: return own_reader<scr_read_field_records>;
        case ScreenBlock::scrolling: return array_reader<scr_read_shift_scroll_block>;
        case ScreenBlock::groups: return own_reader<scr_read_group_block>;
        case ScreenBlock::old_sync_groups:
        case ScreenBlock::more_old_sync_groups: return array_reader<scr_read_sync_block>;
        case ScreenBlock::table_views: return own_reader<scr_read_table_views>;
        case ScreenBlock::labels: return own_reader<scr_read_text_records>;
        case ScreenBlock::initial_data: return array_reader<scr_read_initial_data_block>;
        case ScreenBlock::selections: return own_reader<scr_read_group_selections>;
        case ScreenBlock::boxes: return own_reader<scr_read_widget_records>;
        case ScreenBlock::old_value_array: return own_reader<scr_read_old_value_array>;
        case ScreenBlock::label_items: return own_reader<scr_read_label_items>;
        case ScreenBlock::value_array: return own_reader<scr_read_value_array>;
        case ScreenBlock::screen_items: return own_reader<scr_read_screen_items>;
        case ScreenBlock::control_strings: return own_reader<read_control_strings>;
        case ScreenBlock::sync_groups: return own_reader<scr_read_sync_groups>;
        case ScreenBlock::card_links: return own_reader<scr_read_card_links>;
        case ScreenBlock::splitters: return read_splitter;
        default: return nullptr;
    }
}

bool describes_fields(ScreenBlock tag) {
    return tag == ScreenBlock::field_counts || tag == ScreenBlock::fields || tag == ScreenBlock::more_fields;
}

bool user_accepts_version(const KFILE& stream) {
    const std::string question =
        msg_format(SM_NEWER_VERSION, stream.full_name.empty() ? win_open_name() : stream.full_name);
    return sm_message_box(question.c_str(), nullptr, SM_MB_OKCANCEL | SM_MB_ICONWARNING | SM_MB_DEFBUTTON2, nullptr) ==
           SM_IDOK;
}

// Builds one screen on the window stack from the blocks that follow a file's identification.
class ScreenBuilder {
public:
    ScreenBuilder(const qz_ident_rec& ident, OpenPlace place) : kind_(ident.kind), place_(place) {
        reading_.version = ident.version;
    }

    bool was_opened() const { return handle_ != no_screen_handle; }
    bool opened_a_window() const { return opened_a_window_; }
    // Memory that ran out once the screen was on the stack, also where a boundary within answered for it (a menu or
    // status-line call of its functions), fails it as a whole while it is there: thrown.
    void fail_if_memory_ran_out() const {
        if (since_linked_ && screen()) since_linked_->throw_if_any();
    }
    // Null before the header, and once application code has closed it.
    screen_rec* screen() const { return find_screen(handle_); }

    int read(KFILE& stream) {
        for (BlockHeader header; qz_read_block_header(stream, header) == 0;) {
            if (header.tag == qz_end_tag) return finish();
            if (const int error = read_block(stream, header)) return error;
        }
        return screen_damaged;
    }

private:
    int read_block(KFILE& stream, const BlockHeader& header) {
        const auto tag = static_cast<ScreenBlock>(header.tag);
        const BlockReader reader = reader_of(tag);
        if (!reader && tag != ScreenBlock::header) return qz_skip_block(stream, header) == 0 ? 0 : screen_damaged;

        const std::optional<std::string> body = qz_read_block_body(stream, header);
        if (!body || header.count > body->size()) return screen_damaged;
        BlockInput block(*body, static_cast<int>(header.count), header.subtag);
        if (tag == ScreenBlock::header) return open(block);

        if (!is_current_screen(handle_) || (!describes_fields(tag) && !scr_install_read_fields(reading_))) {
            return screen_damaged;
        }
        if (tag >= ScreenBlock::labels) convert_old_fields();
        // Initial data is not a change that the local data blocks should hear of.
        const ScopedValue unlinked(ldb_link_switch, true);
        if (const int error = reader(reading_, block)) return error;
        // The screen's items have always been followed by the next block straight after their end byte, whatever
        // length their block claims.
        if (tag != ScreenBlock::screen_items) return 0;
        const auto used = static_cast<std::int64_t>(body->size() - block.rest().size());
        return qz_seek(stream, header.body_start() + used) < 0 ? screen_damaged : 0;
    }

    int open(BlockInput& block) {
        std::unique_ptr<screen_rec> made = was_opened() ? nullptr : scr_read_header(block);
        if (!made) return screen_damaged;

        screen_rec& screen = *made;
        screen.name = win_open_name();
        if (kind_ == FileKind::report && rt_busy_flags.empty() && !app_flag(AppFlag::kov70_disable_never_px)) {
            screen.flags.set(ScreenFlag::report_default);
        }
        {
            // The stack owns the record once it is linked, even when covering the screen beneath runs out.
            const ScopeExit to_the_stack([&] {
                if (win_stack_number(screen) < 0) return;
                handle_ = screen.handle;
                opened_a_window_ = !screen.has(ScreenFlag::base_form);
                static_cast<void>(made.release());
            });
            win_open_screen(screen, place_, false);
        }
        since_linked_.emplace();
        reading_.screen = &screen;

        // Until the screen is whole, this also holds back the layout of its tabs and grids.
        screen.flags.set(ScreenFlag::clear_area);
        rt_refresh_screen_border();
        if (kind_ == FileKind::splitter_screen) splitter_begin_screen(screen);
        return 0;
    }

    void convert_old_fields() {
        if (reading_.version < screen_version::separate_labels) scrl_wrap_convert_old_fields(*reading_.screen);
    }

    int finish() {
        if (!is_current_screen(handle_) || !scr_install_read_fields(reading_)) return screen_damaged;

        convert_old_fields();
        scr_prepare_read_screen(*reading_.screen, reading_.version);
        return 0;
    }

    FileKind kind_;
    OpenPlace place_;
    ScreenReading reading_;
    ScreenHandle handle_ = no_screen_handle;
    bool opened_a_window_ = false;
    std::optional<CaughtFailures> since_linked_;
};

void enter(screen_rec& screen, bool deferred) {
    const ScreenHandle handle = screen.handle;
    scr_start_widget_timeouts(screen);
    scr_install_screen_menu(screen);
    if (!deferred && is_current_screen(handle)) scr_screen_entry();
}

int message_of(int error) {
    switch (error) {
        case screen_damaged: return SM_SCREEN_DAMAGED;
        case screen_not_found: return SM_SCREEN_NOT_FOUND;
        case screen_too_big: return SM_SCREEN_TOO_BIG;
        case screen_bad_version: return SM_BAD_VERSION;
        case screen_refused: return SM_SCREEN_REFUSED;
        default: return SM_MALLOC;
    }
}

void discard(const ScreenBuilder& builder) {
    if (screen_rec* const screen = builder.screen()) {
        current_screen = screen;
        win_discard_screen();
    }
}

// No request outlives the screen it was made for, not even into the windows that its messages and functions open.
int fail(int error) {
    win_open_options = {};
    return scr_open_error_report(error);
}

}  // namespace

int scr_read_screen_file(Stream stream, OpenPlace place) {
    qz_ident_rec ident;
    if (qz_read_ident(*stream, ident) != 0 || !qz_kind_matches(ident.kind, FileKind::screen))
        return fail(screen_damaged);
    if (ident.flag == qz_flag_qd) return fail(screen_wrong_variant);
    if (ident.version >= screen_version::unknown) {
        const window_open_options_rec options = std::exchange(win_open_options, {});
        if (!user_accepts_version(*stream)) return screen_damaged;
        win_open_options = options;
    }

    ScreenBuilder builder(ident, place);
    int error = 0;
    try {
        error = builder.read(*stream);
        stream.reset();
        const bool deferred = std::exchange(win_open_options, {}).defer_entry;
        if (error == 0) {
            if (screen_rec* const screen = builder.screen()) enter(*screen, deferred);
            builder.fail_if_memory_ran_out();
            return 0;
        }
    } catch (const std::bad_alloc&) {
        // Memory ran out as the screen was read or entered: it goes, and the caller learns why.
        const FailureOnItsWay told_by_the_caller;
        scr_open_ran_out_answer = builder.opened_a_window() ? screen_window_closed : screen_no_memory;
        discard(builder);
        win_open_options = {};
        throw;
    }
    discard(builder);
    const int reported = fail(error);
    return builder.opened_a_window() ? screen_window_closed : reported;
}

int scr_open_error_report(int error) {
    const std::string message = sm_msg_get(message_of(error));
    msg_show_error(win_open_name().empty() ? message : format_text("%s (%s)", message, win_open_name()));
    return error == screen_wrong_variant ? screen_no_memory : error;
}

}  // namespace kov

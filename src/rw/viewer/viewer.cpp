#include "rw/viewer/viewer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <kov/dialogs.h>
#include <kov/events.h>
#include <kov/fields.h>
#include <kov/file_operations.h>
#include <kov/keys.h>
#include <kov/menu_item_changes.h>
#include <kov/menus.h>
#include <kov/properties.h>
#include <kov/report.h>
#include <kov/screens.h>
#include <kov/status_line.h>

#include "kpl/functions/registry.h"
#include "kpl/functions/rows.h"
#include "objects/presentation.h"
#include "objects/screen.h"
#include "runtime/boundary.h"
#include "runtime/display_hook.h"
#include "runtime/files.h"
#include "runtime/scope_guard.h"
#include "rw/drivers/destination.h"
#include "rw/errors/errors.h"
#include "rw/gui_hooks.h"
#include "rw/metafile/metafile_reader.h"
#include "rw/output/device.h"
#include "rw/output/raise.h"
#include "rw/run/run.h"
#include "rw/screens/screen_services.h"
#include "rw/structure/node.h"
#include "rw/viewer/char_presenter.h"
#include "rw/viewer/graphic_presenter.h"
#include "rw/viewer/pending_keys.h"
#include "rw/viewer/print_commands.h"
#include "rw/viewer/viewer_functions.h"
#include "screen/dialogs/file_box.h"
#include "screen/dialogue/control_strings.h"
#include "screen/keys/key_reader.h"
#include "screen/messages/status_line.h"
#include "screen/windows/screen_entry.h"
#include "screen/windows/viewport.h"
#include "screen/windows/window_stack.h"

namespace kov {
namespace {

// Asks the presentation interface for its toolbar dialog; nothing answers it yet.
constexpr unsigned toolbar_config_notice = 0xC26;
constexpr const char* viewer_menu = "sm_rw_view_menu_main";
constexpr const char* running_suffix = "(Running...)";
constexpr const char* page_field = "viewpage";
constexpr const char* go_to_page_screen = "rwviewgo";
// Beside it, the pages there are to go to.
constexpr const char* page_range_field = "viewrange";
constexpr const char* report_output_type = "Report Output (*.rwm)";
constexpr const char* report_output_pattern = "*.rwm";
constexpr int status_attribute = 7;
constexpr int error_status_attribute = 0x8047;
constexpr int exclamation_box = 48;
// The viewer's window is the report writer's own: shown, and opened without the transaction manager hearing of it.
constexpr int32_t window_flags = rw_open_flag::without_tm | rw_open_flag::shown;
constexpr int default_line_pixels = 10;
constexpr int default_column_pixels = 8;
// Pixels of a window's size that its scroll bars may take, as the page presenter leaves room for them.
constexpr int scroll_bar_room = 20;
// Keys the viewer pushes to itself: APP3 brings the view up to date.
constexpr int update_key = APP3;
// How long the user may leave the keyboard alone before a viewed run goes on.
constexpr int pending_key_tenths = 5;
// The page keys turn pages here, Ctrl+Home and Ctrl+End go to the first and the last, and the arrows, Home and End
// scroll the page, so they come back from input to the viewer screen's key table instead of moving a cursor.
constexpr std::array viewer_keys{SPGD, SPGU, UARR, DARR, BOFD, EOFD, LARR, RARR, BOLN, EOLN};
using ViewerKeyRouting = std::array<int, viewer_keys.size()>;

// What the activity of the viewer's menu items follows.
struct MenuState {
    bool back = false;
    bool forward = false;
    bool empty = true;
    bool scrolling = false;
    bool operator==(const MenuState&) const = default;
};

// Where the next page shown lies in the window: a new document and a new scale show from the page's top left, a turned
// page from its top, and the page before, reached by scrolling up past a page's top, from its foot.
enum class Landing { kept, top_left, top, foot };

// Why the viewer let a run's document go.
enum class LetGo {
    closed,    // the user closed the viewer: the run stops, as the user asked
    replaced,  // another document took the viewer: the run goes on unseen to its end
    lost,      // the viewer went with a run that failed inside this one: nothing is left to show its output, and its
               // next notice fails
};

// How the user asked for a page: by turning to the next or the one before, or by its number.
enum class Asked { by_turn, by_number };

// A page asked for beyond those that the run has written so far.
struct AwaitedPage {
    int page = 0;
    Asked how = Asked::by_turn;
};

struct LetGoRun {
    std::string output;
    // The run writes with the viewer not over its windows: off the stack (parked, or not opened yet), or under them.
    bool parked = false;
    LetGo why = LetGo::closed;
};

struct ViewerState {
    std::unique_ptr<rw_metafile_reader> metafile;
    std::optional<std::string> file_name;
    std::optional<std::string> temp_file;
    int first_page = 1;
    int current_page = 0;
    int last_page = 0;
    int shown_page = -1;
    int zoom_mode = static_cast<int>(ViewCommand::actual_size);
    // The presenter draws the page whole, fitted to the window, rather than at its size, as the last zoom to either
    // told it; it draws so until it is told otherwise. The zooms that only code asks for keep its drawing.
    bool drawn_whole = true;
    std::string title_suffix;
    bool closed = false;
    void* presenter_state = nullptr;
    // The viewer's screen from its entry to its exit. There is one viewer: a document shown while it is open goes into
    // it rather than into a second window.
    ScreenHandle window = 0;
    std::optional<StatusMessage> saved_status;
    // The routing that the viewer's keys had before the viewer took the keyboard, while it has it.
    std::optional<ViewerKeyRouting> saved_routing;
    screen_rec* parked_window = nullptr;
    // The windows open, from the base up, when the viewer came back during a run: the stack that the run left.
    std::vector<ScreenHandle> run_stack;
    // While parked: the viewer and the windows the user opened meanwhile and left open, from the lowest up, in the
    // order the user left them; they come back in that order.
    std::vector<screen_rec*> parked_group;
    bool title_set = false;
    // The title the viewer screen brings, which the window keeps while no stored file names it.
    std::string own_title;
    // What the viewer last gave the window's title and its menu items, since it was opened: a refresh after every
    // page of a run changes only what changed.
    std::optional<std::string> shown_title;
    std::map<std::string, bool, std::less<>> active_items;
    std::optional<MenuState> menu_state;
    std::optional<Viewport> viewport;  // none until first read
    // The window was maximised when it was last closed.
    bool maximised = false;
    // The window's pixel size and scroll position, for a window that the window system measures in pixels.
    std::optional<WindowViewport> pixels;
    Landing landing = Landing::top_left;
    // How the page that a scroll past the shown one's end asked for lands, once the key it pushed turns to it.
    Landing scroll_turn = Landing::top;
    // Runs' outputs that could not be deleted while their runs still held them open.
    std::vector<std::string> pending_deletes;
    // The pages a viewed run's invocation asks for, applied to its output as it grows.
    rw_viewer_range live_range;
    // Set while the document is a run's output that the run still writes.
    bool live = false;
    // A page the user asked for beyond the last that the run had written (a PgDn typed ahead of the run's second
    // page, or Go To Page): it shows once it is written, or the last page does at the run's end.
    std::optional<AwaitedPage> awaited_page;
    // What the user saved or printed while the run still wrote the document: done, in this order, once the run has
    // written all of it, or as the viewer closes or another document takes it. Set while they are done.
    std::vector<std::function<void(ReplayProgress)>> when_complete;
    bool completing = false;
    // Set once that run has brought the viewer over its windows. Until then a viewer that was open already lies under
    // them (a stored document on show, or a run whose keys started this one).
    bool over_run = false;
    // The viewer and the windows the user left over it, from the lowest up, while they lie under the report screens
    // of a run whose document another took.
    std::vector<ScreenHandle> under_run;
    // Runs that still write a document the viewer let go, for another document or on closing. Their next notice
    // stops or fails them as the viewer went, or lets them go on; one that writes with the viewer off the stack
    // brings it back.
    std::vector<LetGoRun> let_go_runs;
    // Why the viewer's window leaves, for the runs that still write a document it let go: the user closed it, unless
    // it goes with a run that failed.
    LetGo leaving = LetGo::closed;
    // Runs waiting for one of the viewer's notices to return, which gives them back their stack.
    int runs_in_notices = 0;
    // Set while the viewer waits for the runs in progress to end before it comes to the front with what it holds:
    // their report screens must stay on top while their KPL runs.
    bool held_for_runs = false;
    // The viewer and the windows the user left over it, from the lowest up, once they went under those report screens.
    std::vector<ScreenHandle> held_group;
    // Set when application code closed a report screen under a run (a jump to a form closes every window) while the
    // viewer was off the stack, parked or not opened yet for the run's document: it goes as it would have on the stack.
    bool gone_with_screen = false;
};

ViewerState viewer;

bool has_document() { return viewer.metafile != nullptr; }
bool is_empty() { return viewer.last_page < viewer.first_page; }

int call_presenter(ViewOp op, void* state) { return rw_view_hook ? rw_view_hook(op, viewer.metafile.get(), state) : 0; }

void delete_run_output(const std::string& path) {
    if (!remove_file(path) && file_exists(path)) viewer.pending_deletes.push_back(path);
}

void retry_pending_deletes() {
    std::erase_if(viewer.pending_deletes,
                  [](const std::string& path) { return remove_file(path) || !file_exists(path); });
}

// The viewer's window when it is open on the stack, else null.
screen_rec* open_window() { return viewer.window ? find_screen(viewer.window) : nullptr; }

// Whether the viewer's window is off the stack while a run writes.
bool window_parked() { return viewer.parked_window && win_stack_number(*viewer.parked_window) < 0; }

// Whether a run whose document the viewer let go still writes with the viewer off its stack. Such a run is one that,
// from inside it, started the run or asked for the document now shown: its stack must stay as it left it until its
// next notice gives the viewer back.
bool let_go_run_parked() { return std::ranges::any_of(viewer.let_go_runs, &LetGoRun::parked); }

// Whether a report run goes on with the stack as it stands now, its KPL working on its report screen, which must
// then be on top: a run that is not viewed all along, a viewed one between its notices. `ending` runs, of those in
// progress, only unwind.
bool runs_need_their_screens(int ending = 0) { return rw_runs_in_progress() - ending > viewer.runs_in_notices; }

// Whether the stop class recorded ends every run until one consumes it: an error, an abort, a stop of everything.
bool run_is_ending() {
    const auto lowest = static_cast<ErrorClass>(rw_error_lowest_class());
    return lowest == ErrorClass::error || lowest == ErrorClass::abort_run || lowest == ErrorClass::stop_all;
}

void close_document(LetGo why) {
    // Closing the viewer ends every run that showed in it and still writes, also one whose document another took.
    if (why != LetGo::replaced)
        for (LetGoRun& run : viewer.let_go_runs)
            if (run.why == LetGo::replaced) run.why = why;
    if (viewer.live && viewer.temp_file)
        viewer.let_go_runs.push_back({*viewer.temp_file, !viewer.over_run || !open_window(), why});
    viewer.live = false;
    viewer.over_run = false;
    viewer.metafile.reset();
    if (viewer.temp_file) delete_run_output(*viewer.temp_file);
    viewer.temp_file.reset();
    viewer.file_name.reset();
    viewer.first_page = 1;
    viewer.last_page = 0;
    viewer.current_page = 0;
    viewer.shown_page = -1;
    viewer.awaited_page.reset();
    viewer.when_complete.clear();
    viewer.live_range = {};
    // The next document, in this window or the next, shows from its top left.
    viewer.landing = Landing::top_left;
}

// The pages the range allows of a document of `pages`. The range only narrows.
void narrow_pages(int pages, rw_viewer_range range) {
    viewer.first_page = 1;
    viewer.last_page = pages;
    if (range.first > viewer.first_page && range.first <= viewer.last_page) {
        viewer.first_page = range.first;
        viewer.current_page = std::max(viewer.current_page, range.first);
    }
    if (range.last >= viewer.first_page && range.last < viewer.last_page) viewer.last_page = range.last;
}

// What the user saved or printed while the run wrote the document, done now: on all of it once the run has written it,
// or on the pages written so far when the viewer goes or another document takes it first. One of them may let the
// document go (a replay's progress window takes the user's keys meanwhile).
void do_outputs_asked_while_running(ReplayProgress progress = ReplayProgress::shown) {
    const ScopedValue completing(viewer.completing, true);
    for (const std::function<void(ReplayProgress)>& output : std::exchange(viewer.when_complete, {})) {
        if (!has_document()) return;
        output(progress);
    }
}

// Whether outputs wait for the run that another document is about to replace, or that the viewer lets go: they are
// made first, of the pages written, or they would be lost.
bool outputs_wait() { return !viewer.completing && !viewer.when_complete.empty(); }

// The viewer goes: what waits for the run is made now, of the pages written. Made as the viewer's window goes (the
// program's end closes every window), no progress window opens over the window that closes.
void do_outputs_before_letting_go(ReplayProgress progress) {
    if (outputs_wait()) do_outputs_asked_while_running(progress);
}

std::unique_ptr<rw_metafile_reader> open_metafile(std::string_view name) {
    std::unique_ptr<rw_metafile_reader> metafile = rw_metafile_reader::open(name);
    if (!metafile) sm_message_box("Unrecognized File Format !", "", exclamation_box, nullptr);
    return metafile;
}

// 1 when the file became the document; a file that is no metafile leaves the shown one as it was.
int open_document(std::string_view name) {
    std::unique_ptr<rw_metafile_reader> metafile = open_metafile(name);
    if (!metafile) return 0;
    if (outputs_wait()) {
        // A waiting save may overwrite this very file: it is read as they leave it.
        metafile.reset();
        do_outputs_asked_while_running();
        metafile = open_metafile(name);
        if (!metafile) return 0;
    }
    close_document(LetGo::replaced);
    viewer.metafile = std::move(metafile);
    // No run writes the file opened, also while the run that wrote the last document goes on.
    viewer.title_suffix.clear();
    viewer.shown_page = -1;
    viewer.first_page = 1;
    viewer.last_page = viewer.metafile->page_count();
    viewer.current_page = 1;
    viewer.file_name = std::string(name);
    return 1;
}

void set_item_active(const char* menu, const char* item, bool active) {
    const auto [known, added] = viewer.active_items.try_emplace(item, active);
    if (!added && known->second == active) return;
    known->second = active;
    sm_n_mnitem_change_i_app(rw_viewer_menu_script, menu, item, MNI_ACTIVE, active ? 1 : 0);
}

void set_indicator(const char* item, bool on) {
    sm_n_mnitem_change_i_app(rw_viewer_menu_script, "meta_view", item, MNI_INDICATOR, on ? 1 : 0);
}

int current_screen_id() { return current_screen ? sm_prop_id_screen("@current", 0) : -1; }

void show_status(const std::string& text, int attribute) {
    sm_d_msg_line(text.c_str(), attribute);
    sm_m_flush();
}

std::string status_text() {
    if (viewer.current_page < 1 || is_empty())
        return viewer.title_suffix.empty() ? std::string("Empty File") : viewer.title_suffix;
    return "Page " + std::to_string(viewer.current_page) + " of " + std::to_string(viewer.last_page) +
           viewer.title_suffix;
}

// The page on show, on the viewer's status line: what a save said there is over once the user prints or copies.
void show_page_status() {
    if (viewer.window && is_current_screen(viewer.window)) show_status(status_text(), status_attribute);
}

// ---- The viewport

bool pixel_window(WindowViewport& window) {
    if (!display_hook || !current_screen) return false;
    window.screen = current_screen;
    return send_notice(PX_EV_VIEWPORT_GET, 0, window) == 0;
}

void read_viewport() {
    if (!current_screen) return;
    viewer.viewport = win_viewport_of(*current_screen);
    WindowViewport window;
    if (pixel_window(window))
        viewer.pixels = window;
    else
        viewer.pixels.reset();
}

// The place the next viewer opens in. A maximised window's own place is the whole area it fills, where a window given
// it back would have its caption out of sight: the next one opens maximised again, restoring to the first size.
void keep_place() {
    viewer.maximised =
        display_hook && current_screen && sm_prop_get_int(current_screen_id(), PR_WINDOW_STATE) == PV_MAXIMIZED;
    if (!viewer.maximised) return read_viewport();
    viewer.viewport.reset();
    viewer.pixels.reset();
}

// Whether the window has just opened with no page drawn yet (for a run that has written nothing, or empty).
enum class Opening { other, before_page };

void apply_viewport(Opening opening = Opening::other) {
    if (!current_screen) return;
    if (!viewer.viewport) {
        if (display_hook) {
            const int screen = current_screen_id();
            sm_prop_set_str(screen, PR_GUI_WIDTH, "6in");
            sm_prop_set_str(screen, PR_GUI_HEIGHT, "4in");
            sm_viewport(0, 0, 0, 0, 0, 0);
            if (viewer.maximised) sm_prop_set_int(screen, PR_WINDOW_STATE, PV_MAXIMIZED);
        }
        read_viewport();
        return;
    }
    // A window opened for a new document keeps its place and size, not where the last one was scrolled to.
    if (viewer.landing == Landing::top_left) {
        viewer.viewport->line_offset = viewer.viewport->column_offset = 0;
        if (viewer.pixels) viewer.pixels->scroll_x = viewer.pixels->scroll_y = 0;
    }
    std::optional<WindowViewport> pixels = viewer.pixels;
    if (pixels) pixels->screen = current_screen;
    // The size is the screen's own for the whole page, and for a window that opens before its page is drawn: else the
    // page drawn at actual size would size that window to itself.
    if (pixels && (opening == Opening::before_page || viewer.drawn_whole)) {
        const int screen = current_screen_id();
        sm_prop_set_str(screen, PR_GUI_WIDTH, (std::to_string(std::max(pixels->width - 1, 1)) + "p").c_str());
        sm_prop_set_str(screen, PR_GUI_HEIGHT, (std::to_string(std::max(pixels->height - 1, 1)) + "p").c_str());
    }
    win_place_viewport(*current_screen, *viewer.viewport);
    if (pixels) send_notice(PX_EV_VIEWPORT_SET, 0, *pixels);
}

// Down the page, or across it.
enum class Direction { down, across };

// The height of a line, or the width of a column, of the window in pixels: the screen's own cell size, else the one
// the window system places cells by.
double cell_pixels(const screen_rec& screen, Direction direction) {
    const bool down = direction == Direction::down;
    const std::string_view setting = scr_px_flag_get(screen, down ? PxSetting::cell_height : PxSetting::cell_width);
    if (!setting.empty()) {
        const double value = std::atof(std::string(setting).c_str());
        if (value > 0) return value;
    }
    int x = 0;
    int y = 0;
    if (rw_cell_position && rw_cell_position(1, 1, &x, &y) == 0 && (down ? y : x) > 0) return down ? y : x;
    return down ? default_line_pixels : default_column_pixels;
}

// Where a scroll by `step` leaves the first shown line (or pixel) of a page of `total`, of which `visible` show from
// `position` on. Past the page's end the next (or previous) page is asked for, with the key that pages forward (SPGU,
// as PgDn gives it) or back (SPGD), as in every scrolling array. That page shows from its top (or its foot) once it is
// turned to; this one stays where it is, so that at the document's first and last page nothing moves.
int scrolled(bool down, int position, int visible, int step, int total) {
    const int bottom = std::max(total - visible, 0);
    if (down ? position >= bottom : position <= 0) {
        viewer.scroll_turn = down ? Landing::top : Landing::foot;
        sm_ungetkey(down ? SPGU : SPGD);
        return position;
    }
    return std::clamp(down ? position + step : position - step, 0, bottom);
}

// The size in pixels of what shows of the page on show, down or across: the objects on the screen and, at actual
// size, the page itself, which the presenter draws a cell's width from the window's top left, with its frame's far
// line beyond it. `cell` is a line's height or a column's width.
int page_pixels(const screen_rec& screen, Direction direction, double cell) {
    const ScreenSize extent = scr_content_extent(screen);
    const bool down = direction == Direction::down;
    int total = static_cast<int>(std::ceil((down ? extent.lines : extent.columns) * cell));
    double per_twip = 0;
    int cell_x = 0;
    int cell_y = 0;
    // The whole page fits the window: only at its size does the page reach beyond it.
    if (!viewer.drawn_whole && viewer.metafile && !is_empty() &&
        rw_call_gui(down ? GuiOp::resolution_y : GuiOp::resolution_x, nullptr, &per_twip) == 0 && per_twip > 0 &&
        rw_cell_position && rw_cell_position(1, 1, &cell_x, &cell_y) == 0) {
        const double page = viewer.metafile->info(down ? MetaInfo::page_height : MetaInfo::page_width) * per_twip;
        total = std::max(total, static_cast<int>(std::ceil(cell_x + page + cell)));
    }
    return total;
}

// How the page on show lies in the window, down its height or across its width: the first line or column (or pixel)
// shown, how many show, how far a scroll by the window moves, the size of a line or column, and how many the page has.
struct PageSpan {
    int position = 0;
    int visible = 1;
    int step = 1;
    int cell = 1;
    int total = 1;

    // Where the page shows from when its end is in view.
    int end() const { return std::max(total - visible, 0); }
};

// Of the viewport as last read.
PageSpan page_span(const screen_rec& screen, Direction direction = Direction::down) {
    const bool down = direction == Direction::down;
    if (viewer.pixels) {
        // The page lies on the window beyond the screen's own lines: it scrolls by the window's pixels, over the
        // size of what the page put on the screen. The window's size holds the room of its scroll bars, which
        // cover the page, and a scroll keeps one line of what was shown: the line that the bottom edge cut comes
        // whole, and every line of the page shows whole before the page turns.
        const WindowViewport& window = *viewer.pixels;
        const double cell = cell_pixels(screen, direction);
        const int visible = std::max((down ? window.height : window.width) - scroll_bar_room, 1);
        const int cell_size = std::max(static_cast<int>(std::ceil(cell)), 1);
        return {.position = -(down ? window.scroll_y : window.scroll_x),
                .visible = visible,
                .step = std::max(visible - cell_size, 1),
                .cell = cell_size,
                .total = page_pixels(screen, direction, cell)};
    }
    const Viewport& viewport = *viewer.viewport;
    const int total = std::max<int>(down ? screen.lines : screen.columns, 1);
    const int shown = down ? viewport.lines : viewport.columns;
    const int visible = shown > 0 ? std::min(shown, total) : total;
    return {.position = down ? viewport.line_offset : viewport.column_offset,
            .visible = visible,
            .step = visible,
            .cell = 1,
            .total = total};
}

// Shows the page from `position` down and, unless it is none, from `column` across, when it does not already.
void scroll_to(int position, std::optional<int> column) {
    if (viewer.pixels) {
        WindowViewport& window = *viewer.pixels;
        const int x = column.value_or(-window.scroll_x);
        if (-window.scroll_y == position && -window.scroll_x == x) return;
        window.scroll_y = -position;
        window.scroll_x = -x;
    } else {
        Viewport& viewport = *viewer.viewport;
        const int x = column.value_or(viewport.column_offset);
        if (viewport.line_offset == position && viewport.column_offset == x) return;
        viewport.line_offset = position;
        viewport.column_offset = x;
    }
    apply_viewport();
}

// How a scroll command moves the page. View > Scroll Down and Scroll Up scroll a window's height, also run by code (a
// timer, another program's command) after a key of the viewer's was read. The keys of the viewer's screen that run
// them move as in any window that scrolls: the Up and Down arrows a line, Left and Right a column across, Home and End
// to the page's top and foot; the page keys turn the page.
enum class ScrollMove { window, line, column, to_end };

ScrollMove asked_move() {
    switch (KeyInAction::now()) {
        case UARR:
        case DARR: return ScrollMove::line;
        case LARR:
        case RARR: return ScrollMove::column;
        case BOLN:
        case EOLN: return ScrollMove::to_end;
        default: return ScrollMove::window;
    }
}

// Down, or back up; across, right or back left. Only the scrolls down the page turn it at its ends.
void scroll(bool down) {
    if (!current_screen) return;
    read_viewport();
    if (!viewer.viewport) return;
    const PageSpan span = page_span(*current_screen);
    switch (asked_move()) {
        case ScrollMove::window:
            return scroll_to(scrolled(down, span.position, span.visible, span.step, span.total), std::nullopt);
        case ScrollMove::line:
            return scroll_to(scrolled(down, span.position, span.visible, span.cell, span.total), std::nullopt);
        case ScrollMove::to_end: return scroll_to(down ? span.end() : 0, std::nullopt);
        case ScrollMove::column: {
            const PageSpan across = page_span(*current_screen, Direction::across);
            const int column = down ? across.position + across.cell : across.position - across.cell;
            return scroll_to(span.position, std::clamp(column, 0, across.end()));
        }
    }
}

// Puts the page just shown where it lands. A page shown whole fits the window, which has nothing to scroll.
void land() {
    const Landing landing = std::exchange(viewer.landing, Landing::kept);
    if (landing == Landing::kept || !current_screen) return;
    if (display_hook && viewer.drawn_whole) return;
    read_viewport();
    if (!viewer.viewport) return;
    const PageSpan span = page_span(*current_screen);
    const int position = landing == Landing::foot ? span.end() : 0;
    scroll_to(position, landing == Landing::top_left ? std::optional<int>(0) : std::nullopt);
}

// ---- Commands

// Whether the run that writes the document may still add pages to those the viewer shows.
bool pages_may_come() {
    return viewer.live && (viewer.live_range.last < 0 || viewer.last_page < viewer.live_range.last);
}

bool go_to_page_is_current() { return current_screen && current_screen->name == go_to_page_screen; }

// The page a turn counts from: the one that turns typed ahead of the run await, so that every key counts; else the
// page on show, which the user sees, also while a page asked for by its number (which may lie far ahead) is awaited.
// Until the run has written the first page to show, a turn counts from that page.
int turned_from() {
    if (viewer.awaited_page && viewer.awaited_page->how == Asked::by_turn) return viewer.awaited_page->page;
    return std::max(viewer.current_page, viewer.first_page);
}

void go_to(int target, Asked how = Asked::by_number) {
    const Landing turn = std::exchange(viewer.scroll_turn, Landing::top);
    viewer.awaited_page.reset();
    if (target > std::max(viewer.last_page, viewer.first_page) && pages_may_come())
        viewer.awaited_page = AwaitedPage{target, how};
    if (target == viewer.current_page) return;
    const int page = std::clamp(target, viewer.first_page, std::max(viewer.last_page, viewer.first_page));
    if (page != viewer.current_page && viewer.landing != Landing::top_left) viewer.landing = turn;
    viewer.current_page = page;
    sm_ungetkey(update_key);
}

void zoom(ViewCommand command) {
    set_indicator("view_zoomfull", false);
    set_indicator("view_actsize", false);
    if (command == ViewCommand::actual_size) {
        call_presenter(ViewOp::actual_size, nullptr);
        set_indicator("view_actsize", true);
    } else if (command == ViewCommand::whole_page) {
        call_presenter(ViewOp::whole_page, nullptr);
        set_indicator("view_zoomfull", true);
    }
    const int code = static_cast<int>(command);
    if (code == viewer.zoom_mode) return;
    // The page shown whole fits the window from its top left: the window leaves where the page at its size was
    // scrolled to, down or across, while it still shows that page.
    if (command == ViewCommand::whole_page && display_hook && viewer.window && is_current_screen(viewer.window)) {
        read_viewport();
        if (viewer.viewport) scroll_to(0, 0);
    }
    viewer.zoom_mode = code;
    if (command == ViewCommand::actual_size || command == ViewCommand::whole_page)
        viewer.drawn_whole = command == ViewCommand::whole_page;
    viewer.shown_page = -1;
    viewer.landing = Landing::top_left;
    if (has_document()) sm_ungetkey(update_key);
}

// A name chosen in a file box, with `extension` added when it has none and names no device.
std::optional<std::string> choose_file(const char* pattern, const char* title, int mode, const char* extension) {
    std::optional<FileBoxChoice> chosen = fbx_choose(".", pattern, title, mode);
    if (!chosen || chosen->name.empty()) return std::nullopt;
    std::string name = std::move(chosen->name);
    if (extension && !names_a_device(name)) {
        const size_t slash = name.find_last_of("/\\");
        const size_t dot = name.find_last_of('.');
        if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) name += extension;
    }
    return name;
}

// The file dialogs' list of file types, where the window system keeps one.
using FileTypes = int(const char* description, const char* pattern);
FileTypes* file_types() {
    const installed_function_rec* row = find_installed_row(HookKind::prototyped, "sm_filetypes");
    return row ? function_as<FileTypes>(row->function) : nullptr;
}

void file_open() {
    FileTypes* const types = file_types();
    if (types) types(report_output_type, report_output_pattern);
    const ScopeExit clear_types([types] {
        if (types) types(nullptr, nullptr);
    });
    if (std::optional<std::string> name = choose_file(report_output_pattern, "Open Report Output File", 0, nullptr)) {
        if (open_document(*name)) sm_rw_view_update();
    }
}

void save_copy(const std::string& name, ReplayProgress) {
    if (!has_document() || !viewer.file_name) return;
    if (sm_file_copy(viewer.file_name->c_str(), name.c_str(), "b") != 0) {
        show_status("File save error", error_status_attribute);
        return;
    }
    // While the run still writes, the viewer stays with its output, which the saved copy does not follow. The copy
    // shows at the page the user was on, and the status line then says it was saved. A device or port keeps nothing
    // to show again, so the run's output stays on show.
    const int page = viewer.current_page;
    if (viewer.temp_file && !viewer.live && !names_a_device(name) && open_document(name)) {
        viewer.current_page = std::clamp(page, viewer.first_page, std::max(viewer.last_page, viewer.first_page));
        sm_rw_view_update();
    }
    show_status("File saved", status_attribute);
}

void file_save() {
    if (!has_document() || !viewer.file_name) return;
    std::optional<std::string> name = choose_file(report_output_pattern, "Save output as", 1, ".rwm");
    // A save that saves nothing leaves no word of an earlier one on the status line.
    if (!name || !rw_output_file_accepted(*name)) return show_page_status();
    if (!rw_viewer_when_complete([name = *name](ReplayProgress progress) { save_copy(name, progress); }))
        save_copy(*name, ReplayProgress::shown);
}

void save_pdf(const std::string& name, ReplayProgress progress) {
    if (!has_document() || !viewer.file_name) return;
    // The names travel as values, never as invocation text, so no character in them can change what is asked.
    // A save that failed has told why, and leaves no word of an earlier one that worked on the status line. One that
    // worked keeps no error text, as a played invocation does; what it told on its way (a font replaced) was a warning.
    if (rw_play_to_driver(*viewer.file_name, "pdf", name, 1, -1, progress) == 0) {
        rw_error_clear_last_text();
        show_status("File saved as PDF", status_attribute);
    } else {
        show_page_status();
    }
}

void file_save_pdf() {
    if (!has_document() || !viewer.file_name) return;
    std::optional<std::string> name = choose_file("*.pdf", "Save output as pdf", 1, ".pdf");
    if (!name || !rw_output_file_accepted(*name)) return show_page_status();
    if (!rw_viewer_when_complete([name = *name](ReplayProgress progress) { save_pdf(name, progress); }))
        save_pdf(*name, ReplayProgress::shown);
}

void edit_copy() {
    if (!has_document() || is_empty()) return;
    // One page, copied in a moment: a progress window would only flash up and take the keys typed meanwhile, which
    // are meant for the viewer (a dialog refuses the menu keys among them).
    const int copied = rw_play_to_driver(*viewer.file_name, "clipboard", "", viewer.current_page, viewer.current_page,
                                         ReplayProgress::none);
    // The error told why; the status line no longer shows the page as a copy that worked would.
    if (copied != 0) {
        if (viewer.window && is_current_screen(viewer.window)) show_status("Page not copied", error_status_attribute);
        return;
    }
    show_page_status();
}

// Where the next viewer opens: read from the window as it leaves, or, once the window system has let it go, the place
// last read.
enum class Place { read, last_read };

void on_exit(Place place = Place::read);

bool close_viewer_window() {
    if (!current_screen || current_screen->name != rw_viewer_screen) return false;
    if (viewer.leaving != LetGo::lost && !viewer.when_complete.empty()) {
        do_outputs_asked_while_running();
        if (!current_screen || current_screen->name != rw_viewer_screen) return false;
    }
    // A run that let the viewer come back over its screens brings it on top without entering it, and a window that
    // was never entered runs no exit when it closes: the viewer is left here, or the windows its presenter hid stay
    // hidden, its menu stays installed, the run it follows writes on, and the run keeps the closed window as parked.
    if (!current_screen->has(ScreenFlag::entered) && viewer.presenter_state) on_exit();
    rw_screen_close(rw_open_flag::without_tm);
    return true;
}

int run_command(ViewCommand command) {
    switch (command) {
        case ViewCommand::file_exit: close_viewer_window(); break;
        case ViewCommand::file_open: file_open(); break;
        case ViewCommand::file_save: file_save(); break;
        case ViewCommand::file_save_pdf: file_save_pdf(); break;
        case ViewCommand::first_page: go_to(viewer.first_page); break;
        case ViewCommand::previous_page: go_to(turned_from() - 1, Asked::by_turn); break;
        case ViewCommand::next_page: go_to(turned_from() + 1, Asked::by_turn); break;
        case ViewCommand::last_page: go_to(viewer.last_page); break;
        case ViewCommand::go_to_page:
            // The window's page number is required: left empty it would read as 0, and show the first page without a
            // word. Its check says so, and the window stays for a number.
            if (go_to_page_is_current() && sm_s_val() != 0) break;
            go_to(sm_n_intval(page_field));
            sm_ungetkey(CLWIN);
            break;
        case ViewCommand::scroll_down: scroll(true); break;
        case ViewCommand::scroll_up: scroll(false); break;
        case ViewCommand::zoom_in:
        case ViewCommand::zoom_out:
        case ViewCommand::actual_size:
        case ViewCommand::whole_page:
        case ViewCommand::zoom_fit: zoom(command); break;
        case ViewCommand::edit_copy: edit_copy(); break;
    }
    return 0;
}

struct CommandName {
    const char* name;
    ViewCommand command;
};

constexpr std::array command_names = {
    CommandName{"file_exit", ViewCommand::file_exit},       CommandName{"file_open", ViewCommand::file_open},
    CommandName{"file_save", ViewCommand::file_save},       CommandName{"file_save_pdf", ViewCommand::file_save_pdf},
    CommandName{"view_firstpage", ViewCommand::first_page}, CommandName{"view_prevpage", ViewCommand::previous_page},
    CommandName{"view_nextpage", ViewCommand::next_page},   CommandName{"view_lastpage", ViewCommand::last_page},
    CommandName{"view_page", ViewCommand::go_to_page},      CommandName{"view_scrolldown", ViewCommand::scroll_down},
    CommandName{"view_scrollup", ViewCommand::scroll_up},   CommandName{"view_zoomin", ViewCommand::zoom_in},
    CommandName{"view_zoomout", ViewCommand::zoom_out},     CommandName{"view_actsize", ViewCommand::actual_size},
    CommandName{"view_zoomfull", ViewCommand::whole_page},  CommandName{"view_zoomfit", ViewCommand::zoom_fit},
    CommandName{"edit_copy", ViewCommand::edit_copy},
};

// The open viewer takes a new document: it is refreshed with the document's own title.
void retitle_for_new_document() {
    viewer.title_set = false;
    viewer.shown_title.reset();
    viewer.menu_state.reset();
}

// ---- The window while a run writes

// Opens the window when it is not parked, or takes the viewer that is open, then puts it back on top of the stack.
bool bring_window_back() {
    if (!viewer.parked_window && open_window()) {
        viewer.parked_window = open_window();
        retitle_for_new_document();
        win_unlink(*viewer.parked_window);
    } else if (!viewer.parked_window) {
        if (rw_screen_open(rw_viewer_screen, window_flags) != 0 || !current_screen) return false;
        if (viewer.file_name) {
            const std::string title = win_build_title(*current_screen);
            if (!title.empty()) {
                sm_prop_set_str(current_screen_id(), PR_TITLE, title.c_str());
                viewer.title_set = true;
            }
        }
        apply_viewport(Opening::before_page);
        sm_flush();
        viewer.parked_window = current_screen;
        win_unlink(*viewer.parked_window);
    }
    viewer.run_stack.clear();
    for (const screen_rec* window = base_screen; window; window = window->above)
        viewer.run_stack.push_back(window->handle);
    if (viewer.parked_group.empty()) viewer.parked_group.push_back(viewer.parked_window);
    for (screen_rec* window : viewer.parked_group) win_bring_back(*window);
    viewer.parked_group.clear();
    return true;
}

// Brings the window back for the run whose output is the document: from now on it lies over that run's windows.
bool bring_window_over_run() {
    if (!bring_window_back()) return false;
    viewer.over_run = true;
    return true;
}

bool left_by_run(const screen_rec& window) { return std::ranges::count(viewer.run_stack, window.handle) > 0; }

// Whether the windows the run left are still in its order. Done after every page, so it makes no copies.
bool in_run_order() {
    auto next = viewer.run_stack.begin();
    for (const screen_rec* window = base_screen; window; window = window->above) {
        next = std::find(next, viewer.run_stack.end(), window->handle);
        if (next == viewer.run_stack.end()) return false;
        ++next;
    }
    return true;
}

// Puts the windows the run left back into its order, when the user brought one of them to the top.
void restore_run_order() {
    if (in_run_order()) return;
    const std::vector<screen_rec*> open = win_open_screens();
    std::vector<screen_rec*> order;
    for (const ScreenHandle handle : viewer.run_stack) {
        const auto found = std::ranges::find(open, handle, &screen_rec::handle);
        if (found != open.end()) order.push_back(*found);
    }
    win_restack(order);
}

// Takes the viewer off the stack, so that the run finds the stack as it left it. Windows the user opened meanwhile
// go aside with the viewer and come back with it, in the order the user left them: the one on top stays the one the
// user works in.
void park_window() {
    screen_rec* const parked = viewer.parked_window;
    if (!parked || win_stack_number(*parked) < 0) return;
    // The viewer and the windows on the stack that the run did not leave there: the user opened them meanwhile.
    viewer.parked_group.clear();
    for (screen_rec* window = base_screen; window; window = window->above)
        if (window == parked || !left_by_run(*window)) viewer.parked_group.push_back(window);
    for (auto window = viewer.parked_group.rbegin(); window != viewer.parked_group.rend(); ++window)
        win_unlink(**window);
    restore_run_order();
}

// A run that failed takes its viewer with it, and the windows the user left open over it; so does a close of the
// windows that the viewer was off the stack for. The viewer's exit has read its viewport as it went: read now, it would
// be the place of the window that it uncovered. A window that closes may run application code, which may close
// others, so windows are known by handle here.
void close_viewer_and_windows_over_it(LetGo why) {
    const ScopedValue leaving(viewer.leaving, why);
    while (current_screen && open_window() && !is_current_screen(viewer.window)) {
        const ScreenHandle top = current_screen->handle;
        rw_screen_close(rw_open_flag::without_tm);
        if (is_current_screen(top)) return;
    }
    close_viewer_window();
}

// The run ends through the stop class, as a run the user ends does: no write has failed, so none is reported.
int stop_run() {
    rw_output_raise(rw_error(ErrorClass::stop_all, ErrorContext::general, RwMessage::none));
    return 0;
}

// Once the page the user turned to is written, or no more will come, the viewer turns to it (to the last page when
// the document ended before it), as it would have when asked.
void turn_to_awaited_page(bool document_complete) {
    if (!viewer.awaited_page ||
        (viewer.awaited_page->page > viewer.last_page && !document_complete && pages_may_come()))
        return;
    const int page = std::min(std::exchange(viewer.awaited_page, std::nullopt)->page, viewer.last_page);
    if (page <= viewer.current_page) return;
    if (viewer.landing != Landing::top_left) viewer.landing = Landing::top;
    viewer.current_page = page;
}

// The pages the run has finished so far, in the `written` bytes of its file when it tells, become the document's.
void take_written_pages(ViewerStage stage, int64_t written) {
    viewer.metafile->refresh(written);
    const int pages = viewer.metafile->page_count();
    // Until the first page asked for is written, none of the output is shown. A document that ends before it is
    // narrowed as a stored one is: a range that lies beyond the document's end leaves all of it to show.
    const bool complete = stage == ViewerStage::document_complete;
    if (!complete && viewer.live_range.first > 1 && pages < viewer.live_range.first) {
        viewer.first_page = viewer.live_range.first;
        viewer.last_page = pages;
    } else {
        narrow_pages(pages, viewer.live_range);
    }
    // A page turned to while the first page asked for was awaited may lie past the end of a document that ended first.
    if (!is_empty()) viewer.current_page = std::clamp(viewer.current_page, viewer.first_page, viewer.last_page);
    turn_to_awaited_page(complete);
    if (viewer.metafile->current_page() != viewer.current_page) viewer.shown_page = -1;
    viewer.title_suffix = stage == ViewerStage::page_complete ? running_suffix : "";
}

// Brings the viewer on the stack up to date at once. Under a window that the user left over it the update key would
// reach that window, which binds nothing to it, so the page is drawn there as the viewer's current screen.
void refresh_now() {
    screen_rec* const window = open_window();
    if (!window) return;
    const CurrentScreenScope as_viewer(*window);
    sm_rw_view_update();
}

// Brings the view up to date after a page and lets the user act on it. With nobody at the keyboard the refresh that
// the update key asks for runs at once: reading that key back through the dialogue would be all the loop did. It
// runs through the key's own function, so that a refresh that fails ends no more than it would from the key.
void refresh_between_pages(ViewerStage stage) {
    const bool in_front = is_current_screen(viewer.window);
    if (!in_front || (stage == ViewerStage::page_complete && !sm_keyhit(0))) {
        if (!display_hook) sm_flush();
        refresh_now();
        if (!in_front) rw_viewer_pending_keys(pending_key_tenths);
        return;
    }
    sm_ungetkey(update_key);
    rw_viewer_pending_keys(pending_key_tenths);
}

bool follows(std::string_view output) { return viewer.live && viewer.temp_file && *viewer.temp_file == output; }

// For a run whose document another took: the viewer, with what it shows now, and the windows the user left over it lie
// on the stack under the report screens that the runs still writing hold, over the windows that were there before,
// so that the run goes on with its own screen on top, and the viewer comes up, entered as any window a closing one
// uncovers, when the run's screens close.
void put_viewer_under_run() {
    if (window_parked()) {
        const std::vector<screen_rec*> group =
            viewer.parked_group.empty() ? std::vector<screen_rec*>{viewer.parked_window} : viewer.parked_group;
        for (screen_rec* window : group) win_bring_back(*window);
    }
    viewer.parked_window = nullptr;
    viewer.parked_group.clear();
    std::vector<screen_rec*> before;
    std::vector<screen_rec*> over;
    std::vector<screen_rec*> screens;
    for (screen_rec* window = base_screen; window; window = window->above) {
        if (rw_is_report_screen(window))
            screens.push_back(window);
        else
            (screens.empty() ? before : over).push_back(window);
    }
    if (over.empty() || screens.empty()) return;
    viewer.under_run.clear();
    for (const screen_rec* window : over) viewer.under_run.push_back(window->handle);
    before.insert(before.end(), over.begin(), over.end());
    before.insert(before.end(), screens.begin(), screens.end());
    win_restack(before);
}

// Between the pages of a run whose document another took: the viewer comes to the front for the user's keys when
// `keys`, then goes under the run's screens again. Nothing comes to the front while no viewer is open: the user
// closed it.
void step_aside(LetGoRun& run, bool keys) {
    run.parked = true;
    if (keys && !window_parked() && open_window() && !viewer.under_run.empty()) {
        // The windows that lie under the run's screens come to the top in their order.
        std::vector<screen_rec*> order;
        std::vector<screen_rec*> group;
        for (screen_rec* window = base_screen; window; window = window->above)
            (std::ranges::count(viewer.under_run, window->handle) > 0 ? group : order).push_back(window);
        order.insert(order.end(), group.begin(), group.end());
        win_restack(order);
    } else if (keys && (window_parked() || open_window())) {
        bring_window_back();
    }
    if (keys && open_window()) {
        refresh_now();
        rw_viewer_pending_keys(pending_key_tenths);
    }
    put_viewer_under_run();
}

// The answer to a notice that finds no document to follow: the run's write fails, unless the run already ends.
int no_document() { return rw_error_stopped() ? 0 : 1; }

// A run whose document the viewer let go, and whose viewer then went, ends at its notice: it stops when the user closed
// the viewer, as the user asked; it fails when the viewer went with a run that failed inside it, for nothing is left to
// show what it writes. A viewer it kept off the stack comes back as it goes.
int end_let_go_run(LetGoRun& run) {
    if (run.parked) {
        run.parked = false;
        if (!let_go_run_parked() && window_parked() && bring_window_back()) {
            viewer.parked_window = nullptr;
            refresh_now();
        }
    }
    return run.why == LetGo::closed ? stop_run() : no_document();
}

// For a run whose document was taken meanwhile: whether its viewer has gone since, and then what its notice answers.
std::optional<int> ended_since_let_go(std::string_view output) {
    const auto run = std::ranges::find(viewer.let_go_runs, output, &LetGoRun::output);
    if (run == viewer.let_go_runs.end() || run->why == LetGo::replaced) return std::nullopt;
    return end_let_go_run(*run);
}

// A notice of a run whose document the viewer let go. One whose viewer has gone since ends (above). One whose document
// another took (shown from inside it, or from keys during its wait) goes on unseen to its end, since nobody asked it
// to stop and what it still does (its KPL, its data) is the application's; meanwhile the viewer lies under its
// windows, and comes to the front for the user between its pages. At its end a run that wrote with the viewer off the
// stack brings the viewer back with what it shows now, for nobody else would; while a run that started it still
// writes so, that run's own last notice does.
int follow_let_go(ViewerStage stage, std::string_view output) {
    const auto run = std::ranges::find(viewer.let_go_runs, output, &LetGoRun::output);
    // The viewer refused this file.
    if (run == viewer.let_go_runs.end()) return no_document();
    if (stage == ViewerStage::document_complete) {
        const int answer = run->why == LetGo::lost ? no_document() : 0;
        const bool parked = run->parked;
        viewer.let_go_runs.erase(run);
        if (parked && !let_go_run_parked() && window_parked() && bring_window_back()) {
            viewer.parked_window = nullptr;
            refresh_now();
        } else if (!let_go_run_parked() && open_window()) {
            // Under the run's windows, which have closed: it shows what it holds.
            refresh_now();
        }
        return answer;
    }
    if (run->why != LetGo::replaced) return end_let_go_run(*run);
    step_aside(*run, stage == ViewerStage::page_complete);
    return ended_since_let_go(output).value_or(0);
}

void leave_window();

// A run whose document was taken while it waited for the user's keys goes on unseen.
void go_on_unseen(std::string_view output) {
    const auto run = std::ranges::find(viewer.let_go_runs, output, &LetGoRun::output);
    if (run == viewer.let_go_runs.end()) {
        leave_window();
        return;
    }
    step_aside(*run, false);
}

void forget_let_go(std::string_view output) {
    std::erase_if(viewer.let_go_runs, [&](const LetGoRun& run) { return run.output == output; });
}

// Whether a document was asked for from inside a viewed run before the viewer came over that run's windows: the
// viewer had not opened yet, or lay under them. `runs_let_go` counts the runs let go before the document was taken.
bool asked_from_below_viewer(size_t runs_let_go) {
    if (!let_go_run_parked()) return false;
    return !open_window() || (viewer.let_go_runs.size() > runs_let_go && viewer.let_go_runs.back().parked);
}

// The viewer goes off the stack of the run that asked for the document, titled as for the document when that run's
// next notice brings it back.
int show_off_run_stack() {
    if (!bring_window_back()) return viewer_failed;
    retitle_for_new_document();
    park_window();
    return viewer_shown;
}

// ---- Runs that need their screens

// A viewer left on the stack over the windows of runs that go on goes, with the windows the user opened over it, under
// the lowest of their report screens, and comes up as they close. One under them already stays where it is.
void keep_off_runs() {
    screen_rec* const open = open_window();
    if (!open) return;
    std::vector<screen_rec*> group;
    for (screen_rec* window = open; window; window = window->above) {
        if (rw_is_report_screen(window)) return;
        group.push_back(window);
    }
    std::vector<screen_rec*> order;
    bool placed = false;
    for (screen_rec* window = base_screen; window; window = window->above) {
        if (std::ranges::count(group, window) > 0) continue;
        if (!placed && rw_is_report_screen(window)) {
            order.insert(order.end(), group.begin(), group.end());
            placed = true;
        }
        order.push_back(window);
    }
    if (!placed) return;
    viewer.held_for_runs = true;
    viewer.held_group.clear();
    for (const screen_rec* window : group) viewer.held_group.push_back(window->handle);
    win_restack(order);
}

// Whether the windows over the open viewer are those that went under the runs' screens with it: as those close, they
// come up in the order the user left them, the one on top being the one the user works in.
bool under_its_own_windows(const screen_rec& open) {
    if (!open.above) return false;
    for (const screen_rec* window = open.above; window; window = window->above)
        if (std::ranges::count(viewer.held_group, window->handle) == 0) return false;
    return true;
}

// A run brings the viewer back over its screens without entering it, so that its report screen is not left. Once no
// run goes on, a viewer left on top so is the user's window, entered as one selected to the top would be, the window
// under it left first: closing it by any road then runs its exit.
void enter_viewer_left_on_top() {
    screen_rec* const open = open_window();
    if (!open || open != current_screen || open->has(ScreenFlag::entered) || rw_runs_in_progress() > 0) return;
    // Parked meanwhile: a document shown from the code that leaves the window below goes into it.
    viewer.parked_window = open;
    win_unlink(*open);
    try {
        scr_cover_current_screen();
    } catch (const std::exception& failure) {
        // Memory ran out as the window below was left: the viewer comes back all the same, unentered, as the run
        // left it.
        win_bring_back(*open);
        viewer.parked_window = nullptr;
        rt_boundary_report(failure);
        return;
    }
    win_bring_back(*open);
    viewer.parked_window = nullptr;
    scr_expose_current_screen(Exposure::by_selecting);
}

// Once no run needs its screens, the viewer that waited for them comes to the front with what it holds.
void run_ended() {
    enter_viewer_left_on_top();
    if (!viewer.held_for_runs || runs_need_their_screens()) return;
    viewer.held_for_runs = false;
    const bool under_own = open_window() && under_its_own_windows(*open_window());
    viewer.held_group.clear();
    if (under_own) {
        refresh_now();
        return;
    }
    if (screen_rec* const open = open_window()) {
        // Under the runs' windows, it came up as they closed; under others, it comes to the front.
        if (!is_current_screen(viewer.window)) win_select_screen(*open);
    } else {
        if (rw_screen_open(rw_viewer_screen, window_flags) == 0) apply_viewport();
        return;
    }
    if (is_current_screen(viewer.window))
        sm_rw_view_update();
    else
        sm_ungetkey(update_key);
}

// A run's last look at the viewer: it stays on the stack for the user, unless a run that started this one from inside
// it still writes with the viewer off the stack, as it left it.
void leave_window() {
    if (let_go_run_parked())
        park_window();
    else
        viewer.parked_window = nullptr;
}

// What the viewer knows of its window, of the windows that go with it and of the runs it waits for, forgotten as its
// window closes, or as a failed run ends that never opened it.
void forget_window() {
    viewer.window = 0;
    viewer.under_run.clear();
    viewer.parked_window = nullptr;
    viewer.parked_group.clear();
    viewer.run_stack.clear();
    viewer.title_set = false;
    viewer.title_suffix.clear();
    viewer.held_for_runs = false;
    viewer.held_group.clear();
}

// Whether the run ended with an error status, which ends its viewer too.
bool run_failed() {
    const int lowest = rw_error_lowest_class();
    return lowest >= static_cast<int>(ErrorClass::error) && lowest <= static_cast<int>(ErrorClass::end_report);
}

// The end of a viewed run; a failed run takes its viewer with it.
void finish_run() {
    viewer.live = false;
    if (run_failed()) {
        viewer.parked_window = nullptr;
        close_viewer_and_windows_over_it(LetGo::lost);
    } else {
        leave_window();
    }
}

// A run that has failed by its end takes its viewer with it at once. The viewer does not come to the front for the
// user's keys first, as it does after any other run: it would only take the keys typed after the run's error from the
// window that the user goes back to. A viewer that the run has not opened yet, since it wrote nothing, stays unopened,
// and the run's output goes with the document; nor does it open once the runs around this one have ended, for a
// document shown earlier from them, which this run's output took the place of.
void end_failed_run() {
    if (!viewer.parked_window && !open_window()) {
        viewer.live = false;
        close_document(LetGo::lost);
        forget_window();
        return;
    }
    bring_window_over_run();
    finish_run();
}

// The viewer that application code's close of the windows missed, being off the stack, goes now, before it would come
// back over what that code left: as when the user closes it, the runs that show in it stop, and the windows the user
// had opened over it go with it, as they would have from the stack. One not opened yet lets its document go.
void close_viewer_gone_with_screen() {
    if (!std::exchange(viewer.gone_with_screen, false)) return;
    if (window_parked()) {
        if (!bring_window_back()) return;
        viewer.parked_window = nullptr;
        close_viewer_and_windows_over_it(LetGo::closed);
    } else if (viewer.live && !viewer.parked_window && !open_window()) {
        close_document(LetGo::closed);
        forget_window();
    }
}

int follow(ViewerStage stage, std::string_view output, int64_t written) {
    retry_pending_deletes();
    close_viewer_gone_with_screen();
    if (!follows(output)) return follow_let_go(stage, output);
    viewer.closed = false;
    if (stage == ViewerStage::object_written) {
        if (viewer.last_page > viewer.first_page) {
            if (!bring_window_over_run()) return 0;
            rw_viewer_pending_keys(pending_key_tenths);
            // A viewed run started from the user's keys took the viewer, and may have taken it with it as it failed.
            if (const std::optional<int> ended = ended_since_let_go(output)) return *ended;
            if (viewer.closed) return stop_run();
            if (!follows(output)) {
                go_on_unseen(output);
                return 0;
            }
            park_window();
        } else if (!viewer.parked_window || viewer.title_suffix.empty()) {
            // The first object of a run: the viewer shows that it runs. One parked by a run that started this one
            // still shows that run's page.
            const bool was_parked = viewer.parked_window != nullptr;
            viewer.title_suffix = running_suffix;
            if (bring_window_over_run()) {
                if (was_parked && is_current_screen(viewer.window)) sm_rw_view_update();
                park_window();
            }
        }
        return 0;
    }
    if (stage == ViewerStage::document_complete && run_failed()) {
        end_failed_run();
        return 0;
    }
    if (!bring_window_over_run()) {
        take_written_pages(stage, written);
        if (stage == ViewerStage::document_complete) {
            do_outputs_asked_while_running();
            viewer.live = false;
        }
        return 0;
    }
    // Busy while the viewer is on top, so that the status line stays the viewer's own the whole time.
    const int busy = sm_delay_cursor(delay_cursor_on);
    take_written_pages(stage, written);
    refresh_between_pages(stage);
    sm_delay_cursor(busy);
    if (const std::optional<int> ended = ended_since_let_go(output)) {
        if (stage == ViewerStage::document_complete) forget_let_go(output);
        return *ended;
    }
    if (viewer.closed) return stop_run();
    // A document shown meanwhile from the user's keys (a report run with view) took the viewer.
    if (!follows(output)) {
        if (stage == ViewerStage::page_complete) {
            go_on_unseen(output);
            return 0;
        }
        leave_window();
        forget_let_go(output);
        return 0;
    }
    if (stage == ViewerStage::page_complete) {
        park_window();
        return 0;
    }
    do_outputs_asked_while_running();
    finish_run();
    return 0;
}

// ---- The screen's functions

void take_viewer_keys() {
    if (viewer.saved_routing) return;
    ViewerKeyRouting saved{};
    std::ranges::transform(viewer_keys, saved.begin(), [](int key) { return sm_keyoption(key, KEY_ROUTING, RETURN); });
    viewer.saved_routing = saved;
}

void give_back_viewer_keys() {
    const std::optional<ViewerKeyRouting> saved = std::exchange(viewer.saved_routing, std::nullopt);
    if (!saved) return;
    for (size_t index = 0; index < viewer_keys.size(); ++index)
        sm_keyoption(viewer_keys[index], KEY_ROUTING, (*saved)[index]);
}

void on_entry() {
    if (current_screen) {
        viewer.own_title = win_build_title(*current_screen);
        viewer.window = current_screen->handle;
    }
    viewer.shown_title.reset();
    viewer.active_items.clear();
    viewer.menu_state.reset();
    viewer.saved_status = scr_status_text_get();
    take_viewer_keys();
    call_presenter(ViewOp::open, &viewer.presenter_state);
    // The presenter draws in the zoom mode in force.
    if (viewer.zoom_mode == static_cast<int>(ViewCommand::whole_page)) call_presenter(ViewOp::whole_page, nullptr);
    if (viewer.zoom_mode == static_cast<int>(ViewCommand::actual_size)) call_presenter(ViewOp::actual_size, nullptr);
    sm_menu_install(MNS_OVERRIDE, MNL_APPLIC, rw_viewer_menu_script, viewer_menu);
    sm_ungetkey(update_key);
}

void on_exit(Place place) {
    // Closed by a road that made nothing of what waits for the run (a jump to a form, the program's end), the viewer
    // makes it first, as the user's close does, unless it goes with a run that failed.
    if (viewer.leaving != LetGo::lost) do_outputs_before_letting_go(ReplayProgress::none);
    call_presenter(ViewOp::close, &viewer.presenter_state);
    viewer.presenter_state = nullptr;
    sm_menu_remove(MNS_OVERRIDE);
    give_back_viewer_keys();
    scr_status_text_restore(viewer.saved_status);
    viewer.closed = true;
    close_document(viewer.leaving);
    if (place == Place::read) keep_place();
    forget_window();
}

// As the go-to-page window opens, it says which pages there are, and offers the page on show, selected, so that a
// number typed replaces it and OK at once stays where the user is.
void fill_go_to_page() {
    std::string range;
    std::string page;
    if (!is_empty()) {
        range = viewer.first_page == 1 ? "of " + std::to_string(viewer.last_page)
                                       : std::to_string(viewer.first_page) + " to " + std::to_string(viewer.last_page);
        page = std::to_string(viewer.current_page);
    }
    sm_n_putfield(page_range_field, range.c_str());
    sm_n_putfield(page_field, page.c_str());
}

// Screen function of the viewer and of its go-to-page window, which the viewer fills: the window is the viewer's
// own, so it needs no function of its own that an application could name.
int screen_function(char*, int flags) {
    if (go_to_page_is_current()) {
        if ((flags & K_ENTRY) && !(flags & K_EXPOSE)) fill_go_to_page();
        return 0;
    }
    if (flags & K_EXPOSE) return 0;
    if ((flags & K_ENTRY) && !viewer.presenter_state)
        on_entry();
    else if ((flags & K_EXIT) && viewer.presenter_state)
        on_exit();
    return 0;
}

void update_menu_items() {
    const bool empty = is_empty();
    const MenuState state{.back = viewer.current_page > viewer.first_page,
                          .forward = viewer.current_page < viewer.last_page,
                          .empty = empty,
                          .scrolling = !empty && viewer.zoom_mode == static_cast<int>(ViewCommand::actual_size)};
    // A refresh after every page of a run mostly changes nothing here.
    if (state == viewer.menu_state) return;
    viewer.menu_state = state;
    set_item_active("meta_view", "view_firstpage", state.back);
    set_item_active("meta_view", "view_prevpage", state.back);
    set_item_active("meta_view", "view_nextpage", state.forward);
    set_item_active("meta_view", "view_lastpage", state.forward);
    set_item_active("meta_view", "view_gotopage", state.back || state.forward);
    set_item_active("meta_view", "view_actsize", !empty);
    set_item_active("meta_view", "view_zoomfull", !empty);
    set_item_active("meta_view", "view_scrollup", state.scrolling);
    set_item_active("meta_view", "view_scrolldown", state.scrolling);
    for (const char* item : {"file_save", "file_save_pdf", "file_print"}) set_item_active("meta_file", item, !empty);
}

void update() {
    if (!viewer.title_set && current_screen) {
        const std::string title = viewer.file_name && !viewer.temp_file ? *viewer.file_name : viewer.own_title;
        if (title != viewer.shown_title) sm_prop_set_str(current_screen_id(), PR_TITLE, title.c_str());
        viewer.shown_title = title;
    }
    show_status(status_text(), status_attribute);

    update_menu_items();
    // A scroll's page turn that no page turn followed is over.
    viewer.scroll_turn = Landing::top;
    if (viewer.shown_page == viewer.current_page) return;
    const bool empty = is_empty();
    const int busy = sm_delay_cursor(delay_cursor_on);
    if (has_document() && !empty) viewer.metafile->goto_page(PageSeek::absolute, viewer.current_page);
    // Pages that the range leaves out (a live run's before the first one asked for is written) are not drawn: the
    // presenter gets no document and only clears the page, as a stored document with no page in range shows none.
    if (empty && has_document() && viewer.metafile->page_count() > 0) {
        if (rw_view_hook) rw_view_hook(ViewOp::show_page, nullptr, viewer.presenter_state);
    } else {
        call_presenter(ViewOp::show_page, viewer.presenter_state);
    }
    viewer.shown_page = empty ? -1 : viewer.current_page;
    land();
    sm_delay_cursor(busy);
}

// At its size the page stays as it was drawn when the window is resized. A window grown while it showed the page's end,
// down or across, scrolls back by as much, so that the page's end meets its new edge and the next scroll goes on from
// there.
void keep_page_end_at_window_edge() {
    if (!viewer.window || !is_current_screen(viewer.window) || viewer.landing != Landing::kept) return;
    if (viewer.shown_page < 0) return;
    read_viewport();
    if (!viewer.viewport) return;
    const PageSpan down = page_span(*current_screen);
    const PageSpan across = page_span(*current_screen, Direction::across);
    scroll_to(std::min(down.position, down.end()), std::min(across.position, across.end()));
}

// Drawn again for the window's new size or not, the page shows as much of itself as the window holds. The zooms that
// only code asks for keep the page as the last zoom drew it, at its size too, and so are drawn again where it was
// scrolled to; a page drawn whole fits the window.
int resize_function(int, int, int, int) {
    if (!display_hook) return 0;
    if (viewer.zoom_mode != static_cast<int>(ViewCommand::actual_size)) {
        viewer.shown_page = -1;
        update();
    }
    if (!viewer.drawn_whole) keep_page_end_at_window_edge();
    return 0;
}

// ---- The slots

int show_slot(std::string_view file, bool temporary, bool live, rw_viewer_range range) {
    // A run's output is followed as it grows; a stored file is shown at once.
    if (temporary != live) return viewer_failed;
    return rt_boundary(static_cast<int>(viewer_failed),
                       [&] { return rw_viewer_show_document(file, live ? 1 : 0, range); });
}

int progress_slot(ViewerStage stage, std::string_view output, int64_t written) {
    return rt_boundary(1, [&] {
        // A run's notice before its end holds the run until it returns.
        const bool waits = stage != ViewerStage::document_complete;
        int answer = 0;
        {
            const ScopedValue waiting(viewer.runs_in_notices, viewer.runs_in_notices + (waits ? 1 : 0));
            answer = follow(stage, output, written);
        }
        // A notice that leaves the viewer over the windows of runs that go on hands it to the end of the runs. The
        // run that it stopped, or whose write it failed, goes no further.
        const bool ends_run = waits && (answer != 0 || run_is_ending());
        if (runs_need_their_screens(ends_run ? 1 : 0)) keep_off_runs();
        return answer;
    });
}

void run_ended_slot() {
    rt_boundary([] { run_ended(); });
}

}  // namespace

int rw_viewer_show_document(std::string_view file, int mode, rw_viewer_range range) {
    close_viewer_gone_with_screen();
    const size_t runs_let_go = viewer.let_go_runs.size();
    if (!file.empty()) {
        if (!open_document(file)) return viewer_refused;
    } else {
        if (outputs_wait()) do_outputs_asked_while_running();
        close_document(LetGo::replaced);
    }
    narrow_pages(viewer.last_page, range);
    if (viewer.window) retitle_for_new_document();
    viewer.title_suffix.clear();
    if (mode == 1) {
        viewer.temp_file = std::string(file);
        viewer.live = true;
        return viewer_shown;
    }
    // Parked by a live run, from inside which this was asked: that run's next notice brings it back.
    if (window_parked()) return viewer_shown;
    if (asked_from_below_viewer(runs_let_go)) return show_off_run_stack();
    // Asked from inside a run that goes on: the viewer comes to the front once the runs have ended, over any window
    // the user left over it.
    if (runs_need_their_screens() && !is_current_screen(viewer.window)) {
        viewer.held_for_runs = true;
        viewer.held_group.clear();
        return viewer_shown;
    }
    if (screen_rec* const open = open_window()) {
        // It holds the document wherever it stands; one that cannot come to the front draws it when next refreshed.
        if (win_select_screen(*open) >= 0) sm_ungetkey(update_key);
        return has_document() || file.empty() ? viewer_shown : viewer_failed;
    }
    if (rw_screen_open(rw_viewer_screen, window_flags) != 0) return viewer_failed;
    apply_viewport(file.empty() ? Opening::before_page : Opening::other);
    return viewer_shown;
}

void rw_viewer_limit_live(rw_viewer_range range) {
    if (viewer.temp_file) viewer.live_range = range;
}

bool rw_viewer_close() { return close_viewer_window(); }

void rw_viewer_report_screen_closed() {
    if (window_parked() || (viewer.live && !viewer.parked_window && !open_window())) viewer.gone_with_screen = true;
}

void rw_viewer_screen_freed(screen_rec& screen) {
    std::erase(viewer.parked_group, &screen);
    if (viewer.parked_window == &screen) viewer.parked_window = nullptr;
    if (screen.name != rw_viewer_screen) return;
    // Closed by a road that knew nothing of the viewer (a control string's sm_close_window while a run holds it on top
    // unentered): it is left here, as its own close would have left it.
    if (screen.handle != viewer.window || !viewer.presenter_state) return;
    const CurrentScreenScope as_viewer(screen);
    on_exit(Place::last_read);
}

void rw_viewer_exposed(const screen_rec& screen, bool uncovered) {
    // A window over the viewer keeps its arrows and page keys for its own cursor.
    if (screen.handle != viewer.window || !viewer.presenter_state) return;
    uncovered ? take_viewer_keys() : give_back_viewer_keys();
}

int rw_viewer_command(std::string_view name) {
    for (const CommandName& each : command_names)
        if (name == each.name) return run_command(each.command);
    return -1;
}

void rw_viewer_restore_behind(std::string_view note, const std::optional<StatusMessage>& behind) {
    if (viewer.presenter_state && viewer.saved_status && viewer.saved_status->text == note)
        viewer.saved_status = behind;
}

rw_metafile_reader* rw_viewer_metafile() { return viewer.metafile.get(); }

rw_metafile_reader* rw_viewer_metafile_in_front() {
    return viewer.window && is_current_screen(viewer.window) ? viewer.metafile.get() : nullptr;
}

void rw_viewer_show_page_status() { show_page_status(); }

void rw_viewer_show_done(const std::string& text) {
    if (viewer.window && is_current_screen(viewer.window)) show_status(text, status_attribute);
}

bool rw_viewer_when_complete(std::function<void(ReplayProgress)> output) {
    if (viewer.completing || !has_document() || !pages_may_come()) return false;
    viewer.when_complete.push_back(std::move(output));
    return true;
}

rw_viewer_view rw_viewer_current() {
    return {.file_name = viewer.file_name.value_or(""),
            .temporary = viewer.temp_file.has_value(),
            .first_page = viewer.first_page,
            .current_page = viewer.current_page,
            .last_page = viewer.last_page,
            .shown_page = viewer.shown_page,
            .zoom_mode = viewer.zoom_mode,
            .title_suffix = viewer.title_suffix,
            .window_parked = viewer.parked_window != nullptr};
}

void rw_viewer_start() {
    viewer = {};
    sm_mnscript_load(MNL_APPLIC, rw_viewer_menu_script);
    rw_print_windows_mode(true);
    if (display_hook) {
        viewer.zoom_mode = static_cast<int>(ViewCommand::whole_page);
        set_indicator("view_zoomfull", true);
        set_indicator("view_actsize", false);
    } else {
        rw_view_hook = rw_char_presenter;
        sm_n_mnitem_delete(MNL_APPLIC, rw_viewer_menu_script, "meta_view", "view_zoomfull");
        sm_n_mnitem_delete(MNL_APPLIC, rw_viewer_menu_script, "meta_view", "view_actsize");
    }
    for (const char* item : {"view_sep", "view_tb_config"})
        sm_n_mnitem_change(MNL_APPLIC, nullptr, "meta_view", item, MNI_DISPLAY_ON, DISPLAY_MENU, nullptr);
    rw_viewer_show = show_slot;
    rw_viewer_progress = progress_slot;
    rw_viewer_run_ended = run_ended_slot;
    install_functions(HookKind::screen, {hook_row("sm_rw_view_screen_func", screen_function)});
    install_kpl_functions({
        KPL_FUNCTION(sm_rw_view_menu, "(s)"),
        KPL_FUNCTION(sm_rw_view_update, "()"),
        KPL_FUNCTION(sm_rw_view_resize_func, "(i,i,i,i)"),
        KPL_FUNCTION(toolbar_config, "()"),
    });
}

void rw_viewer_shutdown() {
    // The program ends while a run writes the document, its window off the stack: what waits is made of the pages
    // written, as when the viewer closes first.
    do_outputs_before_letting_go(ReplayProgress::none);
    close_document(LetGo::closed);
    retry_pending_deletes();
    viewer.let_go_runs.clear();
    viewer.held_for_runs = false;
    sm_mnscript_unload(MNL_APPLIC, rw_viewer_menu_script);
    rw_viewer_show = nullptr;
    rw_viewer_progress = nullptr;
    rw_viewer_run_ended = nullptr;
}

}  // namespace kov

using namespace kov;

int sm_rw_view_menu(const char* name) try { return rw_viewer_command(name ? name : ""); }
KOV_BOUNDARY(0)

int sm_rw_view_update(void) try {
    kov::update();
    return 0;
}
KOV_BOUNDARY(0)

int sm_rw_view_resize_func(int line, int column, int lines, int columns) try {
    return kov::resize_function(line, column, lines, columns);
}
KOV_BOUNDARY(0)

int toolbar_config(void) try {
    // The presentation interface answers this notice when it has a toolbar dialog.
    if (display_hook) display_hook(toolbar_config_notice, 0, nullptr);
    return 0;
}
KOV_BOUNDARY(0)

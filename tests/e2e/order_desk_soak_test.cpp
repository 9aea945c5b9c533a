// Thousands of random keys and clicks on the order desk, its reports and its viewer: it must neither crash nor stop
// answering, and whenever it ends its database holds whole orders only. KOV_SOAK_EVENTS and KOV_SOAK_SEED choose how
// much input and which; the test runs on each of the desk's stores. A failure names the seed, the event it came at and
// the input just before it, each step by the number of its event, and how to give the same input again.
#include <toml++/toml.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <numeric>
#include <optional>
#include <random>
#include <regex>
#include <set>
#include <source_location>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "desk_files.h"
#include "order_desk.h"
#include "runtime/files.h"
#include "runtime/scope_guard.h"
#include "support/paths.h"
#include "support/windows/picture.h"

namespace kov::test {
namespace {

constexpr int default_events = KOV_SOAK_EVENTS;
constexpr int default_seed = 18;
constexpr int events_between_checks = 10;
constexpr int answer_timeout_ms = 20000;
// The history keeps the steps of the last so many events, and of them no more than so many steps: the steps towards
// rest of one event would else push out all the events before it.
constexpr int events_remembered = 40;
constexpr size_t steps_remembered = 120;
constexpr int most_steps_to_rest = 12;
constexpr std::string_view reference_help = "The customer's own number";
constexpr std::string_view customer_help = "Double-click or press Enter to open the customer";
constexpr std::string_view add_product_help = "Choose a product from the list";
constexpr std::string_view product_list_help = "Double-click a product, or press Enter, to add it";
constexpr std::string_view quantity_help = "How many";
constexpr std::string_view desk_first_item = "Add a customer";
constexpr std::string_view system_first_item = "Open a screen by name";
constexpr std::string_view viewer_title = "Report Viewer";

int setting(const char* name, int fallback) {
    const char* value = std::getenv(name);
    return value && *value ? std::atoi(value) : fallback;
}

std::string without_marks(std::string text) {
    std::erase(text, '&');
    return text;
}

// The captions of the desk's push buttons that have no picture, as its screens' sources give them.
std::set<std::string> captions_of_push_buttons() {
    std::set<std::string> captions;
    for (const auto& entry : std::filesystem::directory_iterator(source_dir() + "/examples/orders/screens")) {
        const toml::table screen = toml::parse_file(entry.path().string());
        const toml::array* fields = screen["field"].as_array();
        if (!fields) continue;
        for (const toml::node& node : *fields) {
            const toml::table* field = node.as_table();
            if (!field || field->get_as<std::string>("type") == nullptr ||
                field->get_as<std::string>("type")->get() != "push_button")
                continue;
            const bool pictured = std::ranges::any_of(
                *field, [](const auto& item) { return std::string_view(item.first.str()).ends_with("pixmap"); });
            const toml::value<std::string>* text = field->get_as<std::string>("text");
            if (text && !pictured) captions.insert(without_marks(text->get()));
        }
    }
    return captions;
}

// Keys a user might hit anywhere. Alt+F4 and the menu's Exit may end the program, which then starts again.
const std::vector<int> keys = {
    'A',     'B',       'C',       'E',       'F',       'H',           'I',       'L',       'N',     'O',      'P',
    'S',     'V',       'W',       'X',       'Z',       '0',           '1',       '7',       '9',     VK_SPACE, VK_TAB,
    VK_TAB,  VK_RETURN, VK_RETURN, VK_ESCAPE, VK_ESCAPE, VK_BACK,       VK_DELETE, VK_INSERT, VK_LEFT, VK_RIGHT, VK_UP,
    VK_DOWN, VK_HOME,   VK_END,    VK_PRIOR,  VK_NEXT,   VK_F1,         VK_F2,     VK_F3,     VK_F4,   VK_F5,    VK_F6,
    VK_F7,   VK_F8,     VK_F9,     VK_F10,    VK_OEM_7,  VK_OEM_PERIOD, VK_OEM_2,  VK_APPS};

// A menu of the bar, and a letter that picks one of its items, as a user who knows the menus types them.
const std::vector<int> menus = {'F', 'E', 'V', 'W', 'H'};
const std::vector<int> items = {'C', 'O', 'N', 'D', 'I', 'L', 'X', 'S', 'U', 'A', 'P', 'T'};

// Whether a program holds the frame from the display while it draws what is in it whole (as the desk does when it
// brings a screen over a maximised one): the frame's style then lacks WS_VISIBLE, so that to another program every
// window in the frame reads as hidden, one that is closing or coming as much as the others. Nothing about them shows
// until the frame is shown again.
bool held_from_display(HWND frame) { return IsWindow(frame) && (GetWindowLongA(frame, GWL_STYLE) & WS_VISIBLE) == 0; }

// The area of a window on the screen, shaped as its region shapes it.
HRGN screen_area(HWND window) {
    RECT place{};
    GetWindowRect(window, &place);
    const HRGN area = CreateRectRgn(0, 0, 0, 0);
    if (GetWindowRgn(window, area) == ERROR) {
        SetRectRgn(area, place.left, place.top, place.right, place.bottom);
    } else {
        OffsetRgn(area, place.left, place.top);
    }
    return area;
}

// The top-level windows for which `among` holds that show some of themselves on the display, as the windows in front
// of each leave it: the random clicks choose among them, as a user clicks what he sees. A window that stands wholly
// behind others, as the frame's backstop behind its cover while the frame changes its size, is none of them.
std::vector<HWND> windows_a_user_sees(const std::function<bool(HWND)>& among) {
    std::vector<HWND> seen;
    for (const HWND window : child_windows(nullptr)) {
        if (!among(window)) continue;
        const HRGN shown = screen_area(window);
        int left = SIMPLEREGION;
        for (HWND front = GetWindow(window, GW_HWNDPREV); front && left != NULLREGION;
             front = GetWindow(front, GW_HWNDPREV)) {
            if (!IsWindowVisible(front)) continue;
            const HRGN over = screen_area(front);
            left = CombineRgn(shown, shown, over, RGN_DIFF);
            DeleteObject(over);
        }
        DeleteObject(shown);
        if (left != NULLREGION) seen.push_back(window);
    }
    return seen;
}

// What a click in the middle of the window reaches instead of it: another window, or nothing where the middle lies past
// the display's edge. Empty when it reaches the window.
std::string what_a_click_reaches(HWND window) {
    RECT area{};
    GetClientRect(window, &area);
    POINT middle = middle_of(area);
    ClientToScreen(window, &middle);
    const RECT display{GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                       GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                       GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
    std::ostringstream text;
    if (!PtInRect(&display, middle)) {
        text << "nothing: its middle, " << middle.x << ',' << middle.y << ", lies past the display's edge";
        return text.str();
    }
    const HWND under = WindowFromPoint(middle);
    if (under == window) return {};
    text << window_class(under) << " \"" << window_text(under) << "\" at " << middle.x << ',' << middle.y;
    return text.str();
}

// The key that presses a box's button without the mouse: Esc for Cancel, Enter for OK, or Alt with the letter that
// its caption marks. None for a caption that marks none.
std::optional<std::pair<int, bool>> key_of_button(std::string_view caption) {
    if (caption == "Cancel") return std::pair(VK_ESCAPE, false);
    if (caption == "OK") return std::pair(VK_RETURN, false);
    const size_t mark = caption.find('&');
    if (mark == std::string_view::npos || mark + 1 == caption.size()) return std::nullopt;
    return std::pair(std::toupper(static_cast<unsigned char>(caption[mark + 1])), true);
}

bool thread_in_a_menu(DWORD thread) {
    GUITHREADINFO info{.cbSize = sizeof info};
    constexpr DWORD menu_modes = GUI_INMENUMODE | GUI_POPUPMENUMODE | GUI_SYSTEMMENUMODE;
    return GetGUIThreadInfo(thread, &info) && (info.flags & menu_modes) != 0;
}

// Presses a box's button as a user does who sees it: with a click, or, where no click reaches it, as a box that the
// user has moved partly past the display's edge can leave it, by its key. A menu open over the box, as the box's own
// system menu drops over its buttons, would take the click or the key: it is left with Esc first. What it did, for
// the input's history.
std::string press_button(HWND button) {
    constexpr int most_escapes = 3;  // the menu, then the caption it drops from
    const DWORD thread = GetWindowThreadProcessId(button, nullptr);
    std::string escaped;
    const auto menus_shown = [thread] {
        return std::ranges::count_if(child_windows(nullptr, "#32768"),
                                     [thread](HWND menu) { return GetWindowThreadProcessId(menu, nullptr) == thread; });
    };
    for (int escape = 0; escape < most_escapes && thread_in_a_menu(thread); ++escape) {
        escaped = "after Esc out of a menu, ";
        const auto shown = menus_shown();
        press_key(VK_ESCAPE);
        (void)wait_until([&] { return !thread_in_a_menu(thread) || menus_shown() < shown; });
    }
    const std::string caption = window_text(button);
    const std::string under = what_a_click_reaches(button);
    const std::optional<std::pair<int, bool>> key = under.empty() ? std::nullopt : key_of_button(caption);
    if (!key) {
        click(button);
        return escaped + (under.empty() ? "clicked" : "clicked, though the click reaches " + under);
    }
    if (key->second) {
        press_key(key->first, {VK_MENU});
    } else {
        press_key(key->first);
    }
    return escaped + "pressed by its key, since a click reaches " + under;
}

// How the wait for a step's effect went.
struct StepWait {
    bool over = false;          // the effect showed, or something came instead
    bool shown = false;         // the effect showed
    bool held = false;          // the frame was held from the display at one of the looks
    bool seemed_shown = false;  // while it was held, which is not yet the effect
};

// Waits as wait_until does until the effect shows, or the step is interrupted. While the frame is held, nothing that
// its windows seem to show counts, their going least of all.
StepWait wait_for_effect(const std::function<bool()>& held, const std::function<bool()>& effect,
                         const std::function<bool()>& interrupted) {
    StepWait wait;
    wait.over = wait_until([&] {
        if (!held()) return (wait.shown = effect()) || interrupted();
        wait.held = true;
        wait.seemed_shown = wait.seemed_shown || effect();
        return interrupted();
    });
    return wait;
}

// A grid's rows as its lines between them show, whatever its colours: only those lines run across the cells in one
// colour from side to side, since the lines between columns cross every other pixel row. Taken over the left half of
// the cells, which the columns fill. In client coordinates; the headings are not among the rows.
class GridRows {
public:
    explicit GridRows(HWND grid) : grid_(grid), picture_(Picture::of_screen(grid)) {
        RECT frame{};
        GetWindowRect(grid, &frame);
        POINT origin{};
        ClientToScreen(grid, &origin);
        offset_ = {origin.x - frame.left, origin.y - frame.top};
        RECT area{};
        GetClientRect(grid, &area);
        width_ = area.right / 2;
        bool in_a_band = false;
        for (LONG y = 0; y < area.bottom; ++y) {
            const bool line = crosses(y);
            if (!line && !in_a_band) bands_.push_back({y, y + 1});
            if (!line) bands_.back().bottom = y + 1;
            in_a_band = !line;
        }
        if (!bands_.empty()) bands_.erase(bands_.begin());  // the headings
    }

    int count() const { return static_cast<int>(bands_.size()); }
    // Where a click lands on the row: a quarter of the way across, halfway down.
    POINT middle(int row) const { return {width_ / 2, (bands_[row].top + bands_[row].bottom) / 2}; }
    // Whether the row shows text: more than a few pixel columns across its middle show two colours. A column's line
    // shows one, and a dotted focus frame at the row's start a few.
    bool shows_text(int row) const {
        constexpr LONG band = 3;
        constexpr int frame_columns = 4;
        const LONG middle = (bands_[row].top + bands_[row].bottom) / 2;
        const LONG top = std::max(bands_[row].top + 1, middle - band);
        const LONG bottom = std::min(bands_[row].bottom - 1, middle + band + 1);
        int mixed = 0;
        for (LONG x = edge; x < width_; ++x) {
            for (LONG y = top + 1; y < bottom; ++y) {
                if (at(x, y) != at(x, top)) {
                    ++mixed;
                    break;
                }
            }
        }
        return mixed > frame_columns;
    }
    // Whether a click on the row's middle reaches the grid. Another window can lie over a row, as the frame's tool bar
    // does over the upper rows of a screen that reaches above the frame's client: the click goes to that window (the
    // bar's Help button brings up the guide), and the picture there shows that window, not the row.
    bool reachable(int row) const {
        POINT point = middle(row);
        ClientToScreen(grid_, &point);
        const HWND under = WindowFromPoint(point);
        return under == grid_ || IsChild(grid_, under);
    }
    // The rows that show text where a click reaches them, as a user sees them; `hidden` counts those that show text
    // but lie under another window.
    std::vector<int> rows_with_text(int& hidden) const {
        std::vector<int> rows;
        for (int row = 0; row < count(); ++row) {
            if (!shows_text(row)) continue;
            if (reachable(row)) {
                rows.push_back(row);
            } else {
                ++hidden;
            }
        }
        return rows;
    }

private:
    struct Band {
        LONG top;
        LONG bottom;
    };

    COLORREF at(LONG x, LONG y) const { return picture_.at({x + offset_.x, y + offset_.y}); }
    // The grid draws its own edge inside the client area.
    bool crosses(LONG y) const {
        for (LONG x = edge + 1; x < width_; ++x) {
            if (at(x, y) != at(edge, y)) return false;
        }
        return width_ > edge;
    }

    static constexpr LONG edge = 4;

    HWND grid_;
    Picture picture_;
    POINT offset_{};
    LONG width_ = 0;
    std::vector<Band> bands_;
};

// The desk on one of its stores: its own file, or SQLite or PostgreSQL through ODBC.
class Soak : public OrderDesk, public ::testing::WithParamInterface<std::string> {
protected:
    void SetUp() override {
        if (GetParam() == "Sqlite") use_odbc("sqlite");
        if (GetParam() == "Postgres") use_odbc("postgres");
        desk_files = DeskFiles::of(".");
        // Files that could not be looked at now would fail the check only at the end.
        ASSERT_TRUE(desk_files->kept_in("."));
    }

    std::mt19937 random{static_cast<unsigned>(setting("KOV_SOAK_SEED", default_seed))};
    std::optional<DeskFiles> desk_files;  // what the desk's folder holds before its first start
    struct Step {
        int event;
        std::string what;
    };
    std::deque<Step> recent;
    int events = 0;         // asked for
    int event_number = 0;   // of the event being sent, from 1; past the last, as the day ends
    int events_sent = 0;    // of them, so far
    int started_after = 0;  // the events sent when the desk last started
    int restarts = 0;
    std::set<std::string> windows_seen;
    int viewer_events = 0;
    int dialog_events = 0;
    int previews = 0;
    int errands = 0;
    int errands_begun = 0;  // from rest
    int steps_in_vain = 0;  // whose effect never showed
    // What the summary tells of an errand that could not begin or a step without effect: what the desk showed then, and
    // the input before it.
    struct Oddity {
        std::string what;
        std::string input;
    };
    std::vector<Oddity> unrest;  // what stood in the way of each errand that could not begin
    std::vector<Oddity> vain;    // each step without effect
    std::string last_check;
    std::map<std::string, int> tally;  // what the steps came to, by kind
    std::string untexted;              // a message or button shown without its text, and the input before it
    HWND last_box = nullptr;           // the message box last looked at
    std::set<HWND> captioned_buttons;  // the push buttons that have shown their captions
    std::set<std::pair<std::string, int>> captioned_places;  // theirs by the screen's title and the field's number

    // What the input has reached so far: the program's windows by their titles, and the viewer by its status line.
    void look_around() {
        for (const HWND window : child_windows(nullptr)) {
            if (belongs_to(window, program()) && IsWindowVisible(window)) windows_seen.insert(window_text(window));
        }
        if (status_line().starts_with("Page ")) ++viewer_events;
        if (!IsWindowEnabled(frame())) ++dialog_events;
        look_for_untexted_messages();
        look_for_buttons_without_captions();
        count_delete_questions();
    }

    // Every push button of the desk keeps its caption, whatever the keys have cleared. A window asked for its text as
    // it goes reads as blank, so only one that is still there after the question counts; one that is not yet shown
    // may still be waiting for its caption, so only one that showed before the question counts. Toggle buttons and
    // buttons with a picture draw themselves too, and may rightly show none: a button counts once it, or the same
    // field of a screen with the same title, has shown a caption that the desk gives one of its push buttons without a
    // picture. So a screen opened again whose button comes up blank counts too.
    void look_for_buttons_without_captions() {
        static const std::set<std::string> push_button_captions = captions_of_push_buttons();
        for (const HWND top : child_windows(nullptr)) {
            if (!untexted.empty() || !belongs_to(top, program())) continue;
            for (const HWND button : child_windows(top, "Button")) {
                if (!IsWindowVisible(button)) continue;
                const std::string caption = without_marks(shown_text(button));
                const std::pair place(window_text(GetParent(button)), GetDlgCtrlID(button));
                if (!IsWindow(button) || !IsWindowVisible(button)) continue;
                if (push_button_captions.contains(caption)) {
                    captioned_buttons.insert(button);
                    captioned_places.insert(place);
                }
                if (!caption.empty() || !(captioned_buttons.contains(button) || captioned_places.contains(place)))
                    continue;
                untexted = "a button without its caption in \"" + window_text(top) + "\"; " + history();
                break;
            }
        }
    }

    // Whether the noise reaches the desk's deletes: each question it raises counts once, however long it stays.
    void count_delete_questions() {
        const HWND box = message_box();
        if (!box || box == last_box) return;
        last_box = box;
        for (const HWND control : child_windows(box)) {
            const std::string text = window_text(control);
            if (text.starts_with("Delete order ")) ++tally["delete: order asked"];
            if (text.starts_with("Delete the customer ")) ++tally["delete: customer asked"];
            if (text.find(" has orders, so the customer is kept.") != std::string::npos)
                ++tally["delete: customer refused"];
        }
    }

    // A message whose text is missing shows as its class and number, "<8-123>", in a message box or the status line.
    void look_for_untexted_messages() {
        static const std::regex number_shown(R"(<[0-9]+-[0-9]+>)");
        std::vector<std::string> texts = {status_line()};
        if (const HWND box = message_box()) {
            for (const HWND control : child_windows(box)) texts.push_back(window_text(control));
        }
        for (const std::string& text : texts) {
            if (untexted.empty() && std::regex_search(text, number_shown))
                untexted = "a message without its text: \"" + text + "\"; " + history();
        }
    }

    ::testing::AssertionResult every_message_has_text() const {
        if (untexted.empty()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << untexted;
    }

    int below(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random); }

    // Each step is told with the number of the event that it belongs to: the event itself, or the steps of an errand
    // or towards rest that it took.
    void remember(const std::string& event) {
        recent.push_back({event_number, event});
        while (recent.size() > steps_remembered || recent.back().event - recent.front().event >= events_remembered)
            recent.pop_front();
    }

    // Where the run is, the input before it by event, and how to give the same input again. The same seed draws the
    // same events as long as the desk shows the same, so that a run of as many events ends at this one, and one of a
    // few less comes to it by the same steps; the desk's database and what it shows carry everything since its last
    // start.
    std::string history() const {
        const int seed = setting("KOV_SOAK_SEED", default_seed);
        std::ostringstream text;
        text << GetParam() << ", seed " << seed << ", ";
        if (event_number > events) {
            text << "after the last of " << events << " events";
        } else {
            text << "at event " << event_number << " of " << events;
        }
        text << ", the desk started ";
        if (started_after == 0) {
            text << "before the first";
        } else {
            text << "again after event " << started_after;
        }
        text << "; last input:";
        for (const auto& [event, what] : recent) text << "\n  #" << event << ' ' << what;
        // The test's time is set for the events that the build was configured with.
        const int to_here = std::min(event_number, events);
        text << "\nThe same input up to here: KOV_SOAK_SEED=" << seed << " KOV_SOAK_EVENTS=" << to_here
             << " ctest --test-dir build/windows -L soak -R " << GetParam();
        if (to_here > default_events)
            text << ", in a build configured with -DKOV_SOAK_EVENTS=" << to_here << " or more";
        return text.str();
    }

    // The file dialogs that the viewer's Open, Save and Save as PDF bring up are the system's own. Their list of files
    // deletes, renames and moves the files picked in it when asked (Delete, F2, Ctrl+X, Ctrl+V and Ctrl+Z, its context
    // menu), in any folder the dialog goes to: the desk's own, or, under Wine, the host's disk. The user who asks for
    // that gets it, and the desk has no say. But random keys can go up to the folder above the desk's, pick its first
    // entry, the desk's own folder, with Home, and delete it with Delete and a Yes: the desk's settings, its start-up
    // script and its library go, and the desk cannot start again. So while such a dialog is open the keys
    // that act on the listed files are not sent, no click lands in the list, and a question of the dialog about a
    // deletion is answered No. The rest of the dialog takes the random input as before: the name, the folders, the
    // types, the buttons.
    HWND file_list() const {
        for (const HWND dialog : child_windows(nullptr, "#32770")) {
            if (!belongs_to(dialog, program())) continue;
            if (const std::vector<HWND> lists = child_windows(dialog, "SHELLDLL_DefView"); !lists.empty())
                return lists.front();
        }
        return nullptr;
    }

    static bool acts_on_listed_files(int key, const std::vector<int>& modifiers) {
        const int modifier = modifiers.empty() ? 0 : modifiers.front();
        if (key == VK_DELETE || key == VK_F2 || key == VK_APPS) return true;
        if (modifier == VK_SHIFT) return key == VK_F10;
        return modifier == VK_CONTROL && (key == 'X' || key == 'V' || key == 'Z');
    }

    static bool asks_to_delete(HWND box) {
        const std::string title = window_text(box);
        return title.starts_with("Confirm") && title.find("deletion") != std::string::npos;
    }

    void press_random_key() {
        const int key = keys[below(static_cast<int>(keys.size()))];
        std::vector<int> modifiers;
        const int shape = below(20);
        if (shape == 0) modifiers = {VK_CONTROL};
        if (shape == 1) modifiers = {VK_MENU};
        if (shape == 2 || shape == 3) modifiers = {VK_SHIFT};
        std::ostringstream event;
        event << "key 0x" << std::hex << key;
        for (const int modifier : modifiers) event << " with 0x" << modifier;
        if (file_list() && acts_on_listed_files(key, modifiers)) {
            remember(event.str() + ", not sent to a file dialog");
            ++tally["file dialog: key on its files not sent"];
            return;
        }
        remember(event.str());
        if (modifiers.empty()) {
            press_key(key);
        } else {
            press_key(key, {modifiers.front()});
        }
    }

    void pick_from_menu() {
        const int menu = menus[below(static_cast<int>(menus.size()))];
        const int item = items[below(static_cast<int>(items.size()))];
        std::ostringstream event;
        event << "menu Alt+" << static_cast<char>(menu) << ' ' << static_cast<char>(item);
        remember(event.str());
        press_key(menu, {VK_MENU});
        press_key(item);
    }

    // Keeps the input from running far ahead of the desk: waits until the desk's thread takes messages again. That
    // says nothing of what the desk has still to do: it takes messages while it works too (as it paints, in a box or a
    // menu), and keys that it has read wait in its own queue, which no other program sees. So nothing here counts on
    // the desk being idle: each step of an errand waits for what it brings, and the checks for a state that lasts.
    void pace() const {
        DWORD_PTR result = 0;
        SendMessageTimeoutA(frame(), WM_NULL, 0, 0, SMTO_NORMAL, answer_timeout_ms, &result);
    }

    // What the desk shows, as the errands and the end of the day look at it.
    DWORD desk_thread() const { return GetWindowThreadProcessId(frame(), nullptr); }

    bool in_a_menu() const { return thread_in_a_menu(desk_thread()); }

    // A window moved or sized from the keyboard (Alt+Space, then Move or Size): the window system's own loop holds
    // the input until Enter or Escape, and the desk reads nothing of its queue meanwhile, a close box included.
    bool moving() const {
        GUITHREADINFO info{.cbSize = sizeof info};
        return GetGUIThreadInfo(desk_thread(), &info) && (info.flags & GUI_INMOVESIZE) != 0;
    }

    HWND message_box() const { return program().window("#32770"); }

    size_t open_menus() const {
        return std::ranges::count_if(child_windows(nullptr, "#32768"),
                                     [&](HWND menu) { return belongs_to(menu, program()); });
    }

    // The program's own top-level windows with that title: the order and customer forms, the product list.
    HWND window_now(std::string_view title) const {
        for (const HWND window : child_windows(nullptr)) {
            if (belongs_to(window, program()) && window_text(window) == title) return window;
        }
        return nullptr;
    }

    // The form of an order that has been saved, titled with its number.
    HWND order_form() const {
        for (const HWND window : child_windows(nullptr, "kovdlg")) {
            const std::string title = window_text(window);
            if (belongs_to(window, program()) && title.starts_with("Order ") && title.size() > 6 &&
                std::isdigit(static_cast<unsigned char>(title[6])))
                return window;
        }
        return nullptr;
    }

    HWND dialog_on_top() const {
        const HWND window = GetForegroundWindow();
        return belongs_to(window, program()) && window_class(window) == "kovdlg" ? window : nullptr;
    }

    // A form or dialog of the desk that shows, in front or not: the list can come up over forms that stay open below
    // it, where they take no input until they are on top again.
    HWND open_dialog() const {
        for (const HWND window : child_windows(nullptr, "kovdlg")) {
            if (belongs_to(window, program()) && IsWindowVisible(window)) return window;
        }
        return nullptr;
    }

    HWND active_screen() const {
        const std::vector<HWND> clients = child_windows(frame(), "MDIClient");
        DWORD_PTR active = 0;
        if (clients.empty() ||
            !SendMessageTimeoutA(clients.front(), WM_MDIGETACTIVE, 0, 0, SMTO_NORMAL, answer_timeout_ms, &active))
            return nullptr;
        return reinterpret_cast<HWND>(active);
    }

    bool viewer_up() const { return status_line().starts_with("Page "); }

    // A screen in the frame besides Customers, the viewer's among them: the first, or null.
    HWND other_screen() const {
        const std::vector<HWND> clients = child_windows(frame(), "MDIClient");
        if (clients.empty()) return nullptr;
        for (const HWND screen : child_windows(clients.front())) {
            if (GetParent(screen) == clients.front() && screen != customers()) return screen;
        }
        return nullptr;
    }

    // The desk has closed its frame, or ended.
    bool gone() const { return !IsWindow(frame()) || program().exit_code().has_value(); }

    // Whether the desk holds its frame from the display.
    bool frame_held() const { return !program().exit_code() && held_from_display(frame()); }

    // The Customers screen alone in a frame that is not minimized, no form open over or under it, and no menu open:
    // where every errand begins, once the menu bar is the desk's.
    bool calm() const {
        return !program().exit_code() && !frame_held() && !message_box() && !open_dialog() && !in_a_menu() &&
               !moving() && !viewer_up() && !other_screen() && IsWindowEnabled(frame()) && !IsIconic(frame()) &&
               active_screen() == customers();
    }

    // Docked in the frame or floating in a window of its own.
    bool tool_bar_shows() const {
        for (const HWND window : child_windows(nullptr)) {
            if (belongs_to(window, program()) && !child_windows(window, "ToolbarWindow32").empty()) return true;
        }
        return false;
    }

    // Ctrl+S swaps the desk's menu bar for the system's and back. Another program cannot read the desk's menus; but
    // the desk's tool bar shows with its menus only, and Alt and Down open the first menu of either bar, whose first
    // item the status line then describes. A maximised screen with a system menu puts that menu before them, and
    // Right passes it. Nothing when it shows neither.
    std::optional<bool> desk_menu_bar() {
        if (tool_bar_shows()) return true;
        const HWND screen = active_screen();
        const bool past_system_menu = screen && IsZoomed(screen) && (GetWindowLongA(screen, GWL_STYLE) & WS_SYSMENU);
        remember(past_system_menu ? "the menu bar: Alt, Right, Down" : "the menu bar: Alt, Down");
        press_on_keyboard(VK_MENU);
        if (past_system_menu) press_on_keyboard(VK_RIGHT);
        press_on_keyboard(VK_DOWN);
        std::string status;
        bool menu = false;
        const bool known = step_shows([&] {
            status = status_message();
            menu = in_a_menu();
            return menu && (status.starts_with(desk_first_item) || status.starts_with(system_first_item));
        });
        if (!known)
            remember(std::string("the menu bar looked at: ") + (menu ? "in a menu" : "no menu") + ", status \"" +
                     status + '"');
        press_key(VK_ESCAPE);
        press_key(VK_ESCAPE);
        (void)step_shows([&] { return !in_a_menu(); });
        if (!known) return std::nullopt;
        return status.starts_with(desk_first_item);
    }

    // Something the desk asks or says instead of what an errand waited for, or its end.
    bool interrupted() const { return program().exit_code().has_value() || message_box() != nullptr; }

    // Waits until the step has had its effect, or the desk has asked or said something instead. A held frame shows
    // nothing of it yet, its windows' going least of all.
    [[nodiscard]] bool step_shows(const std::function<bool()>& effect,
                                  std::source_location step = std::source_location::current()) {
        const StepWait wait = wait_for_effect([&] { return frame_held(); }, effect, [&] { return interrupted(); });
        if (wait.held)
            ++tally[wait.seemed_shown ? "step: a held frame awaited, which seemed to show the effect"
                                      : "step: a held frame awaited"];
        if (!wait.over) {
            ++steps_in_vain;
            vain.push_back({"line " + std::to_string(step.line()) + ": " + what_is_in_the_way(), history()});
            remember("(the step of " + vain.back().what + " showed no effect)");
        }
        return wait.shown;
    }

    // A question is answered as it comes: yes to everything but closing the desk, which the errands leave to the
    // random input.
    void answer(HWND box) {
        look_for_untexted_messages();
        const bool closing_question = shows_now(box, "Do you want to close the application?");
        HWND button = nullptr;
        for (const char* label : closing_question || asks_to_delete(box)
                                     ? std::vector<const char*>{"&No"}
                                     : std::vector<const char*>{"&Yes", "OK", "&OK", "Cancel", "&No"}) {
            if (!button) button = child_with_text(box, label);
        }
        if (asks_to_delete(box)) ++tally["file dialog: deletion asked"];
        const std::string answered = std::string("answer \"") + (button ? window_text(button) : "(close)") + '"';
        if (button) {
            remember(answered + ", " + press_button(button));
        } else {
            remember(answered);
            PostMessageA(box, WM_CLOSE, 0, 0);
        }
        if (!wait_until([&] { return !IsWindow(box) || !IsWindowVisible(box); }))
            remember("(the box \"" + window_text(box) + "\" stayed" + (IsWindowEnabled(box) ? "" : ", disabled") +
                     (in_a_menu() ? ", a menu open" : "") + ')');
    }

    static bool shows_now(HWND window, std::string_view text) {
        for (const HWND control : child_windows(window)) {
            if (window_text(control).starts_with(text)) return true;
        }
        return false;
    }

    // One step towards rest, chosen by what is in the way, and the wait for its effect.
    void step_towards_rest() {
        if (const HWND box = message_box()) return answer(box);
        if (frame_held()) {
            ++tally["rest: a held frame awaited"];
            (void)step_shows([&] { return !frame_held(); });
        } else if (in_a_menu()) {
            // Escape closes the menu that is open; out of a menu bar's, the bar stays chosen until the next one.
            const size_t menus_open = open_menus();
            remember("rest: Escape out of a menu");
            press_key(VK_ESCAPE);
            (void)step_shows([&] { return !in_a_menu() || open_menus() < menus_open; });
        } else if (moving()) {
            // As a user would, who sees the window follow the arrow keys: the move ends before anything else is tried.
            remember("rest: Escape out of a move");
            press_key(VK_ESCAPE);
            (void)step_shows([&] { return !moving(); });
        } else if (const HWND dialog = dialog_on_top()) {
            // Its close box, which asks before an order is abandoned.
            remember("rest: the close box of \"" + window_text(dialog) + '"');
            PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
            (void)step_shows([&] { return !IsWindow(dialog) || !IsWindowVisible(dialog); });
        } else if (IsIconic(frame())) {
            remember("rest: the frame restored");
            PostMessageA(frame(), WM_SYSCOMMAND, SC_RESTORE, 0);
            (void)step_shows([&] { return !IsIconic(frame()); });
        } else if (viewer_up()) {
            remember("rest: the viewer's File, Close");
            choose_on_keyboard('F', 'C');
            (void)step_shows([&] { return !viewer_up(); });
        } else if (const HWND screen = other_screen()) {
            // A form hidden behind the viewer may come back over the screen meanwhile, and the screen then stays: the
            // form is what is in the way.
            remember("rest: the close box of the screen \"" + window_text(screen) + '"');
            PostMessageA(screen, WM_SYSCOMMAND, SC_CLOSE, 0);
            (void)step_shows([&] { return !IsWindow(screen) || !IsWindowVisible(screen) || dialog_on_top(); });
        } else if (const HWND screen = active_screen(); screen && window_text(screen) == viewer_title) {
            // The viewer's screen is made active before it shows and its status line tells of its pages.
            remember("rest: the viewer awaited");
            (void)step_shows([&] { return viewer_up() || active_screen() != screen; });
        } else if (active_screen() != customers()) {
            // A form hidden behind the viewer may come back meanwhile, and is then what is in the way.
            remember("rest: F5 for the customers");
            press_on_keyboard(VK_F5);
            (void)step_shows([&] { return active_screen() == customers() || dialog_on_top(); });
        } else if (const HWND form = open_dialog()) {
            // A form left open under the list, as the list brought up over it leaves it, takes no keys there. A user
            // clicks its caption, which brings it up to stay, and closes it at the next step. Should the click not
            // bring it up, or the desk take the input back from it, the errand does not begin, and the summary names
            // the form.
            RECT area{};
            GetClientRect(form, &area);
            remember("a click on the caption of \"" + window_text(form) + "\" under the list");
            ++tally["rest: a form under the list, its caption clicked"];
            click(form, {area.right / 2, -GetSystemMetrics(SM_CYCAPTION) / 2});
            const auto up = [&] { return dialog_on_top() == form || !IsWindow(form) || !IsWindowVisible(form); };
            (void)step_shows([&] { return up() && program().comes_to_rest() && up(); });
        } else {
            remember("rest: Escape");
            press_key(VK_ESCAPE);
            (void)step_shows([&] { return calm(); });
        }
    }

    // Calm, and still so once the desk has come to rest: as a form closes, a screen that the desk shows again a moment
    // later reads as gone until then.
    bool calm_at_rest() const { return calm() && program().comes_to_rest() && calm(); }

    // Gives up once a step has had no effect twice: what is in the way does not go as expected.
    bool come_to_calm() {
        constexpr int most_steps_without_effect = 2;
        const int before = steps_in_vain;
        for (int step = 0;; ++step) {
            if (calm_at_rest()) return true;
            if (step == most_steps_to_rest || program().exit_code() ||
                steps_in_vain - before >= most_steps_without_effect)
                return false;
            // The step is chosen by what the desk shows once it has done what the input before asked: a screen that
            // it is bringing up, the viewer's above all, can be active before it shows, and the status line can still
            // tell of the screen before.
            (void)program().comes_to_rest();
            step_towards_rest();
        }
    }

    bool come_to_rest() {
        constexpr int looks_at_the_bar = 3;
        for (int attempt = 0; attempt < looks_at_the_bar && come_to_calm(); ++attempt) {
            const std::optional<bool> desk_bar = desk_menu_bar();
            if (desk_bar == true) return true;
            if (desk_bar == false) {
                remember("Ctrl+S for the desk's menu bar");
                press_on_keyboard('S', {VK_CONTROL});
            }
        }
        return false;
    }

    // What keeps the desk from rest, as the summary names it; "calm" when nothing does, as when a step of an errand
    // has not had its effect and the desk shows no more than the list. (Whether the menu bar is the desk's, the
    // input before it tells.)
    std::string what_is_in_the_way() const {
        if (const std::optional<DWORD> code = program().exit_code())
            return "the desk ended, exit code " + std::to_string(*code);
        if (!IsWindow(frame())) return "the desk closed its frame and is ending";
        std::ostringstream text;
        if (const HWND box = message_box()) text << " box \"" << window_text(box) << '"';
        if (const HWND dialog = dialog_on_top()) {
            text << " dialog \"" << window_text(dialog) << '"';
        } else if (const HWND form = open_dialog()) {
            text << " form under the list \"" << window_text(form) << '"';
        }
        if (in_a_menu()) text << " menu";
        if (moving()) text << " moving";
        if (viewer_up()) text << " viewer";
        if (const HWND screen = other_screen()) text << " screen \"" << window_text(screen) << '"';
        if (frame_held()) text << " frame held";
        if (!IsWindowEnabled(frame())) text << " frame disabled";
        if (IsIconic(frame())) text << " frame minimized";
        if (const HWND active = active_screen(); active != customers())
            text << " active \"" << window_text(active) << '"';
        if (calm()) text << " calm";
        const HWND focus = program().focus();
        text << " (foreground \"" << window_text(GetForegroundWindow()) << "\", focus " << window_class(focus) << " \""
             << window_text(focus) << "\", status \"" << status_line() << "\")";
        return text.str().substr(1);
    }

    // The status line's message, which tells of the field that has the keyboard: its text up to the blanks that fill
    // it to the panes after it, the database's and the clock's. The clock moves on by itself as each minute ends.
    std::string status_message() const {
        const std::string line = status_line();
        return line.substr(0, line.find("  "));
    }

    // Where the keyboard is, as far as another program can see it.
    struct Cursor {
        HWND focus;
        RECT caret;
        std::string status;
        bool operator==(const Cursor& other) const {
            return focus == other.focus && EqualRect(&caret, &other.caret) && status == other.status;
        }
    };
    Cursor cursor() const { return {program().focus(), program().caret(), status_message()}; }

    // Types into the field that has the keyboard and leaves it with Tab, until the keyboard has moved on. The field
    // must show the text first: typing alone moves the caret, and a refusal of the text comes only after the Tab. The
    // field also shows its text anew as it is left (a quantity to the right), which moves the caret before a refusal
    // can show: the keyboard has moved on once another field has it or the status line tells of another, and no box
    // has taken it.
    bool fill_and_leave(std::string_view text) {
        type_text(text);
        if (!text.empty() && !step_shows([&] { return shown_text(program().focus()) == text; })) return false;
        const Cursor before = cursor();
        press_key(VK_TAB);
        return step_shows([&] {
            const Cursor now = cursor();
            return !message_box() && (now.focus != before.focus || now.status != before.status);
        });
    }

    // A few steps with a purpose, so that the noise also reaches orders, their invoices and the reports: from the
    // Customers screen at rest, an order taken and saved or left, an order opened and its invoice previewed, or a
    // report from the menu. Each step waits for what it brings; whatever else shows ends the errand.
    void run_an_errand() {
        ++errands;
        // The input before may have closed the desk as a user would. A click on the Yes of its question takes effect
        // after the next event has been sent, so the desk may only now be on its way out: the errand then begins on
        // the desk started again.
        bool at_rest = !gone() && come_to_rest();
        if (!at_rest && gone()) {
            ASSERT_TRUE(still_well());
            at_rest = come_to_rest();
        }
        if (!at_rest) {
            unrest.push_back({what_is_in_the_way(), history()});
            remember("errand: the desk did not come to rest: " + unrest.back().what);
            ++tally["errand: no rest"];
            return;
        }
        ++errands_begun;
        const int errand = below(3);
        if (errand == 0) {
            take_an_order();
        } else if (errand == 1) {
            // The orders shown are those of the customer at rest, painted by now.
            preview_an_invoice();
        } else {
            const int item = below(2) == 0 ? 'I' : 'L';
            remember(std::string("errand: File, ") + (item == 'I' ? "Print Invoice" : "Customer List"));
            press_on_keyboard('F', {VK_MENU});
            ++tally[item == 'I' ? "report: invoice" : "report: list"];
            if (!step_shows([&] { return in_a_menu(); })) return;
            press_on_keyboard(item);
            // The list shows in the viewer. The invoice is printed and the desk says so; once a print dialog has had
            // Print to file ticked, the run-time first asks for the file, as it does for every print to that port.
            if (item == 'L') {
                if (step_shows([&] { return viewer_up(); })) ++tally["report: viewer"];
            } else if (step_shows([&] { return window_now("Print To File") != nullptr; })) {
                ++tally["report: invoice asks for its file"];
            }
        }
    }

    // Selects a customer from the list with a click on a row that shows one, which takes the keyboard; the heading
    // above the orders then names the customer.
    bool pick_a_customer() {
        const HWND grid = customer_grid();
        if (!grid) return false;
        const GridRows rows(grid);
        int hidden = 0;
        const std::vector<int> customers = rows.rows_with_text(hidden);
        if (hidden > 0) tally["order: customer rows under another window, not clicked"] += hidden;
        if (customers.empty()) {
            ++tally["order: no customer to pick"];
            return false;
        }
        const int row = customers[below(static_cast<int>(customers.size()))];
        const POINT place = rows.middle(row);
        std::ostringstream click_made;
        click_made << "a click on row " << row + 1 << " of " << rows.count() << " at " << place.x << ',' << place.y;
        remember(click_made.str());
        click(grid, place);
        const bool picked = step_shows([&] {
            return (IsChild(grid, program().focus()) || program().focus() == grid) &&
                   status_line().starts_with(customer_help);
        });
        if (!picked && !vain.empty()) vain.back().what += " after " + click_made.str();
        remember("the heading says \"" + orders_heading() + '"');
        return picked;
    }

    void take_an_order() {
        const std::vector<std::string> codes = {"DK100", "CH200", "WB100", "LP100", "ZZ999", ""};
        const std::string code = codes[below(static_cast<int>(codes.size()))];
        const std::string quantity = std::to_string(below(12));
        const int ending = below(3);
        remember("errand: new order of " + quantity + " of \"" + code + "\", then " +
                 (ending == 0   ? "Enter"
                  : ending == 1 ? "Save"
                                : "Escape"));
        ++tally["order: begun"];
        if (!pick_a_customer()) return;
        ++tally["order: customer picked"];
        press_key(VK_F4);
        HWND form = nullptr;
        if (!step_shows([&] { return (form = window_now("New Order")) != nullptr; })) return;
        ++tally["order: form"];
        if (!step_shows([&] { return status_line().starts_with(reference_help); })) return;
        press_key(VK_TAB);
        press_key(VK_TAB);
        if (!step_shows([&] { return status_line().starts_with("A product code"); })) return;
        if (!fill_and_leave(code) || (code.empty() && !chose_a_product()) || !fill_and_leave(quantity)) return;
        ++tally["order: filled"];
        // Saved or left, the form closes, unless the desk has a question or a refusal; Enter may also move on.
        const Cursor before = cursor();
        if (ending == 0) press_key(VK_RETURN);
        if (const HWND save = child_with_text(form, "Save"); ending == 1 && save) click(save);
        if (ending == 2) press_key(VK_ESCAPE);
        if (step_shows(
                [&] { return !IsWindow(form) || !IsWindowVisible(form) || (ending == 0 && !(cursor() == before)); }))
            ++tally["order: closed or moved on"];
    }

    // Tab from the line where the next product is typed, left empty, goes on to Add Product. A clerk who has not typed
    // the product presses it, takes one from the list by the arrows and Enter, and is then at the line's quantity,
    // which shows 1 and is typed over.
    bool chose_a_product() {
        if (!step_shows([&] { return status_line().starts_with(add_product_help); })) return false;
        const int rows_down = below(4);
        remember("Add Product, " + std::to_string(rows_down) + " rows down in the products, Enter");
        press_key(VK_SPACE);
        HWND products = nullptr;
        if (!step_shows([&] { return (products = window_now("Products")) != nullptr; })) return false;
        ++tally["order: products listed"];
        if (!step_shows([&] { return status_line().starts_with(product_list_help); })) return false;
        for (int row = 0; row < rows_down; ++row) press_key(VK_DOWN);
        press_key(VK_RETURN);
        if (!step_shows([&] {
                return (!IsWindow(products) || !IsWindowVisible(products)) &&
                       status_line().starts_with(quantity_help) && shown_text(program().focus()) == "1";
            }))
            return false;
        ++tally["order: product chosen from the list"];
        press_key('A', {VK_CONTROL});
        return true;
    }

    // The heading above the orders, which names the customer on the list's current row.
    std::string orders_heading() const {
        for (const HWND control : child_windows(customers())) {
            if (const std::string text = shown_text(control); text.starts_with("Orders")) return text;
        }
        return {};
    }

    // Opens one of the orders that the list shows for the selected customer, with a double click; nothing when it
    // shows none.
    HWND open_an_order() {
        const HWND grid = order_grid();
        if (!grid) return nullptr;
        const GridRows rows(grid);
        int hidden = 0;
        const std::vector<int> orders = rows.rows_with_text(hidden);
        if (hidden > 0) tally["preview: order rows under another window, not clicked"] += hidden;
        ++tally[std::string("preview: ") + (orders.empty() ? "no order shown for " : "orders shown for ") +
                (orders_heading() == "Orders" ? "no customer" : "a customer")];
        if (orders.empty()) return nullptr;
        const int row = orders[below(static_cast<int>(orders.size()))];
        double_click(grid, rows.middle(row));
        HWND form = nullptr;
        if (!step_shows([&] { return (form = order_form()) != nullptr; })) return nullptr;
        remember("opened \"" + window_text(form) + '"');
        return form;
    }

    void preview_an_invoice() {
        remember("errand: open an order and preview its invoice");
        const HWND form = open_an_order();
        // The form takes clicks once it has entered its first field.
        HWND preview = nullptr;
        if (!form || !step_shows([&] { return status_line().starts_with(reference_help); }) ||
            !(preview = child_with_text(form, "Preview")))
            return;
        // Late in a long run the click now and then only gives the button the keyboard; Space then presses it, as a
        // user would.
        click(preview);
        if (!step_shows([&] { return viewer_up() || program().focus() == preview; })) return;
        if (!viewer_up()) press_key(VK_SPACE);
        ++tally["preview: clicked"];
        if (step_shows([&] { return viewer_up(); })) ++previews;
    }

    void click_somewhere() {
        const std::vector<HWND> windows =
            windows_a_user_sees([&](HWND window) { return belongs_to(window, program()); });
        if (windows.empty()) return;
        const HWND window = windows[below(static_cast<int>(windows.size()))];
        RECT area{};
        GetClientRect(window, &area);
        if (area.right <= 0 || area.bottom <= 0) return;
        const POINT point{below(area.right), below(area.bottom)};
        const int kind = below(10);
        std::ostringstream event;
        event << (kind == 0   ? "right click"
                  : kind == 1 ? "double click"
                              : "click")
              << " at " << point.x << ',' << point.y << " in \"" << window_text(window) << "\" ("
              << window_class(window) << ')';
        POINT on_screen = point;
        ClientToScreen(window, &on_screen);
        const HWND list = file_list();
        if (const HWND under = WindowFromPoint(on_screen); list && (under == list || IsChild(list, under))) {
            remember(event.str() + ", not sent: in a file dialog's list");
            ++tally["file dialog: click in its list not sent"];
            return;
        }
        remember(event.str());
        if (kind == 0) {
            click(window, point, Button::right);
        } else if (kind == 1) {
            double_click(window, point);
        } else {
            click(window, point);
        }
    }

    // Every order has its lines and adds up to them and belongs to a customer, and every line belongs to an order. What
    // the check found is kept for the summary.
    ::testing::AssertionResult orders_whole() {
        last_check = ask_database(R"(
proc check()
    vars orders, lines, bare, stray, wrong, orphaned, unknown, unordered, found
    dbms alias orders
    sql select count(*) from orders
    dbms alias lines
    sql select count(*) from order_lines
    dbms alias bare
    sql select count(*) from orders o where not exists (select * from order_lines l where l.order_no = o.order_no)
    dbms alias stray
    sql select count(*) from order_lines l where not exists (select * from orders o where o.order_no = l.order_no)
    dbms alias wrong
    sql select count(*) from orders o where o.net <> \
        (select sum(l.quantity * l.price) from order_lines l where l.order_no = o.order_no)
    dbms alias orphaned
    sql select count(*) from orders o where not exists (select * from customers c where c.customer_no = o.customer_no)
    dbms alias unknown
    sql select count(*) from order_lines l where not exists (select * from products p where p.code = l.code)
    dbms alias unordered
    sql select count(*) from order_lines where quantity is null or quantity < 1
    dbms alias
    found = bare ## " without lines, " ## stray ## " stray lines, " ## wrong ## " not adding up, "
    found = found ## orphaned ## " without a customer, " ## unknown ## " lines of no product, "
    found = found ## unordered ## " lines of no quantity"
    call report(orders ## " orders, " ## lines ## " lines: " ## found)
)");
        if (last_check.ends_with(
                ": 0 without lines, 0 stray lines, 0 not adding up, 0 without a customer, 0 lines of no product, "
                "0 lines of no quantity\r\n"))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "orders: " << last_check << history();
    }

    // Closes what the input left open, as a user would at the end of the day: out of menus, questions and forms to
    // the Customers screen, then the frame's close box and yes to its question. False when it will not end.
    bool close_the_desk() {
        constexpr int attempts = 5;
        for (int attempt = 0; attempt < attempts && !program().exit_code(); ++attempt) {
            if (!come_to_calm()) continue;
            remember("the frame's close box");
            PostMessageA(frame(), WM_SYSCOMMAND, SC_CLOSE, 0);
            HWND box = nullptr;
            if (!wait_until([&] { return (box = message_box()) || program().exit_code(); }) || !box) continue;
            if (!shows_now(box, "Do you want to close the application?")) continue;
            click(child_with_text(box, "&Yes"));
            (void)program().wait_for_exit();
        }
        return program().exit_code() == 0u;
    }

    // The desk cannot start without the files it was installed with, nor work as it should once one of them has been
    // saved over, as a file dialog of the viewer can.
    ::testing::AssertionResult desk_files_kept() const {
        ::testing::AssertionResult kept = desk_files->kept_in(".");
        if (!kept) kept << "; " << history();
        return kept;
    }

    // The program still runs and its frame answers; one that ended by the user's wish is started again.
    ::testing::AssertionResult still_well() {
        DWORD_PTR result = 0;
        const bool answers = SendMessageTimeoutA(frame(), WM_NULL, 0, 0, SMTO_NORMAL, answer_timeout_ms, &result);
        const bool on_its_way_out = !IsWindow(frame()) || program().exit_code();
        if (!answers && !on_its_way_out) return ::testing::AssertionFailure() << "it stopped answering; " << history();
        if (!on_its_way_out) return ::testing::AssertionSuccess();

        if (!wait_until([&] { return program().exit_code().has_value(); }))
            return ::testing::AssertionFailure() << "it closed its frame but did not end; " << history();
        if (const DWORD code = *program().exit_code(); code != 0)
            return ::testing::AssertionFailure() << "it ended with " << code << "; " << history();
        if (const auto whole = orders_whole(); !whole) return whole;
        if (const auto kept = desk_files_kept(); !kept) return kept;
        remember("(it ended, and starts again)");
        ++restarts;
        started_after = events_sent;
        start(false);
        if (::testing::Test::HasFatalFailure()) return ::testing::AssertionFailure() << "it did not start again";
        return ::testing::AssertionSuccess();
    }
};

TEST_P(Soak, TakesThousandsOfRandomKeysAndClicks) {
    ASSERT_NO_FATAL_FAILURE(start());
    look_for_buttons_without_captions();  // before the first key can clear one
    events = setting("KOV_SOAK_EVENTS", default_events);
    for (int event = 0; event < events; ++event) {
        event_number = event + 1;
        // Closed by the user's wish, the desk is started again before the next event: an errand would else find it
        // gone and count as one that could not begin.
        if (program().exit_code()) {
            ASSERT_TRUE(still_well());
        }
        if (const HWND box = message_box(); box && asks_to_delete(box)) answer(box);
        const int kind = below(40);
        ++tally[kind == 0 ? "event: errand" : kind < 20 ? "event: key" : kind < 24 ? "event: menu" : "event: click"];
        if (kind == 0) {
            ASSERT_NO_FATAL_FAILURE(run_an_errand());
        } else if (kind < 20) {
            press_random_key();
        } else if (kind < 24) {
            pick_from_menu();
        } else {
            click_somewhere();
        }
        events_sent = event_number;
        pace();
        look_around();
        if (event % events_between_checks == events_between_checks - 1) {
            ASSERT_TRUE(still_well());
            ASSERT_TRUE(every_message_has_text());
        }
    }
    event_number = events + 1;
    ASSERT_TRUE(still_well());
    ASSERT_TRUE(every_message_has_text());
    EXPECT_FALSE(captioned_buttons.empty()) << "no push button showed a caption that the desk's screens give one";
    ASSERT_TRUE(close_the_desk()) << "it would not end; " << history();
    ASSERT_TRUE(orders_whole());
    EXPECT_TRUE(desk_files_kept());
    std::cout << events << " keys and clicks; the user closed the desk " << restarts
              << " times; the viewer was up after " << viewer_events << " of them, a dialog after " << dialog_events
              << "; " << errands_begun << " of " << errands << " errands began at rest, " << previews
              << " invoices previewed, " << steps_in_vain << " steps without effect, " << captioned_buttons.size()
              << " push buttons watched for their captions; windows seen:";
    for (const std::string& title : windows_seen) std::cout << " \"" << title << '"';
    std::cout << "\nSteps by kind:";
    for (const auto& [kind, count] : tally) std::cout << "\n  " << kind << ": " << count;
    for (const auto& [way, input] : unrest) std::cout << "\nAn errand could not begin: " << way << "; " << input;
    for (const auto& [step, input] : vain) std::cout << "\nA step showed no effect, of " << step << "; " << input;
    std::cout << "\nThe database at the end: " << last_check;
}

INSTANTIATE_TEST_SUITE_P(OnEveryStore, Soak, ::testing::Values("Kdb", "Sqlite", "Postgres"),
                         [](const auto& store) { return store.param; });

// The soak's own looks, on windows of the test's own.

constexpr UINT_PTR hold_ends = 1;
constexpr UINT_PTR child_goes = 2;
constexpr UINT moment_ms = 100;
constexpr int row_height = 20;  // a line ends each row
constexpr int column_width = 80;

struct Looked {
    HWND child = nullptr;
};
Looked looked;

// Lets the frame be shown again a moment after the timer is set, and takes its child away a moment after that.
LRESULT CALLBACK held_frame_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_TIMER && wparam == hold_ends) {
        KillTimer(window, hold_ends);
        SendMessageA(window, WM_SETREDRAW, TRUE, 0);
        SetTimer(window, child_goes, moment_ms, nullptr);
        return 0;
    }
    if (message == WM_TIMER && wparam == child_goes) {
        KillTimer(window, child_goes);
        DestroyWindow(looked.child);
        return 0;
    }
    return DefWindowProcA(window, message, wparam, lparam);
}

// Draws rows as a grid does: a heading and rows of text, a line under each, lines between the columns.
LRESULT CALLBACK rows_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message != WM_PAINT) return DefWindowProcA(window, message, wparam, lparam);
    PAINTSTRUCT painting;
    const HDC dc = BeginPaint(window, &painting);
    RECT area{};
    GetClientRect(window, &area);
    FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    const HGDIOBJ font = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    for (LONG top = 0; top < area.bottom; top += row_height) {
        RECT text{column_width / 8, top, column_width, top + row_height - 1};
        DrawTextA(dc, top == 0 ? "No." : "Row", -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        const RECT line{0, top + row_height - 1, area.right, top + row_height};
        FillRect(dc, &line, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
    for (LONG left = column_width; left < area.right; left += column_width) {
        const RECT line{left, 0, left + 1, area.bottom};
        FillRect(dc, &line, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    }
    SelectObject(dc, font);
    EndPaint(window, &painting);
    return 0;
}

HWND window_of(const char* class_name, WNDPROC procedure, DWORD style, RECT place, HWND parent = nullptr) {
    const WNDCLASSA description{.lpfnWndProc = procedure,
                                .hInstance = GetModuleHandleA(nullptr),
                                .hCursor = LoadCursor(nullptr, IDC_ARROW),
                                .lpszClassName = class_name};
    RegisterClassA(&description);
    return CreateWindowExA(0, class_name, class_name, style | WS_VISIBLE, place.left, place.top,
                           place.right - place.left, place.bottom - place.top, parent, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

// While a frame is held from the display, its child reads as hidden, which is not its going: the wait goes on until
// the frame shows again, and ends once the child has gone.
TEST(SoakLooks, AHeldFrameShowsNoEffectUntilItIsShownAgain) {
    const HWND frame = window_of("SoakHeldFrame", held_frame_procedure, WS_OVERLAPPEDWINDOW, {100, 100, 500, 400});
    ASSERT_TRUE(frame);
    looked.child = CreateWindowExA(0, "STATIC", "child", WS_CHILD | WS_VISIBLE, 10, 10, 100, 30, frame, nullptr,
                                   GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(looked.child);
    ASSERT_TRUE(painted(frame));
    SendMessageA(frame, WM_SETREDRAW, FALSE, 0);
    ASSERT_TRUE(held_from_display(frame));
    ASSERT_FALSE(IsWindowVisible(looked.child)) << "a held frame's child reads as shown";

    SetTimer(frame, hold_ends, moment_ms, nullptr);
    const StepWait wait =
        wait_for_effect([&] { return held_from_display(frame); },
                        [] { return !IsWindow(looked.child) || !IsWindowVisible(looked.child); }, [] { return false; });
    EXPECT_TRUE(wait.over && wait.shown);
    EXPECT_TRUE(wait.held && wait.seemed_shown);
    EXPECT_FALSE(IsWindow(looked.child)) << "the hold was taken for the child's going";
    DestroyWindow(frame);
}

// Rows that show under another window, whose picture looks like rows too, are not among those a click reaches; they
// are counted apart.
TEST(SoakLooks, RowsUnderAnotherWindowAreNotClicked) {
    constexpr int rows = 9;
    constexpr int rows_covered = 2;
    constexpr RECT place{100, 100, 100 + 4 * column_width, 100 + (rows + 1) * row_height};
    const HWND grid = window_of("SoakRows", rows_procedure, WS_POPUP, place);
    // Over the heading and the first rows, with the line under them.
    const HWND cover = window_of("SoakRows", rows_procedure, WS_POPUP,
                                 {place.left, place.top, place.right, place.top + (rows_covered + 1) * row_height});
    ASSERT_TRUE(grid && cover);
    SetWindowPos(cover, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ASSERT_TRUE(painted(grid));
    ASSERT_TRUE(painted(cover));

    const GridRows shown(grid);
    int hidden = 0;
    const std::vector<int> reached = shown.rows_with_text(hidden);
    EXPECT_EQ(shown.count(), rows);
    EXPECT_EQ(hidden, rows_covered);
    std::vector<int> below(rows - rows_covered);
    std::iota(below.begin(), below.end(), rows_covered);
    EXPECT_EQ(reached, below);
    DestroyWindow(cover);
    DestroyWindow(grid);
}

// The random clicks choose among the windows that show: one wholly behind another is none of them, and one that shows
// beside the window in front is.
TEST(SoakLooks, AWindowWhollyBehindAnotherIsNotChosenForAClick) {
    constexpr RECT place{100, 100, 300, 300};
    const HWND behind = window_of("SoakChosen", rows_procedure, WS_POPUP, place);
    const HWND front = window_of("SoakChosen", rows_procedure, WS_POPUP, {90, 90, 310, 310});
    ASSERT_TRUE(behind && front);
    SetWindowPos(front, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    ASSERT_TRUE(lies_in_front_of(front, behind));
    const auto chosen = [&] {
        return windows_a_user_sees([&](HWND window) { return window == behind || window == front; });
    };
    EXPECT_EQ(chosen(), std::vector{front});
    // Shaped to its upper part, the window in front leaves the lower part of the one behind in sight.
    SetWindowRgn(front, CreateRectRgn(0, 0, 220, 100), TRUE);
    EXPECT_EQ(chosen().size(), 2U);
    DestroyWindow(front);
    DestroyWindow(behind);
}

// A box's button that a user has moved past the display's edge, with the box, is pressed by its key: the click there
// would reach nothing. A menu open over the box, as its own system menu drops over its buttons, is left with Esc
// first: a click on a greyed entry of it keeps it open. Where the click reaches the button, it is clicked. Before, the
// soak clicked where the button lay, and a box under its system menu, or a file box of the viewer's that the random
// input had moved past the edge, stayed through every answer.
TEST(SoakLooks, AButtonOutOfAClicksReachIsPressedByItsKey) {
    enum class Place { on_the_display, past_the_edge, under_its_menu };
    struct Case {
        Place place;
        const char* button;
        int answer;
        const char* pressed;  // how its history tells it
    };
    for (const Case& row : {Case{Place::on_the_display, "Cancel", IDCANCEL, "clicked"},
                            Case{Place::past_the_edge, "Cancel", IDCANCEL, "pressed by its key"},
                            Case{Place::under_its_menu, "OK", IDOK, "after Esc out of a menu, clicked"}}) {
        SCOPED_TRACE(row.pressed);
        // The thread owns what it writes: where its box never closes, it outlives the row.
        const auto answered_with = std::make_shared<std::atomic<int>>(0);
        std::atomic<int>& answer = *answered_with;
        std::thread asking(
            [answered_with] { *answered_with = MessageBoxA(nullptr, "Go on?", "SoakBox", MB_OKCANCEL); });
        // However the row ends, its box goes, a menu over it left first, and its thread ends.
        const ScopeExit box_gone([&] {
            if (answer == 0) {
                press_key(VK_ESCAPE);
                press_key(VK_ESCAPE);
            }
            (void)wait_until([&] {
                if (const HWND box = FindWindowA("#32770", "SoakBox")) PostMessageA(box, WM_COMMAND, IDCANCEL, 0);
                return answer != 0;
            });
            if (answer != 0) {
                asking.join();
            } else {
                asking.detach();
            }
        });
        HWND box = nullptr;
        // Keys reach the box only once it is in front, which it comes to after it shows.
        ASSERT_TRUE(wait_until([&] { return (box = FindWindowA("#32770", "SoakBox")) && IsWindowVisible(box); }));
        ASSERT_TRUE(wait_until([&] { return GetForegroundWindow() == box; })) << "the box does not come to the front";
        const HWND button = child_with_text(box, row.button);
        ASSERT_TRUE(button);
        const DWORD thread = GetWindowThreadProcessId(box, nullptr);
        if (row.place == Place::past_the_edge) {
            // The box's caption stays in sight at the display's bottom right corner, its buttons below the edge.
            RECT place{};
            GetWindowRect(box, &place);
            SetWindowPos(box, nullptr, GetSystemMetrics(SM_CXSCREEN) - (place.right - place.left) / 2,
                         GetSystemMetrics(SM_CYSCREEN) - GetSystemMetrics(SM_CYCAPTION), 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER);
        } else if (row.place == Place::under_its_menu) {
            // Sent as input, Alt can be let go by Wine before the Space comes, which then presses the OK.
            press_on_keyboard(VK_SPACE, {VK_MENU});
            ASSERT_TRUE(wait_until([&] { return thread_in_a_menu(thread) && !what_a_click_reaches(button).empty(); }))
                << "the box's menu does not lie over its " << row.button << ": "
                << (thread_in_a_menu(thread) ? "a menu is open" : "no menu is open") << ", the box "
                << (answer == 0 ? "unanswered" : "answered " + std::to_string(answer)) << ", a click reaches "
                << what_a_click_reaches(button);
        }
        const std::string pressed = press_button(button);
        const bool answered = wait_until([&] { return answer != 0; });
        EXPECT_TRUE(answered) << "the box stayed after it was " << pressed;
        EXPECT_EQ(answer, row.answer);
        EXPECT_TRUE(pressed.starts_with(row.pressed)) << pressed;
    }
}

}  // namespace
}  // namespace kov::test

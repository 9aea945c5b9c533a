// The display hook: how the screen manager tells a presentation interface that something visible changes.
// Each notice is a constant that carries the type of its data, so sender and receiver cannot disagree.
// A notice's data is only valid during the call. Changes of field data are announced BEFORE they are made.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace kov {

struct box_rec;
struct element_rec;
struct field_rec;
struct label_rec;
struct object_rec;
struct prop_request_rec;
struct px_form_rec;
struct screen_font_rec;
struct screen_rec;

// Requests that the sending area defines.
struct FileDialogRequest;
struct MenuNotice;
struct MessageRequest;

// Null while no presentation interface runs; the screen manager then paints the character display itself.
using DisplayHook = int (*)(unsigned code, int argument, void* data);
inline DisplayHook display_hook = nullptr;

template <typename Data = void>
struct Notice {
    unsigned code;
};

// Answers what the hook answers, and 0 without a hook.
template <typename Data>
int send_notice(Notice<Data> notice, int argument = 0, std::type_identity_t<Data>* data = nullptr) {
    if (!display_hook) return 0;
    return display_hook(notice.code, argument, const_cast<std::remove_const_t<Data>*>(data));
}

// The same with a record, which may be a temporary: send_notice(PX_EV_FIELD_TEXT, 0, {.element = &element}).
template <typename Data>
requires(!std::is_void_v<Data>) int send_notice(Notice<Data> notice, int argument, std::type_identity_t<Data>& data) {
    return send_notice(notice, argument, &data);
}

// ---- Keys and input

inline constexpr Notice<> PX_EV_KEY{0x100};       // argument: the key just read; answers the key to process
inline constexpr Notice<> PX_EV_RUN_SKIP{0x101};  // non-zero: the interface moved the focus itself
inline constexpr Notice<element_rec> PX_EV_MOUSE_TARGET{0x102};  // the pressed element, or null
// Argument: the field number of the clicked element; data: its field's first element. 0 refuses the click.
inline constexpr Notice<element_rec> PX_EV_MOUSE_SAME_TARGET{0x103};
inline constexpr Notice<> PX_EV_WAKE{0x104};
// Argument: the screen handle of a window that only shows progress. Keys typed from now on, and those waiting, are for
// the windows behind it, but for its own Esc and Enter; they wait until the same handle is released.
inline constexpr Notice<> PX_EV_HOLD_TYPE_AHEAD{0x105};
inline constexpr Notice<> PX_EV_RELEASE_TYPE_AHEAD{0x106};

// ---- Run-time services

inline constexpr Notice<> PX_EV_QUIT{0x200};
inline constexpr Notice<> PX_EV_FLUSH{0x201};
inline constexpr Notice<const char> PX_EV_SET_UNITS{0x203};
inline constexpr Notice<> PX_EV_FORWARD_C1A{0x204};  // argument: help-mode cursor on or off
inline constexpr Notice<> PX_EV_KEY_TABLES{0x206};
inline constexpr Notice<int> PX_EV_FORWARD_10{0x207};  // reads the tooltip style; 0 without a tooltip control
inline constexpr Notice<> PX_EV_FORWARD_11{0x208};     // argument: the new tooltip style

// A property that the application's frame window keeps: its title, its fonts, its help file.
struct FrameProperty {
    int property = 0;
    std::string text;
    bool answered = false;
};
inline constexpr Notice<FrameProperty> PX_EV_HELP_TEXT{0x209};  // argument: 1 sets, 0 reads

// ---- Forms

// A screen with the part of it that was visible before a change, in cells.
struct ScreenArea {
    screen_rec* screen = nullptr;
    int first_line = 0;
    int first_column = 0;
    int last_line = 0;
    int last_column = 0;
};

// With argument 0 the screen was resized; with argument 1 its window is asked to take the size of the two measure
// texts, of which an empty one changes nothing.
struct FormSizeChange {
    screen_rec* screen = nullptr;
    int old_lines = 0;
    int old_columns = 0;
    int new_lines = 0;
    int new_columns = 0;
    std::string_view width;
    std::string_view height;
};

// Where a screen's window stands, in pixels.
struct WindowViewport {
    screen_rec* screen = nullptr;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int scroll_x = 0;
    int scroll_y = 0;
};

struct FormCells {
    screen_rec* screen = nullptr;
    int columns = 0;
    int lines = 0;
};

struct FormPositionText {
    screen_rec* screen = nullptr;
    std::string text;
};

// Arguments of PX_EV_FORWARD_321, and its answers to `window_state_query`.
inline constexpr int window_state_query = -1;
inline constexpr int window_state_normal = 0;
inline constexpr int window_state_minimised = 1;
inline constexpr int window_state_maximised = 2;

// The argument of PX_EV_FORM_POS_TEXT that asks for the column; any other asks for the line.
inline constexpr int form_position_column = 0xC0F;

inline constexpr Notice<screen_rec> PX_EV_FORM_OPEN{0x300};
inline constexpr Notice<screen_rec> PX_EV_FORM_CLOSE{0x301};  // argument: the screen is kept, so hold its window
inline constexpr Notice<const ScreenArea> PX_EV_FORM_GEOMETRY{0x302};
inline constexpr Notice<screen_rec> PX_EV_FORM_HAS_WINDOW{0x303};
inline constexpr Notice<screen_rec> PX_EV_FORM_COLORS{0x304};
inline constexpr Notice<const FormSizeChange> PX_EV_FORM_SIZE{0x305};
inline constexpr Notice<WindowViewport> PX_EV_VIEWPORT_GET{0x306};
inline constexpr Notice<const WindowViewport> PX_EV_VIEWPORT_SET{0x307};
inline constexpr Notice<> PX_EV_FREE{0x308};  // data: a block from sm_fmalloc
inline constexpr Notice<px_form_rec> PX_EV_FORM_LAYOUT{0x309};
inline constexpr Notice<px_form_rec> PX_EV_FORM_REPOSITION{0x30A};
inline constexpr Notice<screen_rec> PX_EV_FORM_HIDE{0x30B};
inline constexpr Notice<screen_rec> PX_EV_FORM_SHOW{0x30C};
inline constexpr Notice<screen_rec> PX_EV_FORM_TITLE{0x30D};
inline constexpr Notice<screen_rec> PX_EV_SETTING{0x30E};        // argument: the presentation setting
inline constexpr Notice<FormCells> PX_EV_FORM_MIN_CELLS{0x30F};  // raises the cells to what the contents need
inline constexpr Notice<> PX_EV_SUPPRESS_NEXT{0x310};            // argument 0: the next form is never stacked
inline constexpr Notice<screen_rec> PX_EV_FORM_STYLE{0x311};
inline constexpr Notice<screen_rec> PX_EV_FORM_WINDOW_KIND{0x312};  // its 3-D look changed
inline constexpr Notice<> PX_EV_CENTRE_NEXT{0x313};                 // a window is about to open at the cursor
inline constexpr Notice<screen_rec> PX_EV_FORM_LOADING{0x314};      // argument: 1 suspends drawing, 0 resumes
inline constexpr Notice<> PX_EV_CARET_RESET{0x315};                 // the window order changed
inline constexpr Notice<screen_rec> PX_EV_FORM_CENTRE{0x316};
inline constexpr Notice<screen_rec> PX_EV_FORM_HAS_WINDOW_2{0x317};
inline constexpr Notice<FormPositionText> PX_EV_FORM_POS_TEXT{0x318};
inline constexpr Notice<screen_rec> PX_EV_FORWARD_321{0x319};  // argument: a window state
// The screen's objects were replaced: its scrolling area fits what they reach, smaller or larger.
inline constexpr Notice<screen_rec> PX_EV_FORM_FIT_CONTENTS{0x31A};

// ---- Status line

// Asks for an object's position and size as text; positions that are negative come from its settings.
struct ObjectPositionText {
    object_rec* object = nullptr;
    std::string text;
    double column = -1;
    double line = -1;
    double end_column = -1;
    double end_line = -1;
};

inline constexpr Notice<> PX_EV_STATUS_TEXT{0x400};  // argument: the status line's new-text flag
inline constexpr Notice<> PX_EV_STATUS_FLUSH{0x401};
inline constexpr Notice<ObjectPositionText> PX_EV_STATUS_POSITION{0x402};
inline constexpr Notice<> PX_EV_FORWARD_902{0x403};  // the status bar's layout changed

// ---- Menus and toolbars

inline constexpr Notice<const MenuNotice> PX_EV_MENU_PROPERTY{0x502};  // argument: the property
inline constexpr Notice<const MenuNotice> PX_EV_MENU_INSTALL{0x503};   // argument: the scope
inline constexpr Notice<const MenuNotice> PX_EV_MENU_RECORD{0x504};    // the bar in force changed
inline constexpr Notice<const MenuNotice> PX_EV_MENU_REMOVE{0x505};
inline constexpr Notice<const MenuNotice> PX_EV_MENU_ITEM_REMOVE{0x506};    // argument: where from
inline constexpr Notice<const MenuNotice> PX_EV_MENU_ITEM_PROPERTY{0x507};  // argument: the property
inline constexpr Notice<const MenuNotice> PX_EV_MENU_DELETE{0x508};
inline constexpr Notice<const MenuNotice> PX_EV_MENU_ITEM_ADD{0x509};  // argument: where to
inline constexpr Notice<> PX_EV_MENU_POPUP{0x50A};
inline constexpr Notice<const MenuNotice> PX_EV_MENU_NODE_FREE{0x50B};
inline constexpr Notice<> PX_EV_TOOLBARS{0x50C};                     // argument: toolbars on
inline constexpr Notice<> PX_EV_OPTION_85{0x50D};                    // argument: tooltips on
inline constexpr Notice<prop_request_rec> PX_EV_TOOLBAR_GET{0x50E};  // argument: the property
inline constexpr Notice<prop_request_rec> PX_EV_TOOLBAR_SET{0x50F};

struct TooltipDelay {
    int property = 0;  // which of the delays
    int milliseconds = 0;
};
inline constexpr Notice<TooltipDelay> PX_EV_FORWARD_813{0x510};  // argument: 1 sets, 0 reads

// ---- Message dialog and file dialogs

inline constexpr Notice<const MessageRequest> PX_EV_MSG_SHOW{0x600};
inline constexpr Notice<> PX_EV_MSG_CLOSE{0x601};
inline constexpr Notice<> PX_EV_FORWARD_A03{0x602};  // non-zero: every wrapped line ends with a line break
inline constexpr Notice<FileDialogRequest> PX_EV_MSGLINE_FORWARD_C02{0x900};  // file dialog; argument: its flags
inline constexpr Notice<FileDialogRequest> PX_EV_MSGLINE_FORWARD_C1B{0x901};  // folder dialog

// ---- Fields

// The characters `from` to `to` of an element are about to change; -1 in either means all of them.
struct TextChange {
    element_rec* element = nullptr;
    int from = -1;
    int to = -1;
};

struct StateChange {
    element_rec* element = nullptr;
    int occurrence = 0;  // 0: the one the element shows
    bool was_set = false;
};

// Arguments of PX_EV_FIELD_ATTR.
inline constexpr int default_state_change = 21;
inline constexpr int active_state_change = 24;
inline constexpr int selection_change = 25;

struct ElementValue {
    element_rec* element = nullptr;
    int value = 0;
};

struct AttributeChange {
    element_rec* element = nullptr;
    int old_attribute = 0;
    bool occurrence_only = false;  // the occurrence's own colour changes, not the field's
};

// The characters from `start` up to `end` of a word-wrapped field were replaced by `inserted` others.
struct WrapTextChange {
    element_rec* element = nullptr;
    int start = 0;
    int end = 0;
    int inserted = 0;
};

// Asks where an occurrence's window stands, in grid units.
struct OccurrenceRect {
    element_rec* element = nullptr;
    double start_column = 0;
    double start_line = 0;
    double end_column = 0;
    double end_line = 0;
};

// Argument: the occurrence when it is not on the screen, else 0.
inline constexpr Notice<const TextChange> PX_EV_FIELD_TEXT{0x700};
inline constexpr Notice<> PX_EV_SCROLL_BATCH{0x701};          // 1 before and 0 after a scroll
inline constexpr Notice<element_rec> PX_EV_OCC_COUNT{0x702};  // argument: the new count of occurrences
inline constexpr Notice<const StateChange> PX_EV_FIELD_ATTR{0x703};
// Argument: how many occurrences are inserted, or deleted when negative; data: the array, and where.
inline constexpr Notice<const ElementValue> PX_EV_OCC_INSERT{0x704};
inline constexpr Notice<> PX_EV_SCROLL_BATCH_2{0x705};  // 1 before and 0 after an insertion, deletion or count change
inline constexpr Notice<const ElementValue> PX_EV_FIELD_OFFSET{0x706};           // the new shift offset
inline constexpr Notice<const ElementValue> PX_EV_FIELD_TOP{0x707};              // the new first shown occurrence
inline constexpr Notice<const AttributeChange> PX_EV_FIELD_DISPLAY_ATTR{0x708};  // argument: the occurrence, or 0
inline constexpr Notice<element_rec> PX_EV_FIELD_STATE{0x709};                   // its default mark or inactive state
inline constexpr Notice<element_rec> PX_EV_OPTMENU_OPEN{0x70A};       // 1 opens, 0 closes; non-zero: a native list
inline constexpr Notice<element_rec> PX_EV_OPTMENU_SELECT{0x70B};     // argument: the choice, from 1
inline constexpr Notice<element_rec> PX_EV_FIELD_TEXT_OFFSET{0x70C};  // its mnemonic changed
inline constexpr Notice<element_rec> PX_EV_FIELD_REFRESH{0x70D};
inline constexpr Notice<const WrapTextChange> PX_EV_FIELD_WRAP_TEXT{0x70E};
inline constexpr Notice<OccurrenceRect> PX_EV_OCC_RECT{0x70F};   // argument: the onscreen occurrence, from 1
inline constexpr Notice<element_rec> PX_EV_FIELD_MARK{0x710};    // its option list ended
inline constexpr Notice<screen_rec> PX_EV_FIELDS_SORTED{0x711};  // non-zero: the interface ordered the fields

// ---- Caret and text editing

struct CaretCell {
    int line = 0;
    int column = 0;
};

inline constexpr Notice<> PX_EV_CARET_SHOW{0x800};
inline constexpr Notice<> PX_EV_CARET_MODE{0x801};                 // argument: insert mode
inline constexpr Notice<const CaretCell> PX_EV_CARET_MOVE{0x802};  // the data may be null

// Answers of PX_EV_EDIT_DELETE; 0 means that nothing was selected.
inline constexpr int selection_deleted = 1;
inline constexpr int selection_took_key = 2;
// The key typed, which the field refuses where it would replace the selection: the selection stays, and the field's
// check has said why, or has not.
inline constexpr int selection_kept_refusing_key = 3;
inline constexpr int selection_kept_explaining_key = 4;

inline constexpr Notice<element_rec> PX_EV_EDIT_DELETE{0xA00};    // argument: the key that was typed
inline constexpr Notice<int> PX_EV_EDIT_SELECTION_LENGTH{0xA01};  // argument: field number; data receives the start
inline constexpr Notice<element_rec> PX_EV_EDIT_CLEAR_SELECTION{0xA02};
inline constexpr Notice<element_rec> PX_EV_EDIT_SELECT_KEY{0xA03};  // argument: the key; non-zero: consumed
inline constexpr Notice<element_rec> PX_EV_EDIT_KEY{0xA04};         // the same in word-wrapped fields
inline constexpr Notice<const ScreenArea> PX_EV_SHOW_AREA{0xB00};

// The edit commands work on the current field.
inline constexpr Notice<> PX_EV_EDITCMD_CUT{0x1000};
inline constexpr Notice<> PX_EV_EDITCMD_COPY{0x1001};
inline constexpr Notice<> PX_EV_EDITCMD_PASTE{0x1002};
inline constexpr Notice<> PX_EV_EDITCMD_DELETE{0x1003};
inline constexpr Notice<> PX_EV_EDITCMD_SELECT_ALL{0x1004};
inline constexpr Notice<> PX_EV_EDITCMD_CLEAR{0x1005};

// ---- Settings

inline constexpr Notice<object_rec> PX_EV_OBJECT_SETTING{0xC09};  // argument: the presentation setting
inline constexpr Notice<screen_rec> PX_EV_SCREEN_SAVING{0xC0A};
inline constexpr Notice<> PX_EV_HELP_MODE{0xC0D};
inline constexpr Notice<> PX_EV_FORWARD_C11{0xC19};  // lists fonts; the data is the window system's

// ---- Arrays

inline constexpr Notice<field_rec> PX_EV_ARRAY_CREATE{0xD00};
inline constexpr Notice<field_rec> PX_EV_ARRAY_DESTROY{0xD01};  // argument 1: create it again
inline constexpr Notice<field_rec> PX_EV_ARRAY_RELAYOUT{0xD02};
inline constexpr Notice<field_rec> PX_EV_ARRAY_GEOMETRY{0xD03};
inline constexpr Notice<field_rec> PX_EV_ARRAY_LENGTH{0xD04};  // argument: the old length
inline constexpr Notice<field_rec> PX_EV_ARRAY_RECREATE{0xD05};
inline constexpr Notice<field_rec> PX_EV_ARRAY_FIT_ROWS{0xD06};  // answers how many of `argument` rows fit
inline constexpr Notice<field_rec> PX_EV_ARRAY_FIT_COLUMNS{0xD07};
inline constexpr Notice<field_rec> PX_EV_ARRAY_PROPERTY{0xD08};    // argument: its horizontal scroll bar is on
inline constexpr Notice<field_rec> PX_EV_ARRAY_PROPERTY_2{0xD09};  // argument: its vertical scroll bar is on
inline constexpr Notice<field_rec> PX_EV_ARRAY_HIDDEN{0xD0A};      // argument: it was hidden before
inline constexpr Notice<field_rec> PX_EV_ARRAY_DATA{0xD0B};        // argument: it is right-justified now
inline constexpr Notice<field_rec> PX_EV_ARRAY_REFRESH{0xD0C};     // its column title changed

// ---- Labels

inline constexpr Notice<label_rec> PX_EV_LABEL_CREATE{0xE00};
inline constexpr Notice<label_rec> PX_EV_LABEL_DESTROY{0xE01};  // argument 1: create it again
inline constexpr Notice<label_rec> PX_EV_LABEL_COLORS{0xE02};
inline constexpr Notice<label_rec> PX_EV_LABEL_SIZE{0xE03};
inline constexpr Notice<label_rec> PX_EV_LABEL_TEXT{0xE04};
inline constexpr Notice<label_rec> PX_EV_LABEL_MOVE{0xE05};

// ---- Boxes, lines, grids, charts and tab controls

inline constexpr Notice<box_rec> PX_EV_WIDGET_CREATE{0xF00};
inline constexpr Notice<box_rec> PX_EV_WIDGET_DESTROY{0xF01};   // argument 1: create it and its members again
inline constexpr Notice<box_rec> PX_EV_WIDGET_CONTENTS{0xF02};  // its colours
inline constexpr Notice<object_rec> PX_EV_WIDGET_MOVE{0xF03};   // a box, or a field, moved
inline constexpr Notice<box_rec> PX_EV_WIDGET_RESIZE{0xF04};
inline constexpr Notice<box_rec> PX_EV_WIDGET_STYLE{0xF05};
inline constexpr Notice<box_rec> PX_EV_WIDGET_TITLE{0xF06};
inline constexpr Notice<box_rec> PX_EV_WIDGET_TITLE_PLACE{0xF07};
inline constexpr Notice<box_rec> PX_EV_WIDGET_TITLE_LOOK{0xF08};
inline constexpr Notice<box_rec> PX_EV_WIDGET_STATE{0xF09};  // hidden or shown
inline constexpr Notice<box_rec> PX_EV_CHART_DATA{0xF0A};
inline constexpr Notice<box_rec> PX_EV_CHART_REDRAW{0xF0B};
inline constexpr Notice<object_rec> PX_EV_CHARTS_DIRTY{0xF0C};  // every chart of the object's screen
inline constexpr Notice<> PX_EV_GRID_ROW_HEIGHT{0xF0D};         // argument: the default height, or -1 to read it

// The argument of PX_EV_FORWARD_1000.
enum TabRequest : int {
    tab_request_insert = 0,
    tab_request_delete = 1,
    tab_request_select = 2,
    tab_request_refresh = 3,
    tab_request_index_at_cursor = 4,
    tab_request_card_state = 5,
    tab_request_geometry = 6,
    tab_request_raise_widget = 7,
};

struct TabChange {
    box_rec* control = nullptr;
    field_rec* card = nullptr;
    int index = 0;                 // among the shown tabs
    object_rec* widget = nullptr;  // for tab_request_raise_widget
};
inline constexpr Notice<const TabChange> PX_EV_FORWARD_1000{0x1500};

// ---- Pointer, viewer and object geometry

inline constexpr Notice<> PX_EV_BUSY_CURSOR{0x1100};  // argument: the mode, or -1 to ask; answers the old one

// The data of these belongs to the window system.
inline constexpr Notice<> PX_EV_FORWARD_C0D{0x1200};
inline constexpr Notice<screen_font_rec> PX_EV_FORWARD_C12{0x1201};  // completes the font; argument: map aliases
inline constexpr Notice<> PX_EV_FORWARD_C13{0x1202};
inline constexpr Notice<> PX_EV_FORWARD_C14{0x1203};
inline constexpr Notice<> PX_EV_FORWARD_C16{0x1204};
inline constexpr Notice<> PX_EV_FORWARD_C17{0x1205};  // answers the kind of window system
inline constexpr Notice<> PX_EV_IS_GOTO_FIELD{0x1206};
inline constexpr Notice<> PX_EV_FORWARD_C{0x1207};
inline constexpr Notice<> PX_EV_FORWARD_C19{0x1208};
inline constexpr Notice<void*> PX_EV_FRAME_WINDOW{0x1209};
inline constexpr Notice<> PX_EV_FORWARD_F00{0x1400};

// In pixels; the right and bottom edges belong to the object.
struct ObjectBounds {
    object_rec* object = nullptr;
    bool all_occurrences = true;
    bool valid = false;
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

struct ObjectMove {
    object_rec* object = nullptr;
    int x = 0;
    int y = 0;
};

// A new size in pixels for an object, announced before it is made; `set` says which of the two apply.
struct ObjectResize {
    object_rec* object = nullptr;
    int width = 0;
    int height = 0;
    bool set_width = false;
    bool set_height = false;
};

// Announced around the user's rearranging of a grid's columns, or of a split screen's panes.
inline constexpr Notice<screen_rec> PX_EV_GRID_COLUMNS_CHANGING{0xC16};  // argument 1: on a hidden screen
inline constexpr Notice<> PX_EV_GRID_COLUMNS_CHANGED{0xC17};             // argument: rearranged_by_user
inline constexpr int rearranged_by_user = 4;
inline constexpr Notice<const ObjectResize> PX_EV_OBJECT_RESIZE{0xC1E};

inline constexpr Notice<ObjectBounds> PX_EV_OBJECT_BOUNDS{0x1401};
inline constexpr Notice<const ObjectMove> PX_EV_OBJECT_MOVE{0x1402};

}  // namespace kov

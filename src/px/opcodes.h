// Everything that the presentation interface asks of the window system. Positions are in pixels of the form's
// contents, whatever its scroll position, unless said otherwise. "A" is the opcode's integer argument.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "px/dispatch.h"
#include "px/geometry.h"
#include "px/settings/units.h"
#include "runtime/display_hook.h"
#include "runtime/flags.h"

namespace kov {

struct FontListing;
struct KeyEntry;
struct menu_instance_rec;
struct menu_item_rec;
struct px_array_rec;
struct px_field_box_rec;
struct px_field_rec;
struct px_label_rec;
struct px_splitter_rec;
struct px_widget_rec;
struct StatusRequest;
struct WindowSystemOptions;

// ---- Start-up and settings

struct ProgramArguments {
    int* count = nullptr;
    char*** vector = nullptr;
};

enum class AliasKind { colors = 0, fonts = 1, dde = 2 };

// One listing of aliases, from PX_OP_ALIAS_BEGIN to PX_OP_ALIAS_END.
struct AliasListing {
    WindowDataSlot wdata;  // the window system's cursor
    std::string name;      // filled by each PX_OP_ALIAS_NEXT that answers 0
    std::string value;
};

inline constexpr int base_color_count = 16;
using BaseColorTexts = std::array<std::string, base_color_count>;
using BasicColors = std::array<std::array<int, 3>, base_color_count>;  // red, green and blue, in sixteen bits

inline constexpr Opcode<ProgramArguments> PX_OP_INIT{0x0};
inline constexpr Opcode<> PX_OP_QUIT{0x1};
inline constexpr Opcode<> PX_OP_MOUSE_START{0x2};
inline constexpr Opcode<> PX_OP_MOUSE_STOP{0x3};
inline constexpr Opcode<AliasListing> PX_OP_ALIAS_BEGIN{0x4};  // A: an AliasKind, here and in the next three
inline constexpr Opcode<AliasListing> PX_OP_ALIAS_NEXT{0x5};
inline constexpr Opcode<AliasListing> PX_OP_ALIAS_FREE{0x6};
inline constexpr Opcode<AliasListing> PX_OP_ALIAS_END{0x7};
inline constexpr Opcode<BaseColorTexts> PX_OP_BASE_COLORS{0x8};
inline constexpr Opcode<> PX_OP_APP_FONT{0x9};
inline constexpr Opcode<WindowSystemOptions> PX_OP_INI_OPTIONS{0xa};
inline constexpr Opcode<PixelSize> PX_OP_FONT_CELL{0xb};
inline constexpr Opcode<BasicColors> PX_OP_BASIC_COLORS{0xc};
// These fill in a key table's rows, in any order, and answer their number.
inline constexpr Opcode<std::vector<KeyEntry>> PX_OP_KEY_TABLE{0xd};
inline constexpr Opcode<std::vector<KeyEntry>> PX_OP_KEY_TABLE_WORDWRAP{0xe};
inline constexpr Opcode<std::vector<KeyEntry>> PX_OP_KEY_TABLE_OPTION_MENU{0xf};
inline constexpr Opcode<int> PX_OP_TOOLTIP_OPTION{0x10};
inline constexpr Opcode<> PX_OP_TOOLTIP_STYLE{0x11};
inline constexpr Opcode<FrameProperty> PX_OP_FRAME_PROPERTY{0x12};  // A: 0 reads, anything else sets

// ---- Messages and the timer

inline constexpr Opcode<> PX_OP_PROCESS_MESSAGES{0x100};  // A: wait for one. Answers whether any was processed
inline constexpr Opcode<> PX_OP_TIMER{0x101};             // A: tenths of a second, or 0 to stop it
inline constexpr Opcode<> PX_OP_TIMER_PENDING{0x102};
inline constexpr Opcode<> PX_OP_HOLD_TYPE_AHEAD{0x103};     // A: the screen handle of a window that only shows progress
inline constexpr Opcode<> PX_OP_RELEASE_TYPE_AHEAD{0x104};  // A: the same, once it has gone
// As PROCESS_MESSAGES without waiting, while the keys typed wait for what reads keys next
inline constexpr Opcode<> PX_OP_PROCESS_MESSAGES_LEAVING_KEYS{0x105};

// ---- Selection and clipboard

enum class SelectionFlag : unsigned {
    all_occurrences = 0x1,  // the window shows every occurrence
    exists = 0x2,
    from_caret = 0x4,
    within_occurrence = 0x8,
    raw_offsets = 0x10,
    word_wrapped = 0x20,
};

struct TextPosition {
    int line = 0;  // the occurrence, from 0
    int character = 0;
    auto operator<=>(const TextPosition&) const = default;
};

struct SelectionRequest {
    Flags<SelectionFlag> flags;
    px_field_rec* field = nullptr;
    TextPosition start;
    TextPosition end;
    int raw_start = 0;  // offsets in the whole text of a word-wrapped field
    int raw_end = 0;
    // Filled for a paste or a drop.
    std::optional<std::string> text;
    std::string separators;  // the characters that end a line of it
};

inline constexpr Opcode<SelectionRequest> PX_OP_CLIP_GET{0x200};
inline constexpr Opcode<SelectionRequest> PX_OP_CLIP_FREE{0x201};
inline constexpr Opcode<SelectionRequest> PX_OP_CLIP_PUT{0x202};
inline constexpr int px_clipboard_refused = 1;  // what PX_OP_CLIP_PUT answers when the clipboard did not take it
inline constexpr Opcode<SelectionRequest> PX_OP_SEL_GET{0x203};  // answers 1 when something is selected
inline constexpr Opcode<SelectionRequest> PX_OP_SEL_SET{0x204};
inline constexpr Opcode<SelectionRequest> PX_OP_SEL_CLEAR{0x205};
inline constexpr Opcode<SelectionRequest> PX_OP_SEL_ALL{0x206};
inline constexpr Opcode<SelectionRequest> PX_OP_DROP_GET{0x209};
inline constexpr Opcode<SelectionRequest> PX_OP_DROP_FREE{0x20a};

// ---- Form windows

// The place or the size of a record's window: filled by the opcodes that read it.
template <typename Record>
struct PointRequest {
    Record* record = nullptr;
    PixelPoint point;
};
template <typename Record>
struct SizeRequest {
    Record* record = nullptr;
    PixelSize size;
};

using FormPoint = PointRequest<px_form_rec>;
using FormSize = SizeRequest<px_form_rec>;

inline constexpr Opcode<px_form_rec> PX_OP_FORM_CREATE{0x300};
inline constexpr Opcode<px_form_rec> PX_OP_FORM_DESTROY{0x301};   // A: the handle that its screen had
inline constexpr Opcode<px_form_rec> PX_OP_FORM_ACTIVATE{0x302};  // the form may be null
inline constexpr Opcode<px_form_rec> PX_OP_FORM_SHOW{0x303};
inline constexpr Opcode<px_form_rec> PX_OP_FORM_HIDE{0x304};
inline constexpr Opcode<px_form_rec> PX_OP_FORM_REFUSE_HOLD{0x305};  // 0: a closed form may keep its window
inline constexpr Opcode<px_form_rec> PX_OP_FORM_HAS_WINDOW{0x306};
inline constexpr Opcode<FormPoint> PX_OP_FORM_GET_POS{0x307};  // A: 1 the outer corner, 0 the client origin
inline constexpr Opcode<FormSize> PX_OP_FORM_FONT_CELL{0x308};
inline constexpr Opcode<FormSize> PX_OP_FORM_GET_OUTER_SIZE{0x309};
inline constexpr Opcode<FormSize> PX_OP_FORM_GET_SIZE{0x30a};  // of the contents
// The client area with the room of whatever scroll bars it shows; A: px_client_shown for what shows of the contents,
// without that room.
inline constexpr Opcode<FormSize> PX_OP_FORM_GET_CLIENT_SIZE{0x30b};
inline constexpr int px_client_shown = 1;
inline constexpr Opcode<FormPoint> PX_OP_FORM_GET_SCROLL{0x30c};  // the negated scroll position
inline constexpr Opcode<PixelRect> PX_OP_FORM_AREA{0x30d};        // A: 1 the display, 0 the frame's client area
inline constexpr Opcode<PixelPoint> PX_OP_FORM_ORIGIN_ZERO{0x30e};
inline constexpr Opcode<FormPoint> PX_OP_FORM_MOVE{0x30f};
inline constexpr Opcode<FormPoint> PX_OP_FORM_SCROLL_TO{0x310};  // the scroll position, not negated
inline constexpr Opcode<px_form_rec> PX_OP_FORM_SUSPEND_DRAWING{0x311};
inline constexpr Opcode<px_form_rec> PX_OP_FORM_COLORS{0x312};
inline constexpr Opcode<px_form_rec> PX_OP_FORM_TITLE{0x313};
inline constexpr Opcode<px_form_rec> PX_OP_FORM_STYLE{0x314};
inline constexpr Opcode<px_form_rec> PX_OP_FORM_CURSOR{0x315};
inline constexpr Opcode<px_form_rec> PX_OP_FORM_FONT{0x316};
inline constexpr Opcode<px_form_rec> PX_OP_FORM_CONTENTS_SETTLED{0x317};  // A: 0 before they move, 1 after
inline constexpr Opcode<FormSize> PX_OP_FORM_SET_SIZE{0x318};             // of the contents
inline constexpr Opcode<FormSize> PX_OP_FORM_RESIZE{0x319};               // the client area; A: the flags below
// Of PX_OP_FORM_RESIZE's argument: the user (or the application) sizes the window, not the interface; the size is one
// read back from the window, which holds the room of whatever scroll bars it shows, so none is added to it.
inline constexpr int px_resize_by_user = 1;
inline constexpr int px_resize_with_bars = 2;
inline constexpr Opcode<px_form_rec> PX_OP_FORM_SCROLLBARS{0x31a};
inline constexpr Opcode<px_form_rec> PX_OP_FORM_ICON{0x31b};
inline constexpr Opcode<> PX_OP_FORM_SUPPORTED{0x31c};
inline constexpr Opcode<px_form_rec> PX_OP_FORM_3D{0x31d};
inline constexpr Opcode<px_form_rec> PX_OP_FORM_WALLPAPER{0x31e};
inline constexpr Opcode<screen_rec> PX_OP_FORM_ORDER_WIDGETS{0x31f};
inline constexpr Opcode<px_form_rec> PX_OP_FORM_DETACH{0x320};
inline constexpr Opcode<screen_rec> PX_OP_FORM_SHOW_STATE{0x321};  // A: a window state of the display hook
inline constexpr Opcode<screen_rec> PX_OP_FORM_LOOK_CHANGED{0x8001};

// ---- Field windows. A window that shows all occurrences holds `px_field_occ_in_use` of them.

using FieldPoint = PointRequest<px_field_rec>;
using FieldSize = SizeRequest<px_field_rec>;

// `text` is the whole occurrence, of which the characters `first` to `last` changed.
struct FieldText {
    px_field_rec* field = nullptr;
    std::string_view text;
    int first = 0;
    int last = 0;
    int occurrence = 0;  // from 1
};

struct FieldOccurrenceText {
    px_field_rec* field = nullptr;
    int occurrence = 0;  // from 1
    std::string_view text;
};

struct FieldRange {
    px_field_rec* field = nullptr;
    int top = 0;  // from 0
    int count = 0;
};

struct FieldCells {
    px_field_rec* field = nullptr;
    int rows = 0;
    int columns = 0;
    PixelSize size;  // the answer
};

struct FieldResize {
    px_field_rec* field = nullptr;
    int length = 0;
    PixelSize size;  // as stored with the array; 0 where nothing is
};

// The characters from `start` up to `end` of a word-wrapped text give way to `text`.
struct TextReplacement {
    px_field_rec* field = nullptr;
    std::string_view text;
    int start = 0;
    int end = 0;
};

struct ListSelection {
    px_field_rec* field = nullptr;
    std::vector<int> occurrences;  // from 1
    int anchor = 0;                // the occurrence that was pressed, or 0
};

// The argument of PX_OP_FIELD_SET_TEXT that asks for the whole contents to be read again.
inline constexpr int resend_everything = -1;

inline constexpr Opcode<px_field_rec> PX_OP_FIELD_OPEN{0x400};   // A: the widget kind
inline constexpr Opcode<px_field_rec> PX_OP_FIELD_CLOSE{0x401};  // A: the form is closing
inline constexpr Opcode<px_field_rec> PX_OP_FIELD_CREATE{0x402};
inline constexpr Opcode<px_field_rec> PX_OP_FIELD_FREE{0x403};
inline constexpr Opcode<px_array_rec> PX_OP_ARRAY_CREATE{0x404};
inline constexpr Opcode<px_array_rec> PX_OP_ARRAY_FREE{0x405};
inline constexpr Opcode<const FieldOccurrenceText> PX_OP_FIELD_INSERT_OCC{0x406};  // A: 1, or minus how many go
inline constexpr Opcode<FieldCells> PX_OP_FIELD_DEFAULT_SIZE{0x407};               // A: the widget kind
inline constexpr Opcode<FieldSize> PX_OP_FIELD_GET_SIZE{0x408};
inline constexpr Opcode<FieldPoint> PX_OP_FIELD_GET_POS{0x409};  // A: from the corner of the form's frame
inline constexpr Opcode<FieldRange> PX_OP_FIELD_VISIBLE_RANGE{0x40a};
inline constexpr Opcode<px_field_rec> PX_OP_FIELD_METRIC{0x40c};  // A: the widget kind. Answers the row height
inline constexpr Opcode<FieldPoint> PX_OP_FIELD_MOVE{0x40d};
inline constexpr Opcode<const FieldText> PX_OP_FIELD_SET_TEXT{0x40e};            // A: the widget kind
inline constexpr Opcode<const FieldOccurrenceText> PX_OP_FIELD_SET_MARK{0x40f};  // A: selected
inline constexpr Opcode<px_field_rec> PX_OP_FIELD_UPDATE_BATCH{0x410};           // A: 1 begins, 0 ends
inline constexpr Opcode<px_field_rec> PX_OP_FIELD_SCROLL_TO{0x411};              // A: the top occurrence, from 0
inline constexpr Opcode<px_field_rec> PX_OP_FIELD_HPOS{0x412};                   // A: the first column
inline constexpr Opcode<px_field_rec> PX_OP_FIELD_REFRESH{0x413};                // A: an occurrence, or 0
inline constexpr Opcode<const FieldResize> PX_OP_FIELD_RESIZE{0x414};
inline constexpr Opcode<px_field_rec> PX_OP_FIELD_UPDATE{0x415};  // A: the new length
inline constexpr Opcode<px_field_rec> PX_OP_FIELD_RESERVED_416{0x416};
inline constexpr Opcode<px_field_rec> PX_OP_FIELD_RESERVED_417{0x417};
inline constexpr Opcode<px_field_rec> PX_OP_FIELD_SHOW{0x418};  // A: hidden
inline constexpr Opcode<px_field_rec> PX_OP_FIELD_SHOW_IF_ALLOWED{0x419};
inline constexpr Opcode<px_field_rec> PX_OP_COMBO_DROP_DOWN{0x41a};  // A: 1 opens, 0 closes
inline constexpr Opcode<px_field_rec> PX_OP_COMBO_SELECT{0x41b};     // A: the choice, from 0
inline constexpr Opcode<> PX_OP_FIELD_RESERVED_41C{0x41c};           // non-zero: scroll bars change in place
inline constexpr Opcode<px_field_rec> PX_OP_FIELD_SET_LABEL{0x41d};  // A: the mnemonic's offset
inline constexpr Opcode<px_field_rec> PX_OP_FIELD_ALIGN{0x41e};      // A: right-aligned
inline constexpr Opcode<px_field_rec> PX_OP_FIELD_UPDATE2{0x41f};
inline constexpr Opcode<> PX_OP_FIELD_KIND_IS_4{0x420};
inline constexpr Opcode<px_field_rec> PX_OP_FIELD_INSERT_BATCH{0x421};  // A: 1 begins, 0 ends
inline constexpr Opcode<px_field_rec> PX_OP_GRID_TITLE{0x422};
inline constexpr Opcode<ListSelection> PX_OP_LIST_GET_SELECTION{0x423};  // A: 0 reads, 1 releases
inline constexpr Opcode<const TextReplacement> PX_OP_FIELD_REPLACE_TEXT{0x424};
inline constexpr Opcode<px_field_rec> PX_OP_FIELD_KEEP_SCROLL{0x425};  // answered through px_occ_set_scroll

// ---- Labels

using LabelPoint = PointRequest<px_label_rec>;
using LabelSize = SizeRequest<px_label_rec>;

inline constexpr Opcode<px_label_rec> PX_OP_LABEL_CREATE{0x500};
inline constexpr Opcode<px_label_rec> PX_OP_LABEL_DESTROY{0x501};  // A: the form is closing
inline constexpr Opcode<px_label_rec> PX_OP_LABEL_CREATE_RECORD{0x502};
inline constexpr Opcode<px_label_rec> PX_OP_LABEL_FREE{0x503};
inline constexpr Opcode<LabelSize> PX_OP_LABEL_GET_SIZE{0x504};
inline constexpr Opcode<LabelPoint> PX_OP_LABEL_GET_POS{0x505};
inline constexpr Opcode<LabelPoint> PX_OP_LABEL_MOVE{0x506};
inline constexpr Opcode<px_label_rec> PX_OP_LABEL_REFRESH{0x507};

// ---- Boxes, lines, grids, charts, tab controls, and the boxes round fields

struct LineThickness {
    px_widget_rec* widget = nullptr;
    int thickness = 1;
};

struct WidgetGeometry {
    px_widget_rec* widget = nullptr;
    PixelRect rect;
    // Only filled by PX_OP_WIDGET_GET_RECT.
    PixelSize leading_margins;   // left and top, inside the rectangle
    PixelSize trailing_margins;  // right and bottom
    int grid_row_height = 0;
};

struct FieldBoxRect {
    px_field_rec* field = nullptr;
    PixelRect rect;
};

inline constexpr Opcode<px_widget_rec> PX_OP_WIDGET_CREATE{0x600};  // A: the graph type, here and in the next
inline constexpr Opcode<px_widget_rec> PX_OP_WIDGET_OPEN{0x601};
inline constexpr Opcode<px_widget_rec> PX_OP_WIDGET_CLOSE{0x602};  // A: the form is closing
inline constexpr Opcode<px_widget_rec> PX_OP_WIDGET_FREE{0x603};
inline constexpr Opcode<LineThickness> PX_OP_LINE_THICKNESS{0x604};
inline constexpr Opcode<WidgetGeometry> PX_OP_WIDGET_SET_RECT{0x605};  // A: the graph type
inline constexpr Opcode<px_widget_rec> PX_OP_WIDGET_REFRESH{0x606};
inline constexpr Opcode<WidgetGeometry> PX_OP_WIDGET_GET_RECT{0x607};
inline constexpr Opcode<screen_rec> PX_OP_SCREEN_CHARTS_DIRTY{0x608};
inline constexpr Opcode<px_field_box_rec> PX_OP_FIELD_BOX_CREATE{0x700};
inline constexpr Opcode<px_field_box_rec> PX_OP_FIELD_BOX_FREE{0x701};
inline constexpr Opcode<FieldSize> PX_OP_GRAPH_SIZE{0x702};
inline constexpr Opcode<FieldPoint> PX_OP_FIELD_BOX_PLACE{0x703};
inline constexpr Opcode<const FieldBoxRect> PX_OP_GRAPH_UPDATE{0x704};

// ---- Menus and toolbars

struct px_menu_request_rec {
    const menu_item_rec* item = nullptr;
    menu_instance_rec* instance = nullptr;  // the bar, pop-up or submenu to be built; null for other items
    int index = 0;                          // among the menu's visible items, or the toolbar's tools
    int property = 0;                       // the MNI_ property that changed
    void* handle = nullptr;                 // the native menu or the toolbar
    px_form_rec* owner = nullptr;           // null for the application's bar
};

inline constexpr Opcode<menu_instance_rec> PX_OP_MENU_POPUP{0x800};        // A: it must be filled (px_menu_popup_fill)
inline constexpr Opcode<px_menu_request_rec> PX_OP_TOOLBAR_CREATE{0x801};  // answered through px_menu_toolbar_fill
inline constexpr Opcode<> PX_OP_TOOLBAR_DESTROY{0x802};                    // the data is the toolbar
inline constexpr Opcode<const px_menu_request_rec> PX_OP_TOOLBAR_SHOW{0x803};  // without a handle: hide
inline constexpr Opcode<const px_menu_request_rec> PX_OP_TOOL_CREATE{0x804};
inline constexpr Opcode<const px_menu_request_rec> PX_OP_TOOL_DELETE{0x805};
inline constexpr Opcode<const px_menu_request_rec> PX_OP_TOOL_CHANGE{0x806};
inline constexpr Opcode<> PX_OP_TOOLBAR_SYNC{0x807};
inline constexpr Opcode<const px_menu_request_rec> PX_OP_MENU_ITEM_DELETE{0x808};
inline constexpr Opcode<> PX_OP_MENU_REDRAW{0x809};
inline constexpr Opcode<> PX_OP_MENU_DESTROY{0x80b};  // the data is the menu; A: forget it as well
inline constexpr Opcode<const px_menu_request_rec> PX_OP_MENU_CREATE{0x80c};  // an entry; without a handle, a bar
inline constexpr Opcode<const px_menu_request_rec> PX_OP_MENU_TITLE{0x80d};
inline constexpr Opcode<const px_menu_request_rec> PX_OP_MENU_INSTALL{0x80e};  // without a handle: no bar
inline constexpr Opcode<const px_menu_request_rec> PX_OP_MENU_ITEM_CHANGE{0x80f};
inline constexpr Opcode<> PX_OP_TOOLTIPS_ON{0x810};
inline constexpr Opcode<prop_request_rec> PX_OP_TOOLBAR_GET_INFO{0x811};  // A: the property
inline constexpr Opcode<prop_request_rec> PX_OP_TOOLBAR_SET_INFO{0x812};
inline constexpr Opcode<TooltipDelay> PX_OP_TOOLTIP_DELAY{0x813};

// ---- Status line, message box and caret

struct StatusText {
    px_form_rec* form = nullptr;  // null for the application's status line
    const StatusRequest* request = nullptr;
};

// The argument of PX_OP_MESSAGE_BOX.
enum class MessageKind {
    plain = 1,
    error = 2,
    information = 3,
    warning = 4,
    question = 5,
    timed = 6,
    parenthesised = 9
};

enum class CaretFlag : unsigned {
    all_occurrences = 0x3,
    mouse_held = 0x4,  // the text position stays where the mouse put it
    show_requested = 0x8,
    shown = 0x10,
    mode_requested = 0x20,
    insert_mode = 0x40,
};

struct CaretRequest {
    Flags<CaretFlag> flags;
    px_field_rec* field = nullptr;
    int occurrence = 0;  // from 1; 0 in a window of one occurrence
    int column = 0;
    int wrap_offset = 0;
};

struct FieldRect {
    px_field_rec* field = nullptr;
    PixelRect rect;
};

inline constexpr Opcode<const StatusText> PX_OP_STATUS_TEXT{0x900};
inline constexpr Opcode<px_form_rec> PX_OP_STATUS_UPDATE{0x901};  // the form may be null
inline constexpr Opcode<> PX_OP_STATUS_LAYOUT{0x902};
inline constexpr Opcode<const MessageRequest> PX_OP_MESSAGE_BOX{0xa00};  // the answer is queued as a key
inline constexpr Opcode<> PX_OP_MESSAGE_CLOSE{0xa01};
inline constexpr Opcode<> PX_OP_STACKED_DIALOG_QUERY{0xa02};
inline constexpr Opcode<> PX_OP_MSG_RESERVED_A03{0xa03};
inline constexpr Opcode<FieldRect> PX_OP_CARET_PLACE{0xb00};  // reads the caret's rectangle
inline constexpr Opcode<> PX_OP_CARET_SHOW{0xb01};
inline constexpr Opcode<> PX_OP_CARET_HIDE{0xb02};
inline constexpr Opcode<const CaretRequest> PX_OP_CARET_MOVE{0xb03};  // A: the widget kind

// ---- Services

// Characters are measured in the font of the array or the label.
struct UnitConversion {
    px_form_rec* form = nullptr;
    px_array_rec* array = nullptr;
    px_label_rec* label = nullptr;
    Measure measure;
    int pixels = 0;  // the answer
};

struct HelpRequest {
    std::string directory;
    std::string book;
    std::string topic;
};

using HelpFunction = int (*)(const char* topic);

// How many characters a size holds. One of the records is set; what does not apply is left alone.
struct CharacterFit {
    px_field_rec* field = nullptr;
    px_label_rec* label = nullptr;
    px_widget_rec* widget = nullptr;
    PixelSize size;
    int columns = 0;
    int rows = 0;
};

// The line of a word-wrapped text that holds an offset.
struct LineInfo {
    element_rec* element = nullptr;
    int offset = 0;
    int line_start = 0;
    int line_end = 0;
};

struct LineMove {
    element_rec* element = nullptr;
    int offset = 0;
    int lines = 0;
    int new_offset = 0;  // the answer
};

// The natural size of the text of a field or, without one, a label. A dimension that is not 0 is kept.
// The argument says which of the two is measured.
enum class ExtentOf : int { field = 2, label = 8 };
struct TextExtent {
    px_field_rec* field = nullptr;
    px_label_rec* label = nullptr;
    PixelSize size;
};

inline constexpr Opcode<const char> PX_OP_RUN_PROGRAM{0xc00};  // A: hidden. Answers the exit code
inline constexpr Opcode<> PX_OP_BEEP{0xc01};
inline constexpr Opcode<FileDialogRequest> PX_OP_FILE_DIALOG{0xc02};
inline constexpr Opcode<> PX_OP_HELP_INIT{0xc03};  // A: a PlatformRequest that the interface does not serve
inline constexpr Opcode<> PX_OP_TERMINAL_CONTROL{0xc04};
inline constexpr Opcode<UnitConversion> PX_OP_UNITS_TO_PIXELS{0xc05};  // A: the Axis
inline constexpr Opcode<> PX_OP_BUSY_CURSOR{0xc06};
inline constexpr Opcode<px_field_rec> PX_OP_WIDGET_DEFAULT_LOOK{0xc07};  // A: it is the default button
inline constexpr Opcode<px_field_rec> PX_OP_CONTROL_ENABLE{0xc08};
inline constexpr Opcode<PixelPoint> PX_OP_CLIENT_ORIGIN{0xc09};
inline constexpr Opcode<object_rec> PX_OP_TOOLTIP_ADD{0xc0a};
inline constexpr Opcode<const char> PX_OP_COLOR_TEXT_VALID{0xc0b};
inline constexpr Opcode<const HelpRequest> PX_OP_HELP{0xc0c};
inline constexpr Opcode<> PX_OP_VIEWER_PREPARE{0xc0d};
inline constexpr Opcode<HelpFunction> PX_OP_HELP_HOOK_ROW{0xc0e};
inline constexpr Opcode<CharacterFit> PX_OP_SIZE_TO_CHARS{0xc10};
inline constexpr Opcode<FontListing> PX_OP_FONT_ENUMERATE{0xc11};
inline constexpr Opcode<screen_font_rec> PX_OP_FONT_NORMALISE{0xc12};  // A: map aliases
inline constexpr Opcode<LineInfo> PX_OP_TEXT_LINE_INFO{0xc13};
inline constexpr Opcode<LineMove> PX_OP_TEXT_MOVE_LINES{0xc14};  // A: 1 moves the top line, 0 the caret
inline constexpr Opcode<TextExtent> PX_OP_TEXT_EXTENT{0xc15};
inline constexpr Opcode<> PX_OP_VIEWER_FINISH{0xc16};
inline constexpr Opcode<> PX_OP_WINDOW_SYSTEM{0xc17};
inline constexpr Opcode<px_form_rec> PX_OP_FLUSH{0xc18};
inline constexpr Opcode<> PX_OP_CHART_EXPORT{0xc19};
inline constexpr Opcode<> PX_OP_HELP_CURSOR{0xc1a};
inline constexpr Opcode<FileDialogRequest> PX_OP_FOLDER_DIALOG{0xc1b};
inline constexpr Opcode<void*> PX_OP_FRAME_WINDOW{0xc1c};
inline constexpr Opcode<> PX_OP_HELP_MODE{0x8006};

// ---- Grids, charts, tabs and splitters

struct GridRows {
    px_widget_rec* grid = nullptr;
    int first = 0;  // from 1
};

inline constexpr Opcode<const GridRows> PX_OP_GRID_ROWS{0xd00};      // A: how many come or, negative, go
inline constexpr Opcode<px_widget_rec> PX_OP_GRID_SCROLL_TO{0xd01};  // A: the top row, from 0
inline constexpr Opcode<screen_rec> PX_OP_GRID_START_EDIT{0xd02};
inline constexpr Opcode<FieldRect> PX_OP_GRID_CELL_RECT{0xd03};   // of the current cell of the member's grid
inline constexpr Opcode<px_widget_rec> PX_OP_CHART_PAINT{0xe00};  // A: 1 renders it, 0 copies the last picture
inline constexpr Opcode<> PX_OP_CHART_AVAILABLE{0xe01};
inline constexpr Opcode<px_widget_rec> PX_OP_CHART_PREPARE{0xe02};
inline constexpr Opcode<> PX_OP_GRAPH_COLORS{0xf00};
inline constexpr Opcode<const TabChange> PX_OP_TAB_DECK{0x1000};  // A: a TabRequest
inline constexpr Opcode<px_splitter_rec> PX_OP_SPLITTER_CREATE{0x1100};
inline constexpr Opcode<px_splitter_rec> PX_OP_SPLITTER_DESTROY{0x1101};  // A: the form is closing
inline constexpr Opcode<px_splitter_rec> PX_OP_SPLITTER_CREATE_EXT{0x1102};
inline constexpr Opcode<px_splitter_rec> PX_OP_SPLITTER_DESTROY_EXT{0x1103};
inline constexpr Opcode<object_rec> PX_OP_SPLITTER_GET_PANE{0x1106};
inline constexpr Opcode<px_form_rec> PX_OP_SPLITTER_RECALC{0x1107};
inline constexpr Opcode<px_splitter_rec> PX_OP_SPLITTER_GET_SIZES{0x1108};
inline constexpr Opcode<px_splitter_rec> PX_OP_SPLITTER_SET_SIZES{0x1109};

inline constexpr Opcode<std::string> PX_OP_INTRO_PICTURE{0xc010};

}  // namespace kov

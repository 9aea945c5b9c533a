/* kovgrid.dll: the window class "KOVGRID", a table of cells, and the functions that drive it.

   Rows are numbered 0 to the row count and columns 0 to the column count; row 0 and column 0 are labels by default.
   The grid knows nothing of its host's data: it asks through the host callback, and tells of what happens through
   messages to its own window, which a host sees by subclassing it. Requests for cells outside the grid, and for windows
   that are no grid, are ignored. Whatever changes cells, counts or the current cell first closes the in-cell editor
   without keeping its text. */
#pragma once

#include <windows.h>

#include <kov/api.h>

#ifdef KOV_BUILDING_GRID
#define KOVGRID_API KOV_EXTERN_C __declspec(dllexport)
#else
#define KOVGRID_API KOV_EXTERN_C __declspec(dllimport)
#endif

#define KG_CLASS_NAME "KOVGRID"

enum kg_limit { KG_MAX_COLUMNS = 256, KG_MAX_ROWS = 0x7FFFFF, KG_MAX_SELECTIONS = 2049 };

enum kg_style {
    KG_RESIZE_ROWS = 0x1,
    KG_RESIZE_COLUMNS = 0x2, /* and move them */
    KG_EDIT_ROW_LABELS = 0x4,
    KG_EDIT_COLUMN_LABELS = 0x8,
    KG_EDIT = 0x10,
    KG_GRID_LINES = 0x20,
    KG_SHOW_SELECTION = 0x40,
    KG_SELECT_ALL = 0x80,
    KG_SELECT_CELLS = 0x100,
    KG_SELECT_ROWS = 0x200,
    KG_SELECT_COLUMNS = 0x400,
    KG_SELECT_BY_DRAG = 0x800,
    KG_SELECT_BY_SHIFT = 0x1000,
    KG_SELECT_BY_CTRL = 0x2000,
    KG_HORIZONTAL_BAR = 0x4000,
    KG_VERTICAL_BAR = 0x8000,
    KG_FIT_ROWS = 0x10000,
    KG_FREE_THUMB = 0x80000, /* the vertical thumb does not snap to rows */
    KG_ROW_NUMBERS = 0x100000,
    KG_ROW_LETTERS = 0x200000,
    KG_COLUMN_NUMBERS = 0x400000,
    KG_COLUMN_LETTERS = 0x800000,
    KG_ROW_BUTTONS = 0x1000000,
    KG_COLUMN_BUTTONS = 0x2000000,
    KG_NO_ROWS = 0x4000000, /* set by the grid: one row is laid out, but the row count is 0 */
    KG_RIGHT_TO_LEFT = 0x8000000,
    KG_LABEL_SIZES_GIVEN = 0x10000000 /* only in kg_create_rec */
};

enum kg_style_ex { KG_EX_HORIZONTAL_LINES = 0x1, KG_EX_VERTICAL_LINES = 0x2, KG_EX_LINES_INSIDE = 0x4 };

/* ---- The host callback. A host answers 0 to a code that it does not know. */

typedef LRESULT (*kg_host_callback)(void* host_data, int code, WPARAM wparam, LPARAM lparam);

/* How a cell is named in an lparam. */
#define KG_PACK_CELL(row, column) ((LPARAM)(row)*256 + (column))
#define KG_PACKED_ROW(lparam) ((int)((lparam) / 256))
#define KG_PACKED_COLUMN(lparam) ((int)((lparam) % 256))

enum kg_host_code {
    KG_HOST_RIGHT_CLICK_OUTSIDE = 1180,
    KG_HOST_CELL_TEXT = 1325,       /* lparam: packed cell. Answers its display text, or 0 */
    KG_HOST_PAINT = 1326,           /* wparam: kg_paint_rec*, lparam: the grid. The host calls `paint` */
    KG_HOST_CELL_DISPLAY = 1327,    /* wparam: HDC or 0, lparam: packed cell. Answers kg_cell_display_rec* or 0 */
    KG_HOST_DRAG_OUTSIDE = 1332,    /* non-zero: columns, fixed ones too, may be dragged out of the grid */
    KG_HOST_CREATE_EDITOR = 1335,   /* wparam: the grid, lparam: kg_edit_place_rec*. Answers the editor's window */
    KG_HOST_COLUMNS_MOVABLE = 1336, /* non-zero: columns may be resized and moved */
    KG_HOST_RIGHT_TO_LEFT_OPTIONS = 1339, /* answers ETO_ options; the first non-zero answer is kept */
    KG_HOST_SORT_ARROW_UP = 1340,         /* lparam: the column */
    KG_HOST_SORT_ARROW_HIDDEN = 1341,     /* lparam: the column */
    KG_HOST_SET_CURSOR = 1342,
    KG_HOST_KEEP_SCROLL = 1343,   /* non-zero: an editor in the same column as the last is not scrolled into view */
    KG_HOST_CELL_CONTENTS = 1344, /* as KG_HOST_CELL_DISPLAY; lparam: kg_cell_text_rec*, whose text the host fills */
    KG_HOST_FILL_EDITOR = 1345,   /* wparam: the editor, lparam: its initial text */
    KG_HOST_DRAW_TEXT = 1346      /* wparam: HDC, lparam: kg_text_line_rec* */
};

/* ---- What the grid sends or posts to its own window. */

enum kg_message {
    KGM_START_EDIT = 1124,     /* lparam: kg_cell_text_rec* */
    KGM_STORE_TEXT = 1125,     /* lparam: kg_cell_text_rec* */
    KGM_EDITOR_CLOSING = 1126, /* row, column */
    KGM_FIRST_QUERY = 1134,    /* up to KGM_LAST_QUERY: never sent, and answered with 1 */
    KGM_LAST_QUERY = 1136,
    KGM_MAY_RESIZE_COLUMN = 1164, /* column */
    KGM_COLUMN_RESIZED = 1165,    /* column, width */
    KGM_MAY_RESIZE_ROW = 1166,    /* row */
    KGM_ROW_RESIZED = 1167,       /* row, height */
    /* wparam: 0, or outside the grid the column plus 1. lparam: the column (low word) and the one that it was dropped
       on; with KG_HOST_DRAG_OUTSIDE and outside the grid, x and y instead. */
    KGM_COLUMN_DROPPED = 1168,
    KGM_CURRENT_CELL_CHANGED = 1174, /* posted */
    KGM_SELECTION_CHANGED = 1175,    /* posted */
    /* Posted. wparam: see the KG_MOUSE_ macros; lparam: the row. */
    KGM_BUTTON_DOWN = 1176,
    KGM_DOUBLE_CLICK = 1177,
    KGM_MOUSE_MOVE = 1178,
    KGM_BUTTON_UP = 1179,
    KGM_CHOOSE_CURSOR = 1184, /* a kg_hit */
    KGM_PAST_LEFT = 1194,
    KGM_PAST_RIGHT = 1195,
    KGM_PAST_TOP = 1196,
    KGM_PAST_BOTTOM = 1197,
    KGM_EDITOR_KEY_DOWN = 1204, /* posted: virtual key, kg_modifier bits */
    KGM_EDITOR_KEY_UP = 1205,
    KGM_EDITOR_CHARACTER = 1206,
    KGM_SCROLLED = 1216,          /* posted */
    KGM_EDITOR_LOST_FOCUS = 1217, /* posted to the editor */
    KGM_PAINTED = 1328,
    KGM_BEFORE_SCROLL = 1329, /* with the scroll or wheel message's parameters */
    KGM_AFTER_SCROLL = 1330,
    KGM_PLAIN_SELECTION = 1331,     /* non-zero: no frame, and the current cell is inverted with the rest */
    KGM_TRACKING_LOST_FOCUS = 1334, /* the host may cancel by sending WM_LBUTTONUP with -1, -1 */
    KGM_SHOW_RESIZE_LINE = 1337     /* non-zero: a column's new edge is drawn while it is dragged */
};

#define KG_MOUSE_COLUMN(wparam) ((int)((wparam) >> 24))
#define KG_MOUSE_POSITION(wparam) ((int)((wparam) >> 16 & 0xFF))
#define KG_MOUSE_KEYS(wparam) ((int)((wparam)&0xFFFF))

enum kg_modifier { KG_SHIFT = 1, KG_CTRL = 2, KG_ALT = 4 };
enum kg_hit { KG_HIT_NONE, KG_HIT_CELL, KG_HIT_ROW_EDGE, KG_HIT_COLUMN_EDGE, KG_HIT_COLUMN_LABEL };

/* ---- Records */

#define KG_DEFAULT_MARGIN 0xFFFF

/* The creation parameter of CreateWindowEx. */
typedef struct kg_create_rec {
    kg_host_callback host_callback;
    void* host_data;
    DWORD style_flags;
    DWORD style_flags_ex;
    int columns;
    int rows;
    int label_width; /* these two with KG_LABEL_SIZES_GIVEN */
    int label_height;
    int reserved[2];
    int vertical_margin;
} kg_create_rec;

/* Both corners are included. A selection that begins in column 0 is of whole rows, in row 0 of whole columns. */
typedef struct kg_cell_range {
    int left, top, right, bottom;
} kg_cell_range;

typedef struct kg_cell_point {
    int column, row;
} kg_cell_point;

#define KG_ALIGN_LEFT 0x0u
#define KG_ALIGN_CENTER 0x1u
#define KG_ALIGN_RIGHT 0x2u
#define KG_ALIGN_MASK 0x3u
#define KG_ATTR_MULTILINE 0x10u
#define KG_ATTR_STANDARD 0x80u /* marks the default attributes */
#define KG_ATTR_WORD_WRAP 0x200u
#define KG_ATTR_SHRINK_ROW 0x400u /* while the cell is edited */
#define KG_ATTR_GROW_ROW 0x800u
#define KG_ATTR_FROM_TOP 0x1000u
#define KG_ATTR_TEXT_LIMIT 0x8000u
#define KG_ATTR_AUTO_TAB 0x10000000u /* at the text limit */
#define KG_ATTR_NO_CLIP 0x20000000u
#define KG_ATTR_JOINED 0x40000000u
#define KG_ATTR_RIGHT_TO_LEFT 0x80000000u

/* The look of a cell. The grid copies what it is given; in what it hands out, the pointers stay its own. */
typedef struct kg_attr_rec {
    DWORD flags;
    COLORREF text_color;
    COLORREF background_color;
    const char* face_name;
    int size; /* tenths of a point */
    int bold;
    int italic;
    int strike_out;
    int underline;
    HFONT font; /* the caller's own, in place of the five above */
    WORD text_limit;
    const kg_cell_range* join;
    int margin;
} kg_attr_rec;

/* Which parts of an attribute to modify. Any part of the font drops the caller's own font. */
enum kg_attr_part {
    KG_PART_FLAGS = 0x1,
    KG_PART_BACKGROUND = 0x2,
    KG_PART_TEXT_COLOR = 0x4,
    KG_PART_FACE = 0x8,
    KG_PART_SIZE = 0x10,
    KG_PART_BOLD = 0x20,
    KG_PART_ITALIC = 0x40,
    KG_PART_UNDERLINE = 0x80,
    KG_PART_STRIKE_OUT = 0x100,
    KG_PART_FONT = 0x200,
    KG_PART_TEXT_LIMIT = 0x400,
    KG_PART_JOIN = 0x800
};

enum kg_check_box { KG_CHECK_BOX = 0x1, KG_CHECKED = 0x2, KG_NO_BOX_IN_ROW_0 = 0x4 };

/* The host's say in a cell's look. Colours, brush and frame do not apply in row 0 and column 0. */
typedef struct kg_cell_display_rec {
    COLORREF text_color;
    COLORREF background_color;
    HFONT font;        /* null: the attribute's */
    HBRUSH brush;      /* null: the window colour */
    HBRUSH host_brush; /* not read by the grid */
    BOOL delete_brush; /* the grid deletes `brush` after use */
    BOOL dotted_frame;
    DWORD check_box;
} kg_cell_display_rec;

typedef struct kg_cell_text_rec {
    int row, column;
    const char* text;
} kg_cell_text_rec;

typedef struct kg_edit_place_rec {
    int x, y, width, height;
    int row, column;
} kg_edit_place_rec;

/* The arguments of ExtTextOut. The text is not terminated. */
typedef struct kg_text_line_rec {
    int x, y;
    UINT options;
    RECT clip;
    const char* text;
    int length;
} kg_text_line_rec;

typedef struct kg_paint_rec {
    PAINTSTRUCT request;
    int (*paint)(void* unused, HDC dc, const RECT* clip, HWND grid);
} kg_paint_rec;

enum kg_print_flag {
    KG_PRINT_WHITE_CELLS = 0x1,
    KG_PRINT_BLACK_TEXT = 0x2,
    KG_PRINT_FLAT_BUTTONS = 0x4,
    KG_PRINT_LABELS_AS_DATA = 0x8,
    KG_PRINT_NO_LINES = 0x10,
    KG_PRINT_NO_FRAME = 0x40,
    KG_PRINT_NO_OUTSIDE = 0x80
};

typedef struct kg_print_job_rec {
    HWND grid;
    HDC dc;
    DWORD flags;
    RECT area;
    RECT page_rect;
    int scroll_x, scroll_y;
    int page_number;
    int first_row, first_column;
    int last_row, last_column;
} kg_print_job_rec;

enum kg_draw_mode { KG_DRAW_NO_WRAP = 0x1, KG_DRAW_PAST_BOTTOM = 0x2, KG_DRAW_MEASURE_ONLY = 0x4 };

KOVGRID_API LRESULT CALLBACK KGTBLWindowProc(HWND grid, UINT message, WPARAM wparam, LPARAM lparam);

/* Copies the `parts` (kg_attr_part), and of the flags those in `flag_mask`. */
KOVGRID_API void KGTBLModifyAttrStruct(kg_attr_rec* target, const kg_attr_rec* source, int parts, DWORD flag_mask);
/* The buffer needs 12 bytes. */
KOVGRID_API char* KGTBLIndexAsNumber(int index, char* buffer);
/* 1 is "A" and 27 "AA". Writes at the buffer's end and answers the first letter's address. */
KOVGRID_API char* KGTBLIndexAsAlpha(int index, char* buffer, int size);

/* ---- Counts and sizes. Growing the row count gives the last row the default height again. */

KOVGRID_API void KGTBLSetRows(HWND grid, int count);
KOVGRID_API void KGTBLSetColumns(HWND grid, int count);
KOVGRID_API void KGTBLSetSize(HWND grid, int columns, int rows);
KOVGRID_API int KGTBLGetRows(HWND grid);
/* -1 for a window that is no grid. */
KOVGRID_API int KGTBLGetColumns(HWND grid);
KOVGRID_API void KGTBLSetDefaultRowHeight(HWND grid, int height);
KOVGRID_API void KGTBLSetDefaultColumnWidth(HWND grid, int width);
KOVGRID_API int KGTBLGetDefaultRowHeight(HWND grid);
KOVGRID_API int KGTBLGetDefaultColumnWidth(HWND grid);
/* This row number changes every row from 2 on by what row 2 needs to reach the height. */
#define KG_ROWS_FROM_2 (-1)
KOVGRID_API void KGTBLSetRowHeight(HWND grid, int row, int height);
KOVGRID_API void KGTBLSetColumnWidth(HWND grid, int column, int width);
/* Row 0 and column 0 report one pixel less than is drawn. */
KOVGRID_API int KGTBLGetRowHeight(HWND grid, int row);
KOVGRID_API int KGTBLGetColumnWidth(HWND grid, int column);
KOVGRID_API void KGTBLInsertRowsAfter(HWND grid, int row, int count);
KOVGRID_API void KGTBLInsertColumnsAfter(HWND grid, int column, int count);
KOVGRID_API void KGTBLRemoveRows(HWND grid, int first, int last);
KOVGRID_API void KGTBLRemoveColumns(HWND grid, int first, int last);
/* A pointer of the host's for each column number; it does not move with insertions and removals. The window shows grid
   lines only while column 1 has one, and a right-to-left grid only the columns that have one. */
KOVGRID_API void KGTBLAddKovColumnPointer(HWND grid, int column, void* pointer);
KOVGRID_API void KGTBLRemoveKovColumnPointer(HWND grid, int column);
KOVGRID_API void* KGTBLGetKovColumnPointer(HWND grid, int column);

/* ---- Client coordinates */

KOVGRID_API void KGTBLGetCellRect(HWND grid, int row, int column, RECT* rect);
/* 0 beyond the last row or column, which `cell` then names. */
KOVGRID_API int KGTBLGetCellUnderPoint(HWND grid, int x, int y, kg_cell_point* cell);
/* The client area without the labels. */
KOVGRID_API void KGTBLGetPageRect(HWND grid, RECT* rect);
KOVGRID_API int KGTBLGetLeftColumn(HWND grid);
KOVGRID_API int KGTBLGetTopRow(HWND grid);
/* The first row whose top is not scrolled away. */
KOVGRID_API int KGTBLGetFullTopRow(HWND grid);
KOVGRID_API int KGTBLGetVisibleRows(HWND grid);
KOVGRID_API int KGTBLTestColumnVisible(HWND grid, int column);
KOVGRID_API int KGTBLTestColumnFullyVisible(HWND grid, int column);
KOVGRID_API void KGTBLInvalidateCell(HWND grid, int row, int column);
KOVGRID_API void KGTBLInvalidateAndEraseCell(HWND grid, int row, int column);
KOVGRID_API void KGTBLInvalidateAndEraseColumn(HWND grid, int column);

/* ---- Texts. A label cell without one of its own has its generated label. */

KOVGRID_API void KGTBLSetTextPrimRedraw(HWND grid, int row, int column, const char* text, int redraw);
KOVGRID_API void KGTBLSetTextPrim(HWND grid, int row, int column, const char* text);
/* Also fits the row, with KG_FIT_ROWS. */
KOVGRID_API void KGTBLSetText(HWND grid, int row, int column, const char* text);
KOVGRID_API int KGTBLGetTextLength(HWND grid, int row, int column);
KOVGRID_API void KGTBLGetText(HWND grid, int row, int column, char* buffer, int size);
KOVGRID_API void KGTBLSetRectText(HWND grid, const kg_cell_range* range, const char* text);
/* A row's data cells as one text, each followed by `separator`, with `line_break` standing for CR LF. */
KOVGRID_API void KGTBLSetRowText(HWND grid, int row, const char* text, char separator, char line_break);
KOVGRID_API int KGTBLGetRowTextLength(HWND grid, int row);
KOVGRID_API void KGTBLGetRowText(HWND grid, int row, char* buffer, int size, char separator, char line_break);

/* ---- Attributes. Those of ranges and of the selection apply to data cells only. */

KOVGRID_API void KGTBLSetAttr(HWND grid, int row, int column, const kg_attr_rec* attr);
KOVGRID_API void KGTBLGetAttr(HWND grid, int row, int column, kg_attr_rec* attr);
KOVGRID_API void KGTBLModifyAttr(HWND grid, int row, int column, const kg_attr_rec* source, int parts, DWORD flag_mask);
KOVGRID_API void KGTBLSetRectAttr(HWND grid, const kg_cell_range* range, const kg_attr_rec* attr);
KOVGRID_API void KGTBLModifyRectAttr(HWND grid, const kg_cell_range* range, const kg_attr_rec* source, int parts,
                                     DWORD flag_mask);
KOVGRID_API void KGTBLSetSelAttr(HWND grid, const kg_attr_rec* attr);
KOVGRID_API void KGTBLModifySelAttr(HWND grid, const kg_attr_rec* source, int parts, DWORD flag_mask);
KOVGRID_API void KGTBLSetTextLimit(HWND grid, int row, int column, int limit);
KOVGRID_API int KGTBLGetTextLimit(HWND grid, int row, int column);
/* Both answer 0. */
KOVGRID_API int KGTBLAddJoin(HWND grid, const kg_cell_range* range);
KOVGRID_API int KGTBLRemoveJoin(HWND grid, const kg_cell_range* range);
/* The defaults; every cell that has the default's look changes with it. */
KOVGRID_API void KGTBLSetCellAttr(HWND grid, const kg_attr_rec* attr);
KOVGRID_API void KGTBLSetLabelAttr(HWND grid, const kg_attr_rec* attr);
KOVGRID_API void KGTBLGetCellAttr(HWND grid, kg_attr_rec* attr);
KOVGRID_API void KGTBLGetLabelAttr(HWND grid, kg_attr_rec* attr);
/* Drops all texts and attributes but the defaults. */
KOVGRID_API void KGTBLClear(HWND grid);

/* ---- Style and layout */

KOVGRID_API void KGTBLSetFlags(HWND grid, DWORD flags);
KOVGRID_API void KGTBLSetFlagsEx(HWND grid, DWORD flags);
KOVGRID_API DWORD KGTBLGetFlags(HWND grid);
KOVGRID_API DWORD KGTBLGetFlagsEx(HWND grid);
KOVGRID_API void KGTBLSetOutsideColor(HWND grid, COLORREF color);
KOVGRID_API void KGTBLSetGridColor(HWND grid, COLORREF horizontal, COLORREF vertical);
KOVGRID_API void KGTBLSetFixedRows(HWND grid, int count);
KOVGRID_API void KGTBLSetFixedColumns(HWND grid, int count);
KOVGRID_API void KGTBLSetLabelRows(HWND grid, int count);
KOVGRID_API void KGTBLSetLabelColumns(HWND grid, int count);
KOVGRID_API int KGTBLGetFixedRows(HWND grid);
KOVGRID_API int KGTBLGetFixedColumns(HWND grid);
KOVGRID_API int KGTBLGetLabelRows(HWND grid);
KOVGRID_API int KGTBLGetLabelColumns(HWND grid);

/* ---- Measuring a text (null: the cell's own) as a cell would draw it, margins included. */

/* Answers the height. Asking for the width measures without wrapping. */
KOVGRID_API int KGTBLGetTextExtent(HWND grid, int row, int column, const char* text, int* width, int* height);
KOVGRID_API int KGTBLGetTextHeight(HWND grid, int row, int column, const char* text);
KOVGRID_API int KGTBLGetTextWidth(HWND grid, int row, int column, const char* text);
KOVGRID_API int KGTBLGetRowTextHeight(HWND grid, int row, int skipped_column);
KOVGRID_API int KGTBLGetColumnTextWidth(HWND grid, int column, int skipped_row);
/* With KG_FIT_ROWS, gives the row the height of its texts. */
KOVGRID_API void KGTBLUpdateRowHeight(HWND grid, int row);

/* ---- Scrolling */

KOVGRID_API void KGTBLScrollToRow(HWND grid, int row);
KOVGRID_API void KGTBLSetLeftTop(HWND grid, int column, int row);
KOVGRID_API void KGTBLShowCell(HWND grid, int row, int column);
KOVGRID_API int KGTBLHasVScrollBar(HWND grid);
KOVGRID_API int KGTBLHasHScrollBar(HWND grid);

/* ---- The selection: a list of ranges, counted from 1, of which the last is the current one. */

KOVGRID_API void KGTBLSetSelection(HWND grid, const kg_cell_range* range);
KOVGRID_API void KGTBLSetSelectionOrg(HWND grid, const kg_cell_range* range, const kg_cell_point* current);
KOVGRID_API void KGTBLAddSelection(HWND grid, const kg_cell_range* range);
KOVGRID_API void KGTBLAddSelectionOrg(HWND grid, const kg_cell_range* range, const kg_cell_point* current);
KOVGRID_API void KGTBLChangeSelection(HWND grid, const kg_cell_range* range, int index);
/* Makes the current range reach from the current cell to this one. */
KOVGRID_API void KGTBLSetSelectionCorner(HWND grid, int column, int row);
KOVGRID_API void KGTBLClearSelection(HWND grid);
KOVGRID_API int KGTBLGetSelectionSize(HWND grid);
KOVGRID_API int KGTBLGetSelection(HWND grid, kg_cell_range* range, int index);
/* These two neither redraw nor tell of the change. */
KOVGRID_API void KGTBLSetSelectionCornerPrim(HWND grid, int column, int row);
KOVGRID_API void KGTBLDelSelection(HWND grid, int index);
/* What is shown inverted. The caller deletes it. */
KOVGRID_API HRGN KGTBLGetSelectionRegion(HWND grid);

KOVGRID_API int KGTBLGetCurrentRow(HWND grid);
KOVGRID_API int KGTBLGetCurrentColumn(HWND grid);
KOVGRID_API void KGTBLSetCurrentCell(HWND grid, int row, int column);
/* Also selects the cell and scrolls it into view. */
KOVGRID_API void KGTBLSetFocusToCell(HWND grid, int row, int column);

/* ---- Editing. A null initial text means the cell's own. */

/* Sends KGM_START_EDIT when the style allows the cell to be edited. */
KOVGRID_API void KGTBLStartEditRequest(HWND grid, int row, int column, const char* text);
KOVGRID_API void KGTBLStartEdit(HWND grid, int row, int column, const char* text);
/* 0 when no editor was open. */
KOVGRID_API int KGTBLEndEdit(HWND grid, int keep_text);
KOVGRID_API int KGTBLInEdit(HWND grid);
KOVGRID_API HWND KGTBLGetEditHandle(HWND grid);

/* 1 while a column is being resized or moved. */
KOVGRID_API int KGTBLIsMoveResizing(HWND grid);

/* ---- Painting and printing */

/* 0, having painted nothing, while a column is being resized or moved. */
KOVGRID_API int KGTBLPaint(HWND grid, HDC dc, const RECT* clip);
/* Breaks a text into lines for KG_HOST_DRAW_TEXT. `format` has DT_ flags and `mode` kg_draw_mode. Answers the height.
 */
KOVGRID_API int KGTBLDrawText(HWND grid, HDC dc, HDC measuring_dc, const char* text, int length, RECT* rect,
                              UINT format, int mode, SIZE* size);

KOVGRID_API void KGTBLInitPrintJob(kg_print_job_rec* job, HWND grid, HDC dc, const RECT* area, DWORD flags);
/* Lays out the page that begins at the job's first row and column. Every page repeats the fixed rows and columns. */
KOVGRID_API void KGTBLPaginate(kg_print_job_rec* job);
/* Goes to a page, counted from 1 across and then down. 1, or the number of pages when there are fewer. */
KOVGRID_API int KGTBLPaginateTo(kg_print_job_rec* job, int page);
KOVGRID_API void KGTBLPrintPage(kg_print_job_rec* job);

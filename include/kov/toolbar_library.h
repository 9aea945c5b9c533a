/* kovmfc.dll: dockable toolbars built from menu items, the layout of a frame's bars, and splitter windows whose panes
   hold screens.

   The library keeps no state of its own and imports nothing of its host. A host hands it a runtime_service_table as
   the last argument of every call that creates something, hooks a message or needs a service, and the library
   reaches the host through that table alone. The host's records (screens, objects, forms, pictures, streams) stay
   opaque: the library only hands them back. Every host lays the table out exactly so, slots that the library leaves
   alone included. */
#pragma once

#include <windows.h>

#include <stddef.h>

#include <kov/api.h>

#ifdef KOV_BUILDING_MFC
#define KOVMFC_API KOV_EXTERN_C __declspec(dllexport)
#else
#define KOVMFC_API KOV_EXTERN_C __declspec(dllimport)
#endif

#ifdef __cplusplus
namespace kov {
namespace mfc {
class SmSplitterWnd;
struct toolbar_state_rec;
}  // namespace mfc
#endif

/* The host's records. */
struct KFILE;
struct object_rec;
struct picture_rec;
struct px_form_rec;
struct screen_rec;

/* The toolbars of one menu bar: an unnamed one, and one for each toolbar name among its tools. */
typedef struct ToolbarChain ToolbarChain;

/* The part of the Windows layer's context that its libraries read. The host keeps it current. */
typedef struct mw_context_rec {
    HINSTANCE instance;
    int cmd_show;
    HWND frame_wnd;
    const char* ini_path;
    unsigned int flags; /* of which the library reads these: */
} mw_context_rec;

enum {
    KOVMFC_CONTEXT_ACTIVATING = 0x1000, /* windows are being enabled again */
    KOVMFC_CONTEXT_DESTROYING = 0x2000  /* a screen window is being destroyed */
};

/* A size as the host parses it from a text: a number and its unit. */
typedef struct px_size_rec {
    float value;
    int unit;
} px_size_rec;

/* What the table's find_attribute answers for each: of a screen its editor state (whatever the editor's callbacks
   take), of an object a RECT in its form's pixels, of a screen its top SplitterWidget and the PaneElement that shows
   it. */
enum {
    KOVMFC_ATTRIBUTE_EDITOR_STATE = 6,
    KOVMFC_ATTRIBUTE_RECTANGLE = 23,
    KOVMFC_ATTRIBUTE_SPLITTER = 30,
    KOVMFC_ATTRIBUTE_PANE = 31
};
/* The items of a splitter object that hold the sizes of its rows and columns. */
enum { KOVMFC_ITEM_ROW_HEIGHT = 117, KOVMFC_ITEM_COLUMN_WIDTH = 118 };

/* The fixed arguments with which the library calls some services. */
enum {
    KOVMFC_FORM_OF_SCREEN = 10,       /* form_of_object */
    KOVMFC_REGISTRY_GEOMETRY = 6,     /* register_form: the form is to be placed again */
    KOVMFC_WINDOW_SCREEN = 101,       /* window_object */
    KOVMFC_PICTURE_BUTTON_COLORS = 1, /* load_picture: a private copy in the button colours */
    KOVMFC_WIDGET_ACTIVATE = 12,      /* the widget hook: the screen to activate in place of a split screen */
    KOVMFC_TEXT_FOR_DISPLAY = 1       /* output_text */
};

/* No service throws: as memory runs out, it answers its failure (a null text, -1), which fails the library's call. */
typedef struct runtime_service_table {
    /* 0 */ int (*close_screen)(void);
    void (*free_reported)(void* block);
    void* (*allocate_or_report)(size_t size); /* null when it fails, which the host has shown */
    void (*free)(void* block);                /* of `allocate`; null is ignored */
    void* (*allocate)(size_t size);           /* null when it fails */
    /* The owner is a screen or an object, as the attribute says. Null when it has none. */
    void* (*find_attribute)(void* owner, int attribute);
    int (*has_presentation_flag)(const struct object_rec* object, int flag);
    const char* (*get_size_item)(const struct object_rec* splitter, int item, int index, int zero);
    int (*put_field)(const char* name, int occurrence, const char* text);
    int (*input)(int mode);

    /* 10 */ int (*stream_error)(const struct KFILE* stream);
    int (*read_byte)(struct KFILE* stream); /* -1 at the end */
    int (*read_u16)(struct KFILE* stream);  /* big-endian */
    int (*read_i16)(struct KFILE* stream);
    int (*write_byte)(struct KFILE* stream, int value);
    int (*write_u16)(struct KFILE* stream, int value);
    int (*read)(struct KFILE* stream, void* buffer, int size);
    int (*write)(struct KFILE* stream, const char* bytes, int size);

    /* 18 */ int (*change_item)(int location, const char* script, const char* menu, const char* item, int property,
                                int number, const char* text);
    int (*create_item)(int location, const char* script, const char* menu, const char* item, int type,
                       const char* name);
    int (*delete_item)(int location, const char* script, const char* menu, const char* item);
    int (*get_int)(int object, int property);
    int (*get_item_int)(int object, int item, int property);
    char* (*get_item_text)(int object, int item, int property);
    int (*object_id)(const char* reference);
    int (*set_item_int)(int object, int item, int property, int value);
    int (*open_at_cursor)(const char* screen); /* 0 on success */
    /* The host may move the object's attribute block, and then stores its new address. */
    void (*set_size_item)(struct object_rec** splitter, int item, int index, const char* text, int zero);
    void (*shrink_to_fit)(void);

    /* 29 */ struct screen_rec* const* top_screen;
    int* opening_system_screen; /* set to 1 while the library opens a screen of its own */
    const int* mode;            /* non-zero while the host opens screens for another purpose than a dialogue */
    /* Code KOVMFC_WIDGET_ACTIVATE takes the address of a screen pointer, and replaces the screen by the one that is
       activated in its place; 0 when it did. */
    int (*const* widget_hook)(int code, int value, void* data);
    int (*const* display_hook)(unsigned notice, int argument, void* data);
    int (*const* report_hook)(int event, int value, void* data); /* non-null while a report writer is present */

    /* 35 */ int (*screens_in_one_group)(const struct screen_rec* one, const struct screen_rec* other);
    struct screen_rec* (*current_screen)(void);
    int (*screen_is_hidden)(const struct screen_rec* screen);
    /* Direction 1 (KOVMFC_TEXT_FOR_DISPLAY) converts a text for display; valid until the next call, null when it
       cannot be had */
    const char* (*output_text)(int direction, const char* text);
    /* 39: 0, with the pixels, when the size can be had */
    int (*size_to_pixels)(struct px_form_rec* form, int zero, int none, const px_size_rec* size, int vertical,
                          int* pixels);
    void (*install_widget_handler)(void); /* puts the host's handler at the head of the widget hook */
    struct px_form_rec* (*form_of_object)(int kind, const struct screen_rec* screen);
    void (*cell_size)(const struct px_form_rec* form, unsigned short* width, unsigned short* height);
    void (*reset_focus)(struct px_form_rec* form);
    void (*parse_size)(px_size_rec* size, const char* text);
    void (*queue_goto_screen)(const struct screen_rec* screen);
    int (*queue_key)(int key);                                    /* -1 when memory runs out, else 0 */
    int (*register_form)(struct px_form_rec* form, int registry); /* the same */

    /* 48 */ void (*destroy_screen_window)(struct px_form_rec* form);
    void (*release_picture)(struct picture_rec* picture, int zero);
    void (*picture_size)(const struct picture_rec* picture, int* width, int* height);
    struct screen_rec* (*window_object)(int kind, HWND window);
    int (*in_mdi_client)(HWND window);
    struct picture_rec* (*load_picture)(const char* name, int colors);
    void (*draw_picture)(HDC dc, int zero, const RECT* target, const struct picture_rec* picture);

    /* 55 */ const mw_context_rec* context; /* set before the first call */
#ifdef __cplusplus
    mfc::toolbar_state_rec* library;
#else
    struct toolbar_state_rec* library; /* the library's */
#endif
    INT_PTR tooltips_on;   /* 1 at first; 0 suppresses every tooltip text */
    INT_PTR live_toolbars; /* the library's */
    /* Each applies when it is not 0. After a change, call sm_PxMfcUpdateTooltips. */
    INT_PTR tooltip_style;
    INT_PTR tooltip_initial_delay;
    INT_PTR tooltip_autopop_delay;
} runtime_service_table;

/* ---- Splitters. The host keeps a SplitterWidget from sm_PxMwSplitterCreateExt until the last of
   sm_PxMwSplitterDestroy and sm_PxMwSplitterDestroyExt. */

struct SplitterWidget;

typedef struct PaneElement {
    struct SplitterWidget* owner;
} PaneElement;

typedef struct SplitterWidget {
#ifdef __cplusplus
    mfc::SmSplitterWnd* splitter;
#else
    struct SmSplitterWnd* splitter;    /* the library's to set and clear */
#endif
    struct object_rec* object;
    struct screen_rec* screen;
    struct px_form_rec* form;
    HWND form_window;
    int rows;
    int columns;
    PaneElement* panes;      /* row after row */
    PaneElement* outer_pane; /* when it lies in a pane of another splitter of the same screen */
} SplitterWidget;

/* A place within a pane: its row and column, and how many grid cells from that pane's corner. */
typedef struct PaneCorner {
    int row;
    float y;
    int column;
    float x;
} PaneCorner;

/* Where the corners of an object lie. */
typedef struct PaneRequest {
    const SplitterWidget* splitter; /* null: the screen is not split */
    struct object_rec* object;
    struct screen_rec* screen; /* the object's */
    PaneCorner top_left;
    PaneCorner bottom_right;
} PaneRequest;

/* What a screen editor supplies for the splitters of the screen that it edits. A target is a splitter's object or a
   PaneElement. */
enum { KOVMFC_SELECT_PANE = 21, KOVMFC_SELECT_SPLITTER = 22 };
typedef struct EditorCallbacks {
    int (*is_selected)(void* editor_state, const void* target);
    int (*is_busy)(int, int, int);
    void (*select)(int kind, const void* target, int shift, int control);
} EditorCallbacks;

enum { KOVMFC_REFERENCE_SPLITTER = 17 };
typedef struct EditorReference {
    unsigned short kind;
    const void* target; /* a SplitterWidget for KOVMFC_REFERENCE_SPLITTER, else a PaneElement */
} EditorReference;

/* Answers of the toolbar properties. */
enum { KOVMFC_PROPERTY_DONE = -18, KOVMFC_PROPERTY_UNKNOWN = -2 };

/* ---- The frame */

KOVMFC_API void sm_PxMfcInitToolBar(runtime_service_table* table);
KOVMFC_API void sm_PxMfcCleanUp(runtime_service_table* table);
/* These two answer 1 for what they have dealt with. */
KOVMFC_API int sm_PxMfcPreTranslateMessage(MSG* message, runtime_service_table* table);
KOVMFC_API int sm_PxMfcNotify(int command, NMHDR* header, runtime_service_table* table);
KOVMFC_API void sm_PxMfcToolBarProcessOnIdle(runtime_service_table* table);
KOVMFC_API void sm_PxMfcSysColorChange(runtime_service_table* table);
/* Lays the bars out, and tells what they leave of the frame's client area. */
KOVMFC_API void sm_PxMfcGetClientRect(RECT* rest, runtime_service_table* table);
KOVMFC_API void sm_PxMfcAddStatusBar(HWND status_bar, runtime_service_table* table);
/* The status bar's procedure offers every message; 1 when it was dealt with. */
KOVMFC_API int sm_PxMfcStatusBarWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

/* ---- Where toolbars stand. Nothing moves before sm_PxMfcSyncToolBar. */

/* For the PR_TOOLBAR_ properties: KOVMFC_PROPERTY_DONE, KOVMFC_PROPERTY_UNKNOWN or -1. */
KOVMFC_API int sm_PxMfcToolBarGetInfo(const char* name, int property, int* value, runtime_service_table* table);
KOVMFC_API int sm_PxMfcToolBarSetInfo(const char* name, int property, const int* value, runtime_service_table* table);
KOVMFC_API void sm_PxMwShowToolBar(const char* name, int show, runtime_service_table* table);
KOVMFC_API void sm_PxMwFloatToolBar(const char* name, int x, int y, runtime_service_table* table);
KOVMFC_API void sm_PxMwDockToolBar(const char* name, int site, const char* beside, runtime_service_table* table);
KOVMFC_API void sm_PxMfcDisplayToolBar(ToolbarChain* chain, runtime_service_table* table);
KOVMFC_API void sm_PxMfcHideToolBar(runtime_service_table* table);
KOVMFC_API void sm_PxMfcSyncToolBar(runtime_service_table* table);

/* ---- Toolbars and their tools, which are numbered through the whole chain */

KOVMFC_API ToolbarChain* sm_PxMfcCreateToolBar(runtime_service_table* table);
KOVMFC_API void sm_PxMfcDestroyToolBar(ToolbarChain* chain);
KOVMFC_API void sm_PxMfcUpdateTooltips(runtime_service_table* table);
/* `command` has the menu item's id in its high word, and in its low word the edit command that it stands for, or 0. */
KOVMFC_API void sm_PxMfcCreateTBSeparator(ToolbarChain* chain, const char* toolbar, int position, DWORD command,
                                          runtime_service_table* table);
KOVMFC_API void sm_PxMfcCreateTBbutton(ToolbarChain* chain, const char* toolbar, int position, int active,
                                       int indicator, DWORD command, const char* picture, const char* armed_picture,
                                       const char* hot_picture, const char* inactive_picture, const char* tooltip,
                                       const char* label, runtime_service_table* table);
KOVMFC_API void sm_PxMfcCreateTBToggle(ToolbarChain* chain, const char* toolbar, int position, int active,
                                       int indicator, DWORD command, const char* picture, const char* armed_picture,
                                       const char* hot_picture, const char* inactive_picture, const char* tooltip,
                                       const char* label, runtime_service_table* table);
KOVMFC_API void sm_PxMfcDeleteTool(ToolbarChain* chain, int position);
/* Null keeps a picture. */
KOVMFC_API void sm_PxMfcChangeButtonImage(ToolbarChain* chain, int position, const char* picture,
                                          const char* armed_picture, const char* hot_picture,
                                          const char* inactive_picture);
KOVMFC_API void sm_PxMfcChangeButtonLabel(ToolbarChain* chain, int position, const char* label);
KOVMFC_API void sm_PxMfcChangeButtonTips(ToolbarChain* chain, int position, const char* tooltip);
KOVMFC_API void sm_PxMfcSetButtonActive(ToolbarChain* chain, int position, int active);
KOVMFC_API void sm_PxMfcSetButtonChecked(ToolbarChain* chain, int position, int checked);

/* ---- Splitters. An int is 0 or -1 unless said otherwise. */

KOVMFC_API void sm_PxMwRegisterSplitter(HINSTANCE instance, runtime_service_table* table);
KOVMFC_API int sm_PxMwSplitterCreateExt(SplitterWidget* widget, runtime_service_table* table);
KOVMFC_API void sm_PxMwSplitterDestroyExt(SplitterWidget* widget);
KOVMFC_API int sm_PxMwSplitterCreate(SplitterWidget* widget);
/* With `keep`, the splitter forgets the widget and ends with the screen's window. */
KOVMFC_API void sm_PxMwSplitterDestroy(int keep, SplitterWidget* widget);
/* A window for a screen that is shown in a pane; null for any other screen. */
KOVMFC_API HWND sm_PxMwSplitterCreateFIP(struct screen_rec* screen, HWND* pane_window, runtime_service_table* table);
/* 1 when the window was such a one, and is now destroyed. */
KOVMFC_API int sm_PxMwSplitterDestroyFIP(HWND screen_window);
/* 1 when both corners were found. */
KOVMFC_API int sm_PxMwSplitterGetPane(PaneRequest* request, runtime_service_table* table);
KOVMFC_API int sm_PxMwSplitterRecalcLayout(struct screen_rec* screen, runtime_service_table* table);
KOVMFC_API int sm_PxMwSplitterGetSizes(SplitterWidget* widget);
KOVMFC_API int sm_PxMwSplitterSetSizes(SplitterWidget* widget);

/* ---- For a screen editor */

KOVMFC_API int sm_PxMwZxSplitterCreateExt(SplitterWidget* widget, runtime_service_table* table,
                                          const EditorCallbacks* editor);
/* Shows that the selection of a splitter or a pane has changed. */
KOVMFC_API void sm_PxMwZxSplitterSelect(const EditorReference* reference, runtime_service_table* table);
/* The placements of all toolbars, as a section of the host's stream. */
KOVMFC_API int sm_PxMfcZxReadDockingState(struct KFILE** stream, runtime_service_table* table);
KOVMFC_API int sm_PxMfcZxWriteDockingState(struct KFILE** stream, runtime_service_table* table);
KOVMFC_API int sm_PxMfcZxSetupMenus(runtime_service_table* table);
/* A dialogue in which the user chooses the toolbars to show. */
KOVMFC_API void sm_PxMfcToolbarConfig(runtime_service_table* table);

#ifdef __cplusplus
}  // namespace kov
#endif

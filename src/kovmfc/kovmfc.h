// The toolbar and splitter library: dockable toolbars, the layout of the frame's bars, and splitter windows.
#pragma once

#include <kov/api.h>

#include "kovmfc/service_table.h"

#ifdef KOV_BUILDING_MFC
#define KOVMFC_API KOV_EXTERN_C __declspec(dllexport)
#else
#define KOVMFC_API KOV_EXTERN_C __declspec(dllimport)
#endif

namespace kov {

// The toolbars of one menu bar: an unnamed one, and one for each toolbar name among its tools.
struct ToolbarChain;

inline constexpr int toolbar_property_done = -18;
inline constexpr int toolbar_property_unknown = -2;

// Where the corners of an object lie: in which pane, and how many grid cells from that pane's corner.
struct PaneRequest {
    struct Corner {
        int row = 0;
        float y = 0;
        int column = 0;
        float x = 0;
    };

    const SplitterWidget* splitter = nullptr;  // null: the screen is not split
    object_rec* object = nullptr;
    screen_rec* screen = nullptr;  // the object's
    Corner top_left;
    Corner bottom_right;
};

// What a screen editor supplies for the splitters of the screen that it edits. A target is a splitter's object or a
// PaneElement.
struct EditorCallbacks {
    static constexpr int select_pane = 21;
    static constexpr int select_splitter = 22;

    int (*is_selected)(void* editor_state, const void* target);
    int (*is_busy)(int, int, int);
    void (*select)(int kind, const void* target, int shift, int control);
};

struct EditorReference {
    static constexpr std::uint16_t splitter_kind = 17;

    std::uint16_t kind;
    const void* target;  // a SplitterWidget for that kind, else a PaneElement
};

// ---- The frame

KOVMFC_API void sm_PxMfcInitToolBar(ServiceTable* table);
KOVMFC_API void sm_PxMfcCleanUp(ServiceTable* table);
// These two answer 1 for what they have dealt with.
KOVMFC_API int sm_PxMfcPreTranslateMessage(MSG* message, ServiceTable* table);
KOVMFC_API int sm_PxMfcNotify(int command, NMHDR* header, ServiceTable* table);
KOVMFC_API void sm_PxMfcToolBarProcessOnIdle(ServiceTable* table);
KOVMFC_API void sm_PxMfcSysColorChange(ServiceTable* table);
// Lays the bars out, and tells what they leave of the frame's client area.
KOVMFC_API void sm_PxMfcGetClientRect(RECT* rest, ServiceTable* table);
KOVMFC_API void sm_PxMfcAddStatusBar(HWND status_bar, ServiceTable* table);
// The status bar's procedure offers every message; 1 when it was dealt with.
KOVMFC_API int sm_PxMfcStatusBarWndProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

// ---- Where toolbars stand. Nothing moves before sm_PxMfcSyncToolBar.

// For the PR_TOOLBAR_ properties. They answer toolbar_property_done, toolbar_property_unknown or -1.
KOVMFC_API int sm_PxMfcToolBarGetInfo(const char* name, int property, int* value, ServiceTable* table);
KOVMFC_API int sm_PxMfcToolBarSetInfo(const char* name, int property, const int* value, ServiceTable* table);
KOVMFC_API void sm_PxMwShowToolBar(const char* name, int show, ServiceTable* table);
KOVMFC_API void sm_PxMwFloatToolBar(const char* name, int x, int y, ServiceTable* table);
KOVMFC_API void sm_PxMwDockToolBar(const char* name, int site, const char* beside, ServiceTable* table);
KOVMFC_API void sm_PxMfcDisplayToolBar(ToolbarChain* chain, ServiceTable* table);
KOVMFC_API void sm_PxMfcHideToolBar(ServiceTable* table);
KOVMFC_API void sm_PxMfcSyncToolBar(ServiceTable* table);

// ---- Toolbars and their tools, which are numbered through the whole chain

KOVMFC_API ToolbarChain* sm_PxMfcCreateToolBar(ServiceTable* table);
KOVMFC_API void sm_PxMfcDestroyToolBar(ToolbarChain* chain);
KOVMFC_API void sm_PxMfcUpdateTooltips(ServiceTable* table);
// `command` has the menu item's id in its high word, and in its low word the edit command that it stands for, or 0.
KOVMFC_API void sm_PxMfcCreateTBSeparator(ToolbarChain* chain, const char* toolbar, int position, DWORD command,
                                          ServiceTable* table);
KOVMFC_API void sm_PxMfcCreateTBbutton(ToolbarChain* chain, const char* toolbar, int position, int active,
                                       int indicator, DWORD command, const char* picture, const char* armed_picture,
                                       const char* hot_picture, const char* inactive_picture, const char* tooltip,
                                       const char* label, ServiceTable* table);
KOVMFC_API void sm_PxMfcCreateTBToggle(ToolbarChain* chain, const char* toolbar, int position, int active,
                                       int indicator, DWORD command, const char* picture, const char* armed_picture,
                                       const char* hot_picture, const char* inactive_picture, const char* tooltip,
                                       const char* label, ServiceTable* table);
KOVMFC_API void sm_PxMfcDeleteTool(ToolbarChain* chain, int position);
// Null keeps a picture.
KOVMFC_API void sm_PxMfcChangeButtonImage(ToolbarChain* chain, int position, const char* picture,
                                          const char* armed_picture, const char* hot_picture,
                                          const char* inactive_picture);
KOVMFC_API void sm_PxMfcChangeButtonLabel(ToolbarChain* chain, int position, const char* label);
KOVMFC_API void sm_PxMfcChangeButtonTips(ToolbarChain* chain, int position, const char* tooltip);
KOVMFC_API void sm_PxMfcSetButtonActive(ToolbarChain* chain, int position, int active);
KOVMFC_API void sm_PxMfcSetButtonChecked(ToolbarChain* chain, int position, int checked);

// ---- Splitters. An int is 0 or -1 unless said otherwise.

KOVMFC_API void sm_PxMwRegisterSplitter(HINSTANCE instance, ServiceTable* table);
KOVMFC_API int sm_PxMwSplitterCreateExt(SplitterWidget* widget, ServiceTable* table);
KOVMFC_API void sm_PxMwSplitterDestroyExt(SplitterWidget* widget);
KOVMFC_API int sm_PxMwSplitterCreate(SplitterWidget* widget);
// With `keep`, the splitter forgets the widget and ends with the screen's window.
KOVMFC_API void sm_PxMwSplitterDestroy(int keep, SplitterWidget* widget);
// A window for a screen that is shown in a pane; null for any other screen.
KOVMFC_API HWND sm_PxMwSplitterCreateFIP(screen_rec* screen, HWND* pane_window, ServiceTable* table);
// 1 when the window was such a one, and is now destroyed.
KOVMFC_API int sm_PxMwSplitterDestroyFIP(HWND screen_window);
// 1 when both corners were found.
KOVMFC_API int sm_PxMwSplitterGetPane(PaneRequest* request, ServiceTable* table);
KOVMFC_API int sm_PxMwSplitterRecalcLayout(screen_rec* screen, ServiceTable* table);
KOVMFC_API int sm_PxMwSplitterGetSizes(SplitterWidget* widget);
KOVMFC_API int sm_PxMwSplitterSetSizes(SplitterWidget* widget);

// ---- For a screen editor

KOVMFC_API int sm_PxMwZxSplitterCreateExt(SplitterWidget* widget, ServiceTable* table, const EditorCallbacks* editor);
// Shows that the selection of a splitter or a pane has changed.
KOVMFC_API void sm_PxMwZxSplitterSelect(const EditorReference* reference, ServiceTable* table);
KOVMFC_API int sm_PxMfcZxReadDockingState(KFILE** stream, ServiceTable* table);
KOVMFC_API int sm_PxMfcZxWriteDockingState(KFILE** stream, ServiceTable* table);
KOVMFC_API int sm_PxMfcZxSetupMenus(ServiceTable* table);
// A dialogue in which the user chooses the toolbars to show.
KOVMFC_API void sm_PxMfcToolbarConfig(ServiceTable* table);

}  // namespace kov

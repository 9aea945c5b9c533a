/* The Windows layer: the windows behind the application, its screens and its widgets. */
#pragma once

#include <windows.h>

#include <kov/api.h>

/* For the program's entry: the first keeps its arguments, the second makes Windows the window system that sm_px_setup
   starts. A name that is not empty is the application's and, with the extension ".ini", that of its INI file. */
KOV_API void sm_mw_save_main_args(HINSTANCE instance, HINSTANCE previous, const char* command_line, int show);
KOV_API void sm_px_mw_setup(const char* application_name);

/* The windows are null before start-up. */
KOV_API HINSTANCE sm_mw_get_instance(void);
KOV_API HINSTANCE sm_mw_get_prev_instance(void);
KOV_API int sm_mw_get_cmd_show(void);
KOV_API HWND sm_mw_get_frame_wnd(void);
KOV_API HWND sm_mw_get_client_wnd(void);

/* The window of the current screen; of a field of it; of a named screen, field, label or box, or of the application;
   of an element of an array, counted from 1. Null when there is none. Pending changes are shown first. */
KOV_API HWND sm_mw_drawingarea(void);
KOV_API HWND sm_mw_widget(int field_number);
KOV_API HWND sm_mwn_widget(const char* object_name);
KOV_API HWND sm_mwe_widget(const char* field_name, int element);

/* Has the application paint an owner-drawn button or label. Returns 0, or -2 for any other field. */
typedef int (*sm_mw_drawing_function)(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
KOV_API int sm_mw_attach_drawing_func(int field_number, sm_mw_drawing_function function);
KOV_API int sm_mwn_attach_drawing_func(const char* field_name, sm_mw_drawing_function function);
KOV_API int sm_mwe_attach_drawing_func(const char* field_name, int element, sm_mw_drawing_function function);

/* The filter sees each message before the run-time does, and consumes it by answering non-zero. It must not pump
   messages itself. Null removes it. Returns the filter. */
typedef int (*sm_mw_message_filter)(MSG* message, void* user_data);
KOV_API sm_mw_message_filter sm_mw_install_msg_callback(sm_mw_message_filter filter, void* user_data);

/* Attaches a JPEG picture of a screen, a widget or the application window (by name, as sm_mwn_widget) to a mail, at a
   quality from 0 to 100; it is deleted when the mail is sent. Without an attachment name the picture is named after
   the object. Returns the attachment's number, -11 for a bad quality, -4 when there is no window, -9 when the picture
   cannot be made, or the mail's own error. */
KOV_API int sm_mail_widget(int mail, const char* object_name, const char* attachment_name, int quality);
KOV_API int sm_n_mail_widget(const char* mail, const char* object_name, const char* attachment_name, int quality);

/* Takes the picture that is shown during start-up away. */
KOV_API void sm_mw_DismissIntroPixmap(void);

/* Shows a topic of the help file: a context number, a keyword, or for null the contents. Returns 0 or -1. */
KOV_API int sm_mw_winhelp_hook(const char* topic);

// The KPL functions of the viewer, its print dialogs and the run-report dialog. Each answers 0 unless said otherwise.
#pragma once

// -1, and nothing done, for a name that is no command of the viewer.
int sm_rw_view_menu(const char* name);
int sm_rw_view_update(void);
int sm_rw_view_resize_func(int line, int column, int lines, int columns);
int toolbar_config(void);

int sm_rw_view_printer_dialog(const char* which);
int sm_rw_view_print(void);
int sm_rw_view_printer_getoutput(void);
int sm_rw_view_printer_ok(void);
int sm_rw_view_printer_setup_ok(void);
int sm_rw_view_page_setup(void);
// -2 when the page layout dialog does not validate.
int sm_rw_view_page_setup_ok(void);

// The result of opening the screen, or of the run.
int sm_rw_browse_menu(const char* name);
int sm_rw_browse_filebox(const char* pattern, const char* title);
int sm_rw_browse_run(void);
int sm_rw_browse_start(int preview);
int sm_rw_browse_dropdown(void);
int sm_rw_browse_args_restore(void);
int sm_rw_browse_args_save(void);

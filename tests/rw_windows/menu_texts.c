/* A library that a test's KPL loads into the program, to read the menus that it shows: under Wine no other program
   can read them. */
#include <windows.h>

#include <stdio.h>

/* Writes the text of every entry of every drop-down of the active window's menu bar to the file, one a line; answers
   how many drop-downs the bar has, or -1 when the file cannot be written. */
__declspec(dllexport) int write_menu_texts(const char* file_name) {
    FILE* file = fopen(file_name, "wb");
    if (!file) return -1;
    const HMENU bar = GetMenu(GetActiveWindow());
    const int count = bar ? GetMenuItemCount(bar) : 0;
    for (int entry = 0; entry < count; ++entry) {
        const HMENU drop_down = GetSubMenu(bar, entry);
        const int items = drop_down ? GetMenuItemCount(drop_down) : 0;
        for (int item = 0; item < items; ++item) {
            char text[256] = "";
            GetMenuStringA(drop_down, (UINT)item, text, sizeof text, MF_BYPOSITION);
            fprintf(file, "%s\n", text);
        }
    }
    fclose(file);
    return count;
}

#include <stdio.h>

#include <kov/fields.h>
#include <kov/install.h>
#include <kov/properties.h>

/* Multiplies the field, and shows the product in the frame's title. */
__declspec(dllexport) int scale_field(const char* name, int factor) {
    sm_n_itofield(name, sm_n_intval(name) * factor);
    return sm_prop_set_str(PR_APPLICATION, PR_TITLE, sm_n_fptr(name));
}

/* Writes the name of every function that KPL calls by prototype, one a line; returns how many, or -1. */
__declspec(dllexport) int list_kpl_functions(const char* file_name) {
    int count = KOV_INSTALL_QUERY;
    const installed_function_rec* rows = sm_install(KOV_HOOK_PROTOTYPED, NULL, &count);
    FILE* file = fopen(file_name, "w");
    if (!file) return -1;
    for (int row = 0; row < count; ++row) fprintf(file, "%s\n", rows[row].name);
    return fclose(file) == 0 ? count : -1;
}

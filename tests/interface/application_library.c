#include <stdio.h>

#include <kov/fields.h>
#include <kov/install.h>
#include <kov/properties.h>

/* Multiplies the field, and shows the product in the frame's title. */
__declspec(dllexport) int scale_field(const char* name, int factor) {
    sm_n_itofield(name, sm_n_intval(name) * factor);
    return sm_prop_set_str(PR_APPLICATION, PR_TITLE, sm_n_fptr(name));
}

static const struct {
    int kind;
    const char* label;
} kinds[] = {
#define KOV_HOOK_KIND(constant, name, number, label) {constant, label},
#include <kov/hook_kinds.def>
#undef KOV_HOOK_KIND
};

/* Writes what is installed, one a line: the name of every function that KPL calls by prototype as it stands, every
   function of the other lists as "kind: name", and "kind hook" for each single hook that is set. Returns how many
   lines, or -1. */
__declspec(dllexport) int list_kpl_functions(const char* file_name) {
    FILE* file = fopen(file_name, "w");
    if (!file) return -1;
    int lines = 0;
    for (size_t k = 0; k < sizeof kinds / sizeof kinds[0]; ++k) {
        const int kind = kinds[k].kind;
        int count = KOV_INSTALL_QUERY;
        const installed_function_rec* rows = sm_install(kind, NULL, &count);
        if (kind < KOV_HOOK_FIRST_LIST || kind > KOV_HOOK_LAST_LIST) {
            if (rows) lines += fprintf(file, "%s hook\n", kinds[k].label) > 0;
            continue;
        }
        for (int row = 0; row < count; ++row) {
            if (kind == KOV_HOOK_PROTOTYPED) {
                lines += fprintf(file, "%s\n", rows[row].name) > 0;
            } else {
                lines += fprintf(file, "%s: %s\n", kinds[k].label, rows[row].name ? rows[row].name : "") > 0;
            }
        }
    }
    return fclose(file) == 0 ? lines : -1;
}

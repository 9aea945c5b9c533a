#include <stdio.h>

#include <kov/fields.h>
#include <kov/install.h>
#include <kov/messages.h>
#include <kov/properties.h>
#include <kov/tm.h>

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
   function of the other lists as "kind: name", and "kind hook" for each single hook that is set. A row without a
   function, which answers as if nothing were installed, has " (no function)" after its name. Returns how many lines,
   or -1. */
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
            const char* name = rows[row].name ? rows[row].name : "";
            const char* missing = rows[row].function ? "" : " (no function)";
            if (kind == KOV_HOOK_PROTOTYPED) {
                lines += fprintf(file, "%s%s\n", name, missing) > 0;
            } else {
                lines += fprintf(file, "%s: %s%s\n", kinds[k].label, name, missing) > 0;
            }
        }
    }
    return fclose(file) == 0 ? lines : -1;
}

/* The properties whose KPL name is their constant in lower case, without "PR_". The report writer's have names of
   their own. */
static const struct {
    const char* constant;
    int id;
} base_properties[] = {
#define KOV_CONSTANT(name, value)
#define KOV_PROPERTY(constant, id) {#constant, id},
#include <kov/chart.def>
#include <kov/properties.def>
#undef KOV_PROPERTY
#undef KOV_CONSTANT
};

static const struct {
    const char* name;
    int id;
} named_properties[] = {
#define KOV_CONSTANT(name, value)
#define KOV_MAIL_ALIAS(id, name) {#name, id},
#define KOV_MAIL_PROPERTY(constant, id, name) {#name, id},
#include <kov/mail.def>
#undef KOV_MAIL_PROPERTY
#undef KOV_MAIL_ALIAS
#define KOV_TM_PROPERTY(name, id, number_name, number) {#name, id},
#include <kov/tm_properties.def>
#undef KOV_TM_PROPERTY
#define KOV_WEB_PROPERTY(constant, id, name) {#name, id},
#include <kov/web.def>
#undef KOV_WEB_PROPERTY
#undef KOV_CONSTANT
};

static void report_unknown(FILE* file, const char* name, int id) {
    const int found = sm_prop_name_to_id(name);
    if (found != id) fprintf(file, "%s %d %d\n", name, id, found);
}

/* Writes every property that the headers name and that the run-time does not know by that name under that id, one a
   line: its KPL name, its id and what the name gives. Returns how many properties were looked up, or -1. */
__declspec(dllexport) int list_unknown_properties(const char* file_name) {
    FILE* file = fopen(file_name, "w");
    if (!file) return -1;
    for (size_t p = 0; p < sizeof base_properties / sizeof base_properties[0]; ++p) {
        char name[64];
        size_t at = 0;
        for (const char* c = base_properties[p].constant + 3; *c && at + 1 < sizeof name; ++c) {
            name[at++] = (char)(*c >= 'A' && *c <= 'Z' ? *c - 'A' + 'a' : *c);
        }
        name[at] = '\0';
        report_unknown(file, name, base_properties[p].id);
    }
    for (size_t p = 0; p < sizeof named_properties / sizeof named_properties[0]; ++p) {
        report_unknown(file, named_properties[p].name, named_properties[p].id);
    }
    const int looked_up = (int)(sizeof base_properties / sizeof base_properties[0] +
                                sizeof named_properties / sizeof named_properties[0]);
    return fclose(file) == 0 ? looked_up : -1;
}

static const struct {
    const char* name;
    int number;
} messages[] = {
#define KOV_MESSAGE(name, number) {#name, number},
#include <kov/dm_messages.def>
#include <kov/messages.def>
#undef KOV_MESSAGE
};

/* Writes every message that the headers name and that the running program has no text for, one a line: its name and
   number. Returns how many messages were looked up, or -1. */
__declspec(dllexport) int list_messages_without_text(const char* file_name) {
    FILE* file = fopen(file_name, "w");
    if (!file) return -1;
    for (size_t m = 0; m < sizeof messages / sizeof messages[0]; ++m) {
        if (!sm_msgfind(messages[m].number)) fprintf(file, "%s %d\n", messages[m].name, messages[m].number);
    }
    return fclose(file) == 0 ? (int)(sizeof messages / sizeof messages[0]) : -1;
}

#include <kov/fields.h>
#include <kov/properties.h>

/* Multiplies the field, and shows the product in the frame's title. */
__declspec(dllexport) int scale_field(const char* name, int factor) {
    sm_n_itofield(name, sm_n_intval(name) * factor);
    return sm_prop_set_str(PR_APPLICATION, PR_TITLE, sm_n_fptr(name));
}

// The families that validate.
#include <kov/cursor.h>
#include <kov/fields.h>
#include <kov/properties.h>

#include "fields/api/targets.h"
#include "fields/field_edits.h"
#include "fields/validation.h"
#include "objects/groups.h"
#include "objects/ids.h"
#include "runtime/boundary.h"
#include "runtime/messages.h"
#include "runtime/text.h"
#include "screen/messages/message_display.h"

namespace kov::family {

int fval(const Target& target) { return target ? val_validate_ref(*target, K_USER) : validation_no_target; }

}  // namespace kov::family

using namespace kov;
using namespace kov::family;

int sm_fval(int field) try { return fval(by_number(field)); }
KOV_BOUNDARY(-1)
int sm_o_fval(int field, int occurrence) try { return fval(by_number(field, occurrence)); }
KOV_BOUNDARY(-1)
int sm_n_fval(const char* name) try { return fval(by_name(name)); }
KOV_BOUNDARY(-1)
int sm_e_fval(const char* name, int element) try { return fval(by_element(name, element)); }
KOV_BOUNDARY(-1)
int sm_i_fval(const char* name, int occurrence) try { return fval(by_name(name, occurrence)); }
KOV_BOUNDARY(-1)

int sm_n_gval(const char* group) try {
    const Target target = by_name(group);
    return target && target->group ? val_object(*target->group, K_USER) : validation_no_target;
}
KOV_BOUNDARY(-1)

int sm_s_val(void) try { return val_screen(K_SVAL); }
KOV_BOUNDARY(-1)

int sm_validate(int object_id) try {
    object_rec* object = obj_from_id(object_id);
    return object ? val_object(*object, K_USER) : validation_no_target;
}
KOV_BOUNDARY(-1)

int sm_n_validate(const char* name) try {
    const int object_id = sm_prop_id(name);
    return object_id > 0 ? sm_validate(object_id) : validation_no_target;
}
KOV_BOUNDARY(-1)

int sm_ckdigit(int field, const char* text, int occurrence, int modulus, int minimum_digits) try {
    const int message = val_check_digit(text_view(text), modulus, minimum_digits);
    if (message == 0) return 0;
    if (field != 0) sm_o_gofield(field, occurrence);
    msg_show_error(sm_msg_get(message));
    return validation_failed;
}
KOV_BOUNDARY(-1)

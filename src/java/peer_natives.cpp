#include "java/peer_natives.h"

#include <new>
#include <optional>
#include <string>

#include <kov/cursor.h>
#include <kov/fields.h>
#include <kov/mail.h>
#include <kov/properties.h>

#include "fields/by_object_id.h"
#include "fields/put.h"
#include "fields/reference.h"
#include "java/bridge.h"
#include "java/peers.h"
#include "java/trace.h"
#include "menus/wrap/wrap.h"
#include "objects/field.h"
#include "objects/ids.h"
#include "objects/properties.h"
#include "objects/screen.h"

namespace kov::java_peer_natives {
namespace {

constexpr std::size_t getfield_limit = 255;

// After a stop, peers that Java code still holds answer as failures.
bool running() { return java_hook_slot != nullptr; }

class Hold {
public:
    explicit Hold(JNIEnv* env) : hold_(env, java_bridge().monitor) {}

private:
    MonitorHold hold_;
};

JavaText text_of(JNIEnv* env, jstring string) { return {env, string}; }

// Inside the monitor: the peer of the id, traced by the id.
jobject peer_result(JNIEnv* env, ObjectId id) {
    const jobject peer = java_peer_of(env, id);
    java_trace_result(JavaTraceValue::of_object(id));
    return peer;
}

jint int_result(jint value) {
    java_trace_result(JavaTraceValue::of_int(value));
    return value;
}

jdouble real_result(jdouble value) {
    java_trace_result(JavaTraceValue::of_real(value));
    return value;
}

jboolean bool_result(int answer) {
    const auto value = static_cast<jboolean>(answer & 0xff);
    java_trace_result({JavaTraceType::boolean, nullptr, value});
    return value;
}

jstring text_result(JNIEnv* env, const char* text) {
    java_trace_result(JavaTraceValue::of_text(text));
    return java_string_from_text(env, text);
}

JavaTraceValue self_value(ObjectId id) { return JavaTraceValue::of_object(id); }
JavaTraceValue int_value(jint value) { return JavaTraceValue::of_int(value); }

// A field's screen must be the current one for the cursor to go there.
std::optional<int> current_field_number(ObjectId id, int occurrence) {
    const std::optional<reference_rec> reference = ref_from_object_id({id, occurrence});
    if (!reference || !reference->is_field() || reference->field->owner != current_screen) return std::nullopt;
    return reference->field->number();
}

template <typename Make>
jobject service_object(JNIEnv* env, jobject JavaBridge::*slot, Make make) {
    if (!running()) return nullptr;
    JavaBridge& bridge = java_bridge();
    const Hold hold(env);
    if (!(bridge.*slot)) bridge.*slot = make();
    return bridge.*slot;
}

}  // namespace

jobject JNICALL application_screen_by_name(JNIEnv* env, jclass, jstring name, jint instance) {
    if (!running()) return nullptr;
    const auto text = text_of(env, name);
    const Hold hold(env);
    java_trace_call("Application.getScreenByName", {JavaTraceValue::of_text(text.get()), int_value(instance)});
    return peer_result(env, sm_prop_id_screen(text.get(), instance));
}

jobject JNICALL application_screen_by_level(JNIEnv* env, jclass, jint level) {
    if (!running()) return nullptr;
    const Hold hold(env);
    java_trace_call("Application.getScreenByLevel", {int_value(level)});
    return peer_result(env, sm_prop_id_screen_num(level));
}

jobject JNICALL application_widget(JNIEnv* env, jclass, jint id) {
    if (!running()) return nullptr;
    const Hold hold(env);
    java_trace_call("Application.getWidget", {int_value(id)});
    return peer_result(env, id);
}

jobject JNICALL screen_field(JNIEnv* env, jobject self, jint number) {
    if (!running()) return nullptr;
    const ObjectId id = java_peer_id(env, self);
    const Hold hold(env);
    java_trace_call("Screen.getField", {self_value(id), int_value(number)});
    return peer_result(env, sm_prop_id_widget_num(id, number));
}

jobject JNICALL screen_widget(JNIEnv* env, jobject self, jstring name) {
    if (!running()) return nullptr;
    const ObjectId id = java_peer_id(env, self);
    const auto text = text_of(env, name);
    const Hold hold(env);
    java_trace_call("Screen.getWidget", {self_value(id), JavaTraceValue::of_text(text.get())});
    return peer_result(env, sm_prop_id_widget(id, text.get()));
}

jint JNICALL widget_get_int(JNIEnv* env, jobject self, jint item, jint property) {
    if (!running()) return PR_E_ERROR;
    const ObjectId id = java_peer_id(env, self);
    const Hold hold(env);
    java_trace_call("Widget.get_int", {self_value(id), int_value(item), int_value(property)});
    return int_result(sm_prop_get_x_int(id, item, property));
}

jstring JNICALL widget_get_str(JNIEnv* env, jobject self, jint item, jint property) {
    if (!running()) return nullptr;
    const ObjectId id = java_peer_id(env, self);
    const Hold hold(env);
    java_trace_call("Widget.get_str", {self_value(id), int_value(item), int_value(property)});
    return text_result(env, sm_prop_get_x_str(id, item, property));
}

jdouble JNICALL widget_get_dbl(JNIEnv* env, jobject self, jint item, jint property) {
    if (!running()) return 0;
    const ObjectId id = java_peer_id(env, self);
    const Hold hold(env);
    java_trace_call("Widget.get_dbl", {self_value(id), int_value(item), int_value(property)});
    return real_result(sm_prop_get_x_dbl(id, item, property));
}

jint JNICALL widget_set_int(JNIEnv* env, jobject self, jint item, jint property, jint value) {
    if (!running()) return PR_E_ERROR;
    const ObjectId id = java_peer_id(env, self);
    const Hold hold(env);
    java_trace_call("Widget.set_int", {self_value(id), int_value(item), int_value(property), int_value(value)});
    return int_result(sm_prop_set_x_int(id, item, property, value));
}

jint JNICALL widget_set_str(JNIEnv* env, jobject self, jint item, jint property, jstring value) {
    if (!running()) return PR_E_ERROR;
    const ObjectId id = java_peer_id(env, self);
    const auto text = text_of(env, value);
    const Hold hold(env);
    java_trace_call("Widget.set_str",
                    {self_value(id), int_value(item), int_value(property), JavaTraceValue::of_text(text.get())},
                    property == PR_MAIL_PASSWORD ? 3 : -1);
    return int_result(sm_prop_set_x_str(id, item, property, text.get()));
}

jint JNICALL widget_set_dbl(JNIEnv* env, jobject self, jint item, jint property, jdouble value) {
    if (!running()) return PR_E_ERROR;
    const ObjectId id = java_peer_id(env, self);
    const Hold hold(env);
    java_trace_call("Widget.set_dbl",
                    {self_value(id), int_value(item), int_value(property), JavaTraceValue::of_real(value)});
    return int_result(sm_prop_set_x_dbl(id, item, property, value));
}

jobject JNICALL widget_application(JNIEnv*, jobject) { return running() ? java_bridge().application_peer : nullptr; }

jobject JNICALL widget_com_functions(JNIEnv* env, jobject) {
    return service_object(env, &JavaBridge::com_functions,
                          [env] { return java_new_app_object(env, nullptr, nullptr, "com.corvane.jni.ComFunctions"); });
}

jobject JNICALL widget_ws_functions(JNIEnv* env, jobject) {
    return service_object(env, &JavaBridge::ws_functions,
                          [env] { return java_new_object(env, nullptr, nullptr, "com.corvane.jni.WSFunctions"); });
}

jobject JNICALL widget_tp_functions(JNIEnv* env, jobject) {
    return service_object(env, &JavaBridge::tp_functions,
                          [env] { return java_new_app_object(env, nullptr, nullptr, "com.corvane.jni.TPFunctions"); });
}

jobject JNICALL field_screen(JNIEnv* env, jobject self) {
    if (!running()) return nullptr;
    const ObjectId id = java_peer_id(env, self);
    const Hold hold(env);
    java_trace_call("Field.getScreen", {self_value(id)});
    return peer_result(env, obj_screen_id_of(id));
}

jint JNICALL field_amt_format(JNIEnv* env, jobject self, jint occurrence, jstring text) {
    if (!running()) return -1;
    const ObjectId id = java_peer_id(env, self);
    const auto value = text_of(env, text);
    const Hold hold(env);
    java_trace_call("Field.amt_format", {self_value(id), int_value(occurrence), JavaTraceValue::of_text(value.get())});
    return int_result(value.get() ? fld_amt_format_by_object_id({id, occurrence}, value.get()) : -1);
}

jint JNICALL field_clear_array(JNIEnv* env, jobject self) {
    if (!running()) return -1;
    const ObjectId id = java_peer_id(env, self);
    const Hold hold(env);
    java_trace_call("Field.clear_array", {self_value(id)});
    return int_result(fld_clear_array_by_object_id({id, 0}, ClearScope::this_array));
}

jint JNICALL field_ioccur(JNIEnv* env, jobject self, jint occurrence, jint count) {
    if (!running()) return -1;
    const ObjectId id = java_peer_id(env, self);
    const Hold hold(env);
    java_trace_call("Field.ioccur", {self_value(id), int_value(occurrence), int_value(count)});
    return int_result(fld_ioccur_by_object_id({id, occurrence}, count));
}

jdouble JNICALL field_dblval(JNIEnv* env, jobject self, jint occurrence) {
    if (!running()) return 0;
    const ObjectId id = java_peer_id(env, self);
    const Hold hold(env);
    java_trace_call("Field.dblval", {self_value(id), int_value(occurrence)});
    return real_result(fld_dblval_by_object_id({id, occurrence}));
}

jint JNICALL field_dtofield(JNIEnv* env, jobject self, jint occurrence, jdouble value, jstring format) {
    if (!running()) return -1;
    const ObjectId id = java_peer_id(env, self);
    const auto text = text_of(env, format);
    const Hold hold(env);
    java_trace_call("Field.dtofield", {self_value(id), int_value(occurrence), JavaTraceValue::of_real(value),
                                       JavaTraceValue::of_text(text.get())});
    return int_result(fld_dtofield_by_object_id({id, occurrence}, value, text.get() ? text.get() : ""));
}

jint JNICALL field_fval(JNIEnv* env, jobject self, jint occurrence) {
    if (!running()) return -1;
    const ObjectId id = java_peer_id(env, self);
    const Hold hold(env);
    java_trace_call("Field.fval", {self_value(id), int_value(occurrence)});
    return int_result(fld_fval_by_object_id({id, occurrence}));
}

jstring JNICALL field_getfield(JNIEnv* env, jobject self, jint occurrence) {
    if (!running()) return nullptr;
    const ObjectId id = java_peer_id(env, self);
    const Hold hold(env);
    java_trace_call("Field.getfield", {self_value(id), int_value(occurrence)});
    const std::string text = fld_get_by_object_id({id, occurrence}).value_or("").substr(0, getfield_limit);
    return text_result(env, text.c_str());
}

jint JNICALL field_gofield(JNIEnv* env, jobject self, jint occurrence) {
    if (!running()) return -1;
    const ObjectId id = java_peer_id(env, self);
    const Hold hold(env);
    java_trace_call("Field.gofield", {self_value(id), int_value(occurrence)});
    const std::optional<int> number = current_field_number(id, occurrence);
    return int_result(number ? sm_o_gofield(*number, occurrence) : -1);
}

jint JNICALL field_intval(JNIEnv* env, jobject self, jint occurrence) {
    if (!running()) return 0;
    const ObjectId id = java_peer_id(env, self);
    const Hold hold(env);
    java_trace_call("Field.intval", {self_value(id), int_value(occurrence)});
    return int_result(fld_intval_by_object_id({id, occurrence}));
}

jboolean JNICALL field_is_no(JNIEnv* env, jobject self, jint occurrence) {
    if (!running()) return JNI_FALSE;
    const ObjectId id = java_peer_id(env, self);
    const Hold hold(env);
    java_trace_call("Field.is_no", {self_value(id), int_value(occurrence)});
    return bool_result(fld_is_no_by_object_id({id, occurrence}) ? 1 : 0);
}

jboolean JNICALL field_is_yes(JNIEnv* env, jobject self, jint occurrence) {
    if (!running()) return JNI_FALSE;
    const ObjectId id = java_peer_id(env, self);
    const Hold hold(env);
    java_trace_call("Field.is_yes", {self_value(id), int_value(occurrence)});
    return bool_result(fld_is_yes_by_object_id({id, occurrence}) ? 1 : 0);
}

jboolean JNICALL field_is_null(JNIEnv* env, jobject self, jint occurrence) {
    if (!running()) return JNI_FALSE;
    const ObjectId id = java_peer_id(env, self);
    const Hold hold(env);
    java_trace_call("Field.is_null", {self_value(id), int_value(occurrence)});
    return bool_result(fld_is_null_by_object_id({id, occurrence}) ? 1 : 0);
}

jint JNICALL field_off_gofield(JNIEnv* env, jobject self, jint occurrence, jint offset) {
    if (!running()) return -1;
    const ObjectId id = java_peer_id(env, self);
    const Hold hold(env);
    java_trace_call("Field.off_gofield", {self_value(id), int_value(occurrence), int_value(offset)});
    const std::optional<int> number = current_field_number(id, occurrence);
    return int_result(number ? sm_o_off_gofield(*number, occurrence, offset) : -1);
}

jint JNICALL field_putfield(JNIEnv* env, jobject self, jint occurrence, jstring text) {
    if (!running()) return -1;
    const ObjectId id = java_peer_id(env, self);
    const auto value = text_of(env, text);
    const Hold hold(env);
    java_trace_call("Field.putfield", {self_value(id), int_value(occurrence), JavaTraceValue::of_text(value.get())});
    return int_result(value.get() ? fld_put_by_object_id({id, occurrence}, value.get()) : -1);
}

jint JNICALL field_itofield(JNIEnv* env, jobject self, jint occurrence, jint value) {
    if (!running()) return -1;
    const ObjectId id = java_peer_id(env, self);
    const Hold hold(env);
    java_trace_call("Field.itofield", {self_value(id), int_value(occurrence), int_value(value)});
    return int_result(fld_itofield_by_object_id({id, occurrence}, value));
}

jstring JNICALL field_ww_read(JNIEnv* env, jobject self, jint line) {
    if (!running()) return nullptr;
    const ObjectId id = java_peer_id(env, self);
    std::optional<reference_rec> reference;
    {
        const Hold hold(env);
        java_trace_call("Field.ww_read", {self_value(id), int_value(line)});
        reference = ref_from_object(obj_from_id(id), 0);
    }
    const char* error = nullptr;
    const char* error_class = "java/lang/RuntimeException";
    int length = 0;
    std::optional<std::string> text;
    if (!reference || !reference->is_field()) {
        error = "Field not found.";
    } else {
        {
            const Hold hold(env);
            length = fld_ww_length_ref(*reference) + 1;
        }
        if (length < 1) {
            error = "Failed to determine length of field.";
        } else {
            const Hold hold(env);
            // The text from the start of the line on, exactly as it is stored: lines count from 1. The text read is
            // the return buffer: when it cannot be had, Java is told so by its own error.
            const int from = scrl_wrap_line_start(reference->field->first(), line > 0 ? line : 1);
            try {
                text = fld_ww_read_ref(*reference, from, length);
                if (!text) error = "sm_ww_read returned -1.";
            } catch (const std::bad_alloc&) {
                error = "Failed to allocate return buffer.";
                error_class = "java/lang/OutOfMemoryError";
            }
        }
    }
    {
        const Hold hold(env);
        java_trace_result(JavaTraceValue::of_text(error ? "" : text->c_str()));
    }
    if (error) {
        const LocalRef type(env, env->FindClass(error_class));
        if (type) env->ThrowNew(static_cast<jclass>(type.get()), error);
        return nullptr;
    }
    return java_string_from_text(env, *text);
}

jint JNICALL members_count(JNIEnv* env, jobject self) {
    if (!running()) return PR_E_ERROR;
    const ObjectId id = java_peer_id(env, self);
    const Hold hold(env);
    java_trace_call("Grid.numColumns or Group.numMembers", {self_value(id)});
    return int_result(prop_num_items({id, PR_MEMBER}));
}

jobject JNICALL members_at(JNIEnv* env, jobject self, jint n) {
    if (!running()) return nullptr;
    const ObjectId id = java_peer_id(env, self);
    const Hold hold(env);
    java_trace_call("Grid.getColumn or Group.getMember", {self_value(id)});
    return peer_result(env, sm_prop_get_m_int(id, PR_MEMBER, n));
}

jboolean JNICALL group_is_selected(JNIEnv* env, jobject self, jint occurrence) {
    if (!running()) return JNI_FALSE;
    const ObjectId id = java_peer_id(env, self);
    const Hold hold(env);
    java_trace_call("Group.isSelected", {self_value(id), int_value(occurrence)});
    const std::string name = prop_fetch_str({id, PR_NAME}).value_or("");
    return bool_result(sm_isselected(name.c_str(), occurrence) == 1 ? 1 : 0);
}

void JNICALL group_select(JNIEnv* env, jobject self, jint occurrence) {
    if (!running()) return;
    const ObjectId id = java_peer_id(env, self);
    const Hold hold(env);
    java_trace_call("Group.select", {self_value(id), int_value(occurrence)});
    sm_select(prop_fetch_str({id, PR_NAME}).value_or("").c_str(), occurrence);
    java_trace_result_none();
}

void JNICALL group_deselect(JNIEnv* env, jobject self, jint occurrence) {
    if (!running()) return;
    const ObjectId id = java_peer_id(env, self);
    const Hold hold(env);
    java_trace_call("Group.deselect", {self_value(id), int_value(occurrence)});
    sm_deselect(prop_fetch_str({id, PR_NAME}).value_or("").c_str(), occurrence);
    java_trace_result_none();
}

}  // namespace kov::java_peer_natives

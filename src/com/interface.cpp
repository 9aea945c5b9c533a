#include "com/interface.h"

#include <optional>
#include <string>

#include <kov/com.h>
#include <kov/dialogs.h>
#include <kov/messages.h>
#include <kov/object_interface.h>
#include <kov/properties.h>

#include "com/call_text.h"
#include "com/engine/automation.h"
#include "com/error_function.h"
#include "com/providers.h"
#include "com/result.h"
#include "kpl/errors.h"
#include "objects/com_hook.h"
#include "objects/field.h"
#include "objects/ids.h"
#include "objects/properties.h"
#include "runtime/boundary.h"
#include "runtime/memory.h"
#include "runtime/text.h"

namespace kov {
namespace {

// What the creation functions answer.
constexpr int not_created = -4;
constexpr int create_refused = -10;

// Runs a request; while COM is off, records that and answers nothing.
std::optional<int> request(ComRequest code, com_request_rec& record) {
    if (!com_request_hook) {
        com_record_result(com_off_result);
        return std::nullopt;
    }
    return com_request_hook(code, record);
}

int create(ComRequest code, const char* name, const char* license = nullptr) {
    com_request_rec record{.name = name, .license = license, .object_id = not_created};
    return request(code, record) ? record.object_id : create_refused;
}

bool is_control(const object_rec& object) {
    const auto* field = object_cast<field_rec>(&object);
    return field && field->widget_kind == WidgetKind::activex;
}

// The "ax_" property of a control that carries the control's own property, when it is registered as one.
std::optional<int> ax_property_of(const object_rec& object, const char* name) {
    if (!is_control(object) || !name) return std::nullopt;
    const int property = prop_dynamic.id_of ? prop_dynamic.id_of(std::string("ax_") + name) : 0;
    return property > 0 ? std::optional(property) : std::nullopt;
}

// The object of an id handed to a property function, or null after recording E_INVALIDARG.
object_rec* property_target(int object) {
    com_record_result(com_s_ok);
    object_rec* found = object > 0 ? obj_from_id(object) : nullptr;
    if (!found) com_record_result(com_e_invalidarg);
    return found;
}

char* invoke(ComRequest code, obj_id_node_rec node, ObjectId object, const char* name, const char* arguments) {
    com_request_rec record{.node = node, .name = name, .arguments = arguments, .object_id = object};
    const std::optional<int> answer = request(code, record);
    return answer == 0 && record.result ? const_cast<char*>(record.result) : nullptr;
}

char* call_text(const char* text) {
    com_record_result(com_s_ok);
    ComTextError error;
    const std::optional<ComMethodCall> call = com_parse_method_call(text_view(text), error);
    if (!call) {
        com_record_result(com_e_invalidarg);
        kpl_report_error(error.message, error.position);
        return nullptr;
    }
    return invoke(ComRequest::call_method, {}, call->object, call->method.c_str(), call->arguments.c_str());
}

// The destroy operation of provider 2, for an object whose id is being deleted.
int com_provider_destroy(object_rec& object) {
    // A control is deleted as any widget; the engine only tears the control down. Records of the engine's own
    // kinds lose their ids here, and the engine frees them once nothing holds them.
    if (!is_control(object)) obj_release_links(object);
    if (!com_request_hook) return 0;
    com_request_rec record{.object = &object};
    com_request_hook(ComRequest::release_record, record);
    return 0;
}

constexpr obj_provider_ops com_operations = {
    .call = sm_com_call,
    .create = sm_com_obj_create,
    .destroy = com_provider_destroy,
    .receive_args = sm_com_receive_args,
    .return_args = sm_com_return_args,
    .get_property = sm_com_get_property,
    .set_property = sm_com_set_property,
};

}  // namespace

std::optional<std::string>& com_error_function() {
    static std::optional<std::string> function;
    return function;
}

void com_register_provider() { obj_provider_register(com_provider, com_operations); }

}  // namespace kov

using namespace kov;

int sm_com_obj_create(const char* call_text) try {
    if (!com_is_on()) {
        com_record_result(com_off_result);
        return create_refused;
    }
    ComTextError error;
    const std::optional<std::string> name = com_parse_create_text(text_view(call_text), error);
    if (!name) {
        com_record_result(com_e_invalidarg);
        kpl_report_error(error.message, error.position);
        return error.message == SM_COM_MISSING_VALUE ? create_refused : -1;
    }
    return create(ComRequest::create_from_name, name->c_str());
}
KOV_BOUNDARY(-1)

int sm_c_com_obj_create(const char* class_id) try { return create(ComRequest::create_from_clsid, class_id); }
KOV_BOUNDARY(-1)

int sm_com_attach(const char* class_name) try {
    if (!com_is_on()) {
        com_record_result(com_off_result);
        return 0;
    }
    const ComQuietScope quiet;
    return create(ComRequest::attach_running, class_name);
}
KOV_BOUNDARY(-1)

int sm_com_obj_destroy(int object, int release) try {
    if (release != 0 && com_is_on()) {
        com_request_rec record{.object_id = object};
        com_request_hook(ComRequest::release_interfaces, record);
    }
    sm_obj_delete_id(object);
    return 0;
}
KOV_BOUNDARY(-1)

int sm_com_delete_id(int object) try { return sm_obj_delete_id(object); }
KOV_BOUNDARY(-1)

char* sm_com_get_property(int object, const char* name) try {
    object_rec* target = property_target(object);
    if (!target) return nullptr;
    if (const std::optional<int> property = ax_property_of(*target, name)) {
        if (char* value = sm_prop_get_str(object, *property)) return value;
    }
    return invoke(ComRequest::get_property, obj_id_lookup(object), object, name, nullptr);
}
KOV_BOUNDARY(nullptr)
char* sm_com_get_prop(int object, const char* name) try { return sm_com_get_property(object, name); }
KOV_BOUNDARY(nullptr)
char* sm_ax_get_prop(int object, const char* name) try { return sm_com_get_property(object, name); }
KOV_BOUNDARY(nullptr)

int sm_com_set_property(int object, const char* name, const char* value) try {
    object_rec* target = property_target(object);
    if (!target) return -1;
    if (const std::optional<int> property = ax_property_of(*target, name)) {
        if (sm_prop_set_str(object, *property, value ? value : "") == 0) return 0;
    }
    if (!name) return -1;
    com_request_rec record{.node = obj_id_lookup(object), .name = name, .value = value ? value : ""};
    return request(ComRequest::put_property, record) == 0 ? 0 : -1;
}
KOV_BOUNDARY(-1)
int sm_com_set_prop(int object, const char* name, const char* value) try {
    return sm_com_set_property(object, name, value);
}
KOV_BOUNDARY(-1)
int sm_ax_set_prop(int object, const char* name, const char* value) try {
    return sm_com_set_property(object, name, value);
}
KOV_BOUNDARY(-1)

char* sm_com_call(const char* text) try { return call_text(text); }
KOV_BOUNDARY(nullptr)
char* sm_com_call_method(const char* text) try { return call_text(text); }
KOV_BOUNDARY(nullptr)

char* sm_ax_call_method(int object, const char* method) try {
    return invoke(ComRequest::call_method, {}, object, method, nullptr);
}
KOV_BOUNDARY(nullptr)

int sm_com_set_handler(int object, const char* event, const char* handler) try {
    com_request_rec record{.name = event, .value = handler, .object_id = object};
    return request(ComRequest::set_handler, record) == 0 ? 0 : -1;
}
KOV_BOUNDARY(-1)
int sm_ax_set_handler(int object, const char* event, const char* handler) try {
    return sm_com_set_handler(object, event, handler);
}
KOV_BOUNDARY(-1)

int sm_com_receive_args(const char* list) try {
    com_request_rec record{.arguments = list};
    return request(ComRequest::receive_args, record).value_or(0);
}
KOV_BOUNDARY(-1)

int sm_com_return_args(const char* list) try {
    com_request_rec record{.arguments = list};
    return request(ComRequest::return_args, record).value_or(0);
}
KOV_BOUNDARY(-1)

int sm_com_get_dispatch(int object, const char* interface_id) try {
    com_request_rec record{.name = interface_id, .object_id = object};
    return request(ComRequest::other_interface, record).value_or(0);
}
KOV_BOUNDARY(-1)

int sm_com_result(void) try { return com_last_result().hresult; }
KOV_BOUNDARY(-1)
int sm_ax_result(void) try { return com_last_result().hresult; }
KOV_BOUNDARY(-1)
char* sm_com_result_msg(void) try { return lent_text(com_last_result().message); }
KOV_BOUNDARY(nullptr)

void sm_com_onerror(const char* function) try {
    std::optional<std::string>& name = com_error_function();
    name.reset();
    if (function && *function) name = function;
}
KOV_BOUNDARY_VOID

int sm_com_QueryInterface(int object, const void* interface_id, void** result) try {
    if (result) *result = nullptr;
    object_rec* found = object > 0 ? obj_from_id(object) : nullptr;
    const bool com_object = found && (is_control(*found) || obj_provider_index_of(*found) == com_provider);
    const int hresult = com_object && com_query_interface_hook && interface_id && result
                            ? com_query_interface_hook(*found, interface_id, result)
                            : com_e_nointerface;
    if (com_is_on()) {
        com_set_result(hresult);
    } else {
        com_record_result(com_off_result);
    }
    return hresult;
}
KOV_BOUNDARY(-1)

int sm_com_load_picture(const char* name, int width, int height) try {
    if (!com_load_picture_hook) {
        com_record_result(com_off_result);
        return -2;
    }
    return com_load_picture_hook(name ? name : "", width, height);
}
KOV_BOUNDARY(-2)

int sm_ax_QueryInterface(int object, const void* interface_id, void** result) try {
    return sm_com_QueryInterface(object, interface_id, result);
}
KOV_BOUNDARY(-1)

namespace kov {
namespace {

// The current provider for a creation; null after the message when it is not COM.
bool current_provider_is_com() {
    const obj_provider_ops* provider = obj_provider_at(obj_current_provider());
    if (!provider || !provider->create) {
        sm_fqui_msg(SM_OBJ_NO_PROVIDER, nullptr);
        return false;
    }
    if (provider->create != com_operations.create) {
        sm_fqui_msg(SM_UNKNOWN_TYPE, nullptr);
        return false;
    }
    return true;
}

}  // namespace
}  // namespace kov

int sm_obj_create_server(const char* class_name) try {
    if (!current_provider_is_com()) return -1;
    return create(ComRequest::create_server, class_name);
}
KOV_BOUNDARY(-1)

int sm_obj_create_licensed(const char* call_text, const char* license_key) try {
    const obj_provider_ops* provider = obj_provider_at(obj_current_provider());
    if (!provider || provider->create != com_operations.create) return sm_obj_create(call_text);
    std::string_view text = rt_skip_blanks(text_view(call_text));
    if (text.starts_with("sm_obj_create_licensed"))
        text.remove_prefix(std::string_view("sm_obj_create_licensed").size());
    ComTextError error;
    const std::optional<std::string> name = com_parse_create_text(text, error);
    if (!name) {
        com_record_result(com_e_invalidarg);
        kpl_report_error(error.message, error.position);
        return error.message == SM_COM_MISSING_VALUE ? create_refused : -1;
    }
    return create(ComRequest::create_from_name, name->c_str(), license_key);
}
KOV_BOUNDARY(-1)

#include "com/providers.h"

#include <optional>
#include <string>
#include <vector>

#include <kov/dialogs.h>
#include <kov/kpl.h>
#include <kov/messages.h>
#include <kov/object_interface.h>
#include <kov/properties.h>

#include "kpl/calc/calc.h"
#include "kpl/calls.h"
#include "kpl/errors.h"
#include "objects/field.h"
#include "objects/ids.h"
#include "objects/java_hook.h"
#include "runtime/boundary.h"
#include "runtime/format.h"
#include "runtime/memory.h"
#include "runtime/text.h"

namespace kov {
namespace {

struct ProviderState {
    std::vector<const obj_provider_ops*> table;  // slot i holds provider i + 1
    int current = no_provider;
    std::optional<std::string> error_handler;
};

ProviderState& state() {
    static ProviderState providers;
    return providers;
}

// The error handler's call line, with its closing backquote, fits in this many bytes with its terminator.
constexpr std::size_t handler_line_size = 512;

// Skips blanks and, when the text begins with it, the function's own name and the blanks after it.
std::string_view skip_own_name(std::string_view text, std::string_view name) {
    text = rt_skip_blanks(text);
    if (text.starts_with(name)) text = rt_skip_blanks(text.substr(name.size()));
    return text;
}

// Plain decimal digits (no leading zero, which an option may read as octal) that end the argument: their value,
// as the evaluator would give it.
std::optional<ObjectId> plain_object_id(std::string_view cursor) {
    constexpr std::size_t most_digits = 9;
    std::size_t digits = 0;
    while (digits < cursor.size() && cursor[digits] >= '0' && cursor[digits] <= '9') ++digits;
    if (digits == 0 || digits > most_digits || (cursor[0] == '0' && digits > 1)) return std::nullopt;
    const std::string_view rest = rt_skip_blanks(cursor.substr(digits));
    if (!rest.empty() && rest.front() != ',' && rest.front() != ')') return std::nullopt;
    // After a decimal comma, a digit would make a number with a fraction.
    if (digits + 1 < cursor.size() && cursor[digits + 1] >= '0' && cursor[digits + 1] <= '9') return std::nullopt;
    ObjectId id = 0;
    for (std::size_t i = 0; i < digits; ++i) id = id * 10 + (cursor[i] - '0');
    return id;
}

// The integer at the start of an object call's argument list; a KPL error and nothing when it cannot be read.
std::optional<ObjectId> leading_object_id(std::string_view cursor) {
    if (cursor.starts_with('(')) cursor = rt_skip_blanks(cursor.substr(1));
    if (const std::optional<ObjectId> id = plain_object_id(cursor)) return id;
    calc_value_rec value;
    const int was_in_kpl = sm_set_inkpl(1);
    const CalcError error = calc_eval_value(value, CalcType::integer, cursor);
    sm_set_inkpl(was_in_kpl);
    if (error) {
        kpl_report_error(SM_COM_NO_OBJECT, error.position ? std::string_view(error.position) : cursor);
        return std::nullopt;
    }
    return value.integer;
}

}  // namespace

int obj_provider_register(int index, const obj_provider_ops& operations) {
    auto& table = state().table;
    if (index < 1) return index;
    if (static_cast<std::size_t>(index) > table.size()) table.resize(index, nullptr);
    table[index - 1] = &operations;
    return index;
}

const obj_provider_ops* obj_provider_at(int index) {
    const auto& table = state().table;
    return index >= 1 && static_cast<std::size_t>(index) <= table.size() ? table[index - 1] : nullptr;
}

int obj_provider_index_of(const object_rec& object) {
    switch (object.kind) {
        case ObjectKind::field:
            return static_cast<const field_rec&>(object).widget_kind == WidgetKind::activex ? com_provider
                                                                                            : no_provider;
        case ObjectKind::dispatch_interface:
        case ObjectKind::com_object: return com_provider;
        case ObjectKind::external_object:
            switch (static_cast<const external_object_rec&>(object).variant) {
                case external_object_rec::Variant::java: return java_provider;
                case external_object_rec::Variant::ejb: return ejb_provider;
                default: return jco_provider;
            }
        default: return no_provider;
    }
}

const obj_provider_ops* obj_provider_of(const object_rec& object) {
    return obj_provider_at(obj_provider_index_of(object));
}

int obj_current_provider() { return state().current; }

bool obj_set_current_provider(int index) {
    // The Java family's providers appear when the bridge first starts.
    const bool java_family = index == jco_provider || index == java_provider || index == ejb_provider;
    if (!obj_provider_at(index) && java_family && java_start_hook) java_start_hook();
    if (!obj_provider_at(index)) return false;
    state().current = index;
    return true;
}

int obj_provider_destroy(object_rec& object) {
    const obj_provider_ops* provider = obj_provider_of(object);
    return provider && provider->destroy ? provider->destroy(object) : PR_E_NOT_APPLICABLE;
}

std::string obj_escape_text(std::string_view text, std::string_view specials, std::size_t room) {
    std::string escaped;
    for (const char c : text) {
        const bool special = specials.find(c) != std::string_view::npos;
        if (escaped.size() + (special ? 2 : 1) > room) break;
        if (special) escaped += '\\';
        escaped += c;
    }
    return escaped;
}

int obj_error_handler_call(int first_code, int second_code, std::string_view text) {
    auto& handler = state().error_handler;
    if (!handler) return 0;

    std::string line = format_text("%s %d %d `", *handler, first_code, second_code);
    // Room for the text between the backquotes; a long name leaves none, and is never cut.
    const std::size_t used = line.size() + 1;
    const std::size_t room = used < handler_line_size - 1 ? handler_line_size - 1 - used : 0;
    line += obj_escape_text(text, "\"':\\`", room);
    line += '`';

    // A handler that cannot be called, or fails, is not called again.
    const CallResult result = kpl_call_named_function(line, CallOption::expanded);
    if (result) return 1;
    handler.reset();
    return result.error == SM_NOFILE ? -1 : 1;
}

}  // namespace kov

using namespace kov;

int sm_obj_create(const char* call_text) try {
    const obj_provider_ops* provider = obj_provider_at(obj_current_provider());
    if (!provider || !provider->create) {
        sm_fqui_msg(SM_OBJ_NO_PROVIDER, nullptr);
        return -1;
    }
    const std::string rest(skip_own_name(text_view(call_text), "sm_obj_create"));
    return provider->create(rest.c_str());
}
KOV_BOUNDARY(-1)

char* sm_obj_call(const char* call_text) try {
    const std::string_view text = skip_own_name(text_view(call_text), "sm_obj_call");
    const std::optional<ObjectId> id = leading_object_id(text);
    if (!id) return nullptr;
    const object_rec* object = *id > 0 ? obj_from_id(*id) : nullptr;
    const obj_provider_ops* provider = object ? obj_provider_of(*object) : nullptr;
    if (!provider || !provider->call) {
        kpl_report_error(SM_PR_OBJECT_TYPE, text);
        return nullptr;
    }
    const std::string call(text);
    return provider->call(call.c_str());
}
KOV_BOUNDARY(nullptr)

char* sm_obj_get_property(int object, const char* name) try {
    const object_rec* found = object > 0 ? obj_from_id(object) : nullptr;
    const obj_provider_ops* provider = found ? obj_provider_of(*found) : nullptr;
    return provider && provider->get_property ? provider->get_property(object, name) : nullptr;
}
KOV_BOUNDARY(nullptr)

int sm_obj_set_property(int object, const char* name, const char* value) try {
    const object_rec* found = object > 0 ? obj_from_id(object) : nullptr;
    const obj_provider_ops* provider = found ? obj_provider_of(*found) : nullptr;
    return provider && provider->set_property ? provider->set_property(object, name, value) : PR_E_NOT_APPLICABLE;
}
KOV_BOUNDARY(-1)

char* sm_obj_onerror(const char* function) try {
    auto& handler = state().error_handler;
    const std::optional<std::string> previous = std::move(handler);
    handler.reset();
    if (function && *function) handler = function;
    return previous ? lent_text(*previous) : nullptr;
}
KOV_BOUNDARY(nullptr)

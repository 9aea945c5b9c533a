#include "java/handlers.h"

#include <map>
#include <string>
#include <string_view>
#include <tuple>

#include <kov/menus.h>
#include <kov/messages.h>

#include "fields/reference.h"
#include "java/bridge.h"
#include "java/objects.h"
#include "java/peers.h"
#include "java/trace.h"
#include "java/vm.h"
#include "kpl/calc/value.h"
#include "menus/tabs/tab.h"
#include "objects/box.h"
#include "objects/field.h"
#include "objects/groups.h"
#include "objects/ids.h"
#include "objects/middleware_hooks.h"
#include "objects/screen.h"
#include "runtime/format.h"

namespace kov {
namespace {

enum class Subject { screen, field, group, grid, card, web };

struct EventRow {
    JavaEvent event;
    Subject subject;
    bool has_result;  // the trace's end reports the handler's answer
    const char* name;
    const char* getter;  // the kind of handler: get<getter>Handler; null for field events
    const char* method;
    const char* signature;
};

constexpr const char* grid_signature = "(Lcom/corvane/jni/GridInterface;Lcom/corvane/jni/FieldInterface;II)I";
constexpr const char* card_signature = "(Lcom/corvane/jni/FieldInterface;I)V";
constexpr const char* field_signature = "(Lcom/corvane/jni/FieldInterface;II)I";
constexpr const char* short_field_signature = "(Lcom/corvane/jni/FieldInterface;I)I";

constexpr EventRow event_rows[] = {
    {JavaEvent::screen_entry, Subject::screen, false, "screen entry", "Screen", "screenEntry",
     "(Lcom/corvane/jni/ScreenInterface;I)V"},
    {JavaEvent::screen_exit, Subject::screen, false, "screen exit", "Screen", "screenExit",
     "(Lcom/corvane/jni/ScreenInterface;I)V"},
    {JavaEvent::field_entry, Subject::field, true, "field entry", nullptr, "Entry", field_signature},
    {JavaEvent::field_exit, Subject::field, true, "field exit", nullptr, "Exit", field_signature},
    {JavaEvent::field_validate, Subject::field, true, "field validation", nullptr, "Validate", field_signature},
    {JavaEvent::group_entry, Subject::group, false, "group entry", "Group", "groupEntry",
     "(Lcom/corvane/jni/GroupInterface;I)I"},
    {JavaEvent::group_exit, Subject::group, false, "group exit", "Group", "groupExit",
     "(Lcom/corvane/jni/GroupInterface;I)I"},
    {JavaEvent::group_validate, Subject::group, false, "group validation", "Group", "groupValidate",
     "(Lcom/corvane/jni/GroupInterface;I)I"},
    {JavaEvent::grid_entry, Subject::grid, true, "grid entry", "Grid", "gridEntry", grid_signature},
    {JavaEvent::grid_exit, Subject::grid, true, "grid exit", "Grid", "gridExit", grid_signature},
    {JavaEvent::grid_validate, Subject::grid, true, "grid validation", "Grid", "gridValidate", grid_signature},
    {JavaEvent::grid_row_entry, Subject::grid, true, "grid row entry", "Grid", "gridRowEntry", grid_signature},
    {JavaEvent::grid_row_exit, Subject::grid, true, "grid row exit", "Grid", "gridRowExit", grid_signature},
    {JavaEvent::activate, Subject::field, true, "field activate", nullptr, "Activate", short_field_signature},
    {JavaEvent::double_click, Subject::field, true, "field dblclick", nullptr, "DoubleClick", short_field_signature},
    {JavaEvent::card_entry, Subject::card, false, "card entry", "TabCard", "cardCardEntry", card_signature},
    {JavaEvent::card_expose, Subject::card, false, "card expose", "TabCard", "cardExpose", card_signature},
    {JavaEvent::card_exit, Subject::card, false, "card exit", "TabCard", "cardCardExit", card_signature},
    {JavaEvent::card_hide, Subject::card, false, "card hide", "TabCard", "cardHide", card_signature},
    {JavaEvent::screen_key, Subject::screen, false, "screen key", "Screen", "screenKey",
     "(Lcom/corvane/jni/ScreenInterface;I)V"},
    {JavaEvent::web_entry, Subject::web, false, "web entry", "Screen", "screenWebEnter",
     "(Lcom/corvane/jni/ScreenInterface;)V"},
    {JavaEvent::web_exit, Subject::web, false, "web exit", "Screen", "screenWebExit",
     "(Lcom/corvane/jni/ScreenInterface;)V"},
};

// The handler class and method prefix of a field by its widget type; null for types without handlers.
struct FieldHandlerNames {
    const char* kind;
    const char* prefix;
};
FieldHandlerNames field_handler_names(WidgetKind kind, JavaEvent event) {
    switch (kind) {
        case WidgetKind::dynamic_label: return {"DynamicLabel", "label"};
        case WidgetKind::single_line_text:
        case WidgetKind::multiline_text: return {"Text", "text"};
        case WidgetKind::push_button: return {"Button", "button"};
        case WidgetKind::toggle_button: return {"Togglebutton", "togglebutton"};
        case WidgetKind::radio_button: return {"Radiobutton", "radiobutton"};
        case WidgetKind::check_box: return {"Checkbox", "checkbox"};
        case WidgetKind::option_menu: return {"Optionmenu", "optionmenu"};
        case WidgetKind::list_box: return {"Listbox", "listbox"};
        case WidgetKind::horizontal_scale:
        case WidgetKind::vertical_scale: return {"Scale", "scale"};
        case WidgetKind::combo_box: return {"Combobox", "combobox"};
        case WidgetKind::tab_card:
            return {"TabCard", event == JavaEvent::field_entry || event == JavaEvent::field_exit ? "cardTab" : "card"};
        case WidgetKind::activex: return {"ActiveX", "activex"};
        default: return {nullptr, nullptr};
    }
}

// Methods are looked up once for each handler class.
std::map<std::tuple<jclass, std::string, std::string>, jmethodID> known_methods;

jmethodID method_of(JNIEnv* env, jobject handler, const std::string& name, const char* signature) {
    const LocalRef type(env, env->GetObjectClass(handler));
    for (const auto& [key, id] : known_methods) {
        if (std::get<1>(key) == name && std::get<2>(key) == signature &&
            env->IsSameObject(std::get<0>(key), type.get())) {
            return id;
        }
    }
    const jmethodID id = env->GetMethodID(static_cast<jclass>(type.get()), name.c_str(), signature);
    // A missing method leaves its NoSuchMethodError pending, to be shown when the event ends.
    if (id) known_methods[{static_cast<jclass>(env->NewGlobalRef(type.get())), name, signature}] = id;
    return id;
}

// The handler object of an object for its java tag, made by the factory on the first event. Null when there is none,
// also when the start that the lookup may make closed the object's screen: the caller then leaves the object alone.
jobject handler_of(JNIEnv* env, object_rec& object, const char* kind) {
    if (object.items.text(ItemCode::java_tag).empty()) return nullptr;
    JavaBridge& bridge = java_bridge();
    const ObjectId id = obj_id_of(object);
    if (!java_peer_of(env, id)) return nullptr;
    // A component may have discarded the loader and the factory; they are made again (a failure stops the bridge).
    // Their start code is the application's, which may close the screen: the object is found again by its id.
    if (!bridge.loader && (java_vm_start() != 0 || !obj_from_id(id))) return nullptr;
    java_peer_rec* const peer = java_peer_rec_of(object);
    if (!peer) return nullptr;
    if (peer->handler) return peer->handler;
    const std::string tag(object.items.text(ItemCode::java_tag));
    if (tag.empty() || !bridge.factory) return nullptr;
    const std::string getter = format_text("get%sHandler", kind);
    const std::string signature = format_text("(Ljava/lang/String;)Lcom/corvane/jni/%sHandler;", kind);
    const jmethodID get = env->GetMethodID(bridge.factory->factory_class, getter.c_str(), signature.c_str());
    if (!get) {
        env->ExceptionClear();
        java_message(SM_JAVA_NO_METHOD, {getter + signature, "class tag factory"});
        return nullptr;
    }
    const LocalRef java_tag(env, java_string_from_text(env, tag));
    const LocalRef handler(env, env->CallObjectMethod(bridge.factory->factory, get, java_tag.get()));
    // The factory is the application's code too.
    if (!obj_from_id(id)) return nullptr;
    if (!handler) {
        if (!env->ExceptionCheck()) java_message(SM_JAVA_NO_HANDLER, {getter, tag});
        return nullptr;
    }
    peer->handler = env->NewGlobalRef(handler.get());
    peer->handler_tag = tag;
    return peer->handler;
}

const char* name_of(const object_rec& object) {
    if (object.kind == ObjectKind::screen) return static_cast<const screen_rec&>(object).name.c_str();
    return scr_item_text(object, ItemCode::name);
}

struct Delivery {
    const EventRow& row;
    object_rec& subject;
    int key = 0;
};

void trace_start(const Delivery& delivery) {
    if (!java_tracing()) return;
    const java_peer_rec* record = java_peer_rec_of(delivery.subject);
    JavaHandlerTrace trace{delivery.row.name, name_of(delivery.subject),
                           delivery.row.event == JavaEvent::screen_key ? sm_keylabel(delivery.key) : nullptr,
                           record ? record->handler_tag.c_str() : nullptr};
    trace_event(TraceClass::java, JavaTrace::handler_start, &trace, 0);
}

void trace_end(const Delivery& delivery, int result) {
    java_trace_handler_end(delivery.row.name, delivery.row.has_result ? result : 0);
}

// A validation that throws refuses; any other event that throws answers 0.
int after_throw(JavaEvent event) {
    return event == JavaEvent::field_validate || event == JavaEvent::grid_validate ? -1 : 0;
}

int deliver_field(JNIEnv* env, const EventRow& row, element_rec& element, int occurrence, int value, bool two_ints) {
    field_rec& field = *element.field;
    const FieldHandlerNames names = field_handler_names(field.widget_kind, row.event);
    if (!names.kind) return 0;
    const jobject handler = handler_of(env, field, names.kind);
    if (!handler) return 0;
    const jmethodID method = method_of(env, handler, std::string(names.prefix) + row.method, row.signature);
    if (!method) return 0;
    const Delivery delivery{row, field};
    trace_start(delivery);
    const jobject peer = java_peer_rec_of(field)->peer;
    int answer = two_ints ? env->CallIntMethod(handler, method, peer, occurrence, value)
                          : env->CallIntMethod(handler, method, peer, occurrence);
    if (env->ExceptionCheck()) answer = after_throw(row.event);
    trace_end(delivery, answer);
    return answer;
}

int deliver(JNIEnv* env, int event, std::va_list arguments) {
    const EventRow& row = event_rows[event];
    switch (row.subject) {
        case Subject::screen:
        case Subject::web: {
            screen_rec* screen = va_arg(arguments, screen_rec*);
            const int value = row.subject == Subject::web ? 0 : va_arg(arguments, int);
            if (!screen) return 0;
            const jobject handler = handler_of(env, *screen, row.getter);
            const jmethodID method = handler ? method_of(env, handler, row.method, row.signature) : nullptr;
            if (!method) return 0;
            const Delivery delivery{row, *screen, value};
            trace_start(delivery);
            const jobject peer = java_peer_rec_of(*screen)->peer;
            if (row.subject == Subject::web) {
                env->CallVoidMethod(handler, method, peer);
            } else {
                env->CallVoidMethod(handler, method, peer, value);
            }
            trace_end(delivery, 0);
            return 0;
        }
        case Subject::field: {
            if (row.event == JavaEvent::field_validate) {
                const reference_rec* reference = va_arg(arguments, const reference_rec*);
                const int value = va_arg(arguments, int);
                element_rec* element = reference && reference->is_field() ? reference->element() : nullptr;
                return element ? deliver_field(env, row, *element, reference->occurrence, value, true) : 0;
            }
            element_rec* element = va_arg(arguments, element_rec*);
            if (!element) return 0;
            if (row.event == JavaEvent::activate) {
                const int occurrence = va_arg(arguments, int);
                return deliver_field(env, row, *element, occurrence, va_arg(arguments, int), false);
            }
            const int value = va_arg(arguments, int);
            const int occurrence = ref_from_element(*element).occurrence;
            return deliver_field(env, row, *element, occurrence, value, row.event != JavaEvent::double_click);
        }
        case Subject::group: {
            group_rec* group = va_arg(arguments, group_rec*);
            const int value = va_arg(arguments, int);
            if (!group) return 0;
            const jobject handler = handler_of(env, *group, row.getter);
            const jmethodID method = handler ? method_of(env, handler, row.method, row.signature) : nullptr;
            if (!method) return 0;
            const Delivery delivery{row, *group};
            trace_start(delivery);
            // A group handler's answer is not taken.
            env->CallIntMethod(handler, method, java_peer_rec_of(*group)->peer, value);
            trace_end(delivery, 0);
            return 0;
        }
        case Subject::grid: {
            box_rec* grid = va_arg(arguments, box_rec*);
            element_rec* element = va_arg(arguments, element_rec*);
            const int occurrence = va_arg(arguments, int);
            const int value = va_arg(arguments, int);
            if (!grid) return 0;
            const jobject handler = handler_of(env, *grid, row.getter);
            const jmethodID method = handler ? method_of(env, handler, row.method, row.signature) : nullptr;
            if (!method) return 0;
            const jobject member = element ? java_peer_of(env, obj_id_of(*element->field)) : nullptr;
            const Delivery delivery{row, *grid};
            trace_start(delivery);
            int answer = env->CallIntMethod(handler, method, java_peer_rec_of(*grid)->peer, member, occurrence, value);
            if (env->ExceptionCheck()) answer = after_throw(row.event);
            trace_end(delivery, answer);
            return answer;
        }
        case Subject::card: {
            const tab_card_rec* card = va_arg(arguments, const tab_card_rec*);
            const int value = va_arg(arguments, int);
            if (!card || !card->widget) return 0;
            field_rec& widget = *card->widget;
            const jobject handler = handler_of(env, widget, row.getter);
            const jmethodID method = handler ? method_of(env, handler, row.method, row.signature) : nullptr;
            if (!method) return 0;
            const Delivery delivery{row, widget};
            trace_start(delivery);
            env->CallVoidMethod(handler, method, java_peer_rec_of(widget)->peer, value);
            trace_end(delivery, 0);
            return 0;
        }
    }
    return 0;
}

}  // namespace

int java_handle_event(int event, std::va_list arguments) {
    JNIEnv* env = java_bridge().env;
    if (event < 0 || event >= static_cast<int>(std::size(event_rows)) || !env) return 0;
    const LocalFrame frame(env);
    return deliver(env, event, arguments);
}

int java_screen_method(screen_rec* screen, const char* method, calc_value_rec* value) {
    JNIEnv* env = java_bridge().env;
    if (!env || (!xa_hook && !middleware_hook) || !screen) return 0;
    java_peer_rec* record = java_peer_rec_of(*screen);
    if (!record) return 0;
    const LocalFrame frame(env);
    JavaHandlerTrace trace{"screen method", screen->name.c_str(), nullptr, record->handler_tag.c_str()};
    if (java_tracing()) trace_event(TraceClass::java, JavaTrace::handler_start, &trace, 0);
    if (!method || !value || !record->handler || !record->peer) return 0;
    JavaBridge& bridge = java_bridge();
    jobject& services = xa_hook ? bridge.ws_functions : bridge.tp_functions;
    if (!services) {
        services = xa_hook ? java_new_object(env, nullptr, nullptr, "com.corvane.jni.WSFunctions")
                           : java_new_app_object(env, nullptr, nullptr, "com.corvane.jni.TPFunctions");
    }
    if (!services) return 0;
    const char* returned = "V";
    const char* second = "Lcom/corvane/jni/WSFunctionsInterface;";
    switch (value->type) {
        case CalcType::real: returned = "D"; break;
        case CalcType::logical: returned = "Z"; break;
        case CalcType::string: returned = "Ljava/lang/String;"; break;
        case CalcType::java_object: returned = "Ljava/lang/Object;"; break;
        case CalcType::integer:
            returned = "I";
            // The signature follows the services object that is passed.
            if (!xa_hook) second = "Lcom/corvane/jni/TPFunctionsInterface;";
            break;
        default: break;
    }
    if (value->type != CalcType::integer && !xa_hook) second = "Lcom/corvane/jni/TPFunctionsInterface;";
    const std::string signature = format_text("(Lcom/corvane/jni/ScreenInterface;%s)%s", second, returned);
    const LocalRef type(env, env->GetObjectClass(record->handler));
    const jmethodID id = env->GetMethodID(static_cast<jclass>(type.get()), method, signature.c_str());
    if (!id) {
        env->ExceptionClear();
        return 0;
    }
    switch (value->type) {
        case CalcType::real: value->real = env->CallDoubleMethod(record->handler, id, record->peer, services); break;
        case CalcType::logical:
            value->integer = env->CallBooleanMethod(record->handler, id, record->peer, services) ? 1 : 0;
            break;
        case CalcType::string: {
            const LocalRef text(env, env->CallObjectMethod(record->handler, id, record->peer, services));
            value->text = java_string_to_std(env, static_cast<jstring>(text.get()));
            break;
        }
        case CalcType::integer: value->integer = env->CallIntMethod(record->handler, id, record->peer, services); break;
        case CalcType::java_object: {
            const LocalRef object(env, env->CallObjectMethod(record->handler, id, record->peer, services));
            value->integer = object ? java_obj_wrap(env, object.get(), external_object_rec::Variant::java) : 0;
            break;
        }
        default: env->CallVoidMethod(record->handler, id, record->peer, services); break;
    }
    java_trace_handler_end("screen method", 1);
    return 1;
}

void java_forget_handler_methods() {
    JNIEnv* env = java_bridge().env;
    for (const auto& [key, id] : known_methods) {
        if (env) env->DeleteGlobalRef(std::get<0>(key));
    }
    known_methods.clear();
}

}  // namespace kov

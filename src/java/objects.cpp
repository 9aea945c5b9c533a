#include "java/objects.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <kov/dialogs.h>
#include <kov/kpl.h>
#include <kov/messages.h>
#include <kov/properties.h>

#include "fields/amounts.h"
#include "fields/arrays.h"
#include "fields/put.h"
#include "fields/reference.h"
#include "java/bridge.h"
#include "java/object_text.h"
#include "kpl/errors.h"
#include "objects/application.h"
#include "objects/properties.h"
#include "runtime/messages.h"
#include "runtime/scope_guard.h"
#include "runtime/text.h"

namespace kov {
namespace {

using Variant = external_object_rec::Variant;

constexpr std::size_t result_limit = 255;
constexpr std::size_t handler_text_limit = 254;
constexpr int no_bridge_message = SM_JAVA_NOT_RUNNING;
constexpr int no_class_message = SM_JAVA_NO_HELPER;
constexpr int no_method_message = SM_JAVA_HELPER_METHOD;
constexpr int failed_message = SM_JAVA_FAILED;
constexpr int out_of_memory = -2;
constexpr int object_error_code = 8;

// A method of the object that the helper has chosen before, by name, argument count and signature: what its
// parameters are, so that its arguments can be made before the helper is asked, which then chooses and calls at once.
struct KnownMethod {
    std::string name;
    std::string signature;
    std::size_t count = 0;
    std::string descriptor;
    jstring java_name = nullptr;       // global
    jstring java_signature = nullptr;  // global, null without a signature
};
constexpr std::size_t known_methods_limit = 16;

struct java_object_rec : external_object_rec {
    java_object_rec(Variant kind, jobject java) : external_object_rec(kind), object(java) {}
    jobject object;         // global
    jclass type = nullptr;  // global, the object's class once a call needed it
    std::vector<KnownMethod> methods;

    const KnownMethod* known(std::string_view name, std::string_view signature, std::size_t count) const {
        for (const KnownMethod& method : methods) {
            if (method.count == count && method.name == name && method.signature == signature) return &method;
        }
        return nullptr;
    }
    bool seen(std::string_view name, std::string_view signature) const {
        return std::any_of(methods.begin(), methods.end(), [&](const KnownMethod& method) {
            return method.name == name && method.signature == signature;
        });
    }
    // Lets go of the Java references; the record itself stays with its run-time object.
    void forget(JNIEnv* env) {
        for (KnownMethod& method : methods) {
            if (method.java_name) env->DeleteGlobalRef(method.java_name);
            if (method.java_signature) env->DeleteGlobalRef(method.java_signature);
        }
        methods.clear();
        if (type) env->DeleteGlobalRef(type);
        type = nullptr;
        if (object) env->DeleteGlobalRef(object);
        object = nullptr;
    }
};

std::unordered_map<const object_rec*, std::unique_ptr<java_object_rec>> external_objects;

struct LastError {
    int code = 0;
    int message = 0;
    std::string details;
    std::string exception;
};
LastError last_error;

// What each helper class offers; ids are looked up once.
struct Helper {
    const char* class_name;
    const char* creation;
    jclass type = nullptr;  // global
    jmethodID constructor = nullptr;
    jmethodID create = nullptr;
};
std::array<Helper, 3> helpers = {{{"com/corvane/jni/UCIHelper", nullptr},
                                  {"com/corvane/ejb/UCIEJBHelper", "createEJB"},
                                  {"com/corvane/jco/UCIJCOHelper", "createJCO"}}};
struct HelperIds {
    jmethodID call_method = nullptr;
    jmethodID invoke_method = nullptr;
    jmethodID invoke_with = nullptr;         // static
    jmethodID invoke_with_values = nullptr;  // static
    jmethodID get_property = nullptr;
    jmethodID resolve_method = nullptr;
    jmethodID set_property = nullptr;
    jmethodID translate = nullptr;
    jfieldID return_value = nullptr;
    jfieldID last_obj_error = nullptr;
    jfieldID last_error = nullptr;
    jfieldID last_message = nullptr;
    jclass string_class = nullptr;
    jclass object_class = nullptr;
};
HelperIds ids;

std::string text_result;  // what call and get answer, until the next

void record_error(int code, int message, std::string_view details) {
    last_error.code = code;
    last_error.message = message;
    last_error.details = std::string(details);
    if (code == 0) {
        last_error.exception.clear();
        return;
    }
    std::string text = kpl_error_text(message, details);
    if (text.empty()) text = sm_msg_get(message) ? sm_msg_get(message) : "";
    if (!details.empty() && text.find("===>") == std::string::npos) text += "\nDetails: " + std::string(details);
    if (obj_error_handler_call(object_error_code, message, text.substr(0, handler_text_limit)) == 0) {
        if (!last_error.exception.empty()) text += "\n\n" + last_error.exception;
        sm_qui_msg(text.c_str());
    }
}

int error(int code, int message, std::string_view details) {
    record_error(code, message, details);
    return code;
}

JNIEnv* environment() {
    JNIEnv* env = nullptr;
    if (!java_hook_slot || java_hook_slot(java_op_environment, &env) != 0 || !env) return nullptr;
    return env;
}

bool load_ids(JNIEnv* env) {
    if (ids.call_method) return true;
    const LocalRef type(env, env->FindClass(helpers[0].class_name));
    if (!type) {
        env->ExceptionClear();
        return false;
    }
    const auto helper = static_cast<jclass>(type.get());
    struct Method {
        jmethodID* id;
        const char* name;
        const char* signature;
    };
    const Method methods[] = {
        {&ids.call_method, "callMethod", "(Ljava/lang/Class;Ljava/lang/Object;[Ljava/lang/Object;)I"},
        {&ids.invoke_method, "invokeMethod",
         "(Ljava/lang/Class;Ljava/lang/Object;Ljava/lang/String;[Ljava/lang/Object;)Ljava/lang/Object;"},
        {&ids.get_property, "getProperty", "(Ljava/lang/Object;Ljava/lang/String;)Ljava/lang/String;"},
        {&ids.resolve_method, "resolveMethod",
         "(Ljava/lang/Class;Ljava/lang/Object;Ljava/lang/String;I)Ljava/lang/String;"},
        {&ids.set_property, "setProperty", "(Ljava/lang/Object;Ljava/lang/String;Ljava/lang/String;)I"},
        {&ids.translate, "xlateDescriptor", "(Ljava/lang/String;)I"},
    };
    for (const Method& method : methods) {
        *method.id = env->GetMethodID(helper, method.name, method.signature);
        if (!*method.id) {
            env->ExceptionClear();
            ids = {};
            error(-1, no_method_message, method.name);
            return false;
        }
    }
    ids.invoke_with = env->GetStaticMethodID(helper, "invokeWith",
                                             "(Ljava/lang/String;Ljava/lang/Class;Ljava/lang/Object;Ljava/lang/"
                                             "String;[Ljava/lang/Object;)Lcom/corvane/jni/UCIHelper;");
    ids.invoke_with_values =
        env->GetStaticMethodID(helper, "invokeWithValues",
                               "(Ljava/lang/String;Ljava/lang/Class;Ljava/lang/Object;Ljava/lang/String;ILjava/lang/"
                               "Object;Ljava/lang/Object;Ljava/lang/Object;)Lcom/corvane/jni/UCIHelper;");
    if (!ids.invoke_with || !ids.invoke_with_values) {
        env->ExceptionClear();
        ids = {};
        error(-1, no_method_message, "invokeWith");
        return false;
    }
    ids.return_value = env->GetFieldID(helper, "returnValue", "Ljava/lang/Object;");
    ids.last_obj_error = env->GetFieldID(helper, "lastObjError", "I");
    ids.last_error = env->GetFieldID(helper, "lastError", "I");
    ids.last_message = env->GetFieldID(helper, "lastMessage", "Ljava/lang/String;");
    const LocalRef string_type(env, env->FindClass("java/lang/String"));
    const LocalRef object_type(env, env->FindClass("java/lang/Object"));
    if (!ids.return_value || !ids.last_obj_error || !ids.last_error || !ids.last_message || !string_type ||
        !object_type) {
        env->ExceptionClear();
        ids = {};
        return false;
    }
    ids.string_class = static_cast<jclass>(env->NewGlobalRef(string_type.get()));
    ids.object_class = static_cast<jclass>(env->NewGlobalRef(object_type.get()));
    return true;
}

// A new helper object of the variant, as a local reference; null after the error.
jobject make_helper(JNIEnv* env, Variant variant) {
    if (!load_ids(env)) return nullptr;
    Helper& helper = helpers[static_cast<int>(variant)];
    if (!helper.type) {
        const LocalRef type(env, env->FindClass(helper.class_name));
        const jmethodID constructor =
            type ? env->GetMethodID(static_cast<jclass>(type.get()), "<init>", "()V") : nullptr;
        const jmethodID create = constructor && helper.creation
                                     ? env->GetMethodID(static_cast<jclass>(type.get()), helper.creation,
                                                        "(Ljava/lang/String;Ljava/lang/String;)Ljava/lang/Object;")
                                     : nullptr;
        if (!constructor || (helper.creation && !create)) {
            env->ExceptionClear();
            error(-1, constructor ? no_method_message : no_class_message,
                  constructor ? helper.creation : helper.class_name);
            return nullptr;
        }
        helper.type = static_cast<jclass>(env->NewGlobalRef(type.get()));
        helper.constructor = constructor;
        helper.create = create;
    }
    const jobject made = env->NewObject(helper.type, helper.constructor);
    if (!made) {
        env->ExceptionClear();
        error(-1, no_class_message, helper.class_name);
    }
    return made;
}

// After a helper call: the pending exception becomes the description, and the helper's own error is read.
bool helper_failed(JNIEnv* env, jobject helper, bool answer_failed, std::string_view default_text) {
    if (env->ExceptionCheck()) {
        const LocalRef thrown(env, env->ExceptionOccurred());
        env->ExceptionClear();
        last_error.exception = java_describe(env, static_cast<jthrowable>(thrown.get()));
        answer_failed = true;
    }
    const jint object_error = env->GetIntField(helper, ids.last_obj_error);
    if (!answer_failed && object_error == 0) return false;
    const jint message = env->GetIntField(helper, ids.last_error);
    const LocalRef text(env, env->GetObjectField(helper, ids.last_message));
    const std::string details = text ? java_string_to_std(env, static_cast<jstring>(text.get())) : "";
    error(object_error != 0 ? object_error : -1, message != 0 ? message : failed_message,
          details.empty() ? default_text : details);
    return true;
}

std::string describe_object(JNIEnv* env, jobject object) {
    if (!object) return "null";
    const LocalRef type(env, env->FindClass("java/lang/Object"));
    const jmethodID to_string = env->GetMethodID(static_cast<jclass>(type.get()), "toString", "()Ljava/lang/String;");
    const LocalRef text(env, env->CallObjectMethod(object, to_string));
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return "?";
    }
    return java_string_to_std(env, static_cast<jstring>(text.get()));
}

// A Java exception left by the operation becomes its error.
bool pending_failure(JNIEnv* env, std::string_view step, jobject object) {
    if (!env->ExceptionCheck()) return false;
    const LocalRef thrown(env, env->ExceptionOccurred());
    env->ExceptionClear();
    last_error.exception = java_describe(env, static_cast<jthrowable>(thrown.get()));
    error(-1, failed_message, std::string(step) + " failed for " + describe_object(env, object));
    return true;
}

bool is_yes_text(std::string_view text) {
    if (text.empty()) return false;
    if (msg_cached_letters().is_yes(text.front())) return true;
    constexpr std::string_view word = "true";
    return text.size() == word.size() && std::equal(text.begin(), text.end(), word.begin(), [](char c, char w) {
               return std::tolower(static_cast<unsigned char>(c)) == w;
           });
}

// The text of one value, converted for the parameter's element type.
std::string converted(std::string text, char type, const reference_rec* reference) {
    if (type == '-' || type == 'O') return text;
    if (type == 'B') {
        if (is_yes_text(text)) return "true";
        const std::string number = reference ? val_strip_amount_ref(*reference, text) : text;
        char* end = nullptr;
        const double value = std::strtod(number.c_str(), &end);
        return end != number.c_str() && value != 0 ? "true" : "false";
    }
    std::string stripped = reference ? val_strip_amount_ref(*reference, text) : text;
    if (type == 'I') {
        const std::size_t decimal = stripped.find(rt_decimal_char());
        if (decimal != std::string::npos) stripped.resize(decimal);
    }
    return stripped;
}

jobject java_value(JNIEnv* env, const std::string& text, char type, Variant variant) {
    if (type == 'O' && variant != Variant::java) {
        const jobject object = java_obj_of_id(std::atoi(text.c_str()));
        return object ? env->NewLocalRef(object) : nullptr;
    }
    return java_string_from_text(env, text);
}

std::string reference_text(const reference_rec& reference) {
    return reference.is_word_wrapped() ? ref_get_whole_text(reference) : ref_get_text(reference);
}

// The Java value of one argument for its descriptor group; null after an error.
jobject argument_value(JNIEnv* env, JavaArgument& argument, std::string_view group, Variant variant) {
    const bool array = group.size() >= 2 && group[1] == 'A';
    const char type = group.size() >= 3 ? group[2] : '-';
    if (argument.value.type == CalcType::java_object) {
        const jobject object = java_obj_of_id(argument.value.integer);
        if (!object) return nullptr;
        return env->NewLocalRef(object);
    }
    if (!array && !argument.reference)
        return java_value(env, converted(argument.value.text, type, nullptr), type, variant);
    std::vector<std::string> texts;
    if (argument.reference) {
        reference_rec& reference = *argument.reference;
        if (array && reference.whole && !reference.names_several()) {
            const int count = ref_num_occurrences(reference);
            for (int n = 1; n <= count; ++n) {
                reference_rec one = reference;
                if (!ref_seek_occurrence(one, n)) {
                    error(-5, SM_FNUM, argument.source);
                    return nullptr;
                }
                texts.push_back(converted(reference_text(one), type, &one));
            }
        } else {
            texts.push_back(converted(reference_text(reference), type, &reference));
        }
    } else {
        texts.push_back(converted(argument.value.text, type, nullptr));
    }
    if (!array) return java_value(env, texts.front(), type, variant);
    const jclass element = type == 'O' && variant != Variant::java ? ids.object_class : ids.string_class;
    const jobjectArray values = env->NewObjectArray(static_cast<jsize>(texts.size()), element, nullptr);
    if (!values) return nullptr;
    for (std::size_t i = 0; i < texts.size(); ++i) {
        const LocalRef value(env, java_value(env, texts[i], type, variant));
        env->SetObjectArrayElement(values, static_cast<jsize>(i), value.get());
    }
    return values;
}

void store_value(JNIEnv* env, const reference_rec& reference, jobject value, char type) {
    if (type == 'O') {
        const ObjectId id = value ? java_obj_wrap(env, value, Variant::java) : 0;
        fld_put_ref_int(reference, id);
        return;
    }
    const std::string text = value && env->IsInstanceOf(value, ids.string_class)
                                 ? java_string_to_std(env, static_cast<jstring>(value))
                             : value ? describe_object(env, value)
                                     : "";
    int stored = -1;
    if (type == 'B') {
        stored = fld_put_ref_int(reference, text == "true" ? 1 : 0);
    } else if (type == 'F') {
        char* end = nullptr;
        const double number = std::strtod(text.c_str(), &end);
        if (end != text.c_str()) stored = fld_put_ref_double(reference, number);
    } else if (type == 'L') {
        // A long keeps its full value; one that no integer of the target holds stays text.
        char* end = nullptr;
        const long long number = std::strtoll(text.c_str(), &end, 10);
        if (end != text.c_str() && *end == '\0') stored = fld_put_ref_int(reference, number);
    }
    if (stored == 0) return;
    if (reference.is_word_wrapped()) {
        fld_ww_replace_ref(reference, text);
    } else {
        fld_put_ref(reference, text);
    }
}

void copy_back(JNIEnv* env, std::vector<JavaArgument>& arguments, std::string_view descriptor, jobjectArray values) {
    const std::size_t count = arguments.size();
    for (std::size_t i = 0; i < count; ++i) {
        JavaArgument& argument = arguments[i];
        const std::size_t group_at = (count - 1 - i) * 3;
        if (!argument.reference || group_at + 3 > descriptor.size()) continue;
        const std::string_view group = descriptor.substr(group_at, 3);
        if (group[0] != 'I' && group[1] != 'A') continue;
        const LocalRef element(env, env->GetObjectArrayElement(values, static_cast<jsize>(i)));
        reference_rec& reference = *argument.reference;
        if (group[1] != 'A' || !element) {
            store_value(env, reference, element.get(), group[2]);
            continue;
        }
        const auto items = static_cast<jobjectArray>(element.get());
        const bool one_element = !reference.whole || reference.names_several();
        if (!one_element) fld_clear_ref(reference);
        const jsize length = env->GetArrayLength(items);
        for (jsize n = 0; n < length; ++n) {
            reference_rec at = reference;
            if (!one_element && !ref_seek_occurrence(at, n + 1)) break;
            const LocalRef item(env, env->GetObjectArrayElement(items, n));
            store_value(env, at, item.get(), group[2]);
            if (one_element) break;
        }
    }
}

// The argument array for the parameters' descriptor, filled from the last argument to the first; null after the
// error.
jobjectArray argument_array(JNIEnv* env, std::string_view groups, std::vector<JavaArgument>& arguments, Variant variant,
                            const char* name) {
    const auto count = static_cast<jsize>(arguments.size());
    const auto values = static_cast<jobjectArray>(env->NewObjectArray(count, ids.object_class, nullptr));
    if (!values) {
        env->ExceptionClear();
        error(out_of_memory, SM_MALLOC, name ? name : "");
        return nullptr;
    }
    for (jsize i = count - 1; i >= 0; --i) {
        const std::size_t group_at = static_cast<std::size_t>(count - 1 - i) * 3;
        const std::string_view group = groups.substr(std::min(group_at, groups.size()), 3);
        const LocalRef value(env, argument_value(env, arguments[static_cast<std::size_t>(i)], group, variant));
        if (!value) {
            if (last_error.code == 0) error(out_of_memory, SM_MALLOC, arguments[static_cast<std::size_t>(i)].source);
            return nullptr;
        }
        env->SetObjectArrayElement(values, i, value.get());
    }
    return values;
}

// Resolves and calls a method (null name: the constructor) through the helper. The result is the method's result
// as a local reference, or nothing after an error. A method of `record` chosen before is chosen and called in one
// step; the first call of each asks for the descriptor first, and `record` keeps it.
std::optional<jobject> invoke(JNIEnv* env, jclass type, jobject object, const char* name, jobject helper,
                              std::vector<JavaArgument>& arguments, Variant variant, java_object_rec* record = nullptr,
                              std::string_view signature = {}) {
    const KnownMethod* known = record && name ? record->known(name, signature, arguments.size()) : nullptr;
    const LocalRef made_name(env, !known && name ? java_string_from_text(env, name) : nullptr);
    const auto java_name = known ? known->java_name : static_cast<jstring>(made_name.get());
    std::string resolved;
    if (!known) {
        const LocalRef descriptor(env, env->CallObjectMethod(helper, ids.resolve_method, type, object, java_name,
                                                             static_cast<jint>(arguments.size())));
        if (helper_failed(env, helper, !descriptor, "resolveMethod failed")) return std::nullopt;
        resolved = java_string_to_std(env, static_cast<jstring>(descriptor.get()));
    }
    const std::string_view groups = known ? std::string_view(known->descriptor) : std::string_view(resolved);
    const LocalRef values(env, argument_array(env, groups, arguments, variant, name));
    if (!values) return std::nullopt;
    jobject result = nullptr;
    if (known) {
        result = env->CallObjectMethod(helper, ids.invoke_method, type, object, java_name, values.get());
        if (helper_failed(env, helper, false, "callMethod failed")) return std::nullopt;
    } else {
        const jint answer = env->CallIntMethod(helper, ids.call_method, type, object, values.get());
        if (helper_failed(env, helper, answer != 0, "callMethod failed")) return std::nullopt;
        result = env->GetObjectField(helper, ids.return_value);
        if (record && name && record->methods.size() < known_methods_limit) {
            KnownMethod kept{name, std::string(signature), arguments.size(), resolved};
            kept.java_name = static_cast<jstring>(env->NewGlobalRef(java_name));
            const LocalRef java_signature(env, signature.empty() ? nullptr : java_string_from_text(env, signature));
            kept.java_signature =
                java_signature ? static_cast<jstring>(env->NewGlobalRef(java_signature.get())) : nullptr;
            if (kept.java_name && (signature.empty() || kept.java_signature)) {
                record->methods.push_back(std::move(kept));
            } else {
                env->ExceptionClear();
                if (kept.java_name) env->DeleteGlobalRef(kept.java_name);
                if (kept.java_signature) env->DeleteGlobalRef(kept.java_signature);
            }
        }
    }
    copy_back(env, arguments, groups, static_cast<jobjectArray>(values.get()));
    return result;
}

// Whether any argument is a reference that the call may change (an in-out or array parameter).
bool changes_references(std::string_view groups, const std::vector<JavaArgument>& arguments) {
    const std::size_t count = arguments.size();
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t group_at = (count - 1 - i) * 3;
        if (!arguments[i].reference || group_at + 3 > groups.size()) continue;
        if (groups[group_at] == 'I' || groups[group_at + 1] == 'A') return true;
    }
    return false;
}

// A Java object's method called before with as many arguments: one step in Java makes the helper, which takes the
// signature, chooses the method and calls it, and comes back with the result or its error. Up to three arguments
// that nothing reads back go one by one, and Java makes their array.
std::optional<jobject> invoke_known(JNIEnv* env, java_object_rec& record, const KnownMethod& known,
                                    std::vector<JavaArgument>& arguments) {
    constexpr std::size_t most_single = 3;
    // The references live in the operation's frame.
    jobject helper = nullptr;
    jobjectArray values = nullptr;
    if (arguments.size() <= most_single && !changes_references(known.descriptor, arguments)) {
        std::array<jobject, most_single> single{};
        const std::size_t count = arguments.size();
        for (std::size_t i = count; i-- > 0;) {
            const std::size_t group_at = (count - 1 - i) * 3;
            const std::string_view group =
                std::string_view(known.descriptor).substr(std::min(group_at, known.descriptor.size()), 3);
            single[i] = argument_value(env, arguments[i], group, Variant::java);
            if (!single[i]) {
                if (last_error.code == 0) error(out_of_memory, SM_MALLOC, arguments[i].source);
                return std::nullopt;
            }
        }
        helper = env->CallStaticObjectMethod(helpers[0].type, ids.invoke_with_values, known.java_signature, record.type,
                                             record.object, known.java_name, static_cast<jint>(count), single[0],
                                             single[1], single[2]);
    } else {
        values = argument_array(env, known.descriptor, arguments, Variant::java, known.name.c_str());
        if (!values) return std::nullopt;
        helper = env->CallStaticObjectMethod(helpers[0].type, ids.invoke_with, known.java_signature, record.type,
                                             record.object, known.java_name, values);
    }
    if (!helper) {
        // The method threw, or the helper could not be made.
        if (env->ExceptionCheck()) {
            const LocalRef thrown(env, env->ExceptionOccurred());
            env->ExceptionClear();
            last_error.exception = java_describe(env, static_cast<jthrowable>(thrown.get()));
        }
        error(-1, failed_message, "callMethod failed");
        return std::nullopt;
    }
    if (helper_failed(env, helper, false, "callMethod failed")) return std::nullopt;
    const jobject result = env->GetObjectField(helper, ids.return_value);
    if (values) copy_back(env, arguments, known.descriptor, values);
    return result;
}

// The object's class, kept with the record for its later calls.
jclass class_of(JNIEnv* env, java_object_rec& record) {
    if (!record.type) {
        const LocalRef type(env, env->GetObjectClass(record.object));
        record.type = static_cast<jclass>(env->NewGlobalRef(type.get()));
    }
    return record.type;
}

// The text of a result: empty for null, a String's text, else the id of a new external object.
char* result_text(JNIEnv* env, jobject value) {
    if (!value) {
        text_result.clear();
    } else if (env->IsInstanceOf(value, ids.string_class)) {
        text_result = java_string_to_std(env, static_cast<jstring>(value)).substr(0, result_limit);
    } else {
        text_result = std::to_string(java_obj_wrap(env, value, Variant::java));
    }
    return text_result.data();
}

bool translate_signature(JNIEnv* env, jobject helper, const std::string& signature) {
    if (signature.empty()) return true;
    const LocalRef text(env, java_string_from_text(env, signature));
    const jint answer = env->CallIntMethod(helper, ids.translate, text.get());
    return !helper_failed(env, helper, answer != 0, "xlateDescriptor failed");
}

const char* keyword_of(Variant variant, bool creating) {
    switch (variant) {
        case Variant::java: return creating ? "sm_java_obj_create" : "sm_java_call";
        case Variant::ejb: return creating ? "sm_ejb_obj_create" : "sm_ejb_call";
        default: return creating ? "sm_jco_obj_create" : "sm_jco_call";
    }
}

class InKpl {
public:
    InKpl() : was_(sm_set_inkpl(1)) {}
    InKpl(const InKpl&) = delete;
    InKpl& operator=(const InKpl&) = delete;
    ~InKpl() { sm_set_inkpl(was_); }

private:
    int was_;
};

int create(const char* text, Variant variant) {
    last_error = {};
    JNIEnv* env = environment();
    if (!env) return error(-1, no_bridge_message, "");
    const InKpl in_kpl;
    const LocalFrame frame(env);
    JavaTextReader reader(text_view(text));
    reader.leading(keyword_of(variant, true));
    std::string part;
    if (!reader.quoted_part(part)) return error(reader.error().code, reader.error().message, reader.error().text);
    const LocalRef helper(env, make_helper(env, variant));
    if (!helper) return last_error.code;
    const std::optional<JavaName> name = java_read_name(part);
    if (!name) return error(-109, SM_NONAME, part);
    std::vector<JavaArgument> arguments;
    if (variant == Variant::java) {
        if (!translate_signature(env, helper.get(), name->rest)) return last_error.code;
        if (!reader.arguments(true, arguments))
            return error(reader.error().code, reader.error().message, reader.error().text);
    }
    if (!reader.end()) return error(reader.error().code, reader.error().message, reader.error().text);
    std::string slashed = name->name;
    for (char& c : slashed) c = c == '.' ? '/' : c;

    jobject made = nullptr;
    std::string step;
    if (variant == Variant::java) {
        step = "new " + name->name;
        const LocalRef type(env, env->FindClass(slashed.c_str()));
        if (!type) {
            env->ExceptionClear();
            return error(-1, no_class_message, name->name);
        }
        const std::optional<jobject> result =
            invoke(env, static_cast<jclass>(type.get()), nullptr, nullptr, helper.get(), arguments, variant);
        if (!result) return last_error.code;
        made = *result;
    } else {
        step = helpers[static_cast<int>(variant)].creation;
        const std::string url = prop_fetch_str({application_id, PR_PROVIDER_URL}).value_or("");
        const LocalRef java_name(env, java_string_from_text(env, slashed));
        const LocalRef java_url(env, url.empty() ? nullptr : java_string_from_text(env, url));
        made = env->CallObjectMethod(helper.get(), helpers[static_cast<int>(variant)].create, java_name.get(),
                                     java_url.get());
        if (helper_failed(env, helper.get(), !made, step + " failed")) return last_error.code;
    }
    const ObjectId id = made ? java_obj_wrap(env, made, variant) : out_of_memory;
    if (id < 0) return error(out_of_memory, SM_MALLOC, text_view(text));
    if (pending_failure(env, step, made)) return last_error.code;
    return id;
}

java_object_rec* external_of(ObjectId id) {
    return static_cast<java_object_rec*>(object_cast<external_object_rec>(obj_from_id(id)));
}

char* call(const char* text, Variant expected) {
    last_error = {};
    JNIEnv* env = environment();
    if (!env) {
        error(-1, no_bridge_message, "");
        return nullptr;
    }
    const InKpl in_kpl;
    const LocalFrame frame(env);
    JavaTextReader reader(text_view(text));
    reader.leading(keyword_of(expected, false));
    const auto failed = [&] {
        error(reader.error().code, reader.error().message, reader.error().text);
        return nullptr;
    };
    int id = 0;
    if (!reader.object_id(id)) return failed();
    object_rec* object = obj_from_id(id);
    if (!object) {
        error(-3, SM_PR_OBJID, std::to_string(id));
        return nullptr;
    }
    java_object_rec* external = object->kind == ObjectKind::external_object ? external_of(id) : nullptr;
    if (!external || !external->object) {
        error(-10, SM_PR_OBJECT_TYPE, std::to_string(id));
        return nullptr;
    }
    const Variant variant = external->variant;
    if (!reader.comma_after_object()) return failed();
    std::string part;
    if (!reader.quoted_part(part)) return failed();
    const std::optional<JavaName> name = java_read_name(part);
    if (!name) {
        error(-109, SM_NONAME, part);
        return nullptr;
    }
    // A method called before with this signature has shown that its helper and signature work: its arguments are
    // read first, and when their count is known too, the helper is made and called in one step.
    const bool seen = variant == Variant::java && external->seen(name->name, name->rest);
    jobject helper = nullptr;  // in the frame
    const auto make = [&] {
        helper = make_helper(env, variant);
        return helper && (variant != Variant::java || translate_signature(env, helper, name->rest));
    };
    if (!seen && !make()) return nullptr;
    std::vector<JavaArgument> arguments;
    if (!reader.arguments(variant == Variant::java, arguments) || !reader.end()) return failed();
    const KnownMethod* known = seen ? external->known(name->name, name->rest, arguments.size()) : nullptr;
    if (!known && !helper && !make()) return nullptr;
    const std::optional<jobject> result =
        known ? invoke_known(env, *external, *known, arguments)
              : invoke(env, class_of(env, *external), external->object, name->name.c_str(), helper, arguments, variant,
                       external, name->rest);
    if (!result) return nullptr;
    const LocalRef value(env, *result);
    if (pending_failure(env, name->name, external->object)) return nullptr;
    return result_text(env, value.get());
}

// The bean property "name [arguments]" of an EJB or JCo object: its getter, or its setter with the value first.
char* bean_property(int* result, ObjectId id, const char* text, const char* value) {
    last_error = {};
    JNIEnv* env = environment();
    if (!env) {
        error(-1, no_bridge_message, "");
        if (result) *result = last_error.code;
        return nullptr;
    }
    const InKpl in_kpl;
    const LocalFrame frame(env);
    const ScopeExit report([&] {
        if (result) *result = last_error.code;
    });
    java_object_rec* external = external_of(id);
    if (!external || !external->object) {
        error(-10, SM_PR_OBJECT_TYPE, std::to_string(id));
        return nullptr;
    }
    const std::string_view whole = text_view(text);
    const std::optional<JavaName> name = java_read_name(rt_skip_blanks(whole));
    if (!name) {
        error(-109, SM_NONAME, whole);
        return nullptr;
    }
    std::vector<JavaArgument> arguments;
    JavaTextReader reader(name->rest);
    if (reader.at('[')) {
        // The arguments are read like those after a comma.
        std::string rest = "," + name->rest.substr(1);
        const std::size_t close = rest.rfind(']');
        if (close == std::string::npos) {
            error(-7, SM_PR_BRACKET, whole);
            return nullptr;
        }
        JavaTextReader inside(std::string_view(rest).substr(0, close));
        if (!inside.arguments(false, arguments) || !inside.end()) {
            error(inside.error().code, inside.error().message, inside.error().text);
            return nullptr;
        }
        JavaTextReader after(std::string_view(rest).substr(close + 1));
        if (!after.end()) {
            error(after.error().code, after.error().message, after.error().text);
            return nullptr;
        }
    } else if (!reader.end()) {
        error(reader.error().code, reader.error().message, reader.error().text);
        return nullptr;
    }
    if (value) {
        JavaArgument set;
        set.value = calc_value_rec::of_string(value);
        arguments.insert(arguments.begin(), std::move(set));
    }
    const std::string method = (value ? "set" : "get") + name->name;
    const LocalRef helper(env, make_helper(env, external->variant));
    if (!helper) return nullptr;
    const std::optional<jobject> returned = invoke(env, class_of(env, *external), external->object, method.c_str(),
                                                   helper.get(), arguments, external->variant, external);
    if (!returned) return nullptr;
    const LocalRef answer(env, *returned);
    if (pending_failure(env, method, external->object) || result) return nullptr;
    return result_text(env, answer.get());
}

char* java_get(int id, const char* name) {
    last_error = {};
    JNIEnv* env = environment();
    if (!env) {
        error(-1, no_bridge_message, "");
        return nullptr;
    }
    const LocalFrame frame(env);
    java_object_rec* external = external_of(id);
    if (!external || !external->object) {
        error(-10, SM_PR_OBJECT_TYPE, std::to_string(id));
        return nullptr;
    }
    const LocalRef helper(env, make_helper(env, Variant::java));
    if (!helper) return nullptr;
    const LocalRef java_name(env, java_string_from_text(env, text_view(name)));
    const LocalRef value(env, env->CallObjectMethod(helper.get(), ids.get_property, external->object, java_name.get()));
    if (pending_failure(env, "getProperty(" + std::string(text_view(name)) + ")", external->object)) return nullptr;
    return result_text(env, value.get());
}

int java_set(int id, const char* name, const char* value) {
    last_error = {};
    JNIEnv* env = environment();
    if (!env) return error(-1, no_bridge_message, "");
    const LocalFrame frame(env);
    java_object_rec* external = external_of(id);
    if (!external || !external->object) return error(-10, SM_PR_OBJECT_TYPE, std::to_string(id));
    const LocalRef helper(env, make_helper(env, external->variant));
    if (!helper) return last_error.code;
    const LocalRef java_name(env, java_string_from_text(env, text_view(name)));
    const LocalRef java_value(env, java_string_from_text(env, text_view(value)));
    const jint answer =
        env->CallIntMethod(helper.get(), ids.set_property, external->object, java_name.get(), java_value.get());
    helper_failed(env, helper.get(), answer != 0, "setProperty failed");
    return last_error.code;
}

int destroy(object_rec& object) {
    const auto found = external_objects.find(&object);
    if (found == external_objects.end()) return PR_E_NOT_APPLICABLE;
    std::unique_ptr<java_object_rec> record = std::move(found->second);
    external_objects.erase(found);
    JNIEnv* env = environment();
    if (env && record->object) {
        const LocalFrame frame(env);
        if (record->variant != Variant::java) {
            const LocalRef type(env, env->GetObjectClass(record->object));
            const jmethodID remove = env->GetMethodID(static_cast<jclass>(type.get()), "remove", "()V");
            if (remove) {
                env->CallVoidMethod(record->object, remove);
            } else {
                env->ExceptionClear();
            }
        }
        obj_release_links(*record);
        pending_failure(env, "remove", record->object);
        record->forget(env);
    } else {
        obj_release_links(*record);
    }
    // The record goes last: the steps above still use it.
    record.reset();
    return 0;
}

int create_java(const char* text) { return create(text, Variant::java); }
int create_ejb(const char* text) { return create(text, Variant::ejb); }
int create_jco(const char* text) { return create(text, Variant::jco); }
char* call_java(const char* text) { return call(text, Variant::java); }
char* call_ejb(const char* text) { return call(text, Variant::ejb); }
char* call_jco(const char* text) { return call(text, Variant::jco); }
char* bean_get(int id, const char* name) { return bean_property(nullptr, id, name, nullptr); }
int bean_set(int id, const char* name, const char* value) {
    int result = 0;
    bean_property(&result, id, name, value ? value : "");
    return result;
}

const obj_provider_ops java_ops{
    .call = call_java, .create = create_java, .destroy = destroy, .get_property = java_get, .set_property = java_set};
const obj_provider_ops ejb_ops{
    .call = call_ejb, .create = create_ejb, .destroy = destroy, .get_property = bean_get, .set_property = bean_set};
const obj_provider_ops jco_ops{
    .call = call_jco, .create = create_jco, .destroy = destroy, .get_property = bean_get, .set_property = bean_set};

}  // namespace

void java_register_providers() {
    obj_provider_register(java_provider, java_ops);
    obj_provider_register(ejb_provider, ejb_ops);
    obj_provider_register(jco_provider, jco_ops);
}

ObjectId java_obj_wrap(JNIEnv* env, jobject object, Variant variant) {
    const jobject global = env->NewGlobalRef(object);
    if (!global) return out_of_memory;
    auto record = std::make_unique<java_object_rec>(variant, global);
    java_object_rec& kept = *record;
    external_objects.emplace(&kept, std::move(record));
    return obj_id_register(kept);
}

jobject java_obj_of_id(ObjectId id) {
    const java_object_rec* external = external_of(id);
    return external ? external->object : nullptr;
}

int java_obj_create_text(const char* text) { return create(text, Variant::java); }

void java_call_text(const char* text) { call(text, Variant::java); }

void java_forget_objects(JNIEnv* env) {
    for (auto& [object, record] : external_objects) record->forget(env);
    for (Helper& helper : helpers) {
        if (helper.type) env->DeleteGlobalRef(helper.type);
        helper.type = nullptr;
        helper.constructor = helper.create = nullptr;
    }
    if (ids.string_class) env->DeleteGlobalRef(ids.string_class);
    if (ids.object_class) env->DeleteGlobalRef(ids.object_class);
    ids = {};
}

}  // namespace kov

#include "java/bridge.h"

#include <cstdarg>
#include <vector>

#include <kov/dialogs.h>
#include <kov/messages.h>

#include "java/handlers.h"
#include "java/registration.h"
#include "java/vm.h"
#include "objects/application.h"
#include "objects/code_pages.h"
#include "runtime/boundary.h"
#include "runtime/format.h"
#include "runtime/messages.h"

namespace kov {
namespace {

constexpr jchar highest_byte_character = 0xff;
constexpr char unknown_character = '?';
constexpr std::string_view describer_class = "com/corvane/jni/ExceptionDescriber";

// A UTF-16 unit, or pair, as UTF-8; lone surrogates have no character.
std::string utf8_of(char32_t character) {
    std::string out;
    if (character < 0x80) {
        out += static_cast<char>(character);
    } else if (character < 0x800) {
        out += static_cast<char>(0xc0 | character >> 6);
        out += static_cast<char>(0x80 | (character & 0x3f));
    } else if (character < 0x10000) {
        out += static_cast<char>(0xe0 | character >> 12);
        out += static_cast<char>(0x80 | (character >> 6 & 0x3f));
        out += static_cast<char>(0x80 | (character & 0x3f));
    } else {
        out += static_cast<char>(0xf0 | character >> 18);
        out += static_cast<char>(0x80 | (character >> 12 & 0x3f));
        out += static_cast<char>(0x80 | (character >> 6 & 0x3f));
        out += static_cast<char>(0x80 | (character & 0x3f));
    }
    return out;
}

bool is_high_surrogate(jchar unit) { return unit >= 0xd800 && unit <= 0xdbff; }
bool is_low_surrogate(jchar unit) { return unit >= 0xdc00 && unit <= 0xdfff; }

void append_units(std::string& out, const jchar* units, jsize length) {
    out.reserve(out.size() + static_cast<std::size_t>(length));
    for (jsize i = 0; i < length; ++i) {
        const jchar unit = units[i];
        if (unit != 0 && unit <= highest_byte_character) {
            out += static_cast<char>(unit);
            continue;
        }
        char32_t character = 0;
        if (is_high_surrogate(unit) && i + 1 < length && is_low_surrogate(units[i + 1])) {
            character = 0x10000 + ((unit - 0xd800) << 10) + (units[i + 1] - 0xdc00);
            ++i;
        } else if (unit != 0 && !is_high_surrogate(unit) && !is_low_surrogate(unit)) {
            character = unit;
        }
        const std::string converted = character ? xml_from_utf8(utf8_of(character), prop_app_code_page()) : "";
        out += converted.empty() || converted.find('\0') != std::string::npos ? std::string(1, unknown_character)
                                                                              : converted;
    }
}

}  // namespace

JavaBridge& java_bridge() {
    static JavaBridge bridge;
    return bridge;
}

std::string java_string_to_std(JNIEnv* env, jstring string) {
    std::string out;
    if (!string) return out;
    const jsize length = env->GetStringLength(string);
    const jchar* units = env->GetStringCritical(string, nullptr);
    if (!units) return out;
    // Plain bytes are copied as they come; the rest goes through the code page.
    bool plain = true;
    for (jsize i = 0; i < length && plain; ++i) plain = units[i] != 0 && units[i] <= highest_byte_character;
    if (plain) {
        out.resize(static_cast<std::size_t>(length));
        for (jsize i = 0; i < length; ++i) out[static_cast<std::size_t>(i)] = static_cast<char>(units[i]);
        env->ReleaseStringCritical(string, units);
        return out;
    }
    std::vector<jchar> copy(units, units + length);
    env->ReleaseStringCritical(string, units);
    append_units(out, copy.data(), length);
    return out;
}

std::unique_ptr<char[]> java_string_to_text(JNIEnv* env, jstring string) {
    if (!string) return nullptr;
    // Plain bytes are copied once, straight into the text.
    const jsize length = env->GetStringLength(string);
    if (const jchar* units = env->GetStringCritical(string, nullptr)) {
        bool plain = true;
        for (jsize i = 0; i < length && plain; ++i) plain = units[i] != 0 && units[i] <= highest_byte_character;
        if (plain) {
            auto copy = std::make_unique<char[]>(static_cast<std::size_t>(length) + 1);
            for (jsize i = 0; i < length; ++i) copy[static_cast<std::size_t>(i)] = static_cast<char>(units[i]);
            copy[static_cast<std::size_t>(length)] = '\0';
            env->ReleaseStringCritical(string, units);
            return copy;
        }
        env->ReleaseStringCritical(string, units);
    }
    const std::string text = java_string_to_std(env, string);
    auto copy = std::make_unique<char[]>(text.size() + 1);
    text.copy(copy.get(), text.size());
    copy[text.size()] = '\0';
    return copy;
}

jstring java_string_from_text(JNIEnv* env, std::string_view text) {
    constexpr std::size_t on_stack = 256;
    jchar small[on_stack];
    std::vector<jchar> large;
    jchar* units = small;
    if (text.size() > on_stack) {
        large.resize(text.size());
        units = large.data();
    }
    for (std::size_t i = 0; i < text.size(); ++i) units[i] = static_cast<unsigned char>(text[i]);
    return env->NewString(units, static_cast<jsize>(text.size()));
}

jstring java_string_from_text(JNIEnv* env, const char* text) {
    return text ? java_string_from_text(env, std::string_view(text)) : nullptr;
}

void java_message(int number, std::initializer_list<std::string_view> arguments) {
    // The text is sized to what it holds.
    std::string text = sm_msg_get(number) ? sm_msg_get(number) : "";
    std::string out;
    auto argument = arguments.begin();
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == 's' || text[i + 1] == 'd')) {
            if (argument != arguments.end()) out += *argument++;
            ++i;
        } else if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%') {
            out += '%';
            ++i;
        } else {
            out += text[i];
        }
    }
    sm_emsg(out.c_str());
}

std::string java_describe(JNIEnv* env, jthrowable thrown) {
    const LocalRef describer(env, env->FindClass(describer_class.data()));
    jmethodID describe = describer ? env->GetStaticMethodID(static_cast<jclass>(describer.get()), "describe",
                                                            "(Ljava/lang/Throwable;)Ljava/lang/String;")
                                   : nullptr;
    if (!describe) {
        env->ExceptionClear();
        java_message(SM_JAVA_NO_METHOD, {"String describe(Throwable)", "com.corvane.jni.ExceptionDescriber"});
        return {};
    }
    const LocalRef text(env, env->CallStaticObjectMethod(static_cast<jclass>(describer.get()), describe, thrown));
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return {};
    }
    return java_string_to_std(env, static_cast<jstring>(text.get()));
}

bool java_report_exception(JNIEnv* env) {
    if (!env || !env->ExceptionCheck()) return false;
    const LocalRef thrown(env, env->ExceptionOccurred());
    env->ExceptionClear();
    const std::string description = java_describe(env, static_cast<jthrowable>(thrown.get()));
    if (!description.empty()) sm_qui_msg(description.c_str());
    return true;
}

jclass java_find_class(JNIEnv* env, const java_loader_rec* loader, std::string_view dotted_name) {
    std::string name(dotted_name);
    jclass found = nullptr;
    if (loader && loader->loader && loader->load_class) {
        const LocalRef java_name(env, java_string_from_text(env, name));
        found =
            static_cast<jclass>(env->CallObjectMethod(loader->loader, loader->load_class, java_name.get(), JNI_TRUE));
    } else {
        for (char& c : name) c = c == '.' ? '/' : c;
        found = env->FindClass(name.c_str());
    }
    if (!found) {
        env->ExceptionClear();
        for (char& c : name) c = c == '/' ? '.' : c;
        java_message(SM_JAVA_NO_CLASS, {name});
    }
    return found;
}

namespace {

jobject construct(JNIEnv* env, const java_loader_rec* loader, jclass known, std::string_view name, bool with_app) {
    const jclass type = known ? known : java_find_class(env, loader, name);
    if (!type) return nullptr;
    const LocalRef found(env, known ? nullptr : type);
    const char* signature = with_app ? "(Lcom/corvane/jni/ApplicationInterface;)V" : "()V";
    const jmethodID constructor = env->GetMethodID(type, "<init>", signature);
    if (!constructor) {
        env->ExceptionClear();
        java_message(SM_JAVA_NO_CONSTRUCTOR, {with_app ? "...(com.corvane.jni.ApplicationInterface)" : "...()", name});
        return nullptr;
    }
    const LocalRef made(env, with_app ? env->NewObject(type, constructor, java_bridge().application_peer)
                                      : env->NewObject(type, constructor));
    if (!made) {
        env->ExceptionClear();
        java_message(SM_JAVA_NOT_MADE, {name});
        return nullptr;
    }
    return env->NewGlobalRef(made.get());
}

}  // namespace

jobject java_new_object(JNIEnv* env, const java_loader_rec* loader, jclass known, std::string_view name) {
    return construct(env, loader, known, name, false);
}

jobject java_new_app_object(JNIEnv* env, const java_loader_rec* loader, jclass known, std::string_view name) {
    return construct(env, loader, known, name, true);
}

namespace {
int serve(JavaBridge& bridge, JNIEnv*& checked, int operation, std::va_list arguments);
}  // namespace

int java_event_hook(int operation, ...) {
    JavaBridge& bridge = java_bridge();
    if (!bridge.env) return -1;
    std::va_list arguments;
    va_start(arguments, operation);
    JNIEnv* checked = bridge.env;  // whose pending exception is reported at the end
    int answer = 0;
    try {
        answer = serve(bridge, checked, operation, arguments);
    } catch (const std::exception& failure) {
        rt_boundary_report(failure);
        answer = -1;
    }
    va_end(arguments);
    if (checked) java_report_exception(checked);
    return answer;
}

namespace {

int serve(JavaBridge& bridge, JNIEnv*& checked, int operation, std::va_list arguments) {
    int answer = 0;
    switch (operation) {
        case java_op_environment: *va_arg(arguments, JNIEnv**) = bridge.env; break;
        case java_op_string_from_text:
        case java_op_document_from_text: {
            jstring* out = va_arg(arguments, jstring*);
            checked = va_arg(arguments, JNIEnv*);
            *out = java_string_from_text(checked, va_arg(arguments, const char*));
            break;
        }
        case java_op_free_text:
            // Any thread frees its texts; no Java is involved.
            checked = nullptr;
            delete[] va_arg(arguments, char*);
            break;
        case java_op_string_to_text:
        case java_op_document_to_text: {
            char** out = va_arg(arguments, char**);
            checked = va_arg(arguments, JNIEnv*);
            *out = java_string_to_text(checked, va_arg(arguments, jstring)).release();
            break;
        }
        case java_op_vm_start: answer = bridge.loader ? 0 : java_vm_start(); break;
        case java_op_discard_loader: java_discard_loader_and_factory(); break;
        case java_op_register_class: {
            const char* name = va_arg(arguments, const char*);
            const JNINativeMethod* table = va_arg(arguments, const JNINativeMethod*);
            answer = java_register_class_by_name(name, table, va_arg(arguments, int));
            break;
        }
        case java_op_screen_method: {
            screen_rec* screen = va_arg(arguments, screen_rec*);
            const char* method = va_arg(arguments, const char*);
            answer = java_screen_method(screen, method, va_arg(arguments, calc_value_rec*));
            break;
        }
        default: answer = java_handle_event(operation, arguments); break;
    }
    return answer;
}

}  // namespace

}  // namespace kov

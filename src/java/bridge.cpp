#include "java/bridge.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <iterator>
#include <new>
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

namespace {

// The string's UTF-16 units, copied out without the VM making a copy of its own.
class StringUnits {
public:
    StringUnits(JNIEnv* env, jstring string) : length_(env->GetStringLength(string)) {
        if (length_ > static_cast<jsize>(std::size(small_))) {
            large_.resize(static_cast<std::size_t>(length_));
            units_ = large_.data();
        }
        env->GetStringRegion(string, 0, length_, units_);
    }
    StringUnits(const StringUnits&) = delete;
    StringUnits& operator=(const StringUnits&) = delete;

    const jchar* units() const { return units_; }
    jsize length() const { return length_; }
    // Whether every unit is a byte of its own (no U+0000, nothing above U+00FF).
    bool plain() const {
        return std::all_of(units_, units_ + length_,
                           [](jchar unit) { return unit != 0 && unit <= highest_byte_character; });
    }

private:
    jsize length_;
    jchar small_[256];
    std::vector<jchar> large_;
    jchar* units_ = small_;
};

}  // namespace

std::string java_string_to_std(JNIEnv* env, jstring string) {
    std::string out;
    if (!string) return out;
    const StringUnits units(env, string);
    if (units.plain()) {
        out.resize(static_cast<std::size_t>(units.length()));
        std::copy(units.units(), units.units() + units.length(), out.begin());
        return out;
    }
    append_units(out, units.units(), units.length());
    return out;
}

namespace {

// Plain bytes are copied once, straight into the text.
void copy_plain(const StringUnits& units, char* text) {
    std::copy(units.units(), units.units() + units.length(), text);
    text[units.length()] = '\0';
}

std::unique_ptr<char[]> new_text(const StringUnits& units) {
    if (units.plain()) {
        auto copy = std::make_unique_for_overwrite<char[]>(static_cast<std::size_t>(units.length()) + 1);
        copy_plain(units, copy.get());
        return copy;
    }
    std::string text;
    append_units(text, units.units(), units.length());
    auto copy = std::make_unique_for_overwrite<char[]>(text.size() + 1);
    text.copy(copy.get(), text.size());
    copy[text.size()] = '\0';
    return copy;
}

}  // namespace

std::unique_ptr<char[]> java_string_to_text(JNIEnv* env, jstring string) {
    if (!string) return nullptr;
    return new_text(StringUnits(env, string));
}

JavaText::JavaText(JNIEnv* env, jstring string) {
    if (!string) return;
    const StringUnits units(env, string);
    if (static_cast<std::size_t>(units.length()) < kept_inside && units.plain()) {
        copy_plain(units, inside_);
        text_ = inside_;
        return;
    }
    outside_ = new_text(units);
    text_ = outside_.get();
}

JavaText::JavaText(JavaText&& other) noexcept : outside_(std::move(other.outside_)) {
    if (other.text_ == other.inside_) {
        std::copy(other.inside_, other.inside_ + std::strlen(other.inside_) + 1, inside_);
        text_ = inside_;
    } else {
        text_ = outside_.get();
    }
    other.text_ = nullptr;
}

jstring java_string_from_text(JNIEnv* env, std::string_view text) {
    // A text of ASCII alone, the common case, is the same in modified UTF-8: the VM takes its bytes as they are.
    constexpr std::size_t ascii_limit = 4096;
    if (text.size() < ascii_limit && std::all_of(text.begin(), text.end(), [](char c) { return c > 0; })) {
        char copy[ascii_limit];
        text.copy(copy, text.size());
        copy[text.size()] = '\0';
        return env->NewStringUTF(copy);
    }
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
    if (!text) return nullptr;
    const char* end = text;
    while (*end > 0) ++end;
    if (*end == '\0') return env->NewStringUTF(text);
    return java_string_from_text(env, std::string_view(text));
}

jstring java_result_string(JNIEnv* env, const char* text) noexcept {
    return rt_boundary(jstring{}, [env, text] {
        const jstring made = java_string_from_text(env, text);
        // Only a string the VM could not make leaves an exception behind.
        if (!made && text) java_report_exception(env);
        return made;
    });
}

void java_report_no_memory(JNIEnv* env, jobject monitor) noexcept {
    const MonitorHold hold(env, monitor);
    rt_boundary_report(std::bad_alloc());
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
    // An operation that stopped the bridge left no environment to look at.
    if (checked && checked == bridge.env) java_report_exception(checked);
    return answer;
}

namespace {

int serve(JavaBridge& bridge, JNIEnv*& checked, int operation, std::va_list arguments) {
    int answer = 0;
    switch (operation) {
        case java_op_environment:
            // Reading the environment raises nothing.
            checked = nullptr;
            *va_arg(arguments, JNIEnv**) = bridge.env;
            break;
        case java_op_string_from_text:
        case java_op_document_from_text: {
            jstring* out = va_arg(arguments, jstring*);
            JNIEnv* env = va_arg(arguments, JNIEnv*);
            *out = java_result_string(env, va_arg(arguments, const char*));
            checked = nullptr;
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
            JNIEnv* env = va_arg(arguments, JNIEnv*);
            // Copying a string's characters out raises nothing.
            checked = nullptr;
            *out = java_string_to_text(env, va_arg(arguments, jstring)).release();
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

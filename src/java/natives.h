// The native method that calls one exported function with the Java arguments: texts converted through the service
// entry (or, for the bridge's own entry, as it converts them, without its call and allocation), the call traced, the
// function run under the bridge monitor, the result made and traced while the monitor is still held (so that a text the
// function keeps in a shared buffer is copied before another thread can change it). The compiler checks the Java
// signature against the function's own.
#pragma once

#include <jni.h>

#include <array>
#include <concepts>
#include <cstddef>
#include <tuple>
#include <type_traits>
#include <utility>

#include "java/bridge.h"
#include "java/trace.h"
#include "runtime/boundary.h"

namespace kov {

// Which service record a native uses: the bridge's own, or the one a module kept when it registered.
enum class JavaService : int { bridge = 0, database = 1, transactions = 2, reports = 3 };
inline java_service_rec java_kept_services[4];

inline java_service_rec java_service_of(JavaService service) {
    if (service == JavaService::bridge) return {java_hook_slot, java_bridge().monitor};
    return java_kept_services[static_cast<int>(service)];
}

// A native's name and Java signature in short form: I int, D double, S String, V nothing.
struct NativeName {
    char name[48] = {};
    char shorthand[16] = {};
};

namespace java_natives {

template <typename T>
concept Text = std::same_as<T, const char*> || std::same_as<T, char*>;

template <typename T>
struct Jni;
template <std::integral T>
struct Jni<T> {
    using type = jint;
    static constexpr char letter = 'I';
};
template <std::floating_point T>
struct Jni<T> {
    using type = jdouble;
    static constexpr char letter = 'D';
};
template <Text T>
struct Jni<T> {
    using type = jstring;
    static constexpr char letter = 'S';
};

template <char Letter>
struct Result;
template <>
struct Result<'I'> {
    using type = jint;
};
template <>
struct Result<'D'> {
    using type = jdouble;
};
template <>
struct Result<'S'> {
    using type = jstring;
};
template <>
struct Result<'V'> {
    using type = void;
};

constexpr std::size_t length(const char* text) {
    std::size_t n = 0;
    while (text[n]) ++n;
    return n;
}

constexpr char result_letter(const NativeName& native) { return native.shorthand[length(native.shorthand) - 1]; }

constexpr bool same_text(const char* a, const char* b) {
    std::size_t i = 0;
    for (; a[i] && a[i] == b[i]; ++i) {
    }
    return a[i] == b[i];
}

// How a native converts its texts: an XML document through the service entry's document operations, and
// sm_n_dtofield by itself, without the entry.
constexpr int document_result = -2;
constexpr int no_document = -1;
// The parameter (from 0) that carries an XML document, document_result for the result, or no_document.
constexpr int document_text_of(const NativeName& native) {
    struct Row {
        const char* name;
        int at;
    };
    constexpr Row rows[] = {{"sm_xml_export", document_result},
                            {"sm_n_xml_export", document_result},
                            {"sm_obj_xml_export", document_result},
                            {"sm_xml_import", 0},
                            {"sm_n_xml_import", 1},
                            {"sm_obj_xml_import", 1}};
    for (const Row& row : rows) {
        if (same_text(row.name, native.name)) return row.at;
    }
    return no_document;
}
constexpr bool converts_directly(const NativeName& native) { return same_text(native.name, "sm_n_dtofield"); }

// How one text parameter is made.
enum class TextSource { plain, document, direct };

template <typename R, typename... A>
constexpr bool matches(const NativeName& native) {
    constexpr char letters[] = {Jni<A>::letter..., '\0'};
    const char* text = native.shorthand;
    if (text[0] != '(') return false;
    std::size_t i = 0;
    for (; letters[i]; ++i) {
        if (text[i + 1] != letters[i]) return false;
    }
    if (text[i + 1] != ')' || text[i + 3] != '\0') return false;
    const char result = text[i + 2];
    if (result == 'V') return true;
    if constexpr (std::is_void_v<R>) {
        return false;
    } else {
        return Jni<R>::letter == result;
    }
}

// The full JNI form of a short signature.
template <std::size_t Size>
struct JniSignature {
    std::array<char, Size> text{};
};
constexpr std::size_t jni_length(const NativeName& native) {
    std::size_t n = 1;
    for (const char* c = native.shorthand; *c; ++c) n += *c == 'S' ? 18 : 1;
    return n;
}
template <std::size_t Size>
constexpr JniSignature<Size> jni_signature(const NativeName& native) {
    JniSignature<Size> out;
    std::size_t n = 0;
    for (const char* c = native.shorthand; *c; ++c) {
        if (*c == 'S') {
            for (const char s : std::string_view("Ljava/lang/String;")) out.text[n++] = s;
        } else {
            out.text[n++] = *c;
        }
    }
    return out;
}

// Whether the service entry is the bridge's own and the bridge runs. Its text operations are then done in the
// native, by the functions the entry itself uses, without its calls and without an allocation for a short text.
inline bool own_entry_serves(const java_service_rec& service) {
    return service.entry == java_event_hook && java_bridge().env;
}

// One argument as the exported function takes it.
template <typename A>
class Argument {
public:
    Argument(const java_service_rec&, JNIEnv*, typename Jni<A>::type value, TextSource)
        : value_(static_cast<A>(value)) {}
    A get() { return value_; }
    JavaTraceValue traced() {
        if constexpr (std::integral<A>) {
            return JavaTraceValue::of_int(static_cast<int>(value_));
        } else {
            return JavaTraceValue::of_real(static_cast<double>(value_));
        }
    }

private:
    A value_;
};

template <Text A>
class Argument<A> {
public:
    Argument(const java_service_rec& service, JNIEnv* env, jstring value, TextSource source)
        : entry_(converts_itself(service, source) ? nullptr : service.entry), own_(env, entry_ ? nullptr : value) {
        if (entry_) {
            entry_(source == TextSource::document ? java_op_document_to_text : java_op_string_to_text, &text_, env,
                   value);
        }
    }
    Argument(Argument&& other) noexcept
        : entry_(other.entry_), own_(std::move(other.own_)), text_(std::exchange(other.text_, nullptr)) {}
    Argument(const Argument&) = delete;
    Argument& operator=(const Argument&) = delete;
    ~Argument() {
        if (text_) entry_(java_op_free_text, text_);
    }
    A get() { return entry_ ? text_ : own_.get(); }
    JavaTraceValue traced() { return JavaTraceValue::of_text(get()); }

private:
    // The bridge's own entry converts both kinds of text as JavaText does; sm_n_dtofield always converts by itself.
    static bool converts_itself(const java_service_rec& service, TextSource source) {
        return source == TextSource::direct || own_entry_serves(service);
    }

    JavaHook entry_;
    JavaText own_;
    char* text_ = nullptr;  // the entry's, freed through it
};

// A property set to a password is not traced in the clear.
int secret_argument(const char* name, std::initializer_list<JavaTraceValue> values);

template <JavaService Service, auto Function, NativeName Native>
struct Export;

template <JavaService Service, typename R, typename... A, R (*Function)(A...), NativeName Native>
struct Export<Service, Function, Native> {
    static_assert(matches<R, A...>(Native), "the Java signature differs from the exported function's");
    static constexpr char result = result_letter(Native);
    using JavaResult = typename Result<result>::type;
    static constexpr auto signature = jni_signature<jni_length(Native)>(Native);
    static constexpr int document = document_text_of(Native);

    static constexpr TextSource source_of(std::size_t position) {
        if (converts_directly(Native)) return TextSource::direct;
        return static_cast<int>(position) == document ? TextSource::document : TextSource::plain;
    }

    // From left to right, as the braces order them.
    template <std::size_t... I>
    static std::tuple<Argument<A>...> read([[maybe_unused]] const java_service_rec& service,
                                           [[maybe_unused]] JNIEnv* env, std::index_sequence<I...>,
                                           typename Jni<A>::type... values) {
        return {Argument<A>(service, env, values, source_of(I))...};
    }

    // What Java gets from a call that could not be made: -1 as the exported functions answer their failures, or
    // a null string, 0.0 or nothing.
    static JavaResult failed() {
        if constexpr (std::is_same_v<JavaResult, jint>) {
            return -1;
        } else if constexpr (!std::is_void_v<JavaResult>) {
            return {};
        }
    }

    // A text that memory could not hold fails the call, with the out-of-memory message, rather than reach the
    // function as null.
    static JavaResult JNICALL call(JNIEnv* env, jclass type, typename Jni<A>::type... values) {
        return rt_boundary_with([&] { return run(env, type, values...); },
                                [env] {
                                    java_report_no_memory(env, java_service_of(Service).monitor);
                                    return failed();
                                });
    }

    static JavaResult run(JNIEnv* env, jclass, typename Jni<A>::type... values) {
        const java_service_rec service = java_service_of(Service);
        // After the bridge stopped, a Java thread's call is a failure.
        if (!service.entry) return failed();
        std::tuple<Argument<A>...> arguments = read(service, env, std::index_sequence_for<A...>{}, values...);
        // The trace hook serves one thread at a time, as the run-time does.
        const MonitorHold hold(env, service.monitor);
        if (java_tracing()) {
            std::apply(
                [](Argument<A>&... each) {
                    const std::initializer_list<JavaTraceValue> traced{each.traced()...};
                    java_trace_call(Native.name, traced, secret_argument(Native.name, traced));
                },
                arguments);
        }
        if constexpr (result == 'V') {
            std::apply([](Argument<A>&... each) { Function(each.get()...); }, arguments);
            java_trace_result_none();
        } else if constexpr (result == 'S') {
            const char* text = std::apply([](Argument<A>&... each) { return Function(each.get()...); }, arguments);
            const jstring made = string_of(service, env, text);
            if (java_tracing()) java_trace_result(JavaTraceValue::of_text(text));
            return made;
        } else {
            const auto value = std::apply([](Argument<A>&... each) { return Function(each.get()...); }, arguments);
            if constexpr (result == 'D') {
                java_trace_result(JavaTraceValue::of_real(value));
            } else {
                java_trace_result(JavaTraceValue::of_int(static_cast<int>(value)));
            }
            return static_cast<JavaResult>(value);
        }
    }

    // Operation 23 (26 for a document) of the service entry.
    static jstring string_of(const java_service_rec& service, JNIEnv* env, const char* text) {
        if (own_entry_serves(service)) return java_result_string(env, text);
        jstring made = nullptr;
        service.entry(document == document_result ? java_op_document_from_text : java_op_string_from_text, &made, env,
                      text);
        return made;
    }

    static JNINativeMethod row() {
        return {const_cast<char*>(Native.name), const_cast<char*>(signature.text.data()),
                reinterpret_cast<void*>(&call)};
    }
};

}  // namespace java_natives
}  // namespace kov

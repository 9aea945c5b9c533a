// The Java bridge: a JVM inside the run-time's process, whose classes call the run-time through native methods.
//
// Threads: the run-time's GUI thread starts and stops the bridge and runs every handler and object operation through
// the bridge environment. Java threads may call the natives; each native holds the bridge monitor while it calls
// into the run-time. The monitor does not exclude the GUI thread itself: natives of other threads are safe only while
// the GUI thread waits inside a Java handler (or another native), as it does while a handler runs.
#pragma once

#include <jni.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

#include "objects/java_hook.h"
#include "objects/object.h"

namespace kov {

// The service entry's operations beside the events of JavaEvent.
enum JavaOperation : int {
    java_op_environment = 22,         // JNIEnv** out
    java_op_string_from_text = 23,    // jstring* out, JNIEnv*, const char*
    java_op_free_text = 24,           // char*
    java_op_string_to_text = 25,      // char** out, JNIEnv*, jstring
    java_op_document_from_text = 26,  // as 23
    java_op_document_to_text = 27,    // as 25
    java_op_vm_start = 1000,
    java_op_discard_loader = 1001,
    java_op_register_class = 1002,  // const char* class name, const JNINativeMethod*, int count
    java_op_screen_method = 1005,   // screen_rec*, const char* method, calc_value_rec*
};

// What the bridge hands to the modules that register Java classes of their own: they keep both words.
struct java_service_rec {
    JavaHook entry = nullptr;
    jobject monitor = nullptr;
};

struct java_loader_rec {
    jclass loader_class = nullptr;  // global
    jobject loader = nullptr;       // global
    jmethodID load_class = nullptr;
    jmethodID set_cvn_loader = nullptr;
    jmethodID add_path = nullptr;
};

struct java_factory_rec {
    jclass factory_class = nullptr;  // global
    jobject factory = nullptr;       // global
};

// The bridge's state. Everything but `monitor` refers to the VM of the current start and is cleared by a stop.
struct JavaBridge {
    JavaVM* vm = nullptr;
    bool vm_is_ours = false;        // we created it; a stop destroys it
    bool vm_was_destroyed = false;  // a VM is made once per process
    JNIEnv* env = nullptr;          // of the GUI thread
    std::unique_ptr<java_loader_rec> loader;
    java_loader_rec* system_loader = nullptr;  // never filled: lookups fall back to FindClass
    std::unique_ptr<java_factory_rec> factory;
    jobject application_peer = nullptr;  // global
    jobject monitor = nullptr;           // global, the application peer of the first start; lives with the VM
    jobject ws_functions = nullptr;
    jobject tp_functions = nullptr;
    jobject com_functions = nullptr;
    bool natives_registered = false;
};
inline constinit JavaBridge java_bridge_state{};
inline JavaBridge& java_bridge() { return java_bridge_state; }

// The run-time's code page, for the characters above U+00FF.
// Texts: a byte is the character U+0000 to U+00FF. A character above U+00FF becomes the code page's byte for it, else
// "?"; U+0000 becomes "?" too, so that no text is cut short. Null gives null.
std::unique_ptr<char[]> java_string_to_text(JNIEnv* env, jstring string);
std::string java_string_to_std(JNIEnv* env, jstring string);

// The text of a Java string as java_string_to_text makes it, held for the scope of one call: a short text lives in
// the object itself, so that a native's argument costs no allocation.
class JavaText {
public:
    JavaText(JNIEnv* env, jstring string);
    JavaText(JavaText&& other) noexcept;
    JavaText(const JavaText&) = delete;
    JavaText& operator=(const JavaText&) = delete;
    JavaText& operator=(JavaText&&) = delete;
    ~JavaText() = default;

    // Null for a null string; lives as long as this object.
    char* get() { return text_; }
    const char* get() const { return text_; }

private:
    static constexpr std::size_t kept_inside = 64;  // bytes, the terminating NUL included
    char inside_[kept_inside];
    std::unique_ptr<char[]> outside_;
    char* text_ = nullptr;
};
jstring java_string_from_text(JNIEnv* env, const char* text);
jstring java_string_from_text(JNIEnv* env, std::string_view text);
// A native's text result as a new Java string, null for null: what operations 23 and 26 of the service entry make.
// A string that the VM could not make has its pending exception reported; memory running out shows its message.
jstring java_result_string(JNIEnv* env, const char* text) noexcept;

// Shows the out-of-memory message for a native whose call failed, holding `monitor` as every call into the run-time
// does: a native makes its texts before it takes the monitor, and lets it go as its failure unwinds.
void java_report_no_memory(JNIEnv* env, jobject monitor) noexcept;

// Shows a message of the message file with its arguments.
void java_message(int number, std::initializer_list<std::string_view> arguments = {});

// Shows and clears a pending exception of `env` through the exception describer; true when there was one.
bool java_report_exception(JNIEnv* env);
// The describer's text of a throwable, or empty.
std::string java_describe(JNIEnv* env, jthrowable thrown);

// Class lookups and objects, as local (classes) and global (objects) references. Each failure shows its message.
jclass java_find_class(JNIEnv* env, const java_loader_rec* loader, std::string_view dotted_name);
jobject java_new_object(JNIEnv* env, const java_loader_rec* loader, jclass known, std::string_view name);
jobject java_new_app_object(JNIEnv* env, const java_loader_rec* loader, jclass known, std::string_view name);

// The service entry that the Java hook slot holds while the bridge runs.
int java_event_hook(int operation, ...);

// A scope that deletes the local references it was given.
class LocalRef {
public:
    LocalRef(JNIEnv* env, jobject object) : env_(env), object_(object) {}
    LocalRef(const LocalRef&) = delete;
    LocalRef& operator=(const LocalRef&) = delete;
    ~LocalRef() {
        if (object_) env_->DeleteLocalRef(object_);
    }
    jobject get() const { return object_; }
    explicit operator bool() const { return object_ != nullptr; }

private:
    JNIEnv* env_;
    jobject object_;
};

// A local frame for one event or object operation of the GUI thread, which never returns to Java on its own. A bridge
// that stopped inside the frame took the frame with it.
class LocalFrame {
public:
    explicit LocalFrame(JNIEnv* env, int capacity = 32) : env_(env), pushed_(env->PushLocalFrame(capacity) == 0) {}
    LocalFrame(const LocalFrame&) = delete;
    LocalFrame& operator=(const LocalFrame&) = delete;
    ~LocalFrame() {
        if (pushed_ && java_bridge().env == env_) env_->PopLocalFrame(nullptr);
    }

private:
    JNIEnv* env_;
    bool pushed_;
};

// Holds the bridge monitor of `env`'s thread for its lifetime.
class MonitorHold {
public:
    MonitorHold(JNIEnv* env, jobject monitor) : env_(env), monitor_(monitor) {
        if (monitor_) env_->MonitorEnter(monitor_);
    }
    MonitorHold(const MonitorHold&) = delete;
    MonitorHold& operator=(const MonitorHold&) = delete;
    ~MonitorHold() {
        if (monitor_) env_->MonitorExit(monitor_);
    }

private:
    JNIEnv* env_;
    jobject monitor_;
};

}  // namespace kov

#include "java/vm.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <kov/messages.h>
#include <kov/system.h>

#include "com/providers.h"
#include "java/bridge.h"
#include "java/handlers.h"
#include "java/objects.h"
#include "java/options.h"
#include "java/peers.h"
#include "java/registration.h"
#include "java/script.h"
#include "objects/ids.h"
#include "objects/middleware_hooks.h"
#include "runtime/os.h"
#include "runtime/setup/setup.h"

namespace kov {
namespace {

constexpr jint jni_1_1 = 0x10001;
constexpr jint jni_1_2 = 0x10002;
constexpr std::string_view default_library = "jvm.dll";
constexpr std::string_view default_factory = "com.corvane.jni.ClassTagFactory";
constexpr std::string_view environment_section = "Environment";
#ifdef _WIN32
constexpr char list_separator = ';';
constexpr char directory_separator = '\\';
#else
constexpr char list_separator = ':';
constexpr char directory_separator = '/';
#endif

using GetDefaultArgs = jint(JNICALL*)(void* arguments);
using GetCreatedVms = jint(JNICALL*)(JavaVM** vms, jsize size, jsize* count);
using CreateVm = jint(JNICALL*)(JavaVM** vm, void** env, void* arguments);

// The argument block of a JNI 1.1 VM.
struct jdk1_1_init_args {
    jint version;
    char** properties;
    jint check_source;
    jint native_stack_size;
    jint java_stack_size;
    jint min_heap_size;
    jint max_heap_size;
    jint verify_mode;
    char* classpath;
    jint(JNICALL* vfprintf)(FILE* stream, const char* format, va_list arguments);
    void(JNICALL* exit)(jint code);
    void(JNICALL* abort)();
    jint enable_class_gc;
    jint enable_verbose_gc;
    jint disable_async_gc;
    jint verbose;
    jboolean debugging;
    jint debug_port;
};
static_assert(sizeof(void*) != 4 || sizeof(jdk1_1_init_args) == 72);

struct VmLibrary {
    GetDefaultArgs get_default_args = nullptr;
    GetCreatedVms get_created_vms = nullptr;
    CreateVm create_vm = nullptr;
};
VmLibrary vm_library;

bool load_library() {
    const std::string& configured = string_option(SO_JAVALIBRARY);
    const std::string name = configured.empty() ? std::string(default_library) : configured;
    if (sm_slib_load(name.c_str()) != 0) {
        if (!configured.empty()) java_message(SM_JAVA_LIBRARY, {name});
        return false;
    }
    const char* entries[] = {"JNI_GetDefaultJavaVMInitArgs", "JNI_GetCreatedJavaVMs", "JNI_CreateJavaVM"};
    void* found[3] = {};
    for (int i = 0; i < 3; ++i) {
        found[i] = sm_slib_proc(entries[i]);
        if (!found[i]) {
            java_message(SM_JAVA_ENTRY, {entries[i], name});
            return false;
        }
    }
    vm_library = {reinterpret_cast<GetDefaultArgs>(found[0]), reinterpret_cast<GetCreatedVms>(found[1]),
                  reinterpret_cast<CreateVm>(found[2])};
    return true;
}

std::string configured_value(std::string_view key) {
    std::string value = cfg_ini_get_string(environment_section, key);
    if (value.empty()) {
        const char* variable = std::getenv(std::string(key).c_str());
        value = variable ? variable : "";
    }
    return value;
}

// The INI file's CLASSPATH is taken as it stands: a lone ";" there is ignored without asking the environment.
std::string built_class_path(std::string_view given) {
    std::string configured = cfg_ini_get_string(environment_section, "CLASSPATH");
    if (configured.empty()) {
        const char* variable = std::getenv("CLASSPATH");
        configured = variable ? variable : "";
    }
    const std::string base = cfg_zavozi();
    const std::string path = java_class_path(given, configured, base, list_separator, directory_separator);
    os::set_environment("CLASSPATH", path);
    return path;
}

JNIEnv* attach_to_existing() {
    JavaVM* vm = nullptr;
    jsize count = 0;
    if (vm_library.get_created_vms(&vm, 1, &count) != 0 || count != 1 || !vm) return nullptr;
    JavaVMAttachArgs attach{jni_1_2, nullptr, nullptr};
    void* env = nullptr;
    if (vm->AttachCurrentThread(&env, &attach) != JNI_OK && vm->AttachCurrentThread(&env, nullptr) != JNI_OK) {
        return nullptr;
    }
    java_bridge().vm = vm;
    java_bridge().vm_is_ours = false;
    return static_cast<JNIEnv*>(env);
}

JNIEnv* create_vm() {
    JavaBridge& bridge = java_bridge();
    if (bridge.vm_was_destroyed) return nullptr;  // a process makes one VM
    // Big enough for either form of the block.
    std::vector<unsigned char> block(std::max(sizeof(JavaVMInitArgs), sizeof(jdk1_1_init_args)) + 16);
    auto* modern = reinterpret_cast<JavaVMInitArgs*>(block.data());
    modern->version = jni_1_2;
    JavaVM* vm = nullptr;
    void* env = nullptr;
    jint created = JNI_ERR;
    if (vm_library.get_default_args(block.data()) == 0 && modern->version >= jni_1_2) {
        std::vector<std::string> words = java_split_options(configured_value("SMJVMOPT"));
        words.insert(words.begin(), "-Djava.class.path=" + built_class_path({}));
        std::vector<JavaVMOption> options(words.size());
        for (std::size_t i = 0; i < words.size(); ++i) options[i] = {words[i].data(), nullptr};
        JavaVMInitArgs arguments{jni_1_2, static_cast<jint>(options.size()), options.data(), JNI_TRUE};
        created = vm_library.create_vm(&vm, &env, &arguments);
    } else {
        std::fill(block.begin(), block.end(), 0);
        auto* old = reinterpret_cast<jdk1_1_init_args*>(block.data());
        old->version = jni_1_1;
        if (vm_library.get_default_args(block.data()) == 0) {
            std::string path = built_class_path(old->classpath ? old->classpath : "");
            old->classpath = path.data();
            created = vm_library.create_vm(&vm, &env, block.data());
        }
    }
    if (created != JNI_OK || !env) return nullptr;
    bridge.vm = vm;
    bridge.vm_is_ours = true;
    return static_cast<JNIEnv*>(env);
}

bool make_loader(JNIEnv* env) {
    auto loader = std::make_unique<java_loader_rec>();
    const jclass type = java_find_class(env, nullptr, "com.corvane.jni.Loader");
    if (!type) return false;
    loader->loader_class = static_cast<jclass>(env->NewGlobalRef(type));
    env->DeleteLocalRef(type);
    struct Lookup {
        jmethodID* id;
        const char* name;
        const char* signature;
        const char* declaration;
    };
    const Lookup lookups[] = {
        {&loader->load_class, "loadClass", "(Ljava/lang/String;Z)Ljava/lang/Class;",
         "Class loadClass(String, boolean)"},
        {&loader->set_cvn_loader, "setCvnLoader", "(Lcom/corvane/jni/Loader;)V",
         "void setCvnLoader(com.corvane.jni.Loader)"},
        {&loader->add_path, "addPath", "(Ljava/lang/String;)V", "void addPath(String)"},
    };
    for (const Lookup& lookup : lookups) {
        *lookup.id = env->GetMethodID(loader->loader_class, lookup.name, lookup.signature);
        if (!*lookup.id) {
            env->ExceptionClear();
            java_message(SM_JAVA_NO_METHOD, {lookup.declaration, "com.corvane.jni.Loader"});
            env->DeleteGlobalRef(loader->loader_class);
            return false;
        }
    }
    loader->loader = java_new_object(env, nullptr, loader->loader_class, "com.corvane.jni.Loader");
    if (!loader->loader) {
        env->DeleteGlobalRef(loader->loader_class);
        return false;
    }
    if (xa_hook) {
        const int answer = xa_hook(XaRequest::loader_made, 1, loader.get());
        if (answer < 0) {
            env->DeleteGlobalRef(loader->loader);
            env->DeleteGlobalRef(loader->loader_class);
            return false;
        }
    }
    java_bridge().loader = std::move(loader);
    return true;
}

bool make_factory(JNIEnv* env) {
    JavaBridge& bridge = java_bridge();
    auto factory = std::make_unique<java_factory_rec>();
    const jclass face = java_find_class(env, bridge.loader.get(), "com.corvane.jni.FactoryInterface");
    if (!face) return false;
    const LocalRef face_ref(env, face);
    const std::string& configured = string_option(SO_JAVAFACTORY);
    const std::string name = configured.empty() ? std::string(default_factory) : configured;
    const jclass type = java_find_class(env, bridge.loader.get(), name);
    if (!type) return false;
    factory->factory_class = static_cast<jclass>(env->NewGlobalRef(type));
    env->DeleteLocalRef(type);
    if (env->IsAssignableFrom(factory->factory_class, face)) {
        factory->factory = java_new_app_object(env, bridge.loader.get(), factory->factory_class, name);
    } else {
        java_message(SM_JAVA_NOT_FACTORY, {name, "com.corvane.jni.FactoryInterface"});
    }
    if (!factory->factory) {
        env->DeleteGlobalRef(factory->factory_class);
        return false;
    }
    bridge.factory = std::move(factory);
    return true;
}

void discard_loader(JNIEnv* env, java_loader_rec& loader) {
    if (loader.loader) {
        const jmethodID discard = env->GetMethodID(loader.loader_class, "discard", "()V");
        if (discard) {
            env->CallVoidMethod(loader.loader, discard);
            java_report_exception(env);
        } else {
            env->ExceptionClear();
        }
        env->DeleteGlobalRef(loader.loader);
    }
    if (loader.loader_class) env->DeleteGlobalRef(loader.loader_class);
}

void drop_global(JNIEnv* env, jobject& reference) {
    if (reference) env->DeleteGlobalRef(reference);
    reference = nullptr;
}

int fail_start() {
    java_bridge_stop();
    return -1;
}

}  // namespace

void java_discard_loader_and_factory() {
    JavaBridge& bridge = java_bridge();
    if (!bridge.env) return;
    if (bridge.loader) discard_loader(bridge.env, *bridge.loader);
    bridge.loader.reset();
    if (bridge.factory) {
        drop_global(bridge.env, bridge.factory->factory);
        if (bridge.factory->factory_class) bridge.env->DeleteGlobalRef(bridge.factory->factory_class);
    }
    bridge.factory.reset();
}

int java_vm_start() {
    JavaBridge& bridge = java_bridge();
    if (!bridge.env) bridge.env = attach_to_existing();
    if (!bridge.env) bridge.env = create_vm();
    if (!bridge.env) {
        java_message(SM_JAVA_NO_VM);
        return fail_start();
    }
    JNIEnv* env = bridge.env;
    if (!bridge.loader && !make_loader(env)) return fail_start();
    if (!bridge.factory && !make_factory(env)) return fail_start();
    env->CallVoidMethod(bridge.loader->loader, bridge.loader->set_cvn_loader,
                        bridge.system_loader ? bridge.system_loader->loader : nullptr);
    java_report_exception(env);
    if (!bridge.application_peer) {
        const jobject peer = java_peer_of(env, application_id);
        if (!peer) return fail_start();
        bridge.application_peer = env->NewGlobalRef(peer);
        if (!bridge.monitor) bridge.monitor = env->NewGlobalRef(peer);
    }
    if (!bridge.natives_registered) {
        if (java_natives_register() < 0) return fail_start();
        bridge.natives_registered = true;
    }
    return 0;
}

int java_bridge_start() {
    if (java_hook_slot) return 0;
    if (!load_library()) return -1;
    java_hook_slot = java_event_hook;
    java_register_providers();
    return java_vm_start();
}

int java_bridge_stop() {
    JavaBridge& bridge = java_bridge();
    if (JNIEnv* env = bridge.env) {
        java_forget_objects(env);
        java_forget_script_engine(env);
        java_forget_handler_methods();
        java_forget_peers(env);
        drop_global(env, bridge.application_peer);
        drop_global(env, bridge.ws_functions);
        drop_global(env, bridge.com_functions);
        drop_global(env, bridge.tp_functions);
        java_discard_loader_and_factory();
    }
    if (bridge.vm) {
        if (bridge.vm_is_ours) {
            // Nothing refers to the VM once it is gone; a process cannot make another.
            if (bridge.env) {
                drop_global(bridge.env, bridge.monitor);
                java_forget_registrations();
            }
            bridge.vm->DetachCurrentThread();
            JavaVMAttachArgs attach{jni_1_2, nullptr, nullptr};
            void* env = nullptr;
            bridge.vm->AttachCurrentThreadAsDaemon(&env, &attach);
            bridge.vm->DestroyJavaVM();
            bridge.vm_was_destroyed = true;
            bridge.natives_registered = false;
        }
        bridge.vm = nullptr;
    }
    bridge.env = nullptr;
    java_hook_slot = nullptr;
    return 0;
}

}  // namespace kov

// A JVM library that knows only the argument block of JNI 1.1, and makes no VM: it keeps the class path it is given.
// The library defines the entries that the header declares.
#define _JNI_IMPLEMENTATION_
#include <jni.h>

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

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

constexpr jint jni_1_1 = 0x10001;
char default_path[] = "old.jar";
std::string given_path;

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL JNI_GetDefaultJavaVMInitArgs(void* arguments) {
    auto* block = static_cast<jdk1_1_init_args*>(arguments);
    if (block->version != jni_1_1) return JNI_EVERSION;
    block->classpath = default_path;
    return JNI_OK;
}

JNIEXPORT jint JNICALL JNI_GetCreatedJavaVMs(JavaVM**, jsize, jsize* count) {
    *count = 0;
    return JNI_OK;
}

JNIEXPORT jint JNICALL JNI_CreateJavaVM(JavaVM**, void**, void* arguments) {
    const auto* block = static_cast<const jdk1_1_init_args*>(arguments);
    given_path = block->version == jni_1_1 && block->classpath ? block->classpath : "(not the old block)";
    return JNI_ERR;
}

JNIEXPORT const char* stand_in_class_path() { return given_path.c_str(); }
}

// A JVM library that lacks the entry that creates a VM.
// The library defines the entries that the header declares.
#define _JNI_IMPLEMENTATION_
#include <jni.h>

extern "C" {

JNIEXPORT jint JNICALL JNI_GetDefaultJavaVMInitArgs(void*) { return JNI_OK; }

JNIEXPORT jint JNICALL JNI_GetCreatedJavaVMs(JavaVM**, jsize, jsize* count) {
    *count = 0;
    return JNI_OK;
}
}

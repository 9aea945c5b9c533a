// Registering the natives of the Java classes, and offering the bridge's service to the modules that own classes
// of their own.
#pragma once

#include <jni.h>

#include <span>

#include "java/bridge.h"

namespace kov {

// Registers the bridge's classes, then offers the service record to the database manager, the transaction manager,
// a middleware layer, a transaction monitor, the report writer and the application, in that order. 0, or -1 at the
// first failure (its message shown).
int java_natives_register();

// Registers a table for a class found by FindClass (dotted or slashed name); 0, -1 when it is not found, or the
// failing result of RegisterNatives after message 33238.
int java_register_class_by_name(const char* name, const JNINativeMethod* table, int count);

// The modules' own registrations, each keeping the service record it is given. 0 or the failure.
int dm_java_register_natives(void* record);
int tm_java_register_natives(void* record);
int rw_java_register(void* record);

// The service records that the modules kept, and whatever else refers to a VM that is gone.
void java_forget_registrations();

// The method tables, for tests that compare them with the Java classes.
struct java_native_class_row {
    const char* class_name;  // null: the class of the row above
    std::span<const JNINativeMethod> methods;
};
std::span<const java_native_class_row> java_native_class_table();
std::span<const JNINativeMethod> java_module_methods(const char* class_name);

}  // namespace kov

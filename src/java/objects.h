// Java, EJB and JCo objects: object providers 8, 9 and 7, one implementation told apart by the variant. A Java
// helper class per variant chooses methods and converts arguments; the run-time reads the call texts and moves
// values between fields and Java.
#pragma once

#include <jni.h>

#include "com/providers.h"
#include "objects/ids.h"

namespace kov {

// Registers the three providers: 8 Java, 9 EJB, 7 JCo.
void java_register_providers();

// The object id of a new external object for a Java object (a new global reference is taken), or -2.
ObjectId java_obj_wrap(JNIEnv* env, jobject object, external_object_rec::Variant variant);
// The Java object of an external object, or null.
jobject java_obj_of_id(ObjectId id);

// The hooks of the trace's messenger: creation and call texts of the Java provider.
int java_obj_create_text(const char* text);
void java_call_text(const char* text);

// Forgets every external object's Java object and the helper classes, for a VM that the bridge lets go of.
void java_forget_objects(JNIEnv* env);

}  // namespace kov

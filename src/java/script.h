// Script texts evaluated by the JVM's script engines.
#pragma once

#include <jni.h>

namespace kov {

// 0 when the script ran; -1 without a VM (after message 33239); -2 for any other failure, an exception thrown by the
// script being shown. In the web (application property in_web 1) the script writes into the page.
int java_script_eval(const char* engine, const char* script);

void java_forget_script_engine(JNIEnv* env);

}  // namespace kov

#include "java/script.h"

#include <kov/messages.h>
#include <kov/properties.h>

#include "java/bridge.h"
#include "objects/application.h"
#include "objects/ids.h"
#include "objects/properties.h"

namespace kov {
namespace {

constexpr int script_failed = -2;
jobject manager = nullptr;       // global
jobject print_writer = nullptr;  // global, in the web

bool make_print_writer(JNIEnv* env) {
    const jobject writer = java_new_object(env, nullptr, nullptr, "com.corvane.jni.WebWriter");
    if (!writer) return false;
    const LocalRef type(env, env->GetObjectClass(writer));
    const jmethodID get =
        env->GetMethodID(static_cast<jclass>(type.get()), "getPrintWriter", "()Ljava/io/PrintWriter;");
    if (get) {
        const LocalRef made(env, env->CallObjectMethod(writer, get));
        if (made && !env->ExceptionCheck()) print_writer = env->NewGlobalRef(made.get());
    }
    env->ExceptionClear();
    env->DeleteGlobalRef(writer);
    return print_writer != nullptr;
}

int evaluate(JNIEnv* env, const char* engine_name, const char* script, bool in_web) {
    if (!manager) manager = java_new_object(env, nullptr, nullptr, "javax.script.ScriptEngineManager");
    if (!manager) return script_failed;
    if (in_web && !print_writer && !make_print_writer(env)) return script_failed;
    const LocalRef manager_type(env, env->GetObjectClass(manager));
    const jmethodID by_name = env->GetMethodID(static_cast<jclass>(manager_type.get()), "getEngineByName",
                                               "(Ljava/lang/String;)Ljavax/script/ScriptEngine;");
    if (!by_name) return script_failed;
    const LocalRef name(env, java_string_from_text(env, engine_name));
    const LocalRef engine(env, env->CallObjectMethod(manager, by_name, name.get()));
    if (!engine || env->ExceptionCheck()) return script_failed;
    const LocalRef engine_type(env, env->GetObjectClass(engine.get()));
    const auto type = static_cast<jclass>(engine_type.get());
    const jmethodID close = env->GetMethodID(type, "close", "()V");
    if (!close) env->ExceptionClear();
    if (in_web && print_writer) {
        const jmethodID get_context = env->GetMethodID(type, "getContext", "()Ljavax/script/ScriptContext;");
        if (!get_context) return script_failed;
        const LocalRef context(env, env->CallObjectMethod(engine.get(), get_context));
        if (!context || env->ExceptionCheck()) return script_failed;
        const LocalRef context_type(env, env->GetObjectClass(context.get()));
        const jmethodID set_writer =
            env->GetMethodID(static_cast<jclass>(context_type.get()), "setWriter", "(Ljava/io/Writer;)V");
        if (!set_writer) return script_failed;
        env->CallVoidMethod(context.get(), set_writer, print_writer);
        if (env->ExceptionCheck()) return script_failed;
    }
    const jmethodID eval = env->GetMethodID(type, "eval", "(Ljava/lang/String;)Ljava/lang/Object;");
    if (!eval) return script_failed;
    const LocalRef text(env, java_string_from_text(env, script));
    const LocalRef result(env, env->CallObjectMethod(engine.get(), eval, text.get()));
    int answer = 0;
    if (close) {
        // The script's exception comes first; close runs afterwards.
        const LocalRef thrown(env, env->ExceptionOccurred());
        env->ExceptionClear();
        env->CallVoidMethod(engine.get(), close);
        env->ExceptionClear();
        if (thrown) env->Throw(static_cast<jthrowable>(thrown.get()));
    }
    if (java_report_exception(env) && answer == 0) answer = script_failed;
    return answer;
}

}  // namespace

int java_script_eval(const char* engine, const char* script) {
    const bool in_web = prop_fetch_int({application_id, PR_IN_WEB}) == 1;
    JNIEnv* env = java_bridge().env;
    if (!env) {
        java_message(SM_JAVA_NOT_RUNNING);
        return -1;
    }
    const LocalFrame frame(env);
    const int answer = evaluate(env, engine, script, in_web);
    if (answer != 0) java_report_exception(env);
    return answer;
}

void java_forget_script_engine(JNIEnv* env) {
    if (manager) env->DeleteGlobalRef(manager);
    if (print_writer) env->DeleteGlobalRef(print_writer);
    manager = print_writer = nullptr;
}

}  // namespace kov

// The natives of the peer classes (Application, Screen, Widget, Field, Grid and Group). The compiler checks each
// function against the JNI signature of its row in peers.def.
#pragma once

#include <jni.h>

#include <concepts>
#include <cstddef>
#include <type_traits>

#include "java/bridge.h"
#include "runtime/boundary.h"

namespace kov::java_peer_natives {

struct PeerSignature {
    char text[96] = {};
};

template <typename T>
constexpr char letter_of() {
    if constexpr (std::same_as<T, jint>) return 'I';
    if constexpr (std::same_as<T, jdouble>) return 'D';
    if constexpr (std::same_as<T, jboolean>) return 'Z';
    if constexpr (std::same_as<T, void>) return 'V';
    if constexpr (std::same_as<T, jobject> || std::same_as<T, jstring>) return 'L';
    return '?';
}

// The signature with each object type as a lone L.
constexpr bool same_shape(const PeerSignature& signature, const char* letters) {
    std::size_t n = 0;
    for (const char* c = signature.text; *c; ++c) {
        const char letter = *c == 'L' ? 'L' : *c;
        if (*c == 'L') {
            while (*c && *c != ';') ++c;
        }
        if (letters[n++] != letter) return false;
    }
    return letters[n] == '\0';
}

template <typename R, typename Self, typename... A>
constexpr bool fits(const PeerSignature& signature, R(JNICALL*)(JNIEnv*, Self, A...)) {
    constexpr char letters[] = {'(', letter_of<A>()..., ')', letter_of<R>(), '\0'};
    return same_shape(signature, letters);
}

// The native inside the boundary that no exception leaves. When memory runs out (a text argument that cannot be
// held, say) an int native answers -1, as the property and field operations answer their failures.
template <auto Function>
struct Guarded;
template <typename R, typename Self, typename... A, R(JNICALL* Function)(JNIEnv*, Self, A...)>
struct Guarded<Function> {
    static R JNICALL call(JNIEnv* env, Self self, A... values) {
        return rt_boundary_with([&] { return Function(env, self, values...); },
                                [env] {
                                    java_report_no_memory(env, java_bridge().monitor);
                                    if constexpr (std::is_same_v<R, jint>) {
                                        return R{-1};
                                    } else {
                                        return R();
                                    }
                                });
    }
};

template <PeerSignature Signature, auto Function>
constexpr auto checked() {
    static_assert(fits(Signature, Function), "the native differs from its JNI signature");
    return &Guarded<Function>::call;
}

// Application
jobject JNICALL application_screen_by_name(JNIEnv* env, jclass, jstring name, jint instance);
jobject JNICALL application_screen_by_level(JNIEnv* env, jclass, jint level);
jobject JNICALL application_widget(JNIEnv* env, jclass, jint id);
// Screen
jobject JNICALL screen_field(JNIEnv* env, jobject self, jint number);
jobject JNICALL screen_widget(JNIEnv* env, jobject self, jstring name);
// Widget
jint JNICALL widget_get_int(JNIEnv* env, jobject self, jint item, jint property);
jstring JNICALL widget_get_str(JNIEnv* env, jobject self, jint item, jint property);
jdouble JNICALL widget_get_dbl(JNIEnv* env, jobject self, jint item, jint property);
jint JNICALL widget_set_int(JNIEnv* env, jobject self, jint item, jint property, jint value);
jint JNICALL widget_set_str(JNIEnv* env, jobject self, jint item, jint property, jstring value);
jint JNICALL widget_set_dbl(JNIEnv* env, jobject self, jint item, jint property, jdouble value);
jobject JNICALL widget_application(JNIEnv* env, jobject self);
jobject JNICALL widget_com_functions(JNIEnv* env, jobject self);
jobject JNICALL widget_ws_functions(JNIEnv* env, jobject self);
jobject JNICALL widget_tp_functions(JNIEnv* env, jobject self);
// Field
jobject JNICALL field_screen(JNIEnv* env, jobject self);
jint JNICALL field_amt_format(JNIEnv* env, jobject self, jint occurrence, jstring text);
jint JNICALL field_clear_array(JNIEnv* env, jobject self);
jint JNICALL field_ioccur(JNIEnv* env, jobject self, jint occurrence, jint count);
jdouble JNICALL field_dblval(JNIEnv* env, jobject self, jint occurrence);
jint JNICALL field_dtofield(JNIEnv* env, jobject self, jint occurrence, jdouble value, jstring format);
jint JNICALL field_fval(JNIEnv* env, jobject self, jint occurrence);
jstring JNICALL field_getfield(JNIEnv* env, jobject self, jint occurrence);
jint JNICALL field_gofield(JNIEnv* env, jobject self, jint occurrence);
jint JNICALL field_intval(JNIEnv* env, jobject self, jint occurrence);
jboolean JNICALL field_is_no(JNIEnv* env, jobject self, jint occurrence);
jboolean JNICALL field_is_yes(JNIEnv* env, jobject self, jint occurrence);
jboolean JNICALL field_is_null(JNIEnv* env, jobject self, jint occurrence);
jint JNICALL field_off_gofield(JNIEnv* env, jobject self, jint occurrence, jint offset);
jint JNICALL field_putfield(JNIEnv* env, jobject self, jint occurrence, jstring text);
jint JNICALL field_itofield(JNIEnv* env, jobject self, jint occurrence, jint value);
jstring JNICALL field_ww_read(JNIEnv* env, jobject self, jint line);
// Grid and Group
jint JNICALL members_count(JNIEnv* env, jobject self);
jobject JNICALL members_at(JNIEnv* env, jobject self, jint n);
jboolean JNICALL group_is_selected(JNIEnv* env, jobject self, jint occurrence);
void JNICALL group_select(JNIEnv* env, jobject self, jint occurrence);
void JNICALL group_deselect(JNIEnv* env, jobject self, jint occurrence);

}  // namespace kov::java_peer_natives

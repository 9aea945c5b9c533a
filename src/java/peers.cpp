#include "java/peers.h"

#include <array>
#include <string_view>

#include <kov/messages.h>

#include "java/bridge.h"
#include "objects/object.h"

namespace kov {
namespace {

constexpr int peer_kinds = 19;

struct PeerClass {
    jclass type = nullptr;  // global
    jmethodID constructor = nullptr;
};
std::array<PeerClass, peer_kinds> peer_classes;
jfieldID id_field = nullptr;

std::string_view peer_class_name(ObjectKind kind) {
    switch (kind) {
        case ObjectKind::screen: return "com.corvane.jni.Screen";
        case ObjectKind::group: return "com.corvane.jni.Group";
        case ObjectKind::field: return "com.corvane.jni.Field";
        case ObjectKind::box: return "com.corvane.jni.Grid";
        case ObjectKind::application: return "com.corvane.jni.Application";
        default: return "com.corvane.jni.Widget";
    }
}

const PeerClass* peer_class(JNIEnv* env, ObjectKind kind) {
    const auto row = static_cast<std::size_t>(kind);
    if (row >= peer_kinds) return nullptr;
    PeerClass& entry = peer_classes[row];
    if (entry.type) return &entry;
    const std::string_view name = peer_class_name(kind);
    const jclass type = java_find_class(env, java_bridge().system_loader, name);
    if (!type) return nullptr;
    const LocalRef found(env, type);
    const jmethodID constructor = env->GetMethodID(type, "<init>", "(I)V");
    if (!constructor) {
        env->ExceptionClear();
        java_message(SM_JAVA_NO_CONSTRUCTOR, {"...(int)", name});
        return nullptr;
    }
    entry.type = static_cast<jclass>(env->NewGlobalRef(type));
    entry.constructor = constructor;
    return &entry;
}

void release_peer(object_rec& object) {
    const std::unique_ptr<java_peer_rec> record = attr_remove<java_peer_rec>(object);
    JNIEnv* env = java_bridge().env;
    if (!record || !env) return;
    if (record->peer) env->DeleteGlobalRef(record->peer);
    if (record->handler) env->DeleteGlobalRef(record->handler);
}

}  // namespace

java_peer_rec* java_peer_rec_of(const object_rec& object) { return attr_find<java_peer_rec>(object); }

jobject java_peer_of(JNIEnv* env, ObjectId id) {
    object_rec* object = obj_from_id(id);
    if (!object) {
        java_message(SM_JAVA_NO_OBJECT, {std::to_string(id)});
        return nullptr;
    }
    if (const java_peer_rec* record = java_peer_rec_of(*object); record && record->peer) return record->peer;
    const PeerClass* type = peer_class(env, object->kind);
    if (!type) return nullptr;
    const LocalRef made(env, env->NewObject(type->type, type->constructor, static_cast<jint>(obj_id_of(*object))));
    if (!made) {
        env->ExceptionClear();
        java_message(SM_JAVA_NOT_MADE, {peer_class_name(object->kind)});
        return nullptr;
    }
    java_peer_rec* record = java_peer_rec_of(*object);
    if (!record) {
        record = &attr_insert(*object, std::make_unique<java_peer_rec>());
        obj_add_free_callback(*object, release_peer);
    }
    record->peer = env->NewGlobalRef(made.get());
    return record->peer;
}

ObjectId java_peer_id(JNIEnv* env, jobject peer) {
    if (!peer) return 0;
    if (!id_field) {
        const LocalRef type(env, env->GetObjectClass(peer));
        id_field = env->GetFieldID(static_cast<jclass>(type.get()), "id", "I");
        if (!id_field) {
            env->ExceptionClear();
            return 0;
        }
    }
    return env->GetIntField(peer, id_field);
}

void java_forget_peers(JNIEnv* env) {
    obj_id_walk([env](object_rec& object) {
        if (java_peer_rec* record = java_peer_rec_of(object)) {
            if (record->peer) env->DeleteGlobalRef(record->peer);
            if (record->handler) env->DeleteGlobalRef(record->handler);
            attr_remove<java_peer_rec>(object);
        }
        return 0;
    });
    for (PeerClass& entry : peer_classes) {
        if (entry.type) env->DeleteGlobalRef(entry.type);
        entry = {};
    }
    id_field = nullptr;
}

}  // namespace kov

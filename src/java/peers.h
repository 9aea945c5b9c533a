// Java peers: the Java object that stands for a run-time object, one per object, made on first use.
#pragma once

#include <jni.h>

#include <string>

#include "objects/attributes.h"
#include "objects/ids.h"

namespace kov {

// On an object that has a peer. The references are global; the record lives until the object is freed or the
// bridge stops.
struct java_peer_rec : attr_rec {
    static constexpr AttrCode code = AttrCode::java_peer;

    std::string handler_tag;  // the java tag that the handler was made for
    jobject peer = nullptr;
    jobject handler = nullptr;
};

java_peer_rec* java_peer_rec_of(const object_rec& object);

// The peer of the object an id names (a global reference that the object owns), or null after message 33236, 33233
// or 33234.
jobject java_peer_of(JNIEnv* env, ObjectId id);
// The object id that a peer carries; 0 for null.
ObjectId java_peer_id(JNIEnv* env, jobject peer);

// Forgets every peer, handler and peer class of the VM that the bridge lets go of.
void java_forget_peers(JNIEnv* env);

}  // namespace kov

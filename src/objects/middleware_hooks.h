// Slots for components outside the run-time: a transaction monitor and a middleware layer. Both stay empty unless
// such a component installs itself.
#pragma once

namespace kov {

enum class XaRequest : int {
    java_natives = 21,  // the Java bridge's java_service_rec: register the component's Java classes; 0 accepts
    loader_made = 35,   // 1 and the bridge's new java_loader_rec: negative refuses it, positive keeps it
};
inline int (*xa_hook)(XaRequest request, int value, void* data) = nullptr;

enum class MiddlewareRequest : int {
    java_natives = 130,  // the Java bridge's java_service_rec; 0 accepts
};
inline int (*middleware_hook)(MiddlewareRequest request, void* data) = nullptr;

}  // namespace kov

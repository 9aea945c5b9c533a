// An application running as a service: an incoming COM call takes the arguments and results first, then the
// provider that the application property PR_IN_SERVER names.
#include <kov/com.h>
#include <kov/object_interface.h>

#include "com/providers.h"
#include "objects/application.h"
#include "runtime/boundary.h"

namespace kov {
namespace {

constexpr int nobody_serves = -1;

const obj_provider_ops* service_provider() { return obj_provider_at(application().service_provider); }

}  // namespace
}  // namespace kov

using namespace kov;

int sm_receive_args(const char* list) try {
    if (sm_com_receive_args(list) == 1) return 0;
    const obj_provider_ops* provider = service_provider();
    return provider && provider->receive_args ? provider->receive_args(list) : nobody_serves;
}
KOV_BOUNDARY(-1)

int sm_return_args(const char* list) try {
    if (sm_com_return_args(list) == 1) return 0;
    const obj_provider_ops* provider = service_provider();
    return provider && provider->return_args ? provider->return_args(list) : nobody_serves;
}
KOV_BOUNDARY(-1)

int sm_raise_exception(int code, const char* text) try {
    const obj_provider_ops* provider = service_provider();
    return provider && provider->raise_exception ? provider->raise_exception(code, text) : nobody_serves;
}
KOV_BOUNDARY(-1)

int sm_log(const char* text) try {
    const obj_provider_ops* provider = service_provider();
    return provider && provider->log ? provider->log(text) : nobody_serves;
}
KOV_BOUNDARY(-1)

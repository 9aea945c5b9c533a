/* Objects that live outside the run-time: COM objects and ActiveX controls, Java objects, Enterprise JavaBeans and
 * SAP JCo objects, each carried by an object provider. Creation goes to the application's current provider (the
 * application property PR_CURRENT_COMPONENT_SYSTEM); everything else to the provider of the object. */
#pragma once

#include <kov/api.h>

/* The whole call text, "sm_obj_create(...)" or only what the provider reads. The new object's id; -1 when there is
 * no current provider. */
KOV_API int sm_obj_create(const char* call_text);
/* A COM object started as a running server. Its id, -4 when none was made, -1 when the current provider is not COM. */
KOV_API int sm_obj_create_server(const char* class_name);
/* A COM object made by the class factory's licensed form with `license_key`; otherwise as sm_obj_create. */
KOV_API int sm_obj_create_licensed(const char* call_text, const char* license_key);
/* The whole call text, "sm_obj_call(id, method, arguments...)"; the result as text, or null. */
KOV_API char* sm_obj_call(const char* call_text);
/* Null when the object has no provider or the provider fails. */
KOV_API char* sm_obj_get_property(int object, const char* name);
/* 0, or a negative error; -10 when the object has no provider. */
KOV_API int sm_obj_set_property(int object, const char* name, const char* value);
/* Names the KPL procedure or installed function that object failures call, with two codes and the text; null or
 * empty removes it. Answers the previous name, in a scratch buffer, or null. */
KOV_API char* sm_obj_onerror(const char* function);

/* An application running as a service: the arguments of the incoming call, its results, its exception and its log.
 * 0 when done, -1 when nobody serves the request, else the provider's error. */
KOV_API int sm_receive_args(const char* list);
KOV_API int sm_return_args(const char* list);
KOV_API int sm_raise_exception(int code, const char* text);
KOV_API int sm_log(const char* text);

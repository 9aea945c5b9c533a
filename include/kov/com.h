/* COM automation and ActiveX controls.
 *
 * COM objects, their dispatch interfaces and ActiveX control widgets are named by object ids. Values go in and come
 * back as text; an interface that comes back is the decimal id of a new or known interface. Text results lie in the
 * engine's buffers and are valid until the next COM call. Every request keeps its HRESULT and message as the last
 * result; a failure calls the function named by sm_com_onerror, else the handler of sm_obj_onerror, else shows a
 * message.
 *
 * While COM is off (it starts with OLE on Windows, and never elsewhere) the functions fail as each one states, and the
 * last result is -1. */
#pragma once

#include <kov/api.h>

/* The whole call text, "sm_com_obj_create(class name)" or only the class name. Answers the object id, -4 when
 * nothing was created, -10 when COM is off or the name cannot be read, -1 for other faults of the text. */
KOV_API int sm_com_obj_create(const char* call_text);
/* From a class id of 36 characters, or 38 with braces. -4 when nothing was created, -10 when COM is off. */
KOV_API int sm_c_com_obj_create(const char* class_id);
/* The running instance of a class; -4 when there is none, 0 when COM is off. Failures are never shown. */
KOV_API int sm_com_attach(const char* class_name);
/* Deletes the id; with `release` not 0 every interface of the object goes first. Answers 0. */
KOV_API int sm_com_obj_destroy(int object, int release);
KOV_API int sm_com_delete_id(int object);

/* A property of an object or control, a member path such as "Documents.Item(1).Name" allowed. Null on failure. */
KOV_API char* sm_com_get_property(int object, const char* name);
KOV_API char* sm_com_get_prop(int object, const char* name);
KOV_API char* sm_ax_get_prop(int object, const char* name);
/* 0, or -1 on failure. */
KOV_API int sm_com_set_property(int object, const char* name, const char* value);
KOV_API int sm_com_set_prop(int object, const char* name, const char* value);
KOV_API int sm_ax_set_prop(int object, const char* name, const char* value);

/* The whole call text, "sm_com_call(id, method, arguments...)" or only "id, method, arguments...". Answers the
 * method's result as text; null on failure. */
KOV_API char* sm_com_call(const char* call_text);
KOV_API char* sm_com_call_method(const char* call_text);
KOV_API char* sm_ax_call_method(int object, const char* method);

/* Runs `handler`, a KPL call text, when the object fires the event. 0, or -1 on failure. */
KOV_API int sm_com_set_handler(int object, const char* event, const char* handler);
KOV_API int sm_ax_set_handler(int object, const char* event, const char* handler);

/* Inside an event or an incoming call: take its arguments into the listed variables, or give values back.
 * 1 when done, 0 when there is no such call, else the number of the message that explains the fault. */
KOV_API int sm_com_receive_args(const char* list);
KOV_API int sm_com_return_args(const char* list);

/* The id of the object's interface of that interface id; 0 when it has none or COM is off, -1 for an unknown id. */
KOV_API int sm_com_get_dispatch(int object, const char* interface_id);

/* The last result: its HRESULT, and its message text (empty, never null). */
KOV_API int sm_com_result(void);
KOV_API int sm_ax_result(void);
KOV_API char* sm_com_result_msg(void);
/* Names the function that failures call (null or empty: none), with the HRESULT, its 0x form and the text. */
KOV_API void sm_com_onerror(const char* function);

/* A named picture rendered at the size (its own for 0) as an OLE picture object, to pass to a control or method.
 * Answers its object id; -4 when there is no such picture, -2 when OLE fails or COM is off. */
KOV_API int sm_com_load_picture(const char* picture, int width, int height);

/* An interface pointer of the object, with a reference for the caller: `interface_id` points at an IID and `result`
 * receives the pointer. Answers the HRESULT, which also becomes the last result. */
KOV_API int sm_com_QueryInterface(int object, const void* interface_id, void** result);
KOV_API int sm_ax_QueryInterface(int object, const void* interface_id, void** result);

/* Linkage of the functions that kovrun exports to an application's libraries. */
#pragma once

#ifdef __cplusplus
#define KOV_EXTERN_C extern "C"
#else
#define KOV_EXTERN_C extern
#endif

#if !defined(_WIN32)
#define KOV_API KOV_EXTERN_C
#elif defined(KOV_BUILDING_RUNTIME)
#define KOV_API KOV_EXTERN_C __declspec(dllexport)
#else
#define KOV_API KOV_EXTERN_C __declspec(dllimport)
#endif

/* The machine part of the JNI header for Windows: the standard calling convention, and a 32-bit jint on both
 * widths. */
#pragma once

#define JNIEXPORT __declspec(dllexport)
#define JNIIMPORT __declspec(dllimport)
#define JNICALL __stdcall

typedef int jint;
typedef long long jlong;
typedef signed char jbyte;

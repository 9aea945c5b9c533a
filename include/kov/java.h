/* The Java bridge, which runs Java handlers and objects in a JVM inside the run-time. It starts on first need: when
 * an object with a java tag has its first event, when the application's current component system becomes a Java
 * one, or for a script. */
#pragma once

#include <kov/api.h>

/* Evaluates a script with the JVM's script engine of that name: 0 when it ran, -1 when there is no JVM, -2 when the
 * engine is unknown or the script fails (its exception is shown). */
KOV_API int sm_java_script_eval(const char* engine, const char* script);

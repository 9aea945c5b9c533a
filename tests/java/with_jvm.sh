#!/bin/sh
# Runs a test program that hosts a JVM: the JVM takes faults of its own on purpose, and its memory is not ours to
# check for leaks.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}handle_segv=0:allow_user_segv_handler=1:detect_leaks=0"
export ASAN_OPTIONS
exec "$@"

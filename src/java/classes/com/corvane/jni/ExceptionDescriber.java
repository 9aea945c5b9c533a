package com.corvane.jni;

/** The text that the run-time shows for an exception that Java code left pending. */
public final class ExceptionDescriber {
    private static final int FRAMES = 8;

    private ExceptionDescriber() {}

    public static String describe(Throwable thrown) {
        StringBuilder text = new StringBuilder(String.valueOf(thrown));
        StackTraceElement[] frames = thrown.getStackTrace();
        for (int i = 0; i < frames.length && i < FRAMES; ++i) text.append("\n    at ").append(frames[i]);
        for (Throwable cause = thrown.getCause(); cause != null && cause != thrown; cause = cause.getCause()) {
            text.append("\nCaused by: ").append(cause);
        }
        return text.toString();
    }
}

package com.corvane.jni;

/** The application, the root of the run-time's objects. */
public interface ApplicationInterface extends WidgetInterface {}

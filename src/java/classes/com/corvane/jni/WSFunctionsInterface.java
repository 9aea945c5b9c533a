package com.corvane.jni;

/** What a web server component offers the methods of a screen; its members are the component's own. */
public interface WSFunctionsInterface {}

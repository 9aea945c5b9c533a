package com.corvane.jni;

/** What a transaction monitor component offers the methods of a screen; its members are the component's own. */
public interface TPFunctionsInterface {}

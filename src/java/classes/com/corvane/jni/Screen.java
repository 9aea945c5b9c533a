package com.corvane.jni;

/** The peer of an open screen. */
public class Screen extends Widget implements ScreenInterface {
    public Screen(int id) {
        super(id);
    }

    // @natives
}

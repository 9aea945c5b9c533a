package com.corvane.jni;

/** The handler of a screen; each method does nothing until a subclass gives it a body. */
public class ScreenHandler {
    public void screenEntry(ScreenInterface screen, int flags) {}
    public void screenExit(ScreenInterface screen, int flags) {}
    public void screenKey(ScreenInterface screen, int key) {}
    public void screenWebEnter(ScreenInterface screen) {}
    public void screenWebExit(ScreenInterface screen) {}
}

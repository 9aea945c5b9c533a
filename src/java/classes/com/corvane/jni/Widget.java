package com.corvane.jni;

/** The Java peer of an object of the run-time. */
public class Widget implements WidgetInterface {
    protected final int id;

    public Widget(int id) {
        this.id = id;
    }

    public int getId() {
        return id;
    }

    @Override
    public String toString() {
        return getClass().getSimpleName() + "(" + id + ")";
    }

    // @natives
}

package com.corvane.jni;

public interface ScreenInterface extends WidgetInterface {
    /** The widget that holds field number n. */
    FieldInterface getField(int n);
    WidgetInterface getWidget(String name);
}

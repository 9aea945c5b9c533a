package com.corvane.jni;

/** The handler of a field of this widget type. Validation refuses with a non-zero answer. */
public class ButtonHandler {
    public int buttonEntry(FieldInterface field, int occurrence, int flags) { return 0; }
    public int buttonExit(FieldInterface field, int occurrence, int flags) { return 0; }
    public int buttonValidate(FieldInterface field, int occurrence, int flags) { return 0; }
    public int buttonActivate(FieldInterface field, int occurrence) { return 0; }
    public int buttonDoubleClick(FieldInterface field, int occurrence) { return 0; }
}

package com.corvane.jni;

/** The handler of a field of this widget type. Validation refuses with a non-zero answer. */
public class RadiobuttonHandler {
    public int radiobuttonEntry(FieldInterface field, int occurrence, int flags) { return 0; }
    public int radiobuttonExit(FieldInterface field, int occurrence, int flags) { return 0; }
    public int radiobuttonValidate(FieldInterface field, int occurrence, int flags) { return 0; }
    public int radiobuttonActivate(FieldInterface field, int occurrence) { return 0; }
    public int radiobuttonDoubleClick(FieldInterface field, int occurrence) { return 0; }
}

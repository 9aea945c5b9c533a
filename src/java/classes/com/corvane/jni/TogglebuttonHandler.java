package com.corvane.jni;

/** The handler of a field of this widget type. Validation refuses with a non-zero answer. */
public class TogglebuttonHandler {
    public int togglebuttonEntry(FieldInterface field, int occurrence, int flags) { return 0; }
    public int togglebuttonExit(FieldInterface field, int occurrence, int flags) { return 0; }
    public int togglebuttonValidate(FieldInterface field, int occurrence, int flags) { return 0; }
    public int togglebuttonActivate(FieldInterface field, int occurrence) { return 0; }
    public int togglebuttonDoubleClick(FieldInterface field, int occurrence) { return 0; }
}

package com.corvane.jni;

/** The handler of a field of this widget type. Validation refuses with a non-zero answer. */
public class TextHandler {
    public int textEntry(FieldInterface field, int occurrence, int flags) { return 0; }
    public int textExit(FieldInterface field, int occurrence, int flags) { return 0; }
    public int textValidate(FieldInterface field, int occurrence, int flags) { return 0; }
    public int textActivate(FieldInterface field, int occurrence) { return 0; }
    public int textDoubleClick(FieldInterface field, int occurrence) { return 0; }
}

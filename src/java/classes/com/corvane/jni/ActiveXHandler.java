package com.corvane.jni;

/** The handler of a field of this widget type. Validation refuses with a non-zero answer. */
public class ActiveXHandler {
    public int activexEntry(FieldInterface field, int occurrence, int flags) { return 0; }
    public int activexExit(FieldInterface field, int occurrence, int flags) { return 0; }
    public int activexValidate(FieldInterface field, int occurrence, int flags) { return 0; }
    public int activexActivate(FieldInterface field, int occurrence) { return 0; }
    public int activexDoubleClick(FieldInterface field, int occurrence) { return 0; }
}

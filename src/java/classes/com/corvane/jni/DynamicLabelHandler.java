package com.corvane.jni;

/** The handler of a field of this widget type. Validation refuses with a non-zero answer. */
public class DynamicLabelHandler {
    public int labelEntry(FieldInterface field, int occurrence, int flags) { return 0; }
    public int labelExit(FieldInterface field, int occurrence, int flags) { return 0; }
    public int labelValidate(FieldInterface field, int occurrence, int flags) { return 0; }
    public int labelActivate(FieldInterface field, int occurrence) { return 0; }
    public int labelDoubleClick(FieldInterface field, int occurrence) { return 0; }
}

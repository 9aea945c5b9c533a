package com.corvane.jni;

/** The handler of a field of this widget type. Validation refuses with a non-zero answer. */
public class CheckboxHandler {
    public int checkboxEntry(FieldInterface field, int occurrence, int flags) { return 0; }
    public int checkboxExit(FieldInterface field, int occurrence, int flags) { return 0; }
    public int checkboxValidate(FieldInterface field, int occurrence, int flags) { return 0; }
    public int checkboxActivate(FieldInterface field, int occurrence) { return 0; }
    public int checkboxDoubleClick(FieldInterface field, int occurrence) { return 0; }
}

package com.corvane.jni;

/** The handler of a field of this widget type. Validation refuses with a non-zero answer. */
public class ListboxHandler {
    public int listboxEntry(FieldInterface field, int occurrence, int flags) { return 0; }
    public int listboxExit(FieldInterface field, int occurrence, int flags) { return 0; }
    public int listboxValidate(FieldInterface field, int occurrence, int flags) { return 0; }
    public int listboxActivate(FieldInterface field, int occurrence) { return 0; }
    public int listboxDoubleClick(FieldInterface field, int occurrence) { return 0; }
}

package com.corvane.jni;

/** The handler of a field of this widget type. Validation refuses with a non-zero answer. */
public class ComboboxHandler {
    public int comboboxEntry(FieldInterface field, int occurrence, int flags) { return 0; }
    public int comboboxExit(FieldInterface field, int occurrence, int flags) { return 0; }
    public int comboboxValidate(FieldInterface field, int occurrence, int flags) { return 0; }
    public int comboboxActivate(FieldInterface field, int occurrence) { return 0; }
    public int comboboxDoubleClick(FieldInterface field, int occurrence) { return 0; }
}

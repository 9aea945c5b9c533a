package com.corvane.jni;

/** The handler of a field of this widget type. Validation refuses with a non-zero answer. */
public class OptionmenuHandler {
    public int optionmenuEntry(FieldInterface field, int occurrence, int flags) { return 0; }
    public int optionmenuExit(FieldInterface field, int occurrence, int flags) { return 0; }
    public int optionmenuValidate(FieldInterface field, int occurrence, int flags) { return 0; }
    public int optionmenuActivate(FieldInterface field, int occurrence) { return 0; }
    public int optionmenuDoubleClick(FieldInterface field, int occurrence) { return 0; }
}

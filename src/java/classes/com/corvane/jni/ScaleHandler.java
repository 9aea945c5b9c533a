package com.corvane.jni;

/** The handler of a field of this widget type. Validation refuses with a non-zero answer. */
public class ScaleHandler {
    public int scaleEntry(FieldInterface field, int occurrence, int flags) { return 0; }
    public int scaleExit(FieldInterface field, int occurrence, int flags) { return 0; }
    public int scaleValidate(FieldInterface field, int occurrence, int flags) { return 0; }
    public int scaleActivate(FieldInterface field, int occurrence) { return 0; }
    public int scaleDoubleClick(FieldInterface field, int occurrence) { return 0; }
}

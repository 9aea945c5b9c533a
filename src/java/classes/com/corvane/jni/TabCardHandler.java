package com.corvane.jni;

/** The handler of a tab card: the field events of its tab, and the events of the card itself. */
public class TabCardHandler {
    public int cardTabEntry(FieldInterface card, int occurrence, int flags) { return 0; }
    public int cardTabExit(FieldInterface card, int occurrence, int flags) { return 0; }
    public int cardValidate(FieldInterface card, int occurrence, int flags) { return 0; }
    public int cardActivate(FieldInterface card, int occurrence) { return 0; }
    public int cardDoubleClick(FieldInterface card, int occurrence) { return 0; }
    public void cardCardEntry(FieldInterface card, int flags) {}
    public void cardExpose(FieldInterface card, int flags) {}
    public void cardCardExit(FieldInterface card, int flags) {}
    public void cardHide(FieldInterface card, int flags) {}
}

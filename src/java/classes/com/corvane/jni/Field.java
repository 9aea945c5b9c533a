package com.corvane.jni;

/** The peer of a field. */
public class Field extends Widget implements FieldInterface {
    public Field(int id) {
        super(id);
    }

    // @natives
}

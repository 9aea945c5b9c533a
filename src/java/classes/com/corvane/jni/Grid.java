package com.corvane.jni;

/** The peer of a grid, or of any other box. */
public class Grid extends Widget implements GridInterface {
    public Grid(int id) {
        super(id);
    }

    // @natives
}

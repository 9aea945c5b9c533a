package com.corvane.jni;

/** The peer of a group. */
public class Group extends Widget implements GroupInterface {
    public Group(int id) {
        super(id);
    }

    // @natives
}

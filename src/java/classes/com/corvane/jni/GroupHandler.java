package com.corvane.jni;

/** The handler of a group. The run-time takes no answer of these methods. */
public class GroupHandler {
    public int groupEntry(GroupInterface group, int flags) { return 0; }
    public int groupExit(GroupInterface group, int flags) { return 0; }
    public int groupValidate(GroupInterface group, int flags) { return 0; }
}

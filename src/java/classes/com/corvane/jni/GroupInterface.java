package com.corvane.jni;

public interface GroupInterface extends WidgetInterface {
    int numMembers();
    FieldInterface getMember(int n);
    boolean isSelected(int occurrence);
    void select(int occurrence);
    void deselect(int occurrence);
}

package com.corvane.jni;

public interface GridInterface extends WidgetInterface {
    int numColumns();
    FieldInterface getColumn(int n);
}

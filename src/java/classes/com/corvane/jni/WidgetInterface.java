package com.corvane.jni;

/** Any object of the run-time, named by its object id. The property functions work on one item of a property. */
public interface WidgetInterface {
    int getId();
    int get_int(int item, int property);
    String get_str(int item, int property);
    double get_dbl(int item, int property);
    int set_int(int item, int property, int value);
    int set_str(int item, int property, String value);
    int set_dbl(int item, int property, double value);
    ApplicationInterface getApplication();
    ComFunctionsInterface getComFunctions();
    WSFunctionsInterface getWSFunctions();
    TPFunctionsInterface getTPFunctions();
}

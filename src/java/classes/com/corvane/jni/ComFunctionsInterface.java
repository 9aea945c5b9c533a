package com.corvane.jni;

/** COM objects for Java code: the run-time's COM functions. */
public interface ComFunctionsInterface {
    int create(String className);
    int destroy(int object);
    String getProperty(int object, String name);
    int setProperty(int object, String name, String value);
    String call(String callText);
    int result();
    String resultMessage();
}

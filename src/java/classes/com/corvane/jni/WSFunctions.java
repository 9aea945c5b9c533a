package com.corvane.jni;

public class WSFunctions implements WSFunctionsInterface {
    public WSFunctions() {}
}

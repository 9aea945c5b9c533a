package com.corvane.jni;

public class TPFunctions implements TPFunctionsInterface {
    private final ApplicationInterface application;

    public TPFunctions(ApplicationInterface application) {
        this.application = application;
    }

    public ApplicationInterface getApplication() {
        return application;
    }
}

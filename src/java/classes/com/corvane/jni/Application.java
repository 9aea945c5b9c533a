package com.corvane.jni;

/** The peer of the application. Its static methods find screens and widgets. */
public class Application extends Widget implements ApplicationInterface {
    public Application(int id) {
        super(id);
    }

    // @natives
}

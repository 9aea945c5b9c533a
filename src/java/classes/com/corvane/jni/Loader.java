package com.corvane.jni;

import java.io.File;
import java.io.IOException;
import java.net.MalformedURLException;
import java.net.URL;
import java.net.URLClassLoader;

/** The application's class loader: it finds classes on the class path and on the paths added to it. */
public class Loader extends URLClassLoader {
    private static volatile Loader current;
    private Loader delegate;

    public Loader() {
        super(new URL[0], Loader.class.getClassLoader());
        current = this;
    }

    /** The loader that the run-time made last, or null before it made one. */
    public static Loader current() {
        return current;
    }

    @Override
    public Class<?> loadClass(String name, boolean resolve) throws ClassNotFoundException {
        String dotted = name.replace('/', '.');
        if (delegate != null) {
            try {
                return delegate.loadClass(dotted, resolve);
            } catch (ClassNotFoundException notThere) {
                // then ours
            }
        }
        return super.loadClass(dotted, resolve);
    }

    /** Classes are asked of the given loader first; null asks nobody else. */
    public void setCvnLoader(Loader loader) {
        delegate = loader == this ? null : loader;
    }

    public void addPath(String path) {
        try {
            addURL(new File(path).toURI().toURL());
        } catch (MalformedURLException badPath) {
            throw new IllegalArgumentException(path, badPath);
        }
    }

    /** Lets go of the loaded classes' files; classes found later come from the parent alone. */
    public void discard() {
        if (current == this) current = null;
        delegate = null;
        try {
            close();
        } catch (IOException ignored) {
            // nothing is left open that could be closed
        }
    }
}

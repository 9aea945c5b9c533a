package com.corvane.jni;

import java.io.PrintWriter;

/** Where the output of scripts goes while the application runs in the web: the page on the standard output. */
public class WebWriter {
    public WebWriter() {}

    public PrintWriter getPrintWriter() {
        return new PrintWriter(System.out, true);
    }
}

package kovtest;

import java.io.ByteArrayOutputStream;
import java.io.PrintStream;

/** Keeps what is written to the standard output. */
public final class Output {
    private static ByteArrayOutputStream kept;

    private Output() {}

    public static void capture() {
        kept = new ByteArrayOutputStream();
        System.setOut(new PrintStream(kept, true));
    }

    public static String captured() {
        System.out.flush();
        return kept == null ? "" : kept.toString();
    }
}

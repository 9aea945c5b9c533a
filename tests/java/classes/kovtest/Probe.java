package kovtest;

import java.util.ArrayList;
import java.util.List;

/** What the tests read back of the VM and of the handlers. */
public final class Probe {
    public static final List<String> events = new ArrayList<>();

    private Probe() {}

    public static synchronized void record(String event) {
        events.add(event);
    }

    public static synchronized String events() {
        return String.join("|", events);
    }

    public static synchronized void clear() {
        events.clear();
    }

    public static String property(String name) {
        return System.getProperty(name);
    }
}

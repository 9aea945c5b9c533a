package kovtest;

import com.corvane.jni.ButtonHandler;
import com.corvane.jni.CFunctions;
import com.corvane.jni.FieldInterface;

/** Two threads, each writing and reading back its own variable; the handler waits for both. */
public class Workers extends ButtonHandler {
    static int mismatches;

    @Override
    public int buttonEntry(FieldInterface field, int occurrence, int flags) {
        mismatches = 0;
        Thread[] threads = {worker("first_value"), worker("second")};
        for (Thread each : threads) each.start();
        for (Thread each : threads) {
            try {
                each.join();
            } catch (InterruptedException stopped) {
                Thread.currentThread().interrupt();
            }
        }
        Probe.record("mismatches " + mismatches);
        return 0;
    }

    private static Thread worker(final String name) {
        return new Thread(() -> {
            for (int i = 0; i < 10000; ++i) {
                String value = name + " " + i;
                CFunctions.sm_n_putfield(name, value);
                if (!value.equals(CFunctions.sm_n_fptr(name))) {
                    synchronized (Workers.class) {
                        ++mismatches;
                    }
                }
            }
        });
    }
}

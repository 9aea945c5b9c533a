package kovtest;

import com.corvane.jni.ScreenHandler;
import com.corvane.jni.ScreenInterface;

public class KeyProbe extends ScreenHandler {
    @Override
    public void screenEntry(ScreenInterface screen, int flags) {
        Probe.record("screen entry " + screen.getId());
    }

    @Override
    public void screenKey(ScreenInterface screen, int key) {
        Probe.record("key " + key);
    }
}

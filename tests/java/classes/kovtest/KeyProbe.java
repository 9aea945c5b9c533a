package kovtest;

import com.corvane.jni.ScreenHandler;
import com.corvane.jni.ScreenInterface;
import com.corvane.jni.TPFunctionsInterface;
import com.corvane.jni.WSFunctionsInterface;

public class KeyProbe extends ScreenHandler {
    @Override
    public void screenEntry(ScreenInterface screen, int flags) {
        Probe.record("screen entry " + screen.getId());
    }

    @Override
    public void screenKey(ScreenInterface screen, int key) {
        Probe.record("key " + key);
    }

    public String greet(ScreenInterface screen, WSFunctionsInterface services) {
        return "hello " + screen.getId() + (services != null ? " with services" : "");
    }

    public int count(ScreenInterface screen, TPFunctionsInterface services) {
        return services != null ? 5 : -5;
    }
}

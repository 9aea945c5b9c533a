package kovtest;

import com.corvane.jni.ApplicationInterface;
import com.corvane.jni.CFunctions;
import com.corvane.jni.ClassTagFactory;
import com.corvane.jni.ScreenHandler;

/**
 * The run-time's factory, made by start code that closes the current window; it closes it again when asked for the
 * screen handler of a tag that ends in "!".
 */
public class ClosingFactory extends ClassTagFactory {
    public ClosingFactory(ApplicationInterface application) {
        super(application);
        Probe.record("closing " + CFunctions.sm_close_window());
    }

    @Override
    public ScreenHandler getScreenHandler(String tag) {
        if (!tag.endsWith("!")) return super.getScreenHandler(tag);
        Probe.record("closing " + CFunctions.sm_close_window());
        return super.getScreenHandler(tag.substring(0, tag.length() - 1));
    }
}

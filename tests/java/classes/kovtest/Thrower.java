package kovtest;

import com.corvane.jni.ButtonHandler;
import com.corvane.jni.FieldInterface;

public class Thrower extends ButtonHandler {
    @Override
    public int buttonEntry(FieldInterface field, int occurrence, int flags) {
        throw new IllegalStateException("handler failed on purpose");
    }
}

package kovtest;

import com.corvane.jni.FieldInterface;
import com.corvane.jni.TextHandler;

/** Refuses the text "bad", and throws for "throw"; notes double clicks. */
public class Refuser extends TextHandler {
    @Override
    public int textValidate(FieldInterface field, int occurrence, int flags) {
        String value = field.getfield(occurrence).trim();
        Probe.record("validate " + value);
        if (value.equals("throw")) throw new IllegalStateException("validation failed on purpose");
        return value.equals("bad") ? 1 : 0;
    }

    @Override
    public int textDoubleClick(FieldInterface field, int occurrence) {
        Probe.record("double click " + occurrence);
        return 0;
    }
}

package kovtest;

import com.corvane.jni.ButtonHandler;
import com.corvane.jni.FieldInterface;

/** Fills the field "target" with the number of its entries; each made handler has its own number. */
public class ButtonFiller extends ButtonHandler {
    private static int made;
    private final int serial = ++made;
    private int entries;

    @Override
    public int buttonEntry(FieldInterface field, int occurrence, int flags) {
        ++entries;
        FieldInterface target = (FieldInterface) field.getScreen().getWidget("target");
        target.putfield(1, "handler " + serial + " entry " + entries);
        Probe.record("entry " + occurrence);
        return 0;
    }

    @Override
    public int buttonActivate(FieldInterface field, int occurrence) {
        Probe.record("activate " + occurrence);
        return 0;
    }
}

package kovtest;

import com.corvane.jni.FieldInterface;
import com.corvane.jni.TabCardHandler;

public class CardProbe extends TabCardHandler {
    @Override
    public int cardTabEntry(FieldInterface card, int occurrence, int flags) {
        Probe.record("tab entry " + card.getId());
        return 0;
    }

    @Override
    public int cardValidate(FieldInterface card, int occurrence, int flags) {
        Probe.record("validate " + card.getId());
        return 0;
    }

    @Override
    public void cardCardEntry(FieldInterface card, int flags) {
        Probe.record("card entry " + card.getId());
    }
}

package kovbench;

import com.corvane.jni.ButtonHandler;
import com.corvane.jni.CFunctions;
import com.corvane.jni.FieldInterface;
import java.lang.reflect.Method;
import java.util.ArrayList;

/** The Java side of the benchmarks. */
public class Loops extends ButtonHandler {
    /** Writes and reads back a variable n times through the natives. */
    public static int putAndRead(int n) {
        int length = 0;
        for (int i = 0; i < n; ++i) {
            CFunctions.sm_n_putfield("value", "x");
            length += CFunctions.sm_n_fptr("value").length();
        }
        return length;
    }

    /** Adds n texts to a list through reflection, finding the method by name for each call as a call text does. */
    public static int reflectedAdds(int n) throws Exception {
        ArrayList<String> list = new ArrayList<>();
        for (int i = 0; i < n; ++i) list.getClass().getMethod("add", Object.class).invoke(list, "x");
        return list.size();
    }

    @Override
    public int buttonEntry(FieldInterface field, int occurrence, int flags) {
        CFunctions.sm_n_putfield("value", "x");
        return 0;
    }
}

package kovtest;

import com.corvane.jni.CFunctions;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Comparator;
import java.util.List;

/** Calls every native of CFunctions that takes a String with nulls for its Strings and zeros for its numbers. */
public final class NullCaller {
    private NullCaller() {}

    /** The names of the natives called, one a line, with " threw" after those that threw. */
    public static String callAll(String skipped) {
        List<String> skip = Arrays.asList(skipped.split(","));
        Method[] methods = CFunctions.class.getDeclaredMethods();
        Arrays.sort(methods, Comparator.comparing(Method::getName));
        List<String> called = new ArrayList<>();
        for (Method each : methods) {
            if (!Modifier.isNative(each.getModifiers()) || skip.contains(each.getName())) continue;
            Class<?>[] types = each.getParameterTypes();
            if (!Arrays.asList(types).contains(String.class)) continue;
            Object[] values = new Object[types.length];
            for (int i = 0; i < types.length; ++i) {
                if (types[i] == int.class) values[i] = 0;
                else if (types[i] == double.class) values[i] = 0.0;
            }
            Probe.record("calling " + each.getName());
            try {
                each.invoke(null, values);
                called.add(each.getName());
            } catch (Throwable thrown) {
                called.add(each.getName() + " threw " + thrown.getCause());
            }
        }
        return String.join("\n", called);
    }
}

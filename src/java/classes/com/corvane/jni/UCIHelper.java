package com.corvane.jni;

import java.lang.reflect.Array;
import java.lang.reflect.Constructor;
import java.lang.reflect.Executable;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.lang.reflect.Modifier;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.Comparator;
import java.util.List;
import java.util.Map;
import java.util.concurrent.ConcurrentHashMap;

/**
 * Finds, describes and calls methods of Java objects for the run-time, which hands arguments over as texts, arrays of
 * texts and objects. Arrays are in-out: after a call each array argument is replaced by the array's new contents.
 * A result of a primitive type comes back as its text.
 */
public class UCIHelper {
    public Object returnValue;
    public int lastObjError;
    public int lastError;
    public String lastMessage;

    // Methods already chosen, by class, name, count and wanted types.
    private static final Map<Key, Choice> RESOLVED = new ConcurrentHashMap<>();

    private String[] wantedTypes;
    private Executable chosen;
    private Class<?>[] chosenParameters;
    private boolean primitiveResult;

    private static final class Key {
        private final Class<?> type;
        private final String name;
        private final int count;
        private final boolean noObject;
        private final String[] wanted;
        private final int hash;

        Key(Class<?> type, String name, int count, boolean noObject, String[] wanted) {
            this.type = type;
            this.name = name;
            this.count = count;
            this.noObject = noObject;
            this.wanted = wanted;
            int h = type.hashCode() * 31 + (name == null ? 0 : name.hashCode());
            h = h * 31 + count * 2 + (noObject ? 1 : 0);
            this.hash = wanted == null ? h : h * 31 + Arrays.hashCode(wanted) + 1;
        }

        @Override
        public int hashCode() {
            return hash;
        }

        @Override
        public boolean equals(Object other) {
            if (!(other instanceof Key)) return false;
            Key key = (Key) other;
            return type == key.type && count == key.count && noObject == key.noObject && hash == key.hash
                    && (name == null ? key.name == null : name.equals(key.name))
                    && (wanted == null ? key.wanted == null : Arrays.equals(wanted, key.wanted));
        }
    }

    private static final class Choice {
        private final Executable method;
        private final Class<?>[] parameters;
        private final boolean primitiveResult;
        private final String descriptor;

        Choice(Executable method, String descriptor) {
            // A public member of a public class may be called without the access check on every call.
            boolean open = Modifier.isPublic(method.getModifiers())
                    && Modifier.isPublic(method.getDeclaringClass().getModifiers());
            if (open) {
                try {
                    method.setAccessible(true);
                } catch (RuntimeException refused) {
                    // checked on each call instead
                }
            }
            this.method = method;
            this.parameters = method.getParameterTypes();
            this.primitiveResult = method instanceof Method && ((Method) method).getReturnType().isPrimitive();
            this.descriptor = descriptor;
        }
    }

    public UCIHelper() {}

    /** Takes a parameter list such as "(String, int[])" for the next resolveMethod; 0 when it can be read. */
    public int xlateDescriptor(String descriptor) {
        String text = descriptor == null ? "" : descriptor.trim();
        if (text.isEmpty()) {
            wantedTypes = null;
            return 0;
        }
        if (!text.startsWith("(") || !text.endsWith(")")) return fail("Cannot read the parameter list " + text);
        String inside = text.substring(1, text.length() - 1).trim();
        if (inside.isEmpty()) {
            wantedTypes = new String[0];
            return 0;
        }
        String[] types = inside.split(",");
        for (int i = 0; i < types.length; ++i) {
            types[i] = types[i].trim();
            if (!types[i].matches("[A-Za-z_$][A-Za-z0-9_$.]*(\\[\\])*")) {
                return fail("Cannot read the parameter type " + types[i]);
            }
        }
        wantedTypes = types;
        return 0;
    }

    /** Chooses the method (null name: the constructor) and answers its parameters' descriptor, last parameter first. */
    public String resolveMethod(Class<?> type, Object object, String name, int count) {
        Key key = new Key(type, name, count, object == null, wantedTypes);
        Choice known = RESOLVED.get(key);
        if (known == null) {
            String descriptor = choose(type, object, name, count);
            if (descriptor == null) return null;
            known = new Choice(chosen, descriptor);
            RESOLVED.put(key, known);
        }
        chosen = known.method;
        chosenParameters = known.parameters;
        primitiveResult = known.primitiveResult;
        return known.descriptor;
    }

    private String choose(Class<?> type, Object object, String name, int count) {
        List<Executable> candidates = new ArrayList<>();
        Executable[] all = name == null ? type.getConstructors() : type.getMethods();
        for (Executable each : all) {
            if (name != null && !each.getName().equals(name)) continue;
            if (each.getParameterCount() != count) continue;
            if (wantedTypes != null && !matches(each.getParameterTypes(), wantedTypes)) continue;
            if (name != null && object == null && !Modifier.isStatic(each.getModifiers())) continue;
            candidates.add(each);
        }
        if (candidates.isEmpty()) {
            fail("No method " + (name == null ? type.getName() : name) + " with " + count + " parameters");
            return null;
        }
        candidates.sort(Comparator.comparingInt(UCIHelper::preference).thenComparing(Executable::toString));
        chosen = accessible(candidates.get(0));
        StringBuilder descriptor = new StringBuilder();
        Class<?>[] parameters = chosen.getParameterTypes();
        for (int i = parameters.length - 1; i >= 0; --i) descriptor.append(describe(parameters[i]));
        return descriptor.toString();
    }

    /** Calls the chosen method; 0 when it ran. An exception that the method throws is left pending. */
    public int callMethod(Class<?> type, Object object, Object[] arguments) throws Throwable {
        if (chosen == null) return fail("No method was chosen");
        Object[] values = arguments == null ? new Object[0] : arguments;
        Class<?>[] parameters = chosenParameters;
        if (values.length != parameters.length) return fail("Wrong number of arguments");
        Object[] converted = new Object[values.length];
        for (int i = 0; i < values.length; ++i) {
            try {
                converted[i] = convert(values[i], parameters[i]);
            } catch (IllegalArgumentException bad) {
                return fail("Argument " + (i + 1) + ": " + bad.getMessage());
            }
        }
        Object result;
        try {
            if (chosen instanceof Constructor) {
                result = ((Constructor<?>) chosen).newInstance(converted);
            } else {
                result = ((Method) chosen).invoke(object, converted);
                if (primitiveResult && result != null) result = String.valueOf(result);
            }
        } catch (InvocationTargetException thrown) {
            throw thrown.getCause();
        } catch (IllegalAccessException | IllegalArgumentException | InstantiationException refused) {
            return fail(String.valueOf(refused));
        }
        for (int i = 0; i < values.length; ++i) {
            if (parameters[i].isArray()) arguments[i] = backToTexts(converted[i], parameters[i].getComponentType());
        }
        returnValue = result;
        return 0;
    }

    /**
     * Chooses the method as resolveMethod does, for as many parameters as there are arguments, and calls it as
     * callMethod does: the caller knows the parameters' descriptor from an earlier call. The result is the method's
     * (the constructor's object); after a failure it is null and lastObjError is set.
     */
    public Object invokeMethod(Class<?> type, Object object, String name, Object[] arguments) throws Throwable {
        int count = arguments == null ? 0 : arguments.length;
        if (resolveMethod(type, object, name, count) == null) return null;
        if (callMethod(type, object, arguments) != 0) return null;
        return returnValue;
    }

    /**
     * One call of a method chosen before: a new helper takes the signature (null: none), then chooses and calls as
     * invokeMethod does. The helper comes back with the result in returnValue, or with its error; an exception of the
     * method is thrown on.
     */
    public static UCIHelper invokeWith(String signature, Class<?> type, Object object, String name,
            Object[] arguments) throws Throwable {
        UCIHelper helper = new UCIHelper();
        if (signature != null && helper.xlateDescriptor(signature) != 0) return helper;
        Object result = helper.invokeMethod(type, object, name, arguments);
        if (helper.lastObjError == 0) helper.returnValue = result;
        return helper;
    }

    /** As invokeWith, for up to three arguments given one by one (the first count of them are used). */
    public static UCIHelper invokeWithValues(String signature, Class<?> type, Object object, String name, int count,
            Object first, Object second, Object third) throws Throwable {
        Object[] arguments = new Object[count];
        if (count > 0) arguments[0] = first;
        if (count > 1) arguments[1] = second;
        if (count > 2) arguments[2] = third;
        return invokeWith(signature, type, object, name, arguments);
    }

    /** The value of a bean property as text; null when it is null or has no getter. */
    public String getProperty(Object object, String name) throws Throwable {
        Method getter = findAccessor(object.getClass(), name, 0);
        if (getter == null) {
            fail("No property " + name);
            return null;
        }
        Object value = invoke(getter, object);
        return value == null ? null : String.valueOf(value);
    }

    public int setProperty(Object object, String name, String value) throws Throwable {
        Method setter = findAccessor(object.getClass(), name, 1);
        if (setter == null) return fail("No property " + name);
        try {
            invoke(setter, object, convert(value, setter.getParameterTypes()[0]));
        } catch (IllegalArgumentException bad) {
            return fail(bad.getMessage());
        }
        return 0;
    }

    protected int fail(String message) {
        lastObjError = -1;
        lastMessage = message;
        return -1;
    }

    private static Object invoke(Method method, Object object, Object... arguments) throws Throwable {
        try {
            return method.invoke(object, arguments);
        } catch (InvocationTargetException thrown) {
            throw thrown.getCause();
        }
    }

    private static Method findAccessor(Class<?> type, String name, int count) {
        if (name == null || name.isEmpty()) return null;
        String capital = Character.toUpperCase(name.charAt(0)) + name.substring(1);
        String[] names = count == 0 ? new String[] {"get" + capital, "is" + capital} : new String[] {"set" + capital};
        for (Method each : type.getMethods()) {
            if (each.getParameterCount() == count && Arrays.asList(names).contains(each.getName())) {
                return (Method) accessible(each);
            }
        }
        return null;
    }

    // Methods with text parameters come first, so that "add(Object)" is taken before a primitive overload.
    private static int preference(Executable method) {
        int score = 0;
        for (Class<?> each : method.getParameterTypes()) {
            if (each == String.class || each == Object.class || each == CharSequence.class) continue;
            score += each.isPrimitive() ? 1 : 2;
        }
        return score;
    }

    private static boolean matches(Class<?>[] parameters, String[] wanted) {
        if (parameters.length != wanted.length) return false;
        for (int i = 0; i < parameters.length; ++i) {
            String name = parameters[i].getTypeName();
            if (!name.equals(wanted[i]) && !parameters[i].getSimpleName().equals(wanted[i])) return false;
        }
        return true;
    }

    // A public method of a class that is not public is called through the public type that declares it.
    private static Executable accessible(Executable method) {
        if (!(method instanceof Method) || Modifier.isPublic(method.getDeclaringClass().getModifiers())) return method;
        Method found = publicTwin(method.getDeclaringClass(), (Method) method);
        return found != null ? found : method;
    }

    private static Method publicTwin(Class<?> type, Method method) {
        for (Class<?> each = type; each != null; each = each.getSuperclass()) {
            if (Modifier.isPublic(each.getModifiers())) {
                try {
                    return each.getMethod(method.getName(), method.getParameterTypes());
                } catch (NoSuchMethodException notHere) {
                    // look further
                }
            }
            for (Class<?> face : each.getInterfaces()) {
                Method found = publicTwin(face, method);
                if (found != null) return found;
            }
        }
        return null;
    }

    private static String describe(Class<?> parameter) {
        boolean array = parameter.isArray();
        Class<?> element = array ? parameter.getComponentType() : parameter;
        return (array ? "I" : "-") + (array ? "A" : "-") + letter(element);
    }

    private static char letter(Class<?> type) {
        if (type == String.class) return '-';
        if (type == boolean.class || type == Boolean.class) return 'B';
        if (type == int.class || type == Integer.class || type == short.class || type == Short.class
                || type == byte.class || type == Byte.class) {
            return 'I';
        }
        if (type == long.class || type == Long.class) return 'L';
        if (type == double.class || type == Double.class || type == float.class || type == Float.class) return 'F';
        if (type == char.class || type == Character.class) return 'C';
        if (type == Object.class || type == CharSequence.class) return '-';
        return 'O';
    }

    private static Object convert(Object value, Class<?> type) {
        if (type.isArray()) {
            if (value == null) return null;
            if (type.isInstance(value)) return value;
            Object[] items = value instanceof Object[] ? (Object[]) value : new Object[] {value};
            Class<?> element = type.getComponentType();
            Object array = Array.newInstance(element, items.length);
            for (int i = 0; i < items.length; ++i) Array.set(array, i, convert(items[i], element));
            return array;
        }
        if (value == null) {
            if (type.isPrimitive()) throw new IllegalArgumentException("no value for " + type.getName());
            return null;
        }
        if (!(value instanceof String)) {
            if (type.isPrimitive() || type.isInstance(value)) return value;
            throw new IllegalArgumentException(value.getClass().getName() + " is no " + type.getName());
        }
        String text = (String) value;
        String number = text.trim();
        try {
            if (type == String.class || type == Object.class || type == CharSequence.class) return text;
            if (type == int.class || type == Integer.class) return Integer.valueOf(number);
            if (type == long.class || type == Long.class) return Long.valueOf(number);
            if (type == short.class || type == Short.class) return Short.valueOf(number);
            if (type == byte.class || type == Byte.class) return Byte.valueOf(number);
            if (type == double.class || type == Double.class) return Double.valueOf(number);
            if (type == float.class || type == Float.class) return Float.valueOf(number);
        } catch (NumberFormatException notNumber) {
            throw new IllegalArgumentException("\"" + text + "\" is no number");
        }
        if (type == boolean.class || type == Boolean.class) return Boolean.valueOf(number);
        if (type == char.class || type == Character.class) {
            if (text.isEmpty()) throw new IllegalArgumentException("no character");
            return text.charAt(0);
        }
        try {
            Method valueOf = type.getMethod("valueOf", String.class);
            if (Modifier.isStatic(valueOf.getModifiers()) && type.isAssignableFrom(valueOf.getReturnType())) {
                return valueOf.invoke(null, text);
            }
        } catch (ReflectiveOperationException notConvertible) {
            // as below
        }
        throw new IllegalArgumentException("a text is no " + type.getName());
    }

    private static Object[] backToTexts(Object array, Class<?> element) {
        if (array == null) return new String[0];
        int length = Array.getLength(array);
        boolean objects = !element.isPrimitive() && letter(element) == 'O';
        Object[] values = objects ? new Object[length] : new String[length];
        for (int i = 0; i < length; ++i) {
            Object item = Array.get(array, i);
            values[i] = objects || item == null ? item : String.valueOf(item);
        }
        return values;
    }
}

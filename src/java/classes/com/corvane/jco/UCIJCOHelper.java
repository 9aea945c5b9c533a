package com.corvane.jco;

import com.corvane.jni.UCIHelper;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;

/** JCo functions, reached by reflection so that the archive needs no JCo library: the provider URL names the
 * destination. */
public class UCIJCOHelper extends UCIHelper {
    private static final String MANAGER = "com.sap.conn.jco.JCoDestinationManager";

    public UCIJCOHelper() {}

    public Object createJCO(String function, String providerUrl) throws Throwable {
        Class<?> manager;
        try {
            manager = Class.forName(MANAGER);
        } catch (ClassNotFoundException missing) {
            fail("The JCo library is not on the class path (" + MANAGER + ")");
            return null;
        }
        try {
            Object destination = manager.getMethod("getDestination", String.class).invoke(null, providerUrl);
            Object repository = destination.getClass().getMethod("getRepository").invoke(destination);
            Method getFunction = repository.getClass().getMethod("getFunction", String.class);
            Object made = getFunction.invoke(repository, function);
            if (made == null) fail("No JCo function " + function);
            return made;
        } catch (InvocationTargetException thrown) {
            throw thrown.getCause();
        } catch (ReflectiveOperationException unusable) {
            fail("The JCo library cannot be used: " + unusable);
            return null;
        }
    }
}

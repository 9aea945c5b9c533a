package com.corvane.ejb;

import com.corvane.jni.UCIHelper;
import java.lang.reflect.InvocationTargetException;
import java.lang.reflect.Method;
import java.util.Hashtable;
import javax.naming.Context;
import javax.naming.InitialContext;
import javax.naming.NamingException;

/** Enterprise beans, found through JNDI at the provider URL; a home with create() makes the bean. */
public class UCIEJBHelper extends UCIHelper {
    public UCIEJBHelper() {}

    public Object createEJB(String name, String providerUrl) throws Throwable {
        Hashtable<String, String> environment = new Hashtable<>();
        if (providerUrl != null && !providerUrl.isEmpty()) environment.put(Context.PROVIDER_URL, providerUrl);
        Object home;
        try {
            home = new InitialContext(environment).lookup(name);
        } catch (NamingException notFound) {
            fail("Cannot find " + name + ": " + notFound);
            return null;
        }
        if (home == null) {
            fail("Nothing is bound to " + name);
            return null;
        }
        Method create;
        try {
            create = home.getClass().getMethod("create");
        } catch (NoSuchMethodException noHome) {
            return home;
        }
        try {
            return create.invoke(home);
        } catch (InvocationTargetException thrown) {
            throw thrown.getCause();
        }
    }
}

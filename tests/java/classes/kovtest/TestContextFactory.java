package kovtest;

import java.lang.reflect.InvocationHandler;
import java.lang.reflect.Proxy;
import java.util.Hashtable;
import javax.naming.Context;
import javax.naming.NameNotFoundException;
import javax.naming.spi.InitialContextFactory;

/** A naming context that knows one name, "beans/Counter", at the provider URL "test://beans". */
public class TestContextFactory implements InitialContextFactory {
    @Override
    public Context getInitialContext(Hashtable<?, ?> environment) {
        final Object url = environment.get(Context.PROVIDER_URL);
        InvocationHandler handler = (proxy, method, arguments) -> {
            if (method.getName().equals("lookup")) {
                String name = String.valueOf(arguments[0]);
                if ("test://beans".equals(url) && name.equals("beans/Counter")) return new CounterHome();
                throw new NameNotFoundException(name + " at " + url);
            }
            if (method.getName().equals("close")) return null;
            throw new UnsupportedOperationException(method.getName());
        };
        return (Context) Proxy.newProxyInstance(Context.class.getClassLoader(), new Class<?>[] {Context.class}, handler);
    }
}

package kovtest;

import java.io.IOException;
import java.io.Reader;
import java.util.Collections;
import java.util.List;
import javax.script.AbstractScriptEngine;
import javax.script.Bindings;
import javax.script.ScriptContext;
import javax.script.ScriptEngine;
import javax.script.ScriptEngineFactory;
import javax.script.ScriptException;
import javax.script.SimpleBindings;

/** The script language "echo": a script is written to the context's writer; "fail" throws. */
public class EchoEngineFactory implements ScriptEngineFactory {
    public String getEngineName() { return "echo"; }
    public String getEngineVersion() { return "1"; }
    public List<String> getExtensions() { return Collections.singletonList("echo"); }
    public List<String> getMimeTypes() { return Collections.emptyList(); }
    public List<String> getNames() { return Collections.singletonList("echo"); }
    public String getLanguageName() { return "echo"; }
    public String getLanguageVersion() { return "1"; }
    public Object getParameter(String key) { return null; }
    public String getMethodCallSyntax(String object, String method, String... arguments) { return method; }
    public String getOutputStatement(String text) { return text; }
    public String getProgram(String... statements) { return String.join("\n", statements); }

    public ScriptEngine getScriptEngine() {
        return new AbstractScriptEngine() {
            public Object eval(String script, ScriptContext context) throws ScriptException {
                if (script.equals("fail")) throw new ScriptException("the script failed on purpose");
                try {
                    context.getWriter().write(script);
                    context.getWriter().flush();
                } catch (IOException broken) {
                    throw new ScriptException(broken);
                }
                Probe.record("evaluated " + script);
                return script;
            }

            public Object eval(Reader reader, ScriptContext context) throws ScriptException {
                throw new ScriptException("not read from readers");
            }

            public Bindings createBindings() { return new SimpleBindings(); }

            public ScriptEngineFactory getFactory() { return EchoEngineFactory.this; }
        };
    }
}

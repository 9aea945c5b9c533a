package kovtest;

import com.corvane.jni.Application;
import com.corvane.jni.CFunctions;
import com.corvane.jni.DMFunctions;
import com.corvane.jni.Field;
import com.corvane.jni.FieldInterface;
import com.corvane.jni.RWFunctions;
import com.corvane.jni.TMFunctions;
import com.corvane.jni.WidgetInterface;

/** Calls that the tests make from Java. */
public final class Peers {
    private Peers() {}

    /** What ww_read of the object gives from line 1: its text, or the exception's message. */
    public static String wordWrapped(String id) {
        return wordWrappedFrom(id, 1);
    }

    public static String wordWrappedFrom(String id, int line) {
        try {
            return "text " + new Field(Integer.parseInt(id)).ww_read(line);
        } catch (RuntimeException | OutOfMemoryError thrown) {
            return thrown.getClass().getSimpleName() + " " + thrown.getMessage();
        }
    }

    private static FieldInterface kept;

    /** Keeps the peer of a field, to be used again after the bridge stopped. */
    public static String keep(String id) {
        kept = (FieldInterface) Application.getWidget(Integer.parseInt(id));
        return String.valueOf(kept.putfield(1, "kept"));
    }

    public static String useKept() {
        return kept.putfield(1, "again") + " " + kept.getfield(1) + " " + CFunctions.sm_n_putfield("first", "x");
    }

    public static String nothing() {
        return String.valueOf(Application.getWidget(99999));
    }

    public static String sameServices() {
        WidgetInterface application = Application.getWidget(0x7fffffff);
        boolean same = application.getWSFunctions() == application.getWSFunctions();
        return same + " " + (application.getComFunctions() != null);
    }

    public static String strings(String text) {
        return String.valueOf(CFunctions.sm_n_putfield("first", text)) + " " + CFunctions.sm_n_fptr("first");
    }

    /** Natives that carry XML documents, beside plain ones. */
    public static String documents() {
        CFunctions.sm_n_xml_export("first");
        CFunctions.sm_xml_import("<x/>");
        CFunctions.sm_n_xml_import("first", "<x/>");
        CFunctions.sm_n_dtofield("first", 2.5, "");
        CFunctions.sm_n_putfield("first", "x");
        return "done";
    }

    public static String secret() {
        return String.valueOf(DMFunctions.dm_dbms("declare c connection with database='none' password='hunter2'"));
    }

    public static String modules() {
        return TMFunctions.sm_tm_command("SELECT") + " " + RWFunctions.sm_rw_runreport("nosuch.rpt") + " "
                + (RWFunctions.sm_rw_error_message() != null);
    }
}

package kovtest;

import com.corvane.jni.ButtonHandler;
import com.corvane.jni.CFunctions;
import com.corvane.jni.DMFunctions;
import com.corvane.jni.FieldInterface;

/** Makes a KDB database with a table, fills it and selects a row into the field "name". */
public class Database extends ButtonHandler {
    @Override
    public int buttonEntry(FieldInterface field, int occurrence, int flags) {
        String[] statements = {
            "engine kdb",
            "declare s connection with database='@system'",
            "sql create database parts",
            "close connection s",
            "declare c connection with database='parts'",
            "sql create table parts (name char(20), amount integer)",
            "sql insert into parts values ('bolt', 12)",
            "sql insert into parts values ('nut', 30)",
            "sql select name from parts where amount = 30",
        };
        StringBuilder results = new StringBuilder();
        for (String each : statements) results.append(DMFunctions.dm_dbms(each));
        Probe.record(results + " " + CFunctions.sm_n_fptr("name").trim() + " " + DMFunctions.dm_is_connection("c"));
        return 0;
    }
}

package kovtest;

import com.corvane.jni.FieldInterface;
import com.corvane.jni.GridHandler;
import com.corvane.jni.GridInterface;

public class GridProbe extends GridHandler {
    private static void note(String what, GridInterface grid, FieldInterface field, int occurrence) {
        Probe.record(what + " " + grid.getId() + " " + (field == null ? 0 : field.getId()) + " " + occurrence);
    }

    @Override
    public int gridEntry(GridInterface grid, FieldInterface field, int occurrence, int flags) {
        note("entry", grid, field, occurrence);
        return 0;
    }

    @Override
    public int gridRowEntry(GridInterface grid, FieldInterface field, int occurrence, int flags) {
        note("row", grid, field, occurrence);
        return 0;
    }
}

package kovtest;

import com.corvane.jni.FieldInterface;
import com.corvane.jni.GridHandler;
import com.corvane.jni.GridInterface;

public class GridThrower extends GridHandler {
    @Override
    public int gridValidate(GridInterface grid, FieldInterface field, int occurrence, int flags) {
        Probe.record("grid validate " + occurrence);
        throw new IllegalStateException("grid validation failed on purpose");
    }
}

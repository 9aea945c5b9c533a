package com.corvane.jni;

/** The handler of a grid: each method gets the grid, the member field and the occurrence. Validation refuses with a
 * non-zero answer. */
public class GridHandler {
    public int gridEntry(GridInterface grid, FieldInterface field, int occurrence, int flags) { return 0; }
    public int gridExit(GridInterface grid, FieldInterface field, int occurrence, int flags) { return 0; }
    public int gridValidate(GridInterface grid, FieldInterface field, int occurrence, int flags) { return 0; }
    public int gridRowEntry(GridInterface grid, FieldInterface field, int occurrence, int flags) { return 0; }
    public int gridRowExit(GridInterface grid, FieldInterface field, int occurrence, int flags) { return 0; }
}

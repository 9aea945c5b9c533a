package kovtest;

/** Methods with array parameters, for objects made by KPL. */
public class Arrays {
    public Arrays() {}

    public int count(String[] values) {
        return values.length;
    }

    public String joined(String[] values) {
        return String.join("+", values);
    }

    /** Doubles every element in place. */
    public void twice(String[] values) {
        for (int i = 0; i < values.length; ++i) values[i] = values[i].trim() + values[i].trim();
    }

    /** The text as it arrived; "fail" throws. */
    public String echo(String text) {
        if (text.equals("fail")) throw new IllegalStateException("echo refused " + text);
        return text;
    }

    public Object make() {
        return new Object();
    }

    public boolean yes(boolean value) {
        return value;
    }

    public long big() {
        return 9000000000L;
    }
}

package kovtest;

/** A bean: what a home of the test naming context creates. */
public class Counter {
    private int count;

    public int getCount() {
        return count;
    }

    public void setCount(int count) {
        this.count = count;
    }

    public int add(int amount) {
        count += amount;
        return count;
    }

    public void remove() {
        Probe.record("removed");
    }
}

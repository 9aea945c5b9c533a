package kovtest;

public class CounterHome {
    public Counter create() {
        return new Counter();
    }
}

package kovtest;

import com.corvane.jni.GroupHandler;
import com.corvane.jni.GroupInterface;

/** Selects the second item of its group on entry. */
public class GroupSelector extends GroupHandler {
    @Override
    public int groupEntry(GroupInterface group, int flags) {
        group.select(2);
        Probe.record("selected " + group.isSelected(2) + " of " + group.numMembers());
        return -5;
    }
}

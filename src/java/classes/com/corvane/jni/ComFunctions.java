package com.corvane.jni;

public class ComFunctions implements ComFunctionsInterface {
    private final ApplicationInterface application;

    public ComFunctions(ApplicationInterface application) {
        this.application = application;
    }

    public ApplicationInterface getApplication() {
        return application;
    }

    public int create(String className) { return CFunctions.sm_c_com_obj_create(className); }
    public int destroy(int object) { return CFunctions.sm_com_delete_id(object); }
    public String getProperty(int object, String name) { return CFunctions.sm_com_get_property(object, name); }
    public int setProperty(int object, String name, String value) {
        return CFunctions.sm_com_set_property(object, name, value);
    }
    public String call(String callText) { return CFunctions.sm_com_call(callText); }
    public int result() { return CFunctions.sm_com_result(); }
    public String resultMessage() { return CFunctions.sm_com_result_msg(); }
}

package com.corvane.jni;

/**
 * The factory of the run-time: a tag is the name of a handler class, loaded by the application's loader and made
 * with its no-argument constructor. A tag that names no class, or a class of another kind of handler, gives null.
 */
public class ClassTagFactory implements FactoryInterface {
    private final ApplicationInterface application;

    public ClassTagFactory(ApplicationInterface application) {
        this.application = application;
    }

    public ApplicationInterface getApplication() {
        return application;
    }

    protected <T> T make(String tag, Class<T> kind) {
        if (tag == null || tag.isEmpty()) return null;
        try {
            ClassLoader loader = Loader.current();
            Class<?> type = Class.forName(tag.trim(), true, loader != null ? loader : getClass().getClassLoader());
            if (!kind.isAssignableFrom(type)) return null;
            return kind.cast(type.getDeclaredConstructor().newInstance());
        } catch (ReflectiveOperationException | LinkageError unknown) {
            return null;
        }
    }

    public ScreenHandler getScreenHandler(String tag) { return make(tag, ScreenHandler.class); }
    public GroupHandler getGroupHandler(String tag) { return make(tag, GroupHandler.class); }
    public GridHandler getGridHandler(String tag) { return make(tag, GridHandler.class); }
    public TabCardHandler getTabCardHandler(String tag) { return make(tag, TabCardHandler.class); }
    public DynamicLabelHandler getDynamicLabelHandler(String tag) { return make(tag, DynamicLabelHandler.class); }
    public TextHandler getTextHandler(String tag) { return make(tag, TextHandler.class); }
    public ButtonHandler getButtonHandler(String tag) { return make(tag, ButtonHandler.class); }
    public TogglebuttonHandler getTogglebuttonHandler(String tag) { return make(tag, TogglebuttonHandler.class); }
    public RadiobuttonHandler getRadiobuttonHandler(String tag) { return make(tag, RadiobuttonHandler.class); }
    public CheckboxHandler getCheckboxHandler(String tag) { return make(tag, CheckboxHandler.class); }
    public OptionmenuHandler getOptionmenuHandler(String tag) { return make(tag, OptionmenuHandler.class); }
    public ListboxHandler getListboxHandler(String tag) { return make(tag, ListboxHandler.class); }
    public ScaleHandler getScaleHandler(String tag) { return make(tag, ScaleHandler.class); }
    public ComboboxHandler getComboboxHandler(String tag) { return make(tag, ComboboxHandler.class); }
    public ActiveXHandler getActiveXHandler(String tag) { return make(tag, ActiveXHandler.class); }
}

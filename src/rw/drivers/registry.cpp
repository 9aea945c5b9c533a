#include <algorithm>
#include <utility>

#include "rw/drivers/driver.h"
#include "rw/drivers/drivers.h"
#include "rw/gui_hooks.h"

namespace kov {

namespace {

struct Driver {
    std::string name;
    rw_driver_entry entry = nullptr;
};

std::vector<Driver>& drivers() {
    static std::vector<Driver> list;
    return list;
}

std::string_view stored_name(std::string_view name) { return name.substr(0, rw_driver_name_max); }

Driver* find(std::string_view name) {
    const std::string_view key = stored_name(name);
    for (Driver& driver : drivers()) {
        if (driver.name == key) return &driver;
    }
    return nullptr;
}

}  // namespace

rw_driver_entry rw_driver_register(std::string_view name, rw_driver_entry entry) {
    if (Driver* driver = find(name)) return std::exchange(driver->entry, entry);
    drivers().push_back({std::string(stored_name(name)), entry});
    return entry;
}

rw_driver_entry rw_driver_find(std::string_view name) {
    const Driver* driver = find(name.empty() ? "default" : name);
    return driver && driver->entry ? driver->entry : rw_text_driver;
}

void rw_driver_list_init() {
    drivers().clear();
    const Driver built_in[] = {
        {"text", rw_text_driver},
        {"postscript", rw_postscript_driver},
        {"rwmetafile", rw_metafile_driver},
        {"html", rw_html_driver},
        {"pdf", rw_pdf_driver},
        {"xml", rw_xml_driver},
        {"csv", rw_csv_driver},
    };
    for (const Driver& driver : built_in) rw_driver_register(driver.name, driver.entry);
    if (rw_gui_hook)
        rw_call_gui(GuiOp::register_drivers);
    else
        rw_driver_register("default", rw_text_driver);
}

std::vector<std::string> rw_driver_names() {
    std::vector<std::string> names;
    for (const Driver& driver : drivers()) names.push_back(driver.name);
    return names;
}

std::unique_ptr<rw_driver_descriptor> rw_descriptor_new(std::string_view driver) {
    std::unique_ptr<rw_driver_descriptor> descriptor;
    rw_call_driver(rw_driver_find(driver), nullptr, DriverOp::descriptor_new, &descriptor);
    if (descriptor) descriptor->driver = driver;
    return descriptor;
}

void rw_descriptor_set(rw_driver_descriptor& descriptor, DescriptorSetting which, int32_t value) {
    rw_descriptor_setting setting{&descriptor, which, value};
    rw_call_driver(rw_driver_find(descriptor.driver), nullptr, DriverOp::descriptor_set, &setting);
}

void rw_descriptor_free(std::unique_ptr<rw_driver_descriptor> descriptor) {
    if (!descriptor) return;
    rw_call_driver(rw_driver_find(descriptor->driver), nullptr, DriverOp::descriptor_free, descriptor.get());
}

}  // namespace kov

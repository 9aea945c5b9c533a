#include "screen/properties/install.h"

#include <utility>
#include <vector>

#include <kov/xml.h>

#include "fields/constants.h"
#include "kpl/functions/rows.h"
#include "runtime/text.h"
#include "screen/properties/rows.h"

namespace kov {
namespace {

constexpr SymbolicConstant properties[] = {
#define KOV_PROPERTY(name, id) {#name, name},
#define KOV_CONSTANT(name, value)
#include <kov/properties.def>
#undef KOV_CONSTANT
#undef KOV_PROPERTY
};

constexpr SymbolicConstant values[] = {
#define KOV_PROPERTY(name, id)
#define KOV_CONSTANT(name, value) {#name, name},
#include <kov/properties.def>
#undef KOV_CONSTANT
#undef KOV_PROPERTY
};

void register_base_rows() {
    using namespace base_properties;
    register_common_properties();
    register_color_properties();
    register_presentation_properties();
    register_edit_properties();
    register_field_properties();
    register_array_properties();
    register_widget_properties();
    register_box_properties();
    register_grid_properties();
    register_group_properties();
    register_screen_properties();
    register_application_properties();
}

void register_functions() {
    install_kpl_functions({
        KPL_FUNCTION(sm_list_objects_start, "(i)"),
        KPL_FUNCTION(sm_list_objects_next, "(i)"),
        KPL_FUNCTION(sm_list_objects_count, "(i)"),
        KPL_FUNCTION(sm_prop_name_to_id, "(s)"),
        KPL_FUNCTION(sm_prop_error, "()"),
        KPL_FUNCTION(sm_prop_get_int, "(i,i)"),
        KPL_FUNCTION(sm_prop_get_x_int, "(i,i,i)"),
        KPL_FUNCTION(sm_prop_get_m_int, "(i,i,i)"),
        KPL_FUNCTION(sm_prop_set_int, "(i,i,i)"),
        KPL_FUNCTION(sm_prop_set_str, "(i,i,s)"),
        KPL_FUNCTION(sm_prop_set_x_int, "(i,i,i,i)"),
        KPL_FUNCTION(sm_prop_set_x_str, "(i,i,i,s)"),
        KPL_FUNCTION(sm_prop_set_m_int, "(i,i,i,i)"),
        KPL_FUNCTION(sm_prop_set_m_str, "(i,i,i,s)"),
        KPL_FUNCTION(sm_obj_delete_id, "(i)"),
        KPL_FUNCTION(sm_obj_delete, "(s)"),
        KPL_FUNCTION(sm_obj_copy_id, "(i,i)"),
        KPL_FUNCTION(sm_obj_copy, "(s,s)"),
        KPL_FUNCTION(sm_prop_id, "(s)"),
        KPL_FUNCTION(sm_prop_id_app, "()"),
        KPL_FUNCTION(sm_prop_id_screen, "(s,i)"),
        KPL_FUNCTION(sm_prop_id_screen_num, "(i)"),
        KPL_FUNCTION(sm_prop_id_widget, "(i,s)"),
        KPL_FUNCTION(sm_prop_id_widget_num, "(i,i)"),
        KPL_FUNCTION(sm_prop_id_element, "(i,s)"),
        KPL_FUNCTION(sm_prop_id_element_num, "(i,i)"),
        KPL_FUNCTION(sm_prop_get_str, "(i,i)"),
        KPL_FUNCTION(sm_prop_get_x_str, "(i,i,i)"),
        KPL_FUNCTION(sm_prop_get_m_str, "(i,i,i)"),
        KPL_FUNCTION(sm_prop_get_dbl, "(i,i)"),
        KPL_FUNCTION(sm_prop_get_x_dbl, "(i,i,i)"),
        KPL_FUNCTION(sm_prop_get_m_dbl, "(i,i,i)"),
        KPL_FUNCTION(sm_list_objects_end, "(i)"),
        KPL_FUNCTION(sm_xml_export_file, "(s)"),
        KPL_FUNCTION(sm_n_xml_export_file, "(s,s)"),
        KPL_FUNCTION(sm_obj_xml_export_file, "(s,i)"),
        KPL_FUNCTION(sm_xml_import, "(s)"),
        KPL_FUNCTION(sm_n_xml_import, "(s,s)"),
        KPL_FUNCTION(sm_obj_xml_import, "(i,s)"),
        KPL_FUNCTION(sm_xml_import_file, "(s)"),
        KPL_FUNCTION(sm_n_xml_import_file, "(s,s)"),
        KPL_FUNCTION(sm_obj_xml_import_file, "(i,s)"),
        KPL_FUNCTION(sm_xml_export, "()"),
        KPL_FUNCTION(sm_n_xml_export, "(s)"),
        KPL_FUNCTION(sm_obj_xml_export, "(i)"),
    });
}

}  // namespace

void register_property_names(std::span<const SymbolicConstant> constants) {
    constexpr std::string_view prefix = "PR_";
    for (const SymbolicConstant& constant : constants) {
        if (!constant.name.starts_with(prefix)) continue;
        const std::string name = to_lower(constant.name.substr(prefix.size()));
        const PropName entry{name, constant.value};
        prop_register_tables({&entry, 1}, {});
    }
    ref_register_constants(constants);
}

void properties_install() {
    static bool installed = false;
    if (std::exchange(installed, true)) return;
    register_property_names(properties);
    ref_register_constants(values);
    register_base_rows();
    register_functions();
}

}  // namespace kov

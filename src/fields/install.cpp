#include "fields/install.h"

#include <utility>

#include <kov/bundle.h>
#include <kov/display_attributes.h>
#include <kov/fields.h>
#include <kov/inquire.h>
#include <kov/ldb.h>
#include <kov/messages.h>
#include <kov/options.h>
#include <kov/system.h>

#include "fields/constants.h"
#include "kpl/functions/rows.h"

namespace kov {
namespace {

constexpr SymbolicConstant constants[] = {
#define KOV_CONSTANT(name, value) {#name, name},
#define KOV_MESSAGE(name, number) {#name, name},
#define KOV_OPTION(name, index, initial) {#name, name},
#define KOV_STRING_OPTION(name, slot, variable) {#name, name},
#include <kov/display_attributes.def>
#include <kov/dm_messages.def>
#include <kov/events.def>
#include <kov/fields.def>
#include <kov/inquire.def>
#include <kov/ldb.def>
#include <kov/messages.def>
#include <kov/options.def>
#include <kov/string_options.def>
#undef KOV_STRING_OPTION
#undef KOV_OPTION
#undef KOV_MESSAGE
#undef KOV_CONSTANT
};

void install_field_functions() {
    install_kpl_functions({
        KPL_FUNCTION(sm_1clear_array, "(i)"),
        KPL_FUNCTION(sm_n_1clear_array, "(s)"),
        KPL_FUNCTION(sm_1protect, "(i,i)"),
        KPL_FUNCTION(sm_e_1protect, "(s,i,i)"),
        KPL_FUNCTION(sm_n_1protect, "(s,i)"),
        KPL_FUNCTION(sm_1unprotect, "(i,i)"),
        KPL_FUNCTION(sm_e_1unprotect, "(s,i,i)"),
        KPL_FUNCTION(sm_n_1unprotect, "(s,i)"),
        KPL_FUNCTION(sm_achg, "(i,i)"),
        KPL_FUNCTION(sm_e_achg, "(s,i,i)"),
        KPL_FUNCTION(sm_i_achg, "(s,i,i)"),
        KPL_FUNCTION(sm_n_achg, "(s,i)"),
        KPL_FUNCTION(sm_o_achg, "(i,i,i)"),
        KPL_FUNCTION(sm_amt_format, "(i,s)"),
        KPL_FUNCTION(sm_e_amt_format, "(s,i,s)"),
        KPL_FUNCTION(sm_i_amt_format, "(s,i,s)"),
        KPL_FUNCTION(sm_n_amt_format, "(s,s)"),
        KPL_FUNCTION(sm_o_amt_format, "(i,i,s)"),
        KPL_FUNCTION(sm_aprotect, "(i,i)"),
        KPL_FUNCTION(sm_n_aprotect, "(s,i)"),
        KPL_FUNCTION(sm_aunprotect, "(i,i)"),
        KPL_FUNCTION(sm_n_aunprotect, "(s,i)"),
        KPL_FUNCTION(sm_base_fldno, "(i)"),
        KPL_FUNCTION(sm_a_bitop, "(s,i,i)"),
        KPL_FUNCTION(sm_bitop, "(i,i,i)"),
        KPL_FUNCTION(sm_e_bitop, "(s,i,i,i)"),
        KPL_FUNCTION(sm_i_bitop, "(s,i,i,i)"),
        KPL_FUNCTION(sm_n_bitop, "(s,i,i)"),
        KPL_FUNCTION(sm_o_bitop, "(i,i,i,i)"),
        KPL_FUNCTION(sm_t_bitop, "(i,i,i)"),
        KPL_FUNCTION(sm_chg_attr, "(i,i)"),
        KPL_FUNCTION(sm_e_chg_attr, "(s,i,i)"),
        KPL_FUNCTION(sm_i_chg_attr, "(s,i,i)"),
        KPL_FUNCTION(sm_n_chg_attr, "(s,i)"),
        KPL_FUNCTION(sm_o_chg_attr, "(i,i,i)"),
        KPL_FUNCTION(sm_ckdigit, "(i,s,i,i,i)"),
        KPL_FUNCTION(sm_cl_all_mdts, "()"),
        KPL_FUNCTION(sm_clear_array, "(i)"),
        KPL_FUNCTION(sm_n_clear_array, "(s)"),
        KPL_FUNCTION(sm_copyarray, "(i,i)"),
        KPL_FUNCTION(sm_n_copyarray, "(s,s)"),
        KPL_FUNCTION(sm_i_dblval, "(s,i)"),
        KPL_FUNCTION(sm_n_dblval, "(s)"),
        KPL_FUNCTION(sm_deselect, "(s,i)"),
        KPL_FUNCTION(sm_dlength, "(i)"),
        KPL_FUNCTION(sm_e_dlength, "(s,i)"),
        KPL_FUNCTION(sm_i_dlength, "(s,i)"),
        KPL_FUNCTION(sm_n_dlength, "(s)"),
        KPL_FUNCTION(sm_o_dlength, "(i,i)"),
        KPL_FUNCTION(sm_i_doccur, "(s,i,i)"),
        KPL_FUNCTION(sm_o_doccur, "(i,i,i)"),
        KPL_FUNCTION(sm_e_finquire, "(s,i,i)"),
        KPL_FUNCTION(sm_finquire, "(i,i)"),
        KPL_FUNCTION(sm_i_finquire, "(s,i,i)"),
        KPL_FUNCTION(sm_n_finquire, "(s,i)"),
        KPL_FUNCTION(sm_o_finquire, "(i,i,i)"),
        KPL_FUNCTION(sm_e_fldno, "(s,i)"),
        KPL_FUNCTION(sm_i_fldno, "(s,i)"),
        KPL_FUNCTION(sm_n_fldno, "(s)"),
        KPL_FUNCTION(sm_o_fldno, "(i,i)"),
        KPL_FUNCTION(sm_i_fptr, "(s,i)"),
        KPL_FUNCTION(sm_n_fptr, "(s)"),
        KPL_FUNCTION(sm_e_fset, "(s,i,i,i)"),
        KPL_FUNCTION(sm_fset, "(i,i,i)"),
        KPL_FUNCTION(sm_i_fset, "(s,i,i,i)"),
        KPL_FUNCTION(sm_n_fset, "(s,i,i)"),
        KPL_FUNCTION(sm_o_fset, "(i,i,i,i)"),
        KPL_FUNCTION(sm_e_fval, "(s,i)"),
        KPL_FUNCTION(sm_fval, "(i)"),
        KPL_FUNCTION(sm_i_fval, "(s,i)"),
        KPL_FUNCTION(sm_n_fval, "(s)"),
        KPL_FUNCTION(sm_o_fval, "(i,i)"),
        KPL_FUNCTION(sm_getcurno, "()"),
        KPL_FUNCTION(sm_gp_inquire, "(s,i)"),
        KPL_FUNCTION(sm_n_gval, "(s)"),
        KPL_FUNCTION(sm_inquire, "(i)"),
        KPL_FUNCTION(sm_i_intval, "(s,i)"),
        KPL_FUNCTION(sm_n_intval, "(s)"),
        KPL_FUNCTION(sm_i_ioccur, "(s,i,i)"),
        KPL_FUNCTION(sm_o_ioccur, "(i,i,i)"),
        KPL_FUNCTION(sm_e_is_no, "(s,i)"),
        KPL_FUNCTION(sm_i_is_no, "(s,i)"),
        KPL_FUNCTION(sm_is_no, "(i)"),
        KPL_FUNCTION(sm_n_is_no, "(s)"),
        KPL_FUNCTION(sm_o_is_no, "(i,i)"),
        KPL_FUNCTION(sm_e_is_yes, "(s,i)"),
        KPL_FUNCTION(sm_i_is_yes, "(s,i)"),
        KPL_FUNCTION(sm_is_yes, "(i)"),
        KPL_FUNCTION(sm_n_is_yes, "(s)"),
        KPL_FUNCTION(sm_o_is_yes, "(i,i)"),
        KPL_FUNCTION(sm_iset, "(i,i)"),
        KPL_FUNCTION(sm_isselected, "(s,i)"),
        KPL_FUNCTION(sm_i_itofield, "(s,i,i)"),
        KPL_FUNCTION(sm_n_itofield, "(s,i)"),
        KPL_FUNCTION(sm_length, "(i)"),
        KPL_FUNCTION(sm_n_length, "(s)"),
        KPL_FUNCTION(sm_max_occur, "(i)"),
        KPL_FUNCTION(sm_n_max_occur, "(s)"),
        KPL_FUNCTION(sm_name, "(i)"),
        KPL_FUNCTION(sm_e_null, "(s,i)"),
        KPL_FUNCTION(sm_i_null, "(s,i)"),
        KPL_FUNCTION(sm_n_null, "(s)"),
        KPL_FUNCTION(sm_null, "(i)"),
        KPL_FUNCTION(sm_o_null, "(i,i)"),
        KPL_FUNCTION(sm_n_num_occurs, "(s)"),
        KPL_FUNCTION(sm_num_occurs, "(i)"),
        KPL_FUNCTION(sm_occur_no, "()"),
        KPL_FUNCTION(sm_option, "(i,i)"),
        KPL_FUNCTION(sm_pinquire, "(i)"),
        KPL_FUNCTION(sm_e_protect, "(s,i)"),
        KPL_FUNCTION(sm_n_protect, "(s)"),
        KPL_FUNCTION(sm_protect, "(i)"),
        KPL_FUNCTION(sm_pset, "(i,s)"),
        KPL_FUNCTION(sm_e_putfield, "(s,i,s)"),
        KPL_FUNCTION(sm_i_putfield, "(s,i,s)"),
        KPL_FUNCTION(sm_n_putfield, "(s,s)"),
        KPL_FUNCTION(sm_o_putfield, "(i,i,s)"),
        KPL_FUNCTION(sm_putfield, "(i,s)"),
        KPL_FUNCTION(sm_s_val, "()"),
        KPL_FUNCTION(sm_sdtime, "(s)"),
        KPL_FUNCTION(sm_select, "(s,i)"),
        KPL_FUNCTION(sm_n_size_of_array, "(s)"),
        KPL_FUNCTION(sm_size_of_array, "(i)"),
        KPL_FUNCTION(sm_e_strip_amt_ptr, "(s,i,s)"),
        KPL_FUNCTION(sm_i_strip_amt_ptr, "(s,i,s)"),
        KPL_FUNCTION(sm_n_strip_amt_ptr, "(s,s)"),
        KPL_FUNCTION(sm_o_strip_amt_ptr, "(i,i,s)"),
        KPL_FUNCTION(sm_strip_amt_ptr, "(i,s)"),
        KPL_FUNCTION(sm_e_unprotect, "(s,i)"),
        KPL_FUNCTION(sm_n_unprotect, "(s)"),
        KPL_FUNCTION(sm_unprotect, "(i)"),
        KPL_FUNCTION(sm_n_validate, "(s)"),
        KPL_FUNCTION(sm_validate, "(i)"),
        KPL_FUNCTION(sm_n_ww_length, "(s)"),
        KPL_FUNCTION(sm_ww_length, "(i)"),
        KPL_FUNCTION(sm_n_ww_write, "(s,s,i)"),
        KPL_FUNCTION(sm_ww_write, "(i,s,i)"),
    });
}

void install_ldb_functions() {
    install_kpl_functions({
        KPL_FUNCTION(sm_allget, "(i)"),
        KPL_FUNCTION(sm_dd_able, "(i)"),
        KPL_FUNCTION(sm_h_ldb_fld_get, "(i,i,i)"),
        KPL_FUNCTION(sm_n_ldb_fld_get, "(i,s,i)"),
        KPL_FUNCTION(sm_h_ldb_fld_store, "(i,i)"),
        KPL_FUNCTION(sm_n_ldb_fld_store, "(s,i)"),
        KPL_FUNCTION(sm_n_ldb_fldno, "(s,s)"),
        KPL_FUNCTION(sm_ldb_get_active, "()"),
        KPL_FUNCTION(sm_ldb_get_inactive, "()"),
        KPL_FUNCTION(sm_ldb_get_next_active, "(i)"),
        KPL_FUNCTION(sm_ldb_get_next_inactive, "(i)"),
        KPL_FUNCTION(sm_n_ldb_h_fldno, "(s,i)"),
        KPL_FUNCTION(sm_i_ldb_h_putfield, "(s,i,i,s)"),
        KPL_FUNCTION(sm_ldb_h_putfield, "(i,i,s)"),
        KPL_FUNCTION(sm_n_ldb_h_putfield, "(s,i,s)"),
        KPL_FUNCTION(sm_o_ldb_h_putfield, "(i,i,i,s)"),
        KPL_FUNCTION(sm_ldb_h_state_get, "(i,i)"),
        KPL_FUNCTION(sm_ldb_h_state_set, "(i,i,i)"),
        KPL_FUNCTION(sm_ldb_h_unload, "(i)"),
        KPL_FUNCTION(sm_ldb_handle, "(s)"),
        KPL_FUNCTION(sm_ldb_is_loaded, "(s)"),
        KPL_FUNCTION(sm_ldb_load, "(s)"),
        KPL_FUNCTION(sm_h_ldb_n_fld_get, "(i,i,s)"),
        KPL_FUNCTION(sm_n_ldb_n_fld_get, "(i,s,s)"),
        KPL_FUNCTION(sm_h_ldb_n_fld_store, "(i,s)"),
        KPL_FUNCTION(sm_n_ldb_n_fld_store, "(s,s)"),
        KPL_FUNCTION(sm_ldb_name, "(i)"),
        KPL_FUNCTION(sm_ldb_next_handle, "(i)"),
        KPL_FUNCTION(sm_ldb_pop, "()"),
        KPL_FUNCTION(sm_ldb_push, "()"),
        KPL_FUNCTION(sm_i_ldb_putfield, "(s,i,s,s)"),
        KPL_FUNCTION(sm_ldb_putfield, "(i,s,s)"),
        KPL_FUNCTION(sm_n_ldb_putfield, "(s,s,s)"),
        KPL_FUNCTION(sm_o_ldb_putfield, "(i,i,s,s)"),
        KPL_FUNCTION(sm_ldb_state_get, "(s,i)"),
        KPL_FUNCTION(sm_ldb_state_set, "(s,i,i)"),
        KPL_FUNCTION(sm_ldb_unload, "(s)"),
        KPL_FUNCTION(sm_lstore, "()"),
    });
}

void install_bundle_functions() {
    install_kpl_functions({
        KPL_FUNCTION(sm_append_bundle_data, "(s,i,s)"),
        KPL_FUNCTION(sm_append_bundle_done, "(s)"),
        KPL_FUNCTION(sm_append_bundle_item, "(s)"),
        KPL_FUNCTION(sm_create_bundle, "(s)"),
        KPL_FUNCTION(sm_free_bundle, "(s)"),
        KPL_FUNCTION(sm_get_bundle_data, "(s,i,i)"),
        KPL_FUNCTION(sm_get_bundle_item_count, "(s)"),
        KPL_FUNCTION(sm_get_bundle_occur_count, "(s,i)"),
        KPL_FUNCTION(sm_get_next_bundle_name, "(s)"),
        KPL_FUNCTION(sm_is_bundle, "(s)"),
        KPL_FUNCTION(sm_receive, "(s)"),
        KPL_FUNCTION(sm_send, "(s)"),
    });
}

}  // namespace

void fields_install() {
    static bool installed = false;
    if (std::exchange(installed, true)) return;

    ref_register_constants(constants);
    install_field_functions();
    install_ldb_functions();
    install_bundle_functions();
}

}  // namespace kov

// The functions that KPL programs rely on, whichever area of the screen manager installs them.
#include <sstream>

#include "kpl/functions/argument_mask.h"
#include "kpl/kpl_test.h"

namespace kov::test {
namespace {

constexpr const char* with_integer_result = R"x(
sm_mnscript_load(i,s) sm_mnscript_unload(i,s) sm_menu_create(i,s,s) sm_menu_change(i,s,s,i,i,s) sm_menu_get_int(i,s,s,i)
sm_menu_delete(i,s,s) sm_mnitem_create(i,s,s,i,i,s) sm_mnitem_get_int(i,s,s,i,i) sm_n_mnitem_get_int(i,s,s,s,i)
sm_mnitem_delete(i,s,s,i) sm_n_mnitem_delete(i,s,s,s) sm_menu_install(i,i,s,s) sm_menu_remove(i) sm_menu_bar_error()
sm_popup_at_cur() sm_achg(i,i) sm_e_achg(s,i,i) sm_i_achg(s,i,i) sm_n_achg(s,i) sm_o_achg(i,i,i) sm_allget(i)
sm_amt_format(i,s) sm_e_amt_format(s,i,s) sm_i_amt_format(s,i,s) sm_n_amt_format(s,s) sm_o_amt_format(i,i,s)
sm_append_bundle_data(s,i,s) sm_append_bundle_done(s) sm_append_bundle_item(s) sm_ascroll(i,i) sm_n_ascroll(s,i)
sm_l_at_cur(i,s) sm_r_at_cur(s) sm_base_fldno(i) sm_bitop(i,i,i) sm_a_bitop(s,i,i) sm_e_bitop(s,i,i,i)
sm_i_bitop(s,i,i,i) sm_n_bitop(s,i,i) sm_o_bitop(i,i,i,i) sm_t_bitop(i,i,i) sm_bkrect(i,i,i,i,i) sm_calc(i,i,s)
sm_chg_attr(i,i) sm_e_chg_attr(s,i,i) sm_i_chg_attr(s,i,i) sm_n_chg_attr(s,i) sm_o_chg_attr(i,i,i) sm_ckdigit(i,s,i,i,i)
sm_clear_array(i) sm_n_clear_array(s) sm_1clear_array(i) sm_n_1clear_array(s) sm_close_window() sm_close_screen()
sm_copyarray(i,i) sm_n_copyarray(s,s) sm_create_bundle(s) sm_dd_able(i) sm_delay_cursor(i) sm_deselect(s,i)
sm_disp_off() sm_dlength(i) sm_e_dlength(s,i) sm_i_dlength(s,i) sm_n_dlength(s) sm_o_dlength(i,i) sm_i_doccur(s,i,i)
sm_o_doccur(i,i,i) sm_jfilebox(s,s,s,s,i) sm_finquire(i,i) sm_e_finquire(s,i,i) sm_i_finquire(s,i,i)
sm_n_finquire(s,i) sm_o_finquire(i,i,i) sm_file_copy(s,s,s) sm_file_move(s,s,s) sm_file_remove(s) sm_file_exists(s)
sm_fio_a2f(s,s) sm_fio_close(i) sm_fio_editor(s) sm_fio_error() sm_fio_error_set(i) sm_fio_f2a(s,s) sm_fio_getc(i)
sm_fio_open(s,s) sm_fio_putc(i,i) sm_fio_puts(s,i) sm_fio_rewind(i) sm_e_fldno(s,i) sm_i_fldno(s,i) sm_n_fldno(s)
sm_o_fldno(i,i) sm_l_form(i,s) sm_r_form(s) sm_free_bundle(s) sm_fset(i,i,i) sm_e_fset(s,i,i,i) sm_i_fset(s,i,i,i)
sm_n_fset(s,i,i) sm_o_fset(i,i,i,i) sm_fval(i) sm_e_fval(s,i) sm_i_fval(s,i) sm_n_fval(s) sm_o_fval(i,i)
sm_get_bundle_item_count(s) sm_get_bundle_occur_count(s,i) sm_getcurno() sm_getkey() sm_gofield(i) sm_e_gofield(s,i)
sm_i_gofield(s,i) sm_n_gofield(s) sm_o_gofield(i,i) sm_gp_inquire(s,i) sm_n_gval(s) sm_ww_length(i) sm_n_ww_length(s)
sm_ww_write(i,s,i) sm_n_ww_write(s,s,i) sm_hlp_by_name(s) sm_home() sm_input(i) sm_inquire(i) sm_i_intval(s,i)
sm_n_intval(s) sm_i_ioccur(s,i,i) sm_o_ioccur(i,i,i) sm_is_bundle(s) sm_is_no(i) sm_e_is_no(s,i) sm_i_is_no(s,i)
sm_n_is_no(s) sm_o_is_no(i,i) sm_is_yes(i) sm_e_is_yes(s,i) sm_i_is_yes(s,i) sm_n_is_yes(s) sm_o_is_yes(i,i)
sm_isabort(i) sm_iset(i,i) sm_isselected(s,i) sm_issv(s) sm_load_screen(s) sm_unload_screen(s) sm_i_itofield(s,i,i)
sm_n_itofield(s,i) sm_jclose() sm_jform(s) sm_kplcall(s) sm_kplpublic(s) sm_n_kplpublic(s,s) sm_kplunload(s)
sm_jwindow(s) sm_key_integer(s) sm_keyfilter(i) sm_keyhit(i) sm_n_keyinit(s) sm_keyoption(i,i,i) sm_l_close(i)
sm_l_open(s) sm_l_open_write(s) sm_l_open_syslib(s) sm_launch(s) sm_h_ldb_fld_get(i,i,i) sm_n_ldb_fld_get(i,s,i)
sm_h_ldb_n_fld_get(i,i,s) sm_n_ldb_n_fld_get(i,s,s) sm_h_ldb_fld_store(i,i) sm_n_ldb_fld_store(s,i)
sm_h_ldb_n_fld_store(i,s) sm_n_ldb_n_fld_store(s,s) sm_n_ldb_fldno(s,s) sm_n_ldb_h_fldno(s,i) sm_ldb_get_active()
sm_ldb_get_inactive() sm_ldb_get_next_active(i) sm_ldb_get_next_inactive(i) sm_ldb_handle(s) sm_ldb_is_loaded(s)
sm_ldb_load(s) sm_ldb_next_handle(i) sm_ldb_pop() sm_ldb_push() sm_ldb_putfield(i,s,s) sm_i_ldb_putfield(s,i,s,s)
sm_n_ldb_putfield(s,s,s) sm_o_ldb_putfield(i,i,s,s) sm_ldb_h_putfield(i,i,s) sm_i_ldb_h_putfield(s,i,i,s)
sm_n_ldb_h_putfield(s,i,s) sm_o_ldb_h_putfield(i,i,i,s) sm_ldb_state_get(s,i) sm_ldb_h_state_get(i,i)
sm_ldb_state_set(s,i,i) sm_ldb_h_state_set(i,i,i) sm_ldb_unload(s) sm_ldb_h_unload(i) sm_length(i) sm_n_length(s)
sm_list_objects_start(i) sm_list_objects_next(i) sm_list_objects_count(i) sm_lstore() sm_max_occur(i) sm_n_max_occur(s)
sm_message_box(s,s,i,s) sm_mnitem_change_i_any(s,s,i,i,i) sm_mnitem_change_i_app(s,s,i,i,i)
sm_mnitem_change_i_field(s,s,i,i,i) sm_mnitem_change_i_screen(s,s,i,i,i) sm_mnitem_change_s_any(s,s,i,i,s)
sm_mnitem_change_s_app(s,s,i,i,s) sm_mnitem_change_s_field(s,s,i,i,s) sm_mnitem_change_s_screen(s,s,i,i,s)
sm_n_mnitem_change_i_any(s,s,s,i,i) sm_n_mnitem_change_i_app(s,s,s,i,i) sm_n_mnitem_change_i_field(s,s,s,i,i)
sm_n_mnitem_change_i_screen(s,s,s,i,i) sm_n_mnitem_change_s_any(s,s,s,i,s) sm_n_mnitem_change_s_app(s,s,s,i,s)
sm_n_mnitem_change_s_field(s,s,s,i,s) sm_n_mnitem_change_s_screen(s,s,s,i,s) sm_msg_set(i,s) sm_msg_hastype(i)
sm_n_msg_read(s,i,i,s) sm_d_msg_read(s,i,i) sm_msg_del(i) sm_msgread(s,i,i,s) sm_mwindow(s,i,i) sm_next_sync(i)
sm_null(i) sm_e_null(s,i) sm_i_null(s,i) sm_n_null(s) sm_o_null(i,i) sm_num_occurs(i) sm_n_num_occurs(s)
sm_obj_sort(i,i) sm_obj_sort_auto(i) sm_occur_no() sm_off_gofield(i,i) sm_e_off_gofield(s,i,i) sm_i_off_gofield(s,i,i)
sm_n_off_gofield(s,i) sm_o_off_gofield(i,i,i) sm_option(i,i) sm_optmnu_id() sm_oshift(i,i) sm_n_oshift(s,i)
sm_protect(i) sm_e_protect(s,i) sm_n_protect(s) sm_1protect(i,i) sm_e_1protect(s,i,i) sm_n_1protect(s,i)
sm_aprotect(i,i) sm_n_aprotect(s,i) sm_putfield(i,s) sm_e_putfield(s,i,s) sm_i_putfield(s,i,s) sm_n_putfield(s,s)
sm_o_putfield(i,i,s) sm_query_msg(s) sm_receive(s) sm_resize(i,i) sm_rscroll(i,i) sm_n_rscroll(s,i) sm_s_val()
sm_save_screen(i,s) sm_l_save_screen(i,i,s) sm_sb_delete(i) sm_sb_format(i,s) sm_sb_insert(i,i,i) sm_sb_settext(i,s)
sm_sc_max(i,i) sm_n_sc_max(s,i) sm_select(s,i) sm_send(s) sm_sh_off() sm_shell(s,i) sm_size_of_array(i)
sm_n_size_of_array(s) sm_t_scroll(i) sm_t_shift(i) sm_trace(s) sm_ungetkey(i) sm_unprotect(i) sm_e_unprotect(s,i)
sm_n_unprotect(s) sm_1unprotect(i,i) sm_e_1unprotect(s,i,i) sm_n_1unprotect(s,i) sm_aunprotect(i,i) sm_n_aunprotect(s,i)
sm_validate(i) sm_n_validate(s) sm_wcount() sm_wdeselect() sm_l_window(i,s,i,i) sm_r_window(s,i,i) sm_winsize()
sm_wrotate(i) sm_wselect(i) sm_n_wselect(s) sm_xml_export_file(s) sm_n_xml_export_file(s,s) sm_obj_xml_export_file(s,i)
sm_xml_import(s) sm_n_xml_import(s,s) sm_obj_xml_import(i,s) sm_xml_import_file(s) sm_n_xml_import_file(s,s)
sm_obj_xml_import_file(i,s) sm_isalnum(i) sm_isalpha(i) sm_iscntrl(i) sm_islower(i) sm_ispunct(i) sm_isupper(i)
sm_tolower(i) sm_toupper(i) sm_slib_error() sm_slib_install(s,i,i) sm_slib_load(s) sm_mouse_divisors(i,i)
sm_ms_inquire(i) sm_putjctrl(i,s,i) sm_prop_name_to_id(s) sm_prop_error() sm_prop_get_int(i,i) sm_prop_get_x_int(i,i,i)
sm_prop_get_m_int(i,i,i) sm_prop_set_int(i,i,i) sm_prop_set_str(i,i,s) sm_prop_set_x_int(i,i,i,i)
sm_prop_set_x_str(i,i,i,s) sm_prop_set_m_int(i,i,i,i) sm_prop_set_m_str(i,i,i,s) sm_obj_delete_id(i) sm_obj_delete(s)
sm_obj_copy_id(i,i) sm_obj_copy(s,s) sm_prop_id(s) sm_prop_id_app() sm_prop_id_screen(s,i) sm_prop_id_screen_num(i)
sm_prop_id_widget(i,s) sm_prop_id_widget_num(i,i) sm_prop_id_element(i,s) sm_prop_id_element_num(i,i)
)x";

constexpr const char* with_text_result = R"x(
sm_menu_get_str(i,s,s,i) sm_mnitem_get_str(i,s,s,i,i) sm_n_mnitem_get_str(i,s,s,s,i) sm_inst_script(i) sm_fi_path(s)
sm_fio_gets(i,i) sm_tmpnam() sm_i_fptr(s,i) sm_n_fptr(s) sm_get_bundle_data(s,i,i) sm_get_next_bundle_name(s)
sm_getenv(s) sm_skplcall(s) sm_keylabel(i) sm_ldb_name(i) sm_msg_get(i) sm_msgfind(i) sm_name(i) sm_pinquire(i)
sm_pset(i,s) sm_sb_gettext(i) sm_sdtime(s) sm_soption(i,s) sm_strip_amt_ptr(i,s) sm_e_strip_amt_ptr(s,i,s)
sm_i_strip_amt_ptr(s,i,s) sm_n_strip_amt_ptr(s,s) sm_o_strip_amt_ptr(i,i,s) sm_xml_export() sm_n_xml_export(s)
sm_obj_xml_export(i) sm_mus_form() sm_getjctrl(i,i) sm_prop_get_str(i,i) sm_prop_get_x_str(i,i,i)
sm_prop_get_m_str(i,i,i)
)x";

constexpr const char* with_double_result = R"x(
sm_i_dblval(s,i) sm_n_dblval(s) sm_dkplcall(s) sm_prop_get_dbl(i,i) sm_prop_get_x_dbl(i,i,i) sm_prop_get_m_dbl(i,i,i)
)x";

constexpr const char* with_no_result = R"x(
sm_backtab() sm_bel() sm_c_off() sm_c_on() sm_c_vis(i) sm_cancel(i) sm_cl_all_mdts() sm_cl_unprot() sm_d_msg_line(s,i)
sm_flush() sm_set_help() sm_last() sm_list_objects_end(i) sm_m_flush() sm_msg(i,i,s) sm_nl() sm_rescreen() sm_sb_pop()
sm_sb_push() sm_setbkstat(s,i) sm_setsibling() sm_setstatus(i) sm_shrink_to_fit() sm_sibling(i) sm_tab()
sm_viewport(i,i,i,i,i,i)
)x";

void expect_installed(const char* prototypes, Flags<FunctionFlag> flags) {
    std::istringstream list(prototypes);
    for (std::string prototype; list >> prototype;) {
        const HookFunction found = kpl_find_installed(HookKind::prototyped, prototype);
        const bool fits =
            found.function && found.flags == flags && found.argument_mask == kpl_compile_prototype(prototype);
        if (!fits) ADD_FAILURE() << prototype << (found.function ? " differs" : " is missing");
    }
}

TEST_F(SessionTest, LibraryFunctionsAreInstalledWithTheirPrototypes) {
    expect_installed(with_integer_result, prototyped_flags<int>());
    expect_installed(with_text_result, prototyped_flags<char*>());
    expect_installed(with_double_result, prototyped_flags<double>());
    expect_installed(with_no_result, prototyped_flags<void>());
}

}  // namespace
}  // namespace kov::test

// The values behind sm_inquire, sm_iset, sm_pinquire and sm_pset that no other area keeps.
#pragma once

namespace kov {

// I_INXFORM: not 0 while the screen editor's test mode runs.
extern int editor_test_mode;

// Takes the integer options from the setup variables of the same names. The name of one with a bad value, else null.
const char* fld_read_setup_options();

}  // namespace kov

#include "dm/data/install.h"

#include <kov/dm_data.h>

#include "kpl/functions/rows.h"

namespace kov {

void dm_install_data_functions() {
    install_kpl_functions({
        KPL_FUNCTION(dm_blob_set_mlt, "(s,s)"),
        KPL_FUNCTION(dm_convert_empty, "(i)"),
        KPL_FUNCTION(dm_set_max_fetches, "(i)"),
        KPL_FUNCTION(dm_set_max_rows_per_fetch, "(i)"),
    });
}

}  // namespace kov

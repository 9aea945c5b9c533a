// The transaction-monitor interface. No monitor is attached: the calls that would reach one fail, and the status
// functions answer from the application's transaction-monitor properties.
#include <kov/properties.h>
#include <kov/tm.h>

#include "objects/ids.h"
#include "objects/properties.h"
#include "runtime/boundary.h"
#include "runtime/memory.h"

namespace kov {
namespace {

int application_int(int property) { return prop_fetch_int({application_id, property}); }

const char* application_text(int property) {
    return scratch_text(prop_fetch_str({application_id, property}).value_or(""));
}

}  // namespace

int tp_monitor_text(const char* text) {
    (void)text;
    return 0;
}

}  // namespace kov

using namespace kov;

int sm_tp_exec(const char* text) try {
    (void)text;
    return -2;
}
KOV_BOUNDARY(-1)

int sm_xa_begin() try { return -1; }
KOV_BOUNDARY(-1)
int sm_xa_commit() try { return -1; }
KOV_BOUNDARY(-1)
int sm_xa_rollback() try { return -1; }
KOV_BOUNDARY(-1)

int sm_xa_set_timeout(int seconds) try {
    (void)seconds;
    return -1;
}
KOV_BOUNDARY(-1)

int sm_xa_commit_return(int mode) try { return prop_store({application_id, PR_TP_COMMIT_RETURN}, mode); }
KOV_BOUNDARY(-1)

const char* sm_xa_err_msg() try { return application_text(PR_TP_EXC_MSG); }
KOV_BOUNDARY({})
const char* sm_xa_mon_err_msg() try { return application_text(PR_TP_MON_EXC_MSG); }
KOV_BOUNDARY({})
int sm_xa_in_tran() try { return application_int(PR_TP_TRAN_LEVEL); }
KOV_BOUNDARY(-1)
int sm_xa_status() try { return application_int(PR_TP_TRAN_STATUS); }
KOV_BOUNDARY(-1)

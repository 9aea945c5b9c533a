// Validation lookups: a member widget with a validation link checks its key against the lookup table view when the
// user leaves it, fills the looked-up fields, and then selects the lookup table view's rows for that occurrence.
#include <kov/cursor.h>
#include <kov/dialogs.h>
#include <kov/fields.h>
#include <kov/messages.h>
#include <kov/tm.h>
#include <kov/tm_generation.h>

#include "fields/reference.h"
#include "objects/field.h"
#include "objects/groups.h"
#include "runtime/boundary.h"
#include "runtime/format.h"
#include "runtime/scope_guard.h"
#include "runtime/text.h"
#include "tm/properties.h"
#include "tm/state.h"
#include "tm/tree.h"

namespace kov {
namespace {

constexpr int validated_flag = VALIDED;

// Makes a table view current with the parent occurrence given, and puts both back afterwards.
class LookupPosition {
public:
    LookupPosition() : table_view_(text_item(TM_TV_NAME)), parent_occurrence_(sm_tm_inquire(TM_PARENT_OCC)) {}
    ~LookupPosition() {
        sm_tm_curinfo_store(TM_TV_NAME, table_view_.c_str(), 0);
        sm_tm_curinfo_store(TM_PARENT_OCC, nullptr, parent_occurrence_);
    }
    LookupPosition(const LookupPosition&) = delete;
    LookupPosition& operator=(const LookupPosition&) = delete;

    static std::string text_item(int id) {
        std::array<char, 256> buffer{};
        return sm_tm_pcopy(id, buffer.data(), static_cast<int>(buffer.size()) - 1) == 0 ? buffer.data() : "";
    }

    // Runs the command with the child current at the occurrence; the child's own parent occurrence is kept.
    // For the command the child hangs through the validation link under the table view of the field; afterwards it
    // hangs where it did before.
    static int run(const std::string& child, field_rec* link, const std::string& parent, int occurrence,
                   const std::string& command) {
        tm_table_view_rec* const owner = get_tv(parent);
        sm_tm_curinfo_store(TM_TV_NAME_CREATE, child.c_str(), 0);
        tm_table_view_rec* const record = tv_current_record();
        const bool rehung = record && owner && record != owner;
        const Hanging before = rehung ? Hanging{record->link, record->parent, record->server_link} : Hanging{};
        if (rehung) {
            record->parent = owner;
            sm_tm_set_cur_link(link);
        }
        const int own = sm_tm_inquire(TM_PARENT_OCC);
        sm_tm_curinfo_store(TM_PARENT_OCC, nullptr, occurrence);
        const int result = sm_tm_command(command.c_str());
        sm_tm_curinfo_store(TM_TV_NAME_CREATE, child.c_str(), 0);
        sm_tm_curinfo_store(TM_PARENT_OCC, nullptr, own);
        // The command may have ended the transaction, and the record with it.
        if (tm_table_view_rec* const again = tv_current_record(); rehung && again == record) {
            record->link = before.link;
            record->parent = before.parent;
            record->server_link = before.server_link;
        }
        return result;
    }

private:
    struct Hanging {
        field_rec* link = nullptr;
        tm_table_view_rec* parent = nullptr;
        std::int32_t server_link = 0;
    };

    std::string table_view_;
    int parent_occurrence_;
};

}  // namespace
}  // namespace kov

using namespace kov;

int sm_fkeyval(int field, char*, int occurrence, int flags) try {
    tm_context_rec* const transaction = tm_current();
    // A lookup cannot run inside a command, such as the SELECT that fetches the field's value.
    if (!transaction || tm_command.in_progress || current_mode() == TM_VIEW_MODE) return 0;
    if ((flags & validated_flag) || sm_o_bitop(field, occurrence, BIT_TST, N_VALIDED) == 1) return 0;
    const std::optional<std::string> link_name = tm_field_prop_text(field, DM_VALIDATIONLINK);
    if (!link_name || link_name->empty()) return 0;
    field_rec* const link = link_find(*link_name);
    const std::optional<std::string> child = link ? link_prop_text(*link, DM_CHTABLE) : std::nullopt;
    if (!child || child->empty()) return 0;
    const std::optional<reference_rec> member = ref_resolve(field);
    if (!member || !member->field || !member->field->table_view) return 0;
    const std::string parent(member->field->table_view->object_name());

    const LookupPosition position;
    const int looked_up = LookupPosition::run(*child, link, parent, occurrence, "validate_link");
    if (looked_up == DM_TM_ERR_INCOMPLETE_KEY) return 1;
    if (looked_up != 0) {
        sm_o_gofield(field, occurrence);
        sm_qui_msg(sm_msg_get(SM_TABLOOK));
        return -1;
    }
    const ScopedValue running(tm_validation_select_running, true);
    const int selected =
        LookupPosition::run(*child, link, parent, occurrence, format_text("%s %s %s", "select", *child, "validate_tv"));
    return selected == 0 ? 0 : -1;
}
KOV_BOUNDARY(-1)

#include "fuzz/block_file.h"
#include "fuzz/kpl_sandbox.h"
#include "kpl/language/stored_forms.h"
#include "kpl/modules/loader.h"
#include "kpl/run/procedure_call.h"

// The input is taken both for the blocks of a member and for an item list.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kov;
    const auto scratch = test::KplSandbox::begin_input();
    if (std::optional<StoredModule> stored = kpl_read_module_member(*test::block_file(FileKind::kpl, data, size))) {
        run_entry_code(std::make_shared<kpl_module_rec>("member", std::move(stored->procedures), stored->source_form),
                       {});
    }

    ItemList items;
    if (!scr_item_list_set(items, {reinterpret_cast<const char*>(data), size})) return 0;
    if (const LoadResult loaded = kpl_load_items("items", items); loaded.module) run_entry_code(loaded.module, {});
    return 0;
}

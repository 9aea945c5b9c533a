// The natives, a Java button handler and Java objects, each beside the same work done without Java.
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

#include <kov/fields.h>
#include <kov/object_interface.h>
#include <kov/properties.h>

#include "bench_session.h"
#include "com/interface.h"
#include "com/providers.h"
#include "fields/object_functions.h"
#include "fields/reference.h"
#include "java/bridge.h"
#include "java/install.h"
#include "java/vm.h"
#include "objects/field.h"
#include "objects/java_hook.h"
#include "objects/names.h"
#include "runtime/os.h"
#include "runtime/setup/setup.h"
#include "support/screens.h"

namespace kov::test {
namespace {

constexpr const char* screen_source = R"(
[[field]]
name = "value"
line = 0
column = 0
length = 10

[[field]]
name = "button"
type = "push_button"
line = 1
column = 0
text = "Go"
java_tag = "kovbench.Loops"
entry_function = "kpl_entry"
kpl = '''
proc kpl_entry
    value = "x"
'''
)";

// The VM is started once for the whole run; a case runs on the bridge's form, opened again when a case of another
// file left a screen of its own on top.
struct Bridge {
    Bridge() {
        bench_session();
        set_string_option(SO_JAVALIBRARY, KOV_BENCH_LIBJVM);
        os::set_environment("CLASSPATH", KOV_BENCH_ARCHIVE);
        com_install();
        java_install();
        open_form(screen_source);
        if (java_bridge_start() != 0) throw std::runtime_error("the Java bridge did not start");
        env = java_bridge().env;
        loops = static_cast<jclass>(env->NewGlobalRef(env->FindClass("kovbench/Loops")));
    }
    JNIEnv* env = nullptr;
    jclass loops = nullptr;
};

Bridge& bridge() {
    static Bridge running;
    if (!current_screen || !fld_find_record_by_name(*current_screen, "button")) open_form(screen_source);
    obj_set_current_provider(java_provider);
    return running;
}

// A loop of a million calls runs once a round and the best round counts, so that a burst of the machine's load
// during one round does not decide the ratio.
constexpr int rounds = 3;

void natives_from_java(benchmark::State& state) {
    Bridge& b = bridge();
    const jmethodID loop = b.env->GetStaticMethodID(b.loops, "putAndRead", "(I)I");
    for (auto _ : state) benchmark::DoNotOptimize(b.env->CallStaticIntMethod(b.loops, loop, state.range(0)));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(natives_from_java)
    ->Name("putfield_and_fptr/ours")
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(rounds);
BENCHMARK(natives_from_java)
    ->Name("putfield_and_fptr/100000")
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(rounds);

void natives_from_cpp(benchmark::State& state) {
    bridge();
    for (auto _ : state) {
        std::size_t length = 0;
        for (int i = 0; i < state.range(0); ++i) {
            sm_n_putfield("value", "x");
            length += std::string_view(sm_n_fptr("value")).size();
        }
        benchmark::DoNotOptimize(length);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(natives_from_cpp)
    ->Name("putfield_and_fptr/peer")
    ->Arg(1'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(rounds);

void button_entries(benchmark::State& state, bool java) {
    bridge();
    element_rec& button = field_named("button").first();
    const reference_rec reference = ref_from_element(button);
    for (auto _ : state) {
        for (int i = 0; i < state.range(0); ++i) {
            if (java) {
                java_hook_slot(static_cast<int>(JavaEvent::field_entry), &button, 0);
            } else {
                val_run_field_function(reference, ItemCode::entry_function, 0);
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK_CAPTURE(button_entries, java, true)->Name("button_entry/ours")->Arg(100'000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(button_entries, kpl, false)->Name("button_entry/peer")->Arg(100'000)->Unit(benchmark::kMillisecond);

void object_calls(benchmark::State& state) {
    bridge();
    for (auto _ : state) {
        const int list = sm_obj_create("\"java.util.ArrayList\"");
        const std::string call = std::to_string(list) + ", \"add\", \"x\"";
        for (int i = 0; i < state.range(0); ++i) benchmark::DoNotOptimize(sm_obj_call(call.c_str()));
        sm_obj_delete_id(list);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(object_calls)->Name("arraylist_add/ours")->Arg(10'000)->Unit(benchmark::kMillisecond);
BENCHMARK(object_calls)->Name("arraylist_add/100000")->Arg(100'000)->Unit(benchmark::kMillisecond);

void reflected_calls(benchmark::State& state) {
    Bridge& b = bridge();
    const jmethodID loop = b.env->GetStaticMethodID(b.loops, "reflectedAdds", "(I)I");
    for (auto _ : state) benchmark::DoNotOptimize(b.env->CallStaticIntMethod(b.loops, loop, state.range(0)));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(reflected_calls)->Name("arraylist_add/peer")->Arg(10'000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kov::test

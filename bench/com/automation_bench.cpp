// Calls of Scripting.Dictionary (Add, Item and Count) through the run-time's call texts, beside the same calls made
// directly with GetIDsOfNames and Invoke.
#include <benchmark/benchmark.h>
#include <ole2.h>

#include <cstdlib>
#include <string>
#include <vector>

#include <kov/com.h>

#include "com/interface.h"
#include "objects/com_hook.h"
#include "support/session.h"
#include "work_time.h"

namespace kov::test {
namespace {

struct Engine {
    Engine() {
        com_install();
        started = OleInitialize(nullptr);
        if (com_startup_hook) com_startup_hook(started);
    }
    ~Engine() {
        if (com_request_hook) {
            com_request_rec request;
            com_request_hook(ComRequest::shut_down, request);
        }
        OleUninitialize();
    }
    Session session;
    HRESULT started;
};

Engine& engine() {
    static Engine running;
    return running;
}

void dictionary_calls(benchmark::State& state) {
    engine();
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        const int dictionary = sm_com_obj_create("Scripting.Dictionary");
        const std::string prefix = std::to_string(dictionary) + ", \"Add\", \"k";
        sm_com_call((prefix + "\", 0").c_str());
        for (int i = 0; i < count; ++i) {
            sm_com_call((prefix + std::to_string(i) + "\", " + std::to_string(i)).c_str());
            benchmark::DoNotOptimize(sm_com_get_property(dictionary, "Item(\"k\")"));
            benchmark::DoNotOptimize(sm_com_get_property(dictionary, "Count"));
        }
        sm_com_delete_id(dictionary);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

DISPID id_of(IDispatch& dispatch, const wchar_t* name) {
    DISPID id = DISPID_UNKNOWN;
    LPOLESTR names[] = {const_cast<LPOLESTR>(name)};
    dispatch.GetIDsOfNames(IID_NULL, names, 1, 0x400, &id);
    return id;
}

// The key "k" that each round reads.
void add_first_key(IDispatch& dispatch) {
    VARIANT arguments[2];
    arguments[1].vt = VT_BSTR;
    arguments[1].bstrVal = SysAllocString(L"k");
    arguments[0].vt = VT_I4;
    arguments[0].lVal = 0;
    DISPPARAMS params = {arguments, nullptr, 2, 0};
    dispatch.Invoke(id_of(dispatch, L"Add"), IID_NULL, 0x400, DISPATCH_METHOD, &params, nullptr, nullptr, nullptr);
    VariantClear(&arguments[1]);
}

void dictionary_calls_direct(benchmark::State& state) {
    engine();
    const int count = static_cast<int>(state.range(0));
    CLSID clsid;
    CLSIDFromProgID(L"Scripting.Dictionary", &clsid);
    for (auto _ : state) {
        IDispatch* dispatch = nullptr;
        CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(&dispatch));
        add_first_key(*dispatch);
        for (int i = 0; i < count; ++i) {
            VARIANT arguments[2];
            arguments[1].vt = VT_BSTR;
            arguments[1].bstrVal = SysAllocString((L"k" + std::to_wstring(i)).c_str());
            arguments[0].vt = VT_I4;
            arguments[0].lVal = i;
            DISPPARAMS params = {arguments, nullptr, 2, 0};
            dispatch->Invoke(id_of(*dispatch, L"Add"), IID_NULL, 0x400, DISPATCH_METHOD, &params, nullptr, nullptr,
                             nullptr);
            VariantClear(&arguments[1]);
            VARIANT key;
            key.vt = VT_BSTR;
            key.bstrVal = SysAllocString(L"k");
            DISPPARAMS one = {&key, nullptr, 1, 0};
            VARIANT item;
            VariantInit(&item);
            dispatch->Invoke(id_of(*dispatch, L"Item"), IID_NULL, 0x400, DISPATCH_PROPERTYGET, &one, &item, nullptr,
                             nullptr);
            VariantClear(&key);
            VariantClear(&item);
            VARIANT result;
            VariantInit(&result);
            DISPPARAMS none = {nullptr, nullptr, 0, 0};
            dispatch->Invoke(id_of(*dispatch, L"Count"), IID_NULL, 0x400, DISPATCH_PROPERTYGET, &none, &result, nullptr,
                             nullptr);
            benchmark::DoNotOptimize(result.lVal);
        }
        dispatch->Release();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void call_with_key(IDispatch& dispatch, DISPID member, WORD kind, const std::wstring& key, const VARIANT* value) {
    VARIANT arguments[2];
    arguments[1].vt = VT_BSTR;
    arguments[1].bstrVal = SysAllocString(key.c_str());
    if (value) arguments[0] = *value;
    DISPPARAMS params = {value ? arguments : arguments + 1, nullptr, value ? 2u : 1u, 0};
    VARIANT result;
    VariantInit(&result);
    dispatch.Invoke(member, IID_NULL, 0x400, kind, &params, &result, nullptr, nullptr);
    VariantClear(&result);
    VariantClear(&arguments[1]);
}

// A dictionary with the key "k" and `count` further keys.
IDispatch* filled_dictionary(int count) {
    CLSID clsid;
    CLSIDFromProgID(L"Scripting.Dictionary", &clsid);
    IDispatch* dispatch = nullptr;
    CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, reinterpret_cast<void**>(&dispatch));
    add_first_key(*dispatch);
    const DISPID add = id_of(*dispatch, L"Add");
    VARIANT value;
    value.vt = VT_I4;
    for (int i = 0; i < count; ++i) {
        value.lVal = i;
        call_with_key(*dispatch, add, DISPATCH_METHOD, L"k" + std::to_wstring(i), &value);
    }
    return dispatch;
}

// The dictionary alone, at the size given: a thousand reads of the key "k", and a thousand keys added (and taken out
// again outside the time). A table whose calls cost the same at any size counts no more than its calls.
constexpr int calls_per_round = 1000;

void dictionary_item_direct(benchmark::State& state) {
    engine();
    IDispatch* const dispatch = filled_dictionary(static_cast<int>(state.range(0)));
    const DISPID item = id_of(*dispatch, L"Item");
    for (auto _ : state) {
        for (int i = 0; i < calls_per_round; ++i) call_with_key(*dispatch, item, DISPATCH_PROPERTYGET, L"k", nullptr);
    }
    dispatch->Release();
    state.SetItemsProcessed(state.iterations() * calls_per_round);
}

void dictionary_add_direct(benchmark::State& state) {
    engine();
    IDispatch* const dispatch = filled_dictionary(static_cast<int>(state.range(0)));
    const DISPID add = id_of(*dispatch, L"Add"), remove = id_of(*dispatch, L"Remove");
    std::vector<std::wstring> keys;
    for (int i = 0; i < calls_per_round; ++i) keys.push_back(L"new" + std::to_wstring(i));
    VARIANT value;
    value.vt = VT_I4;
    value.lVal = 1;
    for (auto _ : state) {
        bench::time_work(state, [&] {
            for (const std::wstring& key : keys) call_with_key(*dispatch, add, DISPATCH_METHOD, key, &value);
        });
        for (const std::wstring& key : keys) call_with_key(*dispatch, remove, DISPATCH_METHOD, key, nullptr);
    }
    dispatch->Release();
    state.SetItemsProcessed(state.iterations() * calls_per_round);
}

// Objects made one by one and released all at once.
void release_all_objects(benchmark::State& state) {
    engine();
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) benchmark::DoNotOptimize(sm_com_obj_create("Scripting.Dictionary"));
        com_request_rec request;
        com_request_hook(ComRequest::release_all, request);
    }
    state.SetItemsProcessed(state.iterations() * count);
}

// Interfaces that one owner returns: each read of an item gives its interface id, which is then deleted.
void returned_interfaces(benchmark::State& state) {
    engine();
    const int count = static_cast<int>(state.range(0));
    const int outer = sm_com_obj_create("Scripting.Dictionary");
    for (int i = 0; i < count; ++i) {
        const int inner = sm_com_obj_create("Scripting.Dictionary");
        sm_com_call((std::to_string(outer) + ", \"Add\", \"k" + std::to_string(i) + "\", \"@obj(" +
                     std::to_string(inner) + ")\"")
                        .c_str());
        sm_com_delete_id(inner);
    }
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) names.push_back("Item(\"k" + std::to_string(i) + "\")");
    std::vector<int> ids(static_cast<std::size_t>(count));
    for (auto _ : state) {
        bench::time_work(state, [&] {
            for (int i = 0; i < count; ++i) {
                const char* id = sm_com_get_property(outer, names[static_cast<std::size_t>(i)].c_str());
                ids[static_cast<std::size_t>(i)] = id ? std::atoi(id) : 0;
            }
        });
        for (const int id : ids) sm_com_delete_id(id);
    }
    sm_com_delete_id(outer);
    state.SetItemsProcessed(state.iterations() * count);
}

BENCHMARK(dictionary_calls)->Name("dictionary_add_item_count/ours")->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(dictionary_calls_direct)->Name("dictionary_add_item_count/peer")->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(dictionary_calls)
    ->Name("dictionary_add_item_count")
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
// The dictionary itself grows slower than linearly under Wine; its direct calls show how much.
BENCHMARK(dictionary_calls_direct)
    ->Name("dictionary_add_item_count_direct")
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(dictionary_item_direct)
    ->Name("dictionary_item_direct")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond);
const benchmark::internal::Benchmark* const added_direct =
    bench::timed_at_sizes("dictionary_add_direct", dictionary_add_direct, {1000, 10000, 100000});
BENCHMARK(release_all_objects)->Name("release_all_objects")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
const benchmark::internal::Benchmark* const interfaces_returned =
    bench::timed_at_sizes("returned_interfaces", returned_interfaces, {1000, 10000});

}  // namespace
}  // namespace kov::test

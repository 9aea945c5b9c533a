// Long address lists and large texts through both transports, against recording stand-ins of the messaging library
// and of CDO: ten times the addresses or the text should cost at most ten times as much.
#include <windows.h>

#include <benchmark/benchmark.h>
#include <mapi.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <kov/mail.h>
#include <kov/properties.h>

#include "com/mail/mail_object.h"
#include "com/mail/mail_transports.h"
#include "objects/properties.h"
#include "screen/dialogue/screen_manager.h"
#include "support/session.h"
#include "work_time.h"

namespace kov::test {
namespace {

void set_value(HKEY root, const std::string& key, const char* name, const char* value) {
    HKEY handle = nullptr;
    if (RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExA(handle, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                   static_cast<DWORD>(std::strlen(value) + 1));
    RegCloseKey(handle);
}

// The stand-ins take the place of the system's: the messaging library by its load order, CDO by its class ids.
void prefer_stand_ins() {
    set_value(HKEY_CURRENT_USER, "Software\\Wine\\DllOverrides", "mapi32", "native,builtin");
    for (const char* id : {"{CD000001-8B95-11D1-82DB-00C04FB1625D}", "{CD000002-8B95-11D1-82DB-00C04FB1625D}"}) {
        const std::string key = std::string("Software\\Classes\\CLSID\\") + id + "\\InprocServer32";
        set_value(HKEY_LOCAL_MACHINE, key, nullptr, KOV_CDO_STANDIN);
        set_value(HKEY_LOCAL_MACHINE, key, "ThreadingModel", "Apartment");
    }
}

std::string addresses(int first, int count) {
    std::string list;
    for (int i = first; i < first + count; ++i) {
        list += (i > first ? ", " : "") + std::string("person") + std::to_string(i) + "@example.com";
    }
    return list;
}

// One text holds at most 256 addresses; each further set at the next value appends its own.
void set_recipients(int count) {
    constexpr int per_text = 250;
    for (int first = 0, index = 1; first < count; first += per_text) {
        const int items = prop_num_items({PR_MAIL_SYSTEM, PR_MAIL_TO});
        index = items + 1;
        prop_store({PR_MAIL_SYSTEM, PR_MAIL_TO, 0, index},
                   PropValue(addresses(first, std::min(per_text, count - first))));
    }
}

void send(benchmark::State& state, int flags, int recipients, std::size_t text_size) {
    static const bool registered = (rt_add_area_lifecycle(mail_startup, mail_shutdown), true);
    benchmark::DoNotOptimize(registered);
    prefer_stand_ins();
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    mail_mapi_library = KOV_MAPI_STANDIN;
    const HMODULE mapi = LoadLibraryA(KOV_MAPI_STANDIN), cdo = LoadLibraryA(KOV_CDO_STANDIN);
    const auto reset_mapi = reinterpret_cast<void (*)()>(reinterpret_cast<void*>(GetProcAddress(mapi, "StandInReset")));
    const auto reset_cdo = reinterpret_cast<void (*)()>(reinterpret_cast<void*>(GetProcAddress(cdo, "StandInReset")));
    {
        const Session session;
        prop_store({PR_MAIL_SYSTEM, PR_MAIL_FLAGS}, PropValue(flags));
        prop_store({PR_MAIL_SYSTEM, PR_MAIL_SERVER}, PropValue("smtp.example.com"));
        prop_store({PR_MAIL_SYSTEM, PR_MAIL_FROM}, PropValue("office@example.com"));
        set_recipients(recipients);
        if (prop_num_items({PR_MAIL_SYSTEM, PR_MAIL_TO}) != recipients) state.SkipWithError("the list is short");
        const std::string text(text_size, 'x');
        for (auto _ : state) {
            reset_mapi();
            reset_cdo();
            // Each message takes the system's recipients.
            const int mail = sm_mail_new("");
            prop_store({mail, PR_MAIL_TEXT}, PropValue(text));
            if (sm_mail_send(mail) != 0) {
                state.SkipWithError(prop_fetch_str({PR_MAIL_SYSTEM, PR_MAIL_MAPI_WHERE_FAILED}).value_or("?").c_str());
                break;
            }
        }
    }
    FreeLibrary(cdo);
    FreeLibrary(mapi);
    CoUninitialize();
}

// The stand-in messaging library alone, given the calls that a send above makes of it: a name lookup for the sender
// and for each recipient, then the message. Its record of each call is part of the cases above.
void stand_in_alone(benchmark::State& state, int recipients, std::size_t text_size) {
    // The load order first: without it the system's own library takes the stand-in's place where no send ran before.
    prefer_stand_ins();
    const HMODULE mapi = LoadLibraryA(KOV_MAPI_STANDIN);
    const auto entry = [&](const char* name) { return reinterpret_cast<void*>(GetProcAddress(mapi, name)); };
    const auto reset = reinterpret_cast<void (*)()>(entry("StandInReset"));
    const auto resolve_name = reinterpret_cast<LPMAPIRESOLVENAME>(entry("MAPIResolveName"));
    const auto send_mail = reinterpret_cast<LPMAPISENDMAIL>(entry("MAPISendMail"));
    if (!reset || !resolve_name || !send_mail) {
        state.SkipWithError("the stand-in messaging library did not load");
        if (mapi) FreeLibrary(mapi);
        return;
    }
    std::string from = "office@example.com", text(text_size, 'x');
    std::vector<std::string> names;
    for (int i = 0; i < recipients; ++i) names.push_back(addresses(i, 1));
    MapiRecipDesc originator{.ulRecipClass = MAPI_ORIG, .lpszAddress = from.data()};
    std::vector<MapiRecipDesc> entries(names.size(), MapiRecipDesc{.ulRecipClass = MAPI_TO});
    for (std::size_t i = 0; i < names.size(); ++i) entries[i].lpszAddress = names[i].data();
    MapiMessage message{.lpszNoteText = text.empty() ? nullptr : text.data(),
                        .lpOriginator = &originator,
                        .nRecipCount = static_cast<ULONG>(entries.size()),
                        .lpRecips = entries.data()};
    for (auto _ : state) {
        reset();
        lpMapiRecipDesc found = nullptr;
        resolve_name(1, 0, from.data(), 0, 0, &found);
        for (std::string& name : names) resolve_name(1, 0, name.data(), 0, 0, &found);
        benchmark::DoNotOptimize(send_mail(1, 0, &message, 0, 0));
    }
    FreeLibrary(mapi);
}

// One more recipient set at the next occurrence of the system's list, and taken out again outside the time.
void add_recipient(benchmark::State& state) {
    static const bool registered = (rt_add_area_lifecycle(mail_startup, mail_shutdown), true);
    benchmark::DoNotOptimize(registered);
    const Session session;
    set_recipients(static_cast<int>(state.range(0)));
    const int next = prop_num_items({PR_MAIL_SYSTEM, PR_MAIL_TO}) + 1;
    for (auto _ : state) {
        bench::time_work(state, [next] {
            prop_store({PR_MAIL_SYSTEM, PR_MAIL_TO, 0, next}, PropValue("late@example.com"));
        });
        prop_store({PR_MAIL_SYSTEM, PR_MAIL_TO, 0, next}, PropValue(""));
    }
    if (prop_num_items({PR_MAIL_SYSTEM, PR_MAIL_TO}) != next - 1) state.SkipWithError("the list changed");
}

// The sizes at which the cases of many recipients, and those of a long text in KB, run beside each other.
void recipient_counts(benchmark::internal::Benchmark* sizes) {
    for (const int count : {1000, 3000, 10000, 30000}) sizes->Arg(count);
}
void text_sizes_kb(benchmark::internal::Benchmark* sizes) {
    for (const int kb : {100, 300, 1000, 3000, 10000}) sizes->Arg(kb);
}

// Many recipients, or a long text.
void mapi_recipients(benchmark::State& state) { send(state, 0, static_cast<int>(state.range(0)), 0); }
void cdo_recipients(benchmark::State& state) { send(state, PV_USE_CDO, static_cast<int>(state.range(0)), 0); }
void mapi_text(benchmark::State& state) { send(state, 0, 1, static_cast<std::size_t>(state.range(0)) << 10); }
void cdo_text(benchmark::State& state) { send(state, PV_USE_CDO, 1, static_cast<std::size_t>(state.range(0)) << 10); }
BENCHMARK(mapi_recipients)->Name("mail_mapi_recipients")->Apply(recipient_counts)->Unit(benchmark::kMillisecond);
void stand_in_recipients(benchmark::State& state) { stand_in_alone(state, static_cast<int>(state.range(0)), 0); }
void stand_in_text(benchmark::State& state) {
    stand_in_alone(state, 1, static_cast<std::size_t>(state.range(0)) << 10);
}
BENCHMARK(stand_in_recipients)
    ->Name("mail_mapi_stand_in_recipients")
    ->Apply(recipient_counts)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(stand_in_text)->Name("mail_mapi_stand_in_text_kb")->Apply(text_sizes_kb)->Unit(benchmark::kMillisecond);
BENCHMARK(add_recipient)
    ->Name("mail_add_recipient")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(30000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(cdo_recipients)->Name("mail_cdo_recipients")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(mapi_text)->Name("mail_mapi_text_kb")->Apply(text_sizes_kb)->Unit(benchmark::kMillisecond);
BENCHMARK(cdo_text)->Name("mail_cdo_text_kb")->Apply(text_sizes_kb)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kov::test

#include "screen/keys/key_reader.h"

#include <iterator>
#include <utility>
#include <vector>

#include "kpl/functions/dispatcher.h"
#include "kpl/trace/trace_hook.h"
#include "menus/status_bar/status_bar.h"
#include "objects/java_hook.h"
#include "objects/screen.h"
#include "runtime/boundary.h"
#include "runtime/memory.h"
#include "runtime/platform_hook.h"
#include "runtime/setup/video.h"
#include "screen/dialogue/terminal_output.h"
#include "screen/keys/key_actions.h"
#include "screen/keys/key_options.h"
#include "screen/keys/key_translator.h"
#include "screen/keys/timers.h"
#include "screen/messages/status_line.h"
#include "screen/mouse/mouse_hook.h"

namespace kov {
namespace {

constexpr int no_raw_key = -1;

// In the order in which they are asked.
enum class KeySource { none, abort, pushed_back, playback, device };

struct ReaderState {
    std::vector<int> pushed_back;  // every key that is delivered passes through here
    int abort_flag = abort_refused;
    int playback_key = 0;
    KeyTranslator translator;
    bool insert_mode = false;
    bool select_mode = false;
};

ReaderState& reader() { return immortal<ReaderState>(); }

int keys_waiting() { return static_cast<int>(reader().pushed_back.size()); }

int pop_key() {
    const int key = reader().pushed_back.back();
    reader().pushed_back.pop_back();
    return key;
}

bool device_has_key(int tenths) {
    if (reader().translator.replaying() || tenths == wait_forever) return true;
    if (mouse_hook) {
        const int answer = mouse_hook(MouseRequest::poll, &tenths);
        if (answer == 0 || answer == 1) return answer == 1;
    }
    return platform_request(PlatformRequest::wait_for_input, 0, &tenths) > 0;
}

// The sources that need no waiting and no hook.
KeySource source_at_hand() {
    if (reader().abort_flag == abort_pending) return KeySource::abort;
    if (!reader().pushed_back.empty()) return KeySource::pushed_back;
    return reader().playback_key != 0 ? KeySource::playback : KeySource::none;
}

KeySource key_probe(int tenths) {
    if (const KeySource source = source_at_hand(); source != KeySource::none) return source;

    if (key_filter_active() && single_hook(HookKind::key_playback)) {
        constexpr int nothing_comes = 0;
        constexpr int play_back = 1;
        const int verdict = run_single_hook(HookCall::simple(HookKind::key_filter, tenths)).value_or(play_back);
        if (verdict == nothing_comes) return KeySource::none;
        if (verdict == play_back) {
            reader().playback_key = run_single_hook(HookCall::simple(HookKind::key_playback)).value_or(0);
            if (reader().playback_key != 0) return KeySource::playback;
        }
    }
    return device_has_key(tenths) ? KeySource::device : KeySource::none;
}

KeySource key_wait(int tenths) {
    const KeyInAction waiting(0);
    KeySource source = key_probe(0);
    if (source != KeySource::none || tenths == 0) return source;

    key_timers_begin_wait();
    const bool limited = tenths != wait_forever;
    while (!limited || tenths > 0) {
        // Timers may run here, so the display is brought up to date afterwards.
        const int slice = key_timers_next_slice(tenths);
        scr_idle_display([] { return key_probe(0) != KeySource::none; });

        source = key_probe(slice);
        if (source != KeySource::none) {
            key_timers_key_arrived();
            return source;
        }
        if (slice == wait_forever) continue;
        key_timers_elapse(slice);
        if (source = source_at_hand(); source != KeySource::none) return source;
        if (limited) tenths -= slice;
    }
    return KeySource::none;
}

int read_raw_key(PlatformRequest request) {
    if (reader().translator.replaying()) return reader().translator.take_replayed();
    const int event = mouse_hook ? mouse_hook(MouseRequest::take_event, nullptr) : no_raw_key;
    return event != no_raw_key ? event : platform_request(request);
}

// 0 while the sequence is not complete.
int read_translated_key(PlatformRequest request) {
    const int raw = read_raw_key(request);
    if (raw == no_raw_key) return 0;

    const KeyTranslator::Result result = reader().translator.key_translate(raw);
    if (result.provisional) {
        const int timeout = video_setup().key_timeout;
        if (timeout == 0 || device_has_key(timeout)) return 0;
        reader().translator.accept();
    }
    return result.key.value_or(0);
}

int take_pushed_back_key() {
    if (reader().pushed_back.empty()) return 0;
    const int key = pop_key();
    if (key != MOUS_CONTINUE) return key;
    return mouse_hook && mouse_hook(MouseRequest::continues_here, nullptr) ? MOUS : 0;
}

int take_new_key(KeySource source, PlatformRequest request) {
    int key = source == KeySource::playback ? std::exchange(reader().playback_key, 0) : read_translated_key(request);
    if (key == 0 || !mouse_hook) return key;

    key = mouse_hook(MouseRequest::translate_key, &key);
    if (key == MOUS && (key_routing(key) & EXECUTE) && mouse_hook(MouseRequest::wants_popup, nullptr)) {
        sm_ungetkey(POPUP_MENU);
    }
    return key;
}

int run_key_hooks(int key) {
    trace_key_read(key);
    key = run_single_hook(HookCall::simple(HookKind::key_change, key)).value_or(key);
    if (key != 0 && key_filter_active()) run_single_hook(HookCall::simple(HookKind::key_record, key));
    if (key != 0 && current_screen) java_offer(JavaEvent::screen_key, *current_screen, current_screen, key);
    return key;
}

bool deliver_abort() {
    if (reader().abort_flag == abort_refused) return false;
    reader().abort_flag = abort_pending;
    std::vector<int>& keys = reader().pushed_back;
    if (keys.empty() || keys.back() != ABORT) keys.push_back(ABORT);
    return true;
}

// True when a key now lies on top of the push-back stack.
bool key_fetch(KeySource source, PlatformRequest request) {
    if (source == KeySource::abort) return deliver_abort();

    const bool is_new = source != KeySource::pushed_back;
    const int taken = is_new ? take_new_key(source, request) : take_pushed_back_key();
    int key = taken == 0 ? 0 : key_offer_to_menus(taken);
    if (key != 0 && (is_new || key != taken)) key = run_key_hooks(key);

    if (key == ABORT) return deliver_abort();
    if (key == 0 || !key_perform_built_in(key, keys_waiting())) return false;
    reader().pushed_back.push_back(key);
    return true;
}

int get_key(PlatformRequest request) {
    if (!rt_platform_hook) return close_application_key;  // no key will ever come

    const int busy_state = scr_status_begin_key_wait();
    while (!key_fetch(key_wait(wait_forever), request)) {
    }
    int key = pop_key();
    trace_key_taken(&key, keys_waiting());
    if (const auto& table = video_setup().translation; table && key_is_character(key)) key = (*table)[key];
    scr_status_end_key_wait(busy_state, key);
    return key;
}

}  // namespace

int key_get_unmapped() { return get_key(PlatformRequest::get_key_unmapped); }

void key_discard_typeahead() {
    reader().pushed_back.clear();
    reader().translator.reset();
    if (mouse_hook) mouse_hook(MouseRequest::reset, nullptr);
    platform_request(PlatformRequest::discard_typeahead);
    trace_key_taken(nullptr, 0);
}

int key_next_waiting() {
    const std::vector<int>& keys = reader().pushed_back;
    if (keys.empty()) return 0;
    return keys.back() == MOUS_CONTINUE ? MOUS : keys.back();
}

bool key_bring_forward(bool (*wanted)(int key)) {
    std::vector<int>& keys = reader().pushed_back;  // the next key last
    for (;;) {
        for (auto waiting = keys.rbegin(); waiting != keys.rend(); ++waiting) {
            if (!wanted(*waiting == MOUS_CONTINUE ? MOUS : *waiting)) continue;
            const int found = *waiting;
            keys.erase(std::next(waiting).base());
            keys.push_back(found);
            return true;
        }
        // A key read now comes after all that wait.
        std::vector<int> ahead = std::exchange(keys, {});
        const KeySource source = key_probe(0);
        const bool typed = source == KeySource::device || source == KeySource::playback;
        if (typed) key_fetch(source, PlatformRequest::get_key);
        std::vector<int> arrived = std::exchange(keys, std::move(ahead));
        if (!typed) return false;
        keys.insert(keys.begin(), arrived.begin(), arrived.end());
    }
}

bool key_take_forward(bool (*wanted)(int key)) {
    if (!key_bring_forward(wanted)) return false;
    trace_key_taken(&reader().pushed_back.back(), keys_waiting() - 1);
    pop_key();
    return true;
}

bool inp_insert_mode() { return reader().insert_mode; }

void inp_toggle_insert_mode() {
    reader().insert_mode = !reader().insert_mode;
    menu_sb_refresh_overlay();
    run_single_hook(HookCall::simple(HookKind::insert_mode, reader().insert_mode));
}

bool key_select_mode() { return reader().select_mode; }

void key_toggle_select_mode() { reader().select_mode = !reader().select_mode; }

void key_reader_start() {
    reader() = {};
    inp_input_state = {};
    inp_toggle_insert_mode();
    key_toggle_select_mode();
}

}  // namespace kov

using namespace kov;

int sm_getkey() try { return get_key(PlatformRequest::get_key); }
KOV_BOUNDARY(-1)

int sm_keyhit(int tenths) try {
    for (;;) {
        const KeySource source = key_wait(tenths < 0 ? wait_forever : tenths);
        if (source == KeySource::none) return 0;
        if (key_fetch(source, PlatformRequest::get_key)) return 1;
    }
}
KOV_BOUNDARY(-1)

int sm_ungetkey(int key) try {
    trace_key_pushed_back(key, keys_waiting());
    reader().pushed_back.push_back(key);
    return key;
}
KOV_BOUNDARY(-1)

int sm_isabort(int value) try {
    return value == abort_query ? reader().abort_flag : std::exchange(reader().abort_flag, value);
}
KOV_BOUNDARY(-1)

#pragma once

#include <optional>
#include <span>
#include <vector>

#include "kpl/calc/value.h"
#include "kpl/functions/registry.h"
#include "kpl/trace/kpl_events.h"
#include "kpl/trace/record.h"

namespace kov {

struct TraceEvent {
    template <typename SubEvent>
    SubEvent sub() const {
        return static_cast<SubEvent>(sub_event);
    }

    TraceClass event_class;
    int sub_event;
    const void* data;
    int extra;
};

// Turns events into records. It keeps those that have begun and not ended, so that an end can say what it ends.
class EventDescriber {
public:
    // Nothing for an event that has no line of its own. Passwords are masked.
    std::optional<TraceRecord> describe(const TraceEvent& event);

    // The oldest first.
    std::span<const TraceRecord> open_events() const { return open_; }

private:
    std::optional<TraceRecord> describe_unmasked(const TraceEvent& event);
    std::optional<TraceRecord> describe_kpl(const TraceEvent& event);
    std::optional<TraceRecord> describe_function(const TraceEvent& event);
    std::optional<TraceRecord> describe_java(const TraceEvent& event);
    std::optional<TraceRecord> describe_report(const TraceEvent& event);
    TraceRecord describe_statement(const TraceEvent& event);
    TraceRecord describe_function_end();

    TraceRecord begin(TraceRecord record);
    TraceRecord end(TraceCode start, TraceCode code);

    std::vector<TraceRecord> open_;
    HookKind hook_kind_ = HookKind::prototyped;  // of the function that is about to start
    std::optional<calc_value_rec> result_;       // of the one that is about to end
    int module_field_ = 0;
};

}  // namespace kov

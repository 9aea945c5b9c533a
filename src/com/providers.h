// Object providers: the technologies that carry objects living outside the run-time (COM, Java, EJB, JCo). Each
// registers a table of operations under a small index; the sm_obj_ functions choose the provider, for creation the
// application's current one, for everything else the one that owns the object.
#pragma once

#include <string>
#include <string_view>

#include "objects/object.h"

namespace kov {

// An empty slot means that the provider lacks the operation. Texts handed in are the caller's; a text result stays
// the provider's.
struct obj_provider_ops {
    char* (*call)(const char* call_text) = nullptr;
    int (*create)(const char* creation_text) = nullptr;  // the new id, or a negative error
    int (*destroy)(object_rec& object) = nullptr;
    int (*receive_args)(const char* list) = nullptr;
    int (*return_args)(const char* list) = nullptr;
    int (*log)(const char* text) = nullptr;
    char* (*get_property)(int object, const char* name) = nullptr;
    int (*set_property)(int object, const char* name, const char* value) = nullptr;
    int (*raise_exception)(int code, const char* text) = nullptr;
};

enum ObjectProvider : int {
    no_provider = 0,
    com_provider = 2,
    jco_provider = 7,
    java_provider = 8,
    ejb_provider = 9,
};

// What every object of kind 16 begins with: the Java bridge derives its records from it. The variant chooses the
// provider.
struct external_object_rec : object_rec {
    static constexpr ObjectKind object_kind = ObjectKind::external_object;
    enum class Variant : int { java = 0, ejb = 1, jco = 2 };

    explicit external_object_rec(Variant kind) : object_rec(ObjectKind::external_object), variant(kind) {}

    Variant variant;
};

// Stores the table, which must outlive the program, at the index (from 1), replacing an earlier one. Answers the
// index.
int obj_provider_register(int index, const obj_provider_ops& operations);
// Null for an index that was never registered.
const obj_provider_ops* obj_provider_at(int index);
// The provider index that owns the object; no_provider when none does.
int obj_provider_index_of(const object_rec& object);
const obj_provider_ops* obj_provider_of(const object_rec& object);

// The application's current provider (0 until it is set); false, keeping the old one, for an unregistered index.
int obj_current_provider();
bool obj_set_current_provider(int index);

// The provider's destroy operation for an object being deleted; PR_E_NOT_APPLICABLE when it has none.
int obj_provider_destroy(object_rec& object);

// Offers a failure to the handler of sm_obj_onerror: 0 when none is set, -1 when it cannot be called, 1 after the
// call. A KPL handler that fails is removed.
int obj_error_handler_call(int first_code, int second_code, std::string_view text);

// Puts a backslash before each of `specials` in `text` and cuts it, between whole escapes, to `room` characters.
std::string obj_escape_text(std::string_view text, std::string_view specials, std::size_t room);

}  // namespace kov

// Exporting the values of objects as XML, and importing them.
#include <algorithm>
#include <map>

#include <kov/xml.h>

#include "fields/arrays.h"
#include "fields/put.h"
#include "fields/reference.h"
#include "fields/selection_groups.h"
#include "fields/text_edits.h"
#include "menus/grids/grid.h"
#include "objects/properties.h"
#include "objects/screen.h"
#include "objects/walks.h"
#include "objects/xml_reader.h"
#include "objects/xml_writer.h"
#include "runtime/boundary.h"
#include "runtime/files.h"
#include "runtime/memory.h"
#include "runtime/text.h"
#include "screen/properties/object_operations.h"
#include "screen/properties/object_references.h"

namespace kov {
namespace {

// ---- What a document holds

// A field or selection group, with an element for each occurrence; or a table, with an element for each row.
struct Part {
    object_rec* object;
    std::string tag;
    std::vector<Part> columns = {};
};

std::string_view tag_of(const object_rec& object) { return object.items.text(ItemCode::xml_tag); }

bool has_values(const object_rec& object) { return fld_object_has_value(object) || object.kind == ObjectKind::group; }

std::vector<field_rec*> table_members(object_rec& object) {
    if (const auto* box = object_cast<box_rec>(&object)) return grid_members(*box);
    if (const auto* group = object_cast<sync_group_rec>(&object)) return group->members;
    if (const auto* view = object_cast<table_view_rec>(&object)) return view->members;
    return {};
}

std::vector<Part> columns_of(object_rec& table) {
    std::vector<Part> columns;
    for (field_rec* member : table_members(table)) {
        if (has_values(*member) && !tag_of(*member).empty()) columns.push_back({member, std::string(tag_of(*member))});
    }
    return columns;
}

// The tagged objects; a field that is a column of a tagged table appears only there.
std::vector<Part> parts_of_screen(screen_rec& screen) {
    std::vector<Part> parts;
    std::vector<const object_rec*> in_tables;
    obj_walk_widgets(screen, [&](object_rec& object) {
        if (tag_of(object).empty()) return 0;
        Part part{&object, std::string(tag_of(object)), columns_of(object)};
        std::erase_if(part.columns,
                      [&](const Part& column) { return std::ranges::count(in_tables, column.object) != 0; });
        for (const Part& column : part.columns) in_tables.push_back(column.object);
        if (has_values(object) || !part.columns.empty()) parts.push_back(std::move(part));
        return 0;
    });
    std::erase_if(parts, [&](const Part& part) { return std::ranges::count(in_tables, part.object) != 0; });
    return parts;
}

// An object that is asked for by itself may go by its name. Nothing when it has no place in a document.
std::optional<std::vector<Part>> parts_of(object_rec& object) {
    if (auto* screen = object_cast<screen_rec>(&object)) return parts_of_screen(*screen);
    Part part{&object, std::string(tag_of(object).empty() ? object.object_name() : tag_of(object)), columns_of(object)};
    if (!is_xml_name(part.tag) || (!has_values(object) && part.columns.empty())) return std::nullopt;
    return std::vector{std::move(part)};
}

// ---- Export

// At least one, so that importing an empty array empties it.
int row_count(const Part& part) {
    int count = 1;
    for (const Part& column : part.columns) count = std::max(count, row_count(column));
    const std::optional<reference_rec> reference = ref_from_object(part.object, 1);
    return !reference || reference->is_word_wrapped() ? count : std::max(count, ref_num_occurrences(*reference));
}

std::string value_of(object_rec& object, int occurrence) {
    const std::optional<reference_rec> reference = ref_from_object(&object, occurrence);
    if (!reference || (reference->is_word_wrapped() && occurrence > 1)) return {};
    return ref_get_whole_text(*reference);
}

void write_markup_line(xml_writer_rec& writer, const object_rec& object, ItemCode code) {
    if (object.items.text(code).empty()) return;
    xml_new_line(writer);
    xml_write_markup(writer, object.items.text(code));
}

void write_rows(xml_writer_rec& writer, const Part& part, int first, int last) {
    write_markup_line(writer, *part.object, ItemCode::xml_prefix);
    for (int row = first; row <= last; ++row) {
        xml_new_line(writer);
        xml_open_element(writer, part.tag, part.object, row);
        for (const Part& column : part.columns) write_rows(writer, column, row, row);
        if (part.columns.empty()) {
            xml_write_escaped(writer, value_of(*part.object, row));
        } else {
            xml_new_line(writer, 1);
        }
        xml_close_element(writer);
    }
    write_markup_line(writer, *part.object, ItemCode::xml_postfix);
}

int export_object(ObjectId id, std::string& document) {
    object_rec* object = obj_from_id(id);
    if (!object) return PR_E_OBJECT_ID;
    const auto parts = parts_of(*object);
    if (!parts) return PR_E_NOT_APPLICABLE;

    screen_rec& screen = *object->owner;
    xml_writer_rec writer;
    if (const int result = xml_writer_init(writer)) return result;
    xml_write_declaration(writer);
    write_markup_line(writer, screen, ItemCode::xml_prefix);
    xml_new_line(writer);
    xml_open_element(writer, tag_of(screen).empty() ? "screen" : tag_of(screen), &screen);
    for (const Part& part : *parts) write_rows(writer, part, 1, row_count(part));
    xml_new_line(writer, 1);
    xml_close_element(writer);
    write_markup_line(writer, screen, ItemCode::xml_postfix);
    document = xml_take_output(writer) + '\n';
    return 0;
}

// ---- Import

// Gathers a document's values and checks them before any is stored.
class Import {
public:
    // Elements of no part, such as those of a prefix, are looked into. In a table's row, `row` is its number.
    void gather(const XmlElement& parent, const std::vector<Part>& parts, int row = 0) {
        for (const XmlElement& element : parent.children) {
            const auto part = std::ranges::find(parts, element.tag, &Part::tag);
            if (part == parts.end()) {
                gather(element, parts, row);
            } else if (part->columns.empty()) {
                // In a table's row the value has its row's place; elsewhere each element is one more occurrence.
                std::vector<std::string>& values = values_[obj_id_of(*part->object)];
                const std::size_t place = row != 0 ? row : values.size() + 1;
                values.resize(std::max(values.size(), place));
                values[place - 1] = element.text;
            } else {
                for (const Part& column : part->columns) values_.try_emplace(obj_id_of(*column.object));
                gather(element, part->columns, ++rows_[part->object]);
            }
        }
    }

    int check() {
        for (auto& [id, values] : values_) {
            while (!values.empty() && values.back().empty()) values.pop_back();
            const reference_rec reference = *ref_from_object(obj_from_id(id), 1);
            const int room = reference.is_word_wrapped() ? 1 : ref_max_occurrences(reference);
            if (std::ssize(values) > room) return PR_E_ITEM_RANGE;
            if (!std::ranges::all_of(values, [&](const auto& value) { return fits(reference, value); }))
                return PR_E_VALUE;
        }
        return 0;
    }

    // Writing runs the data-change hook, so each object is found anew.
    int store() const {
        int result = 0;
        for (const auto& [id, values] : values_) {
            if (const auto reference = ref_from_object(obj_from_id(id), 1)) fld_clear_ref(*reference);
            int occurrence = 0;
            for (const std::string& value : values) {
                if (!put(obj_from_id(id), ++occurrence, value)) result = PR_E_ERROR;
            }
        }
        return result;
    }

private:
    static bool fits(const reference_rec& reference, std::string_view value) {
        if (reference.group) {
            const int item = parse_integer(value).value_or(0);
            return item >= 1 && item <= reference.group->occurrence_total;
        }
        // Trailing blanks are the field's padding; any other character at the end is part of the value.
        return reference.is_word_wrapped() || std::ssize(val_unjustify(value, false)) <= reference.length;
    }

    static bool put(object_rec* object, int occurrence, std::string_view value) {
        if (auto* group = object_cast<group_rec>(object))
            return fld_group_select_item(*group, leading_integer(value), true) == 0;
        const std::optional<reference_rec> reference = ref_from_object(object, occurrence);
        if (reference && reference->is_word_wrapped()) return fld_ww_replace_ref(*reference, value) >= 0;
        return reference && fld_put_ref(*reference, value) == 0;
    }

    std::map<ObjectId, std::vector<std::string>> values_;
    std::map<const object_rec*, int> rows_;
};

int import_object(ObjectId id, std::string_view document) {
    object_rec* object = obj_from_id(id);
    if (!object) return PR_E_OBJECT_ID;
    const auto parts = parts_of(*object);
    if (!parts) return PR_E_NOT_APPLICABLE;
    XmlElement root;
    if (const int result = xml_parse(document, root)) return result;

    Import import;
    import.gather(root, *parts);
    const int result = import.check();
    return result != 0 ? result : import.store();
}

// Runs one of the forms that take an id on the object of a reference text.
template <typename Form>
int on_reference(const char* reference, Form form) {
    const ObjectId id = obj_id_parse(text_view(reference));
    return id < 0 ? prop_note_result(id) : form(id);
}

}  // namespace
}  // namespace kov

using namespace kov;

char* sm_obj_xml_export(int object) try {
    std::string document;
    return prop_note_result(export_object(object, document)) == 0 ? lent_text(document) : nullptr;
}
KOV_BOUNDARY({})

int sm_obj_xml_export_file(const char* file_name, int object) try {
    std::string document;
    if (const int result = export_object(object, document)) return prop_note_result(result);
    return prop_note_result(replace_file(text_view(file_name), document) ? 0 : PR_E_ERROR);
}
KOV_BOUNDARY(-1)

int sm_obj_xml_import(int object, const char* document) try {
    return prop_note_result(import_object(object, text_view(document)));
}
KOV_BOUNDARY(-1)

int sm_obj_xml_import_file(int object, const char* file_name) try {
    const std::optional<std::string> document = read_file(text_view(file_name));
    return prop_note_result(document ? import_object(object, *document) : PR_E_ERROR);
}
KOV_BOUNDARY(-1)

char* sm_xml_export() try { return sm_obj_xml_export(current_screen_id); }
KOV_BOUNDARY({})
int sm_xml_export_file(const char* file_name) try { return sm_obj_xml_export_file(file_name, current_screen_id); }
KOV_BOUNDARY(-1)
int sm_xml_import(const char* document) try { return sm_obj_xml_import(current_screen_id, document); }
KOV_BOUNDARY(-1)
int sm_xml_import_file(const char* file_name) try { return sm_obj_xml_import_file(current_screen_id, file_name); }
KOV_BOUNDARY(-1)

char* sm_n_xml_export(const char* reference) try {
    const ObjectId id = sm_prop_id(reference);
    return id < 0 ? nullptr : sm_obj_xml_export(id);
}
KOV_BOUNDARY({})
int sm_n_xml_export_file(const char* file_name, const char* reference) try {
    return on_reference(reference, [&](ObjectId id) { return sm_obj_xml_export_file(file_name, id); });
}
KOV_BOUNDARY(-1)
int sm_n_xml_import(const char* reference, const char* document) try {
    return on_reference(reference, [&](ObjectId id) { return sm_obj_xml_import(id, document); });
}
KOV_BOUNDARY(-1)
int sm_n_xml_import_file(const char* reference, const char* file_name) try {
    return on_reference(reference, [&](ObjectId id) { return sm_obj_xml_import_file(id, file_name); });
}
KOV_BOUNDARY(-1)

#include "rw/structure/stream.h"

#include <array>
#include <vector>

#include "objects/screen.h"

namespace kov {
namespace {

// The item codes a node keeps beside its attributes, in the order they are stored.
constexpr std::array<ItemCode, 9> node_item_codes{
    static_cast<ItemCode>(59),  static_cast<ItemCode>(72),  static_cast<ItemCode>(74),
    static_cast<ItemCode>(77),  static_cast<ItemCode>(58),  static_cast<ItemCode>(122),
    static_cast<ItemCode>(123), static_cast<ItemCode>(124), static_cast<ItemCode>(125)};

struct Record {
    RecordKind kind{};
    uint16_t sub = 0;
    uint32_t value = 0;
    std::string_view data;

    std::string_view text() const {
        // A text keeps its terminator; anything after a zero byte is not part of it.
        const size_t end = data.find('\0');
        return end == std::string_view::npos ? data : data.substr(0, end);
    }
};

class RecordReader {
public:
    explicit RecordReader(std::string_view stream) : rest_(stream) {}

    bool at_end() const { return rest_.empty(); }
    // False when fewer bytes are left than the record needs.
    bool next(Record& record) {
        if (rest_.size() < 10) return false;
        record.kind = static_cast<RecordKind>(be16(0));
        record.sub = be16(2);
        record.value = static_cast<uint32_t>(be16(4)) << 16 | be16(6);
        const size_t length = be16(8);
        if (rest_.size() - 10 < length) return false;
        record.data = rest_.substr(10, length);
        rest_.remove_prefix(10 + length);
        return true;
    }

private:
    uint16_t be16(size_t at) const {
        return static_cast<uint16_t>(static_cast<uint8_t>(rest_[at]) << 8 | static_cast<uint8_t>(rest_[at + 1]));
    }
    std::string_view rest_;
};

// Links a node behind the last of a chain, or into the empty slot.
rw_node_rec* link_after(std::unique_ptr<rw_node_rec>& slot, rw_node_rec* last, std::unique_ptr<rw_node_rec> node) {
    rw_node_rec* linked = node.get();
    if (last) {
        node->next = std::move(last->next);
        last->next = std::move(node);
    } else {
        std::unique_ptr<rw_node_rec>* end = &slot;
        while (*end) end = &(*end)->next;
        *end = std::move(node);
    }
    return linked;
}

rw_node_rec* last_of(rw_node_rec* chain) {
    while (chain && chain->next) chain = chain->next.get();
    return chain;
}

class Builder {
public:
    bool apply(const Record& record) {
        switch (record.kind) {
            case RecordKind::report: return report(record);
            case RecordKind::parameter: return parameter(record);
            case RecordKind::format: return format(record);
            case RecordKind::group: return group(record, false);
            case RecordKind::carried_group: return group(record, true);
            case RecordKind::detail: return detail(record);
            case RecordKind::print_list: return print_list(record);
            case RecordKind::print: return print(record);
            case RecordKind::attribute: return attribute(record);
            case RecordKind::item: return item(record);
        }
        return false;
    }

    rw_structure finish() {
        assign_carried();
        carried_.reset();
        orphans_.reset();
        rw_structure result;
        result.inclusions = std::move(inclusions_);
        result.root = std::move(root_);
        fix_links(result.root.get());
        return result;
    }

private:
    std::unique_ptr<rw_node_rec> make(NodeType type, const Record& record) {
        std::unique_ptr<rw_node_rec> node = rw_node_new(type);
        rw_node_set_name(*node, record.text());
        node->flags = record.value;
        if (!first_type_) first_type_ = type;
        last_ = node.get();
        return node;
    }

    bool report(const Record& record) {
        assign_carried();
        drop_carried();
        rw_node_rec* node = link_after(root_, report_, make(NodeType::report, record));
        report_ = node;
        parameter_ = format_ = group_ = detail_ = print_ = nullptr;
        slot_ = nullptr;
        return true;
    }

    bool parameter(const Record& record) {
        if (report_) {
            parameter_ = link_after(report_->parameters, parameter_, make(NodeType::parameter, record));
            return true;
        }
        if (first_type_ && first_type_ != NodeType::parameter) return false;
        parameter_ = link_after(inclusions_, parameter_, make(NodeType::parameter, record));
        return true;
    }

    bool format(const Record& record) {
        assign_carried();
        const auto sub = static_cast<FormatRecord>(record.sub);
        if (sub == FormatRecord::new_dropping_groups || sub == FormatRecord::drop_groups) {
            drop_carried();
            group_ = nullptr;
        }
        if (sub == FormatRecord::drop_groups) return true;
        if (sub > FormatRecord::copy_bands) return false;
        new_format(record, sub == FormatRecord::copy_bands);
        return true;
    }

    void new_format(const Record& record, bool copy_bands) {
        std::unique_ptr<rw_node_rec> node = make(NodeType::format, record);
        if (format_) {
            rw_node_copy_attr(format_, node.get(), 0);
            if (copy_bands) {
                node->page_header = rw_chain_copy(format_->page_header.get());
                node->page_footer = rw_chain_copy(format_->page_footer.get());
            }
        }
        format_ = report_ ? link_after(report_->formats, format_, std::move(node))
                          : link_after(root_, format_, std::move(node));
        detail_ = nullptr;
    }

    bool detail(const Record& record) {
        if (!detail_ && !format_ && first_type_ && first_type_ != NodeType::detail) {
            new_format(Record{RecordKind::format, 2, 0, {}}, false);
            last_ = format_;
        }
        if (!carried_) group_ = nullptr;
        std::unique_ptr<rw_node_rec> node = make(NodeType::detail, record);
        rw_node_set_int(node.get(), rw_attr_of::detail_kind, record.sub);
        rw_node_rec* linked = format_ ? link_after(format_->details, detail_, std::move(node))
                                      : link_after(root_, detail_, std::move(node));
        detail_ = linked;
        slot_ = &linked->prints;
        print_ = nullptr;
        if (carried_) pending_.push_back(linked);
        return true;
    }

    bool group(const Record& record, bool carried) {
        if (carried) {
            std::unique_ptr<rw_node_rec> node = make(NodeType::group, record);
            node->previous = carried_last_;
            carried_last_ = link_after(carried_, carried_last_, std::move(node));
            group_ = carried_last_;
            return true;
        }
        // Without a Detail or carried Groups to follow, a Group stands alone only in a stream of Groups.
        if (!detail_ && !carried_ && ((first_type_ && first_type_ != NodeType::group) || report_ || format_)) {
            return false;
        }
        std::unique_ptr<rw_node_rec> node = make(NodeType::group, record);
        node->previous = group_;
        if (group_) {
            group_ = link_after(group_->next, group_, std::move(node));
            if (group_ == carried_last_ || carried_last_ == group_->previous) carried_last_ = group_;
        } else if (detail_) {
            group_ = link_after(detail_->groups, last_of(detail_->groups.get()), std::move(node));
        } else {
            group_ = link_after(root_, nullptr, std::move(node));
        }
        return true;
    }

    bool print_list(const Record& record) {
        print_ = nullptr;
        switch (record.sub) {
            case 0: slot_ = format_ ? &format_->page_header : nullptr; break;
            case 1: slot_ = format_ ? &format_->page_footer : nullptr; break;
            case 2: slot_ = group_ ? &group_->header : nullptr; break;
            case 3: slot_ = group_ ? &group_->footer : nullptr; break;
            default: return false;
        }
        if (slot_) {
            forget_cursors(slot_->get());
            slot_->reset();
        }
        return true;
    }

    bool print(const Record& record) {
        std::unique_ptr<rw_node_rec> node = make(NodeType::print, record);
        rw_node_set_int(node.get(), rw_attr_of::action, record.sub);
        if (slot_) {
            print_ = link_after(*slot_, print_, std::move(node));
        } else if (first_type_ == NodeType::print) {
            print_ = link_after(root_, print_, std::move(node));
        } else {
            print_ = link_after(orphans_, print_, std::move(node));
        }
        return true;
    }

    rw_node_rec* current(NodeType type) const {
        switch (type) {
            case NodeType::report: return report_;
            case NodeType::format: return format_;
            case NodeType::detail: return detail_;
            case NodeType::group: return group_;
            case NodeType::print: return print_;
            case NodeType::parameter: return parameter_;
        }
        return nullptr;
    }

    bool attribute(const Record& record) {
        const auto id = static_cast<rw_attr_id>(record.value);
        if (static_cast<int>(rw_attr_kind(id)) > 2) return false;
        rw_node_rec* node = current(rw_attr_type(id));
        if (!node) return true;
        if (rw_attr_kind(id) == AttrKind::text) {
            const std::string text(record.text());
            rw_node_set_text(node, id, record.data.empty() ? nullptr : text.c_str());
            if (node->is(NodeType::print) && id == rw_attr_of::action_string) {
                rw_node_set_int(node, rw_attr_of::expands, text.find(':') != std::string::npos);
            }
        } else {
            rw_node_set_int(node, id, static_cast<int16_t>(record.sub));
        }
        return true;
    }

    bool item(const Record& record) {
        if (!last_) return true;
        const auto code = static_cast<ItemCode>(record.value & 0xFF);
        scr_item_set(last_->items, code, std::nullopt);
        if (record.data.empty()) return true;
        ItemList run;
        if (!scr_item_list_set(run, record.data)) return false;
        for (const item_rec part : run) {
            if (part.code == code) last_->items.append(code, part.data);
        }
        return true;
    }

    void drop_carried() {
        forget_cursors(carried_.get());
        carried_.reset();
        carried_last_ = nullptr;
    }

    // Clears every cursor that points into a chain about to be freed.
    void forget_cursors(rw_node_rec* chain) {
        rw_node_walk(chain, [this](rw_node_rec& node) {
            if (&node == group_) group_ = nullptr;
            if (&node == print_) print_ = nullptr;
            if (&node == last_) last_ = nullptr;
            if (slot_ == &node.header || slot_ == &node.footer) {
                slot_ = nullptr;
                print_ = nullptr;
            }
            return 0;
        });
    }

    void assign_carried() {
        for (rw_node_rec* detail : pending_) {
            if (detail->detail_kind() != DetailKind::detail) continue;
            detail->groups = rw_chain_copy(carried_.get());
        }
        pending_.clear();
    }

    // Every Print node knows its list, every Format its first Detail of kind 4, every Group its Detail.
    static void fix_links(rw_node_rec* chain) {
        rw_structure_walk(chain, [list = PrintList::detail](rw_node_rec& node, WalkStep step) mutable {
            switch (step) {
                case WalkStep::enter:
                    if (node.is(NodeType::detail)) {
                        list = PrintList::detail;
                        rw_node_rec* previous = nullptr;
                        for (rw_node_rec* group = node.groups.get(); group; group = group->next.get()) {
                            group->previous = previous;
                            previous = group;
                            if (node.detail_kind() == DetailKind::detail) group->owner_detail = &node;
                        }
                    } else if (node.is(NodeType::format)) {
                        node.first_row_detail = nullptr;
                        for (rw_node_rec* detail = node.details.get(); detail; detail = detail->next.get()) {
                            if (detail->detail_kind() == DetailKind::detail) {
                                node.first_row_detail = detail;
                                break;
                            }
                        }
                    } else if (node.is(NodeType::print)) {
                        rw_node_set_int(&node, rw_attr_of::print_list, static_cast<int32_t>(list));
                    }
                    break;
                case WalkStep::page_header: list = PrintList::page_header; break;
                case WalkStep::page_footer: list = PrintList::page_footer; break;
                case WalkStep::group_header: list = PrintList::group_header; break;
                case WalkStep::group_footer: list = PrintList::group_footer; break;
                case WalkStep::leave:
                    if (node.is(NodeType::group) || node.is(NodeType::format)) list = PrintList::detail;
                    break;
            }
            return 0;
        });
    }

    std::unique_ptr<rw_node_rec> root_;
    std::unique_ptr<rw_node_rec> inclusions_;
    std::unique_ptr<rw_node_rec> carried_;
    std::unique_ptr<rw_node_rec> orphans_;
    std::optional<NodeType> first_type_;
    rw_node_rec* report_ = nullptr;
    rw_node_rec* format_ = nullptr;
    rw_node_rec* carried_last_ = nullptr;
    rw_node_rec* parameter_ = nullptr;
    rw_node_rec* detail_ = nullptr;
    rw_node_rec* group_ = nullptr;
    rw_node_rec* print_ = nullptr;
    rw_node_rec* last_ = nullptr;
    std::unique_ptr<rw_node_rec>* slot_ = nullptr;
    std::vector<rw_node_rec*> pending_;  // Details since the carried Groups were last assigned
};

void put16(std::string& out, uint32_t value) {
    out += static_cast<char>(value >> 8 & 0xFF);
    out += static_cast<char>(value & 0xFF);
}

void put_record(std::string& out, RecordKind kind, uint32_t sub, uint32_t value, std::string_view data) {
    put16(out, static_cast<uint32_t>(kind));
    put16(out, sub);
    put16(out, value >> 16);
    put16(out, value & 0xFFFF);
    put16(out, static_cast<uint32_t>(data.size()));
    out += data;
}

void put_text_record(std::string& out, RecordKind kind, uint32_t sub, uint32_t value, const std::string* text) {
    if (!text) {
        put_record(out, kind, sub, value, {});
        return;
    }
    std::string data = *text;
    data += '\0';
    put_record(out, kind, sub, value, data);
}

RecordKind record_kind(NodeType type) {
    switch (type) {
        case NodeType::report: return RecordKind::report;
        case NodeType::format: return RecordKind::format;
        case NodeType::detail: return RecordKind::detail;
        case NodeType::group: return RecordKind::group;
        case NodeType::print: return RecordKind::print;
        case NodeType::parameter: return RecordKind::parameter;
    }
    return RecordKind::report;
}

void write_node(std::string& out, const rw_node_rec& node) {
    uint32_t sub = 0;
    if (node.is(NodeType::detail)) sub = static_cast<uint16_t>(rw_node_int(&node, rw_attr_of::detail_kind));
    if (node.is(NodeType::print)) sub = static_cast<uint16_t>(rw_node_int(&node, rw_attr_of::action));
    put_text_record(out, record_kind(node.type), sub, node.flags, node.name.empty() ? nullptr : &node.name);
    for (size_t index = 0; index < node.integers.size(); ++index) {
        const rw_attr_id id = rw_attr(node.type, AttrKind::integer, static_cast<int>(index));
        put_record(out, RecordKind::attribute, static_cast<uint16_t>(node.integers[index]), static_cast<uint32_t>(id),
                   {});
    }
    for (size_t index = 0; index < node.strings.size(); ++index) {
        const rw_attr_id id = rw_attr(node.type, AttrKind::text, static_cast<int>(index));
        put_text_record(out, RecordKind::attribute, 0, static_cast<uint32_t>(id),
                        node.strings[index] ? &*node.strings[index] : nullptr);
    }
    for (const ItemCode code : node_item_codes) {
        std::string run;
        for (const item_rec item : node.items) {
            if (item.code != code) continue;
            run += static_cast<char>(item.data.size() + item_header_size);
            run += static_cast<char>(code);
            run += item.data;
        }
        put_record(out, RecordKind::item, static_cast<uint32_t>(run.size()), static_cast<uint32_t>(code), run);
    }
}

void write_chain(std::string& out, const rw_node_rec* chain) {
    rw_structure_walk(const_cast<rw_node_rec*>(chain), [&out](rw_node_rec& node, WalkStep step) {
        switch (step) {
            case WalkStep::enter: write_node(out, node); break;
            case WalkStep::page_header: put_record(out, RecordKind::print_list, 0, 0, {}); break;
            case WalkStep::page_footer: put_record(out, RecordKind::print_list, 1, 0, {}); break;
            case WalkStep::group_header: put_record(out, RecordKind::print_list, 2, 0, {}); break;
            case WalkStep::group_footer: put_record(out, RecordKind::print_list, 3, 0, {}); break;
            case WalkStep::leave: break;
        }
        return 0;
    });
}

}  // namespace

std::optional<rw_structure> rw_structure_read(std::string_view stream) {
    Builder builder;
    RecordReader reader(stream);
    Record record;
    while (!reader.at_end()) {
        if (!reader.next(record) || !builder.apply(record)) return std::nullopt;
    }
    return builder.finish();
}

std::string rw_structure_write(const rw_node_rec* inclusions, const rw_node_rec* chain) {
    std::string out;
    write_chain(out, inclusions);
    write_chain(out, chain);
    return out;
}

std::unique_ptr<rw_node_rec> rw_chain_copy(const rw_node_rec* chain, bool alone) {
    if (!chain) return nullptr;
    std::string stream;
    if (alone) {
        // The node without its siblings: the walk must not follow `next`.
        rw_node_rec* node = const_cast<rw_node_rec*>(chain);
        std::unique_ptr<rw_node_rec> siblings = std::move(node->next);
        write_chain(stream, node);
        node->next = std::move(siblings);
    } else {
        write_chain(stream, chain);
    }
    std::optional<rw_structure> copy = rw_structure_read(stream);
    if (!copy) return nullptr;
    return copy->inclusions ? std::move(copy->inclusions) : std::move(copy->root);
}

std::string rw_structure_items(const screen_rec& screen) {
    std::string stream;
    bool inside = false;
    for (const item_rec item : screen.items) {
        if (item.code != ItemCode::report) {
            if (inside) break;
            continue;
        }
        inside = true;
        stream += item.data.substr(0, item.data.empty() ? 0 : item.data.size() - 1);
    }
    return stream;
}

void rw_structure_set_items(screen_rec& screen, std::string_view stream) {
    scr_item_set(screen.items, ItemCode::report, std::nullopt);
    scr_item_set(screen.items, ItemCode{}, std::nullopt);
    if (stream.empty()) return;
    while (!stream.empty()) {
        const std::string_view piece = stream.substr(0, rw_stream_piece);
        std::string data(piece);
        data += '\0';
        screen.items.append(ItemCode::report, data);
        stream.remove_prefix(piece.size());
    }
    screen.items.append(ItemCode{}, {});
}

bool rw_structure_load(screen_rec& screen) {
    const std::string stream = rw_structure_items(screen);
    std::optional<rw_structure> structure = stream.empty() ? std::nullopt : rw_structure_read(stream);
    if (!structure || !structure->root) {
        attr_remove<rw_structure_attr>(screen);
        return false;
    }
    rw_structure_attr& attr = attr_get_or_add<rw_structure_attr>(screen);
    attr.root = std::move(structure->root);
    attr.inclusions = std::move(structure->inclusions);
    rw_chain_set_screen(attr.root.get(), &screen);
    rw_chain_set_screen(attr.inclusions.get(), &screen);
    return true;
}

int rw_structure_store(screen_rec& screen, std::unique_ptr<rw_node_rec> chain) {
    rw_structure_attr& attr = attr_get_or_add<rw_structure_attr>(screen);
    rw_structure_set_items(screen, rw_structure_write(attr.inclusions.get(), chain.get()));
    attr.root = std::move(chain);
    rw_chain_set_screen(attr.root.get(), &screen);
    return 0;
}

void rw_structure_free(screen_rec& screen) {
    attr_remove<rw_structure_attr>(screen);
    rw_structure_set_items(screen, {});
}

}  // namespace kov

#include "kpl/language/stored_forms.h"

#include <utility>

#include "kpl/language/source_lines.h"
#include "objects/item_list.h"
#include "runtime/bytes.h"
#include "runtime/qz/blocks.h"
#include "runtime/text.h"

namespace kov {
namespace {

unsigned read_number(ByteReader& reader) {
    const unsigned first = reader.u8();
    return first < stored_number_escape ? first : (first - stored_number_escape) << 8 | reader.u8();
}

// The five numbers with which a statement begins in both forms.
struct StatementHead {
    explicit StatementHead(ByteReader& reader) {
        kind = static_cast<int>(read_number(reader));
        line = static_cast<int>(read_number(reader));
        read_number(reader);  // The position of the last colon.
        has_colon = read_number(reader) > 0;
        text_length = read_number(reader);
    }

    kpl_statement_rec with_text(std::string_view text, std::size_t offset = 0) const {
        return {
            static_cast<StatementKind>(kind), {line, offset}, std::string(text.substr(0, text.find('\0'))), has_colon};
    }

    int kind;
    int line;
    bool has_colon;
    std::size_t text_length;
};

kpl_proc_rec read_procedure_block(const BlockHeader& header, std::string_view body) {
    kpl_proc_rec procedure;
    for (const ResultType type : {ResultType::real, ResultType::string}) {
        if ((header.subtag & static_cast<int>(type)) != 0) procedure.result_type = type;
    }
    if (header.count != 0) procedure.head = body.substr(0, std::min(body.find('\0'), body.size() - 1));
    return procedure;
}

bool read_statement_block(const BlockHeader& header, std::string_view body, kpl_proc_rec& procedure) {
    ByteReader reader(body);
    for (std::uint32_t i = 0; i < header.count; ++i) {
        const StatementHead head(reader);
        const std::string_view text = reader.bytes(head.text_length);
        if (reader.u8() != 0 || !reader.ok() || !is_statement_kind(head.kind)) return false;
        procedure.statements.push_back(head.with_text(text));
    }
    return true;
}

class IndexReader {
public:
    explicit IndexReader(std::span<const std::string_view> lines) : lines_(lines) {}

    bool read_procedure(std::string_view data) {
        kpl_proc_rec& procedure = procedures.emplace_back();
        if (data.empty()) return true;
        ByteReader reader(data);
        const int line = static_cast<int>(read_number(reader));
        const std::size_t length = read_number(reader);
        const std::size_t offset = read_number(reader);
        const std::optional<std::string_view> head = text_at({line, offset}, length);
        if (!reader.ok() || !head) return false;
        procedure.head = *head;
        procedure.head_position = {line, offset};

        const std::string_view start = rt_skip_blanks(logical_line_);
        if (starts_with_caseless(start, "d")) procedure.result_type = ResultType::real;
        if (starts_with_caseless(start, "s")) procedure.result_type = ResultType::string;
        return procedure.result_type != ResultType::integer || starts_with_caseless(start, "p");
    }

    bool read_statements(std::string_view data) {
        for (ByteReader reader(data); !reader.at_end();) {
            const StatementHead head(reader);
            const std::size_t offset = read_number(reader);
            const std::optional<std::string_view> text = text_at({head.line, offset}, head.text_length);
            if (!reader.ok() || !text || !is_statement_kind(head.kind) || procedures.empty()) return false;
            procedures.back().statements.push_back(head.with_text(*text, offset));
        }
        return true;
    }

    Procedures procedures;

private:
    std::optional<std::string_view> text_at(SourcePosition position, std::size_t length) {
        if (position.line < std::max(line_number_, 1) || std::cmp_greater(position.line, lines_.size())) {
            return std::nullopt;
        }
        if (position.line != line_number_) join_lines_from(position.line);
        if (position.offset + length > logical_line_.size()) return std::nullopt;
        return std::string_view(logical_line_).substr(position.offset, length);
    }

    void join_lines_from(int line_number) {
        line_number_ = line_number;
        logical_line_.clear();
        for (std::string_view line : lines_.subspan(static_cast<std::size_t>(line_number) - 1)) {
            line = trim_trailing(line);
            logical_line_ += line;
            if (!is_continued_line(line)) break;
            logical_line_.pop_back();
        }
    }

    std::span<const std::string_view> lines_;
    int line_number_ = 0;
    std::string logical_line_;
};

}  // namespace

std::optional<StoredModule> kpl_read_module_member(KFILE& stream) {
    qz_ident_rec ident;
    if (qz_read_ident(stream, ident) != 0 || ident.kind != FileKind::kpl) return std::nullopt;

    StoredModule module;
    for (BlockHeader header; qz_read_block_header(stream, header) == 0;) {
        const auto tag = static_cast<MemberTag>(header.tag);
        if (tag == MemberTag::no_source) module.source_form = SourceForm::stored_only;
        if (tag == MemberTag::no_source || header.tag == qz_end_tag) return module;

        const std::optional<std::string> body = qz_read_block_body(stream, header);
        if (!body) break;
        if (tag == MemberTag::procedure) module.procedures.push_back(read_procedure_block(header, *body));
        if (tag == MemberTag::statements &&
            (module.procedures.empty() || !read_statement_block(header, *body, module.procedures.back()))) {
            break;
        }
    }
    return std::nullopt;
}

std::optional<Procedures> kpl_read_item_index(const ItemList& items, std::span<const std::string_view> lines) {
    IndexReader reader(lines);
    for (const item_rec item : items) {
        if (item.code == ItemCode::kpl_procedure_index && !reader.read_procedure(item.data)) return std::nullopt;
        if (item.code == ItemCode::kpl_statement_index && !reader.read_statements(item.data)) return std::nullopt;
    }
    return std::move(reader.procedures);
}

}  // namespace kov

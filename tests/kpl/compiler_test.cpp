#include "kpl/language/compiler.h"

#include <gtest/gtest.h>

#include "kovpack/compilers.h"
#include "kpl/language/keywords.h"
#include "kpl/language/source_lines.h"
#include "kpl/language/stored_forms.h"
#include "objects/item_list.h"
#include "runtime/messages.h"
#include "runtime/qz/blocks.h"

namespace kov {
namespace {

using namespace std::string_literals;

std::string listing(const Procedures& procedures) {
    std::string text;
    for (const kpl_proc_rec& procedure : procedures) {
        text += format_text("<%s/%d>", procedure.head.value_or(""), procedure.result_type);
        for (const kpl_statement_rec& statement : procedure.statements) {
            text += format_text("%d:%s[%s]", statement.position.line, kpl_kind_keyword(statement.kind), statement.text);
        }
    }
    return text;
}

CompileResult compile(std::string_view source) { return kpl_compile(split_source_lines(source)); }

TEST(Compiler, SortsLinesIntoStatements) {
    const std::pair<const char*, const char*> cases[] = {
        {"x = y + 1;", "</0>1:math[x = y + 1]"},
        {"FOR i = 1 while i < steps step 2\n{ }", "</0>1:for[i = 1]1:step[2]1:while[i < steps]2:{}[]"},
        {"for i = 1 while s != ' step '\nnext", "</0>1:for[i = 1]1:step[1]1:while[s != ' step ']2:next[]"},
        {"if a\r\nflush\r\nelse  if b\rflush", "</0>1:if[a]2:flush[]3:else if[b]4:flush[]"},
        {"# note\n\n/* a\nb */\ncall f '//' // c\nx = 1 /* d */", "</0>5:call[f '//']6:math[x = 1]"},
        {"x = 1 + \\\n// why\n  2\ncat a b\\\\\nflush", "</0>1:math[x = 1 +   2]4:cat[a b\\\\]5:flush[]"},
        {"x = 'http:\\\n2//y'", "</0>1:math[x = 'http:2//y']"},
        {"sql commit;\ncall f ; ;", "</0>1:sql[commit;]2:call[f]"},
        {"msg query 'go?' a\nparms deref a", "</0>1:query['go?' a]2:deref[a]"},
        {"string proc f\ndouble PROC g (a, b(3))", "<f/8><g (a, b(3))/2>2:deref[a, b(3)]"},
    };
    for (const auto& [source, expected] : cases) EXPECT_EQ(listing(compile(source).procedures), expected);
    EXPECT_EQ(listing(kpl_compile(split_source_lines("dbms x;"), false).procedures), "</0>1:dbms[x]");
}

TEST(Compiler, RefusesMalformedModules) {
    const std::tuple<const char*, int, int> cases[] = {
        {"flush\nx + 1", SM_EQUALS, 2}, {"for i = 1 step 2", SM_FOR, 1}, {"break out", SM_NUMBER, 1},
        {"if a\nelse", SM_ILLELSE, 2},  {"else x", SM_EXCESS, 1},        {"msg hello 'x'", SM_NOARGS, 1},
        {"call", SM_NOARGS, 1},         {"{\n}\n}", SM_RCURLY, 3},       {"{ x = 1", SM_EXCESS, 1},
        {"while a", SM_EOT, 1},         {"x = 1 \\", SM_EOT, 1},         {"string f", SM_VERB_UNKNOWN, 1},
        {"proc f(a", SM_MISSPARENS, 1}, {"\n */", SM_ILLCLOSE_COMM, 2},  {"/* a */ x = 1", SM_EXCESS, 1},
        {"/* a", SM_UNCLOSED_COMM, 1},  {"proc", SM_NOARGS, 1},          {"{", SM_EOT, 1},
    };
    for (const auto& [source, error, line] : cases) {
        const CompileResult result = compile(source);
        EXPECT_EQ(result.error, error) << source;
        EXPECT_EQ(result.error_line_number, line) << source;
        EXPECT_TRUE(result.procedures.empty());
    }
}

std::string member_of(std::string_view blocks) {
    const Stream stream = qz_mem_create();
    qz_write_ident(*stream, {.kind = FileKind::kpl});
    qz_write(*stream, blocks);
    qz_write_end_block(*stream);
    return *qz_contents(*stream);
}

std::optional<StoredModule> read_member(std::string bytes) { return kpl_read_module_member(*qz_mem_create(bytes)); }

const std::string procedure_block =
    "\x0a\x08\x00\x08\x00\x01"
    "f\0"s;
const std::string statement_block =
    "\x14\x00\x00\x10\x00\x01"
    "\x11\x81\x2c\x01\x01\x03"
    "a:b\0"s;

TEST(StoredForms, MemberHasTheseBytes) {
    const std::string member = member_of(procedure_block + statement_block);
    EXPECT_EQ(pack::compile_kpl({"f.kpl", "string proc f" + std::string(299, '\n') + "return a:b"}), member);

    const std::optional<StoredModule> module = read_member(member);
    ASSERT_TRUE(module);
    EXPECT_EQ(listing(module->procedures), "<f/8>300:return[a:b]");
    EXPECT_TRUE(module->procedures[0].statements[0].has_colon);

    const auto marked =
        read_member(member_of("\x63\x00\x00\x07\x00\x00?"s + procedure_block + "\x1e\x00\x00\x06\x00\x00junk"s));
    ASSERT_TRUE(marked);
    EXPECT_EQ(marked->source_form, SourceForm::stored_only);
}

TEST(StoredForms, DamagedMemberIsRefused) {
    const auto with_byte = [](std::size_t index, char value) {
        std::string block = statement_block;
        block[index] = value;
        return member_of(procedure_block + block);
    };
    EXPECT_FALSE(read_member(with_byte(5, 2)));    // more statements than there are
    EXPECT_FALSE(read_member(with_byte(6, 99)));   // an unknown kind
    EXPECT_FALSE(read_member(with_byte(11, 90)));  // a text beyond the block
    EXPECT_FALSE(read_member(member_of(statement_block)));
    const std::string whole = member_of(procedure_block + statement_block);
    EXPECT_FALSE(read_member(whole.substr(0, whole.size() - qz_short_header_size)));
}

TEST(StoredForms, IndexPointsIntoTheSourceLines) {
    const std::vector<std::string_view> lines = {"  Double proc g", "return 1 + \\", "2"};
    const auto read = [&](const std::string& head, const std::string& statements) {
        ItemList items;
        items.append(ItemCode::kpl_procedure_index, head);
        items.append(ItemCode::kpl_statement_index, statements);
        const std::optional<Procedures> procedures = kpl_read_item_index(items, lines);
        return procedures ? listing(*procedures) : "refused";
    };
    const std::string head = "\x01\x01\x0e";
    const std::string statement = "\x11\x02\x00\x00\x05\x07"s;
    EXPECT_EQ(read(head, statement), "<g/2>2:return[1 + 2]");
    EXPECT_EQ(read(head, "\x11\x02\x00\x00\x06\x07"s), "refused");
    EXPECT_EQ(read(head, statement + "\x11\x01\x00\x00\x01\x00"s), "refused");
    EXPECT_EQ(read("\x02\x01\x00"s, statement), "refused");
    EXPECT_EQ(read(head, "\x11\x04\x00\x00\x00\x00"s), "refused");
}

}  // namespace
}  // namespace kov

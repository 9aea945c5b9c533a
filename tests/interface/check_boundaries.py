#!/usr/bin/env python3
"""check_boundaries.py SOURCE BUILD < NAMES: no exception leaves a function of ours that another module calls. Every
exported function whose name is on standard input, one a line, is defined in SOURCE/src with a function-try-block
that catches every exception of ours. Every export and every function that another module calls by its calling
convention (a window, dialog, hook, timer or enumeration procedure, a COM method, a Java native, the test agent's
entries) or that a C library is handed (its error and input handlers) lets no exception out, as the compiler reads it
with BUILD's flags: outside a try block that catches every exception of ours, handlers included, there is no throw, no
`new` and no call of a function that may throw (see compiled_source.py); a Java native that its table's macro
registers through the guard counts as guarded. Every function handed to another
module through a pointer, as an entry of a table that a public header declares (the toolbar library's services, the
drivers' and models' services, the grid's host callback) or as an exit handler, is an export, runs through
`rt_guarded`, or is a function whose body is a function-try-block. Prints those that are not, and fails if there are
any.

A definition is found by its name, or made by a macro whose parameter is pasted into the name (`f_##location`) and
which is invoked in the same file."""
import os
import re
import sys

import compiled_source

# A function that never returns has nothing to answer.
NEVER_RETURN = ("sm_cancel",)


def skip_blanks_and_comments(text, at):
    while at < len(text):
        if text[at].isspace() or text[at] == "\\":
            at += 1
        elif text.startswith("//", at):
            at = text.find("\n", at)
        elif text.startswith("/*", at):
            at = text.index("*/", at) + 2
        else:
            break
    return at


def closing(text, at, pair):
    """The index of the bracket of `pair` ("()" or "{}") that closes the one opening at `at`; -1 where none does."""
    depth = 0
    for index in range(at, len(text)):
        if text[index] == pair[0]:
            depth += 1
        elif text[index] == pair[1]:
            depth -= 1
            if depth == 0:
                return index
    return -1


def closing_parenthesis(text, at):
    return closing(text, at, "()")


# The handlers that catch every exception of ours: all of them are standard ones.
CATCH_ALL = re.compile(r"(KOV_BOUNDARY|KOV_BOUNDARY_VOID|KOV_QUIET_BOUNDARY)\b"
                       r"|catch\s*\(\s*(\.\.\.|(const\s+)?std::exception\s*&)")


def catches_all(text, body):
    """Whether one of the handlers that follow the try block opening at `body` catches every exception of ours."""
    at = skip_blanks_and_comments(text, body_end(text, body))
    while True:
        if CATCH_ALL.match(text, at):
            return True
        handler = re.compile(r"catch\s*\(").match(text, at)
        if not handler:
            return False
        at = skip_blanks_and_comments(text, body_end(text, text.index("{", handler.end())))


def definitions(text):
    """(name, guarded) for every function defined at the start of a line, names with ## kept as written: guarded when
    its body is a function-try-block with a handler that catches every exception of ours."""
    for match in re.finditer(r"(?m)^[ \t]*[A-Za-z_][\w\s\*&:<>,]*?[\s\*&]([A-Za-z_][\w#]*)\s*\(", text):
        end = closing_parenthesis(text, match.end() - 1)
        if end < 0:
            continue
        after = skip_blanks_and_comments(text, end + 1)
        if text.startswith("try", after):
            yield match.group(1), catches_all(text, text.index("{", after))
        elif text.startswith("{", after):
            yield match.group(1), False


# The bodies that run their work inside a boundary.
BOUNDARY_BODY = re.compile(
    r"\{\s*(return\s+)?(::)?(kov::)?(mw_within_boundary|rt_boundary|rt_boundary_with)\s*(<[\w:\s,]*>)?\s*\(")

# The program's and the libraries' entry points run inside their own module.
OWN_ENTRIES = ("WinMain", "DllMain")


def body_end(text, at):
    """The index after the brace that closes the block opening at `at`."""
    end = closing(text, at, "{}")
    return end + 1 if end >= 0 else len(text)


def unguarded_callbacks(source, build, texts, registered, exports, export_files):
    """'file: function' for each function that another module calls, as an export (one of `exports`, defined in
    `export_files`), by a calling convention or as a C library's callback, and that may let an exception out, with the
    first place where one would leave it. The compiler reads these files, so that an operator, a conversion or a
    constructor that allocates counts as a call that may throw, and so does the work of a handler."""
    compiled_source.load_libclang()
    thrower = compiled_source.Thrower(source)
    compiled = compiled_source.Build(build)
    # The sources that the Windows build compiles: a portable twin (`*_posix.cpp`) is another build's.
    def called_from_outside(where, text):
        return where in export_files or compiled_source.CONVENTIONS.search(text) or compiled_source.C_LIBRARIES.search(
            text)

    files = [os.path.join(source, where) for where, text in sorted(texts.items())
             if os.path.join(source, where) in compiled.commands and called_from_outside(where, text)]
    for file, unit in compiled_source.parse_all(compiled, files):
        where = os.path.relpath(file, source)
        called = compiled_source.called_from_other_modules(unit, file, texts[where], thrower)
        if where in export_files:
            called += [f for f in compiled_source.definitions(unit.cursor, file) if f.spelling in exports]
        for function in {f.get_usr(): f for f in called}.values():
            if function.spelling in OWN_ENTRIES + NEVER_RETURN or function.spelling in registered:
                continue
            risks = thrower.body_risks(function)
            if risks:
                line, what = risks[0]
                yield f"{where}: {compiled_source.qualified(function)} (line {line}: {what})"


def guarded_by_registration(texts):
    """The functions that rows of a table (a .def file) name where the table's macro hands each to another module
    inside a guard: the macro's parameter that stands in `checked<...>` or `Guarded<...>`."""
    guarded = set()
    for text in texts.values():
        for macro in re.finditer(r"(?m)^#define (\w+)\(([^)]*)\)((?:.*\\\n)*.*)", text):
            parameters = [p.strip() for p in macro.group(2).split(",")]
            for guard in re.finditer(r"\b(checked|Guarded)<([^;]*?)>\(", macro.group(3)):
                for index, parameter in enumerate(parameters):
                    if re.search(rf"\b{parameter}\b", guard.group(2)):
                        for other in texts.values():
                            for row in re.finditer(rf"(?m)^{macro.group(1)}\((.*)\)\s*$", other):
                                arguments = [a.strip() for a in row.group(1).split(",")]
                                if len(arguments) == len(parameters):
                                    guarded.add(arguments[index])
    return guarded


def public_tables(include):
    """The structures that the public headers declare with function members, which another module calls: name ->
    the names of those members."""
    tables = {}
    for file in os.listdir(include):
        if not file.endswith(".h"):
            continue
        with open(os.path.join(include, file), encoding="latin-1") as stream:
            text = stream.read()
        for match in re.finditer(r"typedef struct (\w+) \{", text):
            body = text[match.end() - 1:body_end(text, match.end() - 1)]
            members = set(re.findall(r"\(\s*\*\s*(\w+)\s*\)\s*\(", body))
            members |= set(re.findall(r"\b\w*(?:callback|function|hook)\w*\s+(\w+)\s*;", body))
            if members:
                tables[match.group(1)] = members
    return tables


def split_entries(block):
    """The entries of a brace-enclosed initialiser, split at its own commas. A template's arguments are within angle
    brackets that follow a name; an arrow closes nothing."""
    depth, start, entries, previous = 0, 1, [], ""
    for index, character in enumerate(block):
        if character in "([{" or (character == "<" and (previous.isalnum() or previous == "_")):
            depth += 1
        elif character in ")]}" or (character == ">" and previous != "-"):
            depth -= 1
            if depth == 0 and character == "}":
                entries.append(block[start:index])
                break
        elif character == "," and depth == 1:
            entries.append(block[start:index])
            start = index + 1
        if not character.isspace():
            previous = character
    return [entry.strip() for entry in entries if entry.strip()]


def table_entries(text, tables):
    """(table, member, value) for every designated entry of a function member in an initialiser of a public table."""
    names = "|".join(re.escape(table) for table in tables if table in text)
    if not names:
        return
    starts = [(m.group(1), m.end() - 1) for m in re.finditer(rf"\b({names})\b[ \t]+\w+\s*=?\s*\{{", text)]
    for match in re.finditer(rf"\b({names})\b[ \t]+[\w:]+\([^;{{}}]*\)\s*\{{", text):
        function_end = body_end(text, match.end() - 1)
        for returned in re.finditer(r"\breturn\s*\{", text[match.end():function_end]):
            starts.append((match.group(1), match.end() + returned.end() - 1))
    for table, at in starts:
        for entry in split_entries(text[at:body_end(text, at)]):
            designated = re.match(r"\.(\w+)\s*=\s*(.*)", entry, re.S)
            if designated and designated.group(1) in tables[table]:
                yield table, designated.group(1), designated.group(2).strip()


def table_holders(text, tables):
    """The variables of a public table's type that the text defines, and its functions that return one: name ->
    table."""
    names = "|".join(re.escape(table) for table in tables if table in text)
    if not names:
        return {}
    return {m.group(2): m.group(1) for m in re.finditer(rf"\b({names})\b\s*&?\s+(\w+)\s*[({{=]", text)}


# Functions handed over as the argument of a call: the models' services, which the transaction manager fills one by
# one, and the exit handlers. A text without the marker has none.
HANDED_BY_CALL = (
    ("slot(", re.compile(r"\bset\(\s*(\d+)\s*,\s*slot\("), "model_services_vector.services[{}]"),
    ("services[", re.compile(r"\bservices\[(\d+)\]\s*=\s*reinterpret_cast<kov_function>\("),
     "model_services_vector.services[{}]"),
    ("atexit", re.compile(r"\batexit\s*\("), "an exit handler"),
)


def handed_values(text, tables, holders):
    """(where, value) for every function value that the text hands to another module through a pointer."""
    for table, member, value in table_entries(text, tables):
        yield f"{table}.{member}", value
    # Entries set one by one, on a table or on what a function of ours returns of it.
    present = [holder for holder in holders if holder in text]
    if present:
        one_by_one = rf"\b({'|'.join(map(re.escape, present))})\b(\(\))?\.(\w+)\s*=\s*([^;]+);"
        for match in re.finditer(one_by_one, text):
            table = holders[match.group(1)]
            if match.group(3) in tables[table]:
                yield f"{table}.{match.group(3)}", re.sub(r"^slot\((.*)\)$", r"\1", match.group(4).strip())
    for marker, pattern, place in HANDED_BY_CALL:
        for match in pattern.finditer(text) if marker in text else ():
            end = closing_parenthesis(text, match.end() - 1)
            yield place.format(*match.groups()), text[match.end():end].strip()


def guarding_aliases(text):
    """The names that the text gives to rt_guarded."""
    if "rt_guarded<" not in text:
        return set()
    return {m.group(1) for m in re.finditer(r"\bconstexpr auto (\w+) = (kov::)?rt_guarded<", text)}


def unguarded_value(value, aliases, guarded, unguarded):
    """Why a value handed to another module may let an exception out, or None."""
    value = re.sub(r"^(\+|&)\s*", "", value)
    if re.match(r"(nullptr|0|\d+|\{)", value):
        return None
    head = re.match(r"(::)?(kov::)?(\w+)", value)
    if head and (head.group(3) == "rt_guarded" or head.group(3) in aliases) and value[head.end():].lstrip().startswith(
            "<"):
        return None
    if value.startswith("["):
        if BOUNDARY_BODY.match(value, value.find("{")):
            return None
        return "a lambda outside rt_guarded"
    name = re.fullmatch(r"(?:::)?(?:kov::)?([\w:]+)", value)
    if not name:
        return f"{value.splitlines()[0]} outside rt_guarded"
    function = name.group(1).split("::")[-1]
    if function in unguarded and function not in guarded:
        return f"{function} without a function-try-block that catches every exception of ours"
    return None
def main():
    source, build = os.path.abspath(sys.argv[1]), sys.argv[2]
    wanted = {line.strip() for line in sys.stdin if line.strip()}
    tables = public_tables(os.path.join(source, "include", "kov"))
    guarded, unguarded, callbacks = set(), set(), set()
    defined_with_try, defined_without = set(), set()
    export_files = set()
    handed = []
    texts = {}
    for folder, _, files in os.walk(os.path.join(source, "src")):
        for file in files:
            if file.endswith((".cpp", ".h", ".def")):
                with open(os.path.join(folder, file), encoding="latin-1") as stream:
                    texts[os.path.relpath(os.path.join(folder, file), source)] = stream.read()
    registered = guarded_by_registration(texts)
    holders = {}
    for text in texts.values():
        holders.update(table_holders(text, tables))
    for where, text in sorted(texts.items()):
        if where.endswith(".def"):
            continue
        aliases = guarding_aliases(text)
        handed += [(where, place, value, aliases) for place, value in handed_values(text, tables, holders)]
        macros = {m.group(1): m.group(2) for m in re.finditer(r"(?m)^#define (\w+)\((\w+)", text)}
        for name, has_try in definitions(text):
            (defined_with_try if has_try else defined_without).add(name.split("::")[-1])
            if not where.endswith(".cpp"):
                continue
            names = {name}
            if "##" in name:
                head, _, tail = name.partition("##")
                parameter = tail if tail.isidentifier() else ""
                names = set()
                for macro, first in macros.items():
                    if first == parameter:
                        names |= {head + m.group(1) for m in re.finditer(rf"(?m)^{macro}\((\w+)", text)}
            for one in names & wanted:
                (guarded if has_try else unguarded).add(one)
                export_files.add(where)
    callbacks = set(unguarded_callbacks(source, build, texts, registered, wanted, export_files))
    unguarded -= set(NEVER_RETURN)
    missing = wanted - guarded - unguarded - set(NEVER_RETURN)
    exposed = set()
    for where, place, value, aliases in handed:
        why = unguarded_value(value, aliases, defined_with_try | guarded, defined_without)
        if why:
            exposed.add(f"{where}: {place} is handed to another module with {why}")
    for name in sorted(unguarded):
        print(f"{name} is exported without a function-try-block that catches every exception of ours")
    for name in sorted(missing):
        print(f"no definition of {name} was found")
    for name in sorted(callbacks):
        print(f"{name} may let an exception out to the module that calls it")
    for line in sorted(exposed):
        print(line)
    return 1 if unguarded or missing or callbacks or exposed else 0


if __name__ == "__main__":
    sys.exit(main())

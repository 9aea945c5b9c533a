#!/usr/bin/env python3
"""check_slots.py SOURCE BUILD [--write]: the program's list of the slots that start-up fills (src/kovrun/slots.inc)
is what the declarations give. A slot is a variable of the program, declared in a header, that holds a function: a
function pointer, an array of them, a callable (`ShellHook`, `std::function`), or such a member of a variable or of
what a function answers by reference. Every slot is on the list unless it is left empty on purpose below. Prints where
the list differs and fails; with --write, writes the list anew.

The running program then finds each listed slot filled (tests/kovrun), so a slot that start-up leaves empty fails one
check or the other."""
import os
import re
import sys

import clang.cindex as ci

import compiled_source

# The slots that start-up leaves empty, and why.
LEFT_EMPTY = {
    "app_hook": "the application's own hook, which the application fills",
    "middleware_hook": "the middleware's, filled by an outside module",
    "xa_hook": "the transaction monitor's, filled by an outside module",
    "trace_hook": "filled while something is traced",
    "recorder().previous_hook": "the hook that a trace replaces, while it traces",
    "java_hook_slot": "the Java bridge's events, filled once a virtual machine runs",
    "obj_card_place_hook": "the tab cards', filled as the first tab control is made",
    "dm_modify_statement": "the statement modifier, which the system delivers empty",
    "inp_field_key_handler": "the key handler of the field being entered, set as each is entered",
    "memres_menu_images": "the character menus' images, set while one is drawn",
    "menu_sb_times_added": "filled while the status bar shows the time",
    "rt_clock_hook": "a seam by which tests set the clock",
    "com_ole_build_version_hook": "a seam by which tests set the OLE version",
    "kdb::write_fails": "a seam by which tests make writes fail",
    "kdb::sync_fails": "a seam by which tests make writes fail",
    "dm_driver_services().unused_14": "unused entries of the drivers' services",
    "dm_driver_services().unused_21": "unused entries of the drivers' services",
    "dm_driver_services().unused_24": "unused entries of the drivers' services",
}

# Pointers to data that start-up sets besides.
DATA_SLOTS = ("cfg_main_window_ref", "mw_service_table.context", "mw_service_table.mode",
              "mw_service_table.report_hook")

CALLABLES = re.compile(r"^(const )?(kov::)?(ShellHook|std::function)<")
LISTED = "src/kovrun/slots.inc"


def holds_a_function(declared_type):
    """'one' for a type that holds a function, 'many' for an array of them, None otherwise."""
    canonical = declared_type.get_canonical()
    if canonical.kind == ci.TypeKind.CONSTANTARRAY:
        return "many" if holds_a_function(canonical.element_type) == "one" else None
    if canonical.kind == ci.TypeKind.POINTER:
        pointee = canonical.get_pointee().kind
        return "one" if pointee in (ci.TypeKind.FUNCTIONPROTO, ci.TypeKind.FUNCTIONNOPROTO) else None
    if canonical.kind == ci.TypeKind.RECORD and CALLABLES.match(canonical.spelling):
        return "one"
    return None


def members(record_type):
    """(name, 'one' or 'many') for the members of a record that hold functions."""
    declaration = record_type.get_canonical().get_declaration()
    for member in declaration.get_children():
        if compiled_source.kind(member) == ci.CursorKind.FIELD_DECL:
            holds = holds_a_function(member.type)
            if holds:
                yield member.spelling, holds


def slots_declared(cursor, file, namespace=""):
    """(name, 'one' or 'many') for every slot that the header declares, named from within the program's namespace."""
    for child in cursor.get_children():
        kind = compiled_source.kind(child)
        if not compiled_source.in_file(child, file):
            continue
        if kind in (ci.CursorKind.NAMESPACE, ci.CursorKind.LINKAGE_SPEC):
            inner = child.spelling if child.spelling != "kov" or namespace else ""
            yield from slots_declared(child, file, f"{namespace}{inner}::" if inner else namespace)
        elif kind == ci.CursorKind.VAR_DECL and not child.type.is_const_qualified():
            holds = holds_a_function(child.type)
            if holds:
                yield namespace + child.spelling, holds
            elif child.type.get_canonical().kind == ci.TypeKind.RECORD:
                for member, holds in members(child.type):
                    yield f"{namespace}{child.spelling}.{member}", holds
        elif kind == ci.CursorKind.FUNCTION_DECL and child.result_type.kind == ci.TypeKind.LVALUEREFERENCE:
            for member, holds in members(child.result_type.get_pointee()):
                yield f"{namespace}{child.spelling}().{member}", holds


def headers_with_variables(source):
    """The headers under src that may declare a variable of the program or a function that answers one."""
    for folder, _, files in os.walk(os.path.join(source, "src")):
        for file in sorted(files):
            if file.endswith(".h"):
                path = os.path.join(folder, file)
                with open(path, encoding="latin-1") as stream:
                    if re.search(r"(?m)^(inline|extern) |^[A-Za-z_][\w:<> ]*&\s*\w+\(\);", stream.read()):
                        yield path


def the_list(declared):
    lines = ["// Made by tests/interface/check_slots.py --write from the declarations of the slots: each slot that",
             "// start-up fills, as KOV_SLOT(name) or, for an array of them, KOV_SLOTS(name)."]
    for name in sorted(declared):
        if name not in LEFT_EMPTY:
            lines.append(f"KOV_{'SLOTS' if declared[name][0] == 'many' else 'SLOT'}({name})")
    lines += [f"KOV_SLOT({name})" for name in DATA_SLOTS]
    return "\n".join(lines) + "\n"


def main():
    source, build = os.path.abspath(sys.argv[1]), sys.argv[2]
    compiled_source.load_libclang()
    declared = {}
    for file, unit in compiled_source.parse_all(compiled_source.Build(build), list(headers_with_variables(source)),
                                                 bodies=False):
        for name, holds in slots_declared(unit.cursor, file):
            declared[name] = (holds, os.path.relpath(file, source))
    wanted = the_list(declared)
    listed_path = os.path.join(source, LISTED)
    if "--write" in sys.argv:
        with open(listed_path, "w", encoding="utf-8") as stream:
            stream.write(wanted)
        return 0
    with open(listed_path, encoding="utf-8") as stream:
        listed = stream.read()
    failed = False
    for name in sorted(set(LEFT_EMPTY) - set(declared)):
        print(f"{name} is said to be left empty, and no header declares it")
        failed = True
    if listed != wanted:
        have, want = set(listed.splitlines()), set(wanted.splitlines())
        for line in sorted(want - have):
            name = line[line.index("(") + 1:-1] if "(" in line else line
            where = f" ({declared[name][1]})" if name in declared else ""
            print(f"{LISTED} lacks {line}{where}: list it (check_slots.py --write) or say why start-up leaves it empty")
        for line in sorted(have - want):
            print(f"{LISTED} has {line}, which the declarations do not give")
        failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())

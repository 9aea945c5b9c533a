#!/usr/bin/env python3
"""check_boundaries.py SOURCE < NAMES: every exported function whose name is on standard input, one a line, is
defined in SOURCE/src with a function-try-block, so that no exception leaves it; so is every function that Windows
calls back (declared CALLBACK), unless its body hands its work to a boundary at once. Prints those that are not,
and fails if there are any.

A definition is found by its name, or made by a macro whose parameter is pasted into the name (`f_##location`) and
which is invoked in the same file."""
import os
import re
import sys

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


def closing_parenthesis(text, at):
    depth = 0
    for index in range(at, len(text)):
        if text[index] == "(":
            depth += 1
        elif text[index] == ")":
            depth -= 1
            if depth == 0:
                return index
    return -1


def definitions(text):
    """(name, guarded) for every function defined at the start of a line, names with ## kept as written."""
    for match in re.finditer(r"(?m)^[ \t]*[A-Za-z_][\w\s\*&:<>,]*?[\s\*&]([A-Za-z_][\w#]*)\s*\(", text):
        end = closing_parenthesis(text, match.end() - 1)
        if end < 0:
            continue
        after = skip_blanks_and_comments(text, end + 1)
        if text.startswith("try", after):
            yield match.group(1), True
        elif text.startswith("{", after):
            yield match.group(1), False


# The bodies of callbacks that run their work inside a boundary.
BOUNDARY_BODY = re.compile(r"\{\s*return\s+(::)?(kov::)?(mw_within_boundary|rt_boundary|rt_boundary_with)\s*\(")


def unguarded_callbacks(text):
    """The callbacks defined in the text whose body may let an exception out."""
    for match in re.finditer(r"\bCALLBACK\s+([\w:]+)\s*\(", text):
        end = closing_parenthesis(text, match.end() - 1)
        if end < 0:
            continue
        after = skip_blanks_and_comments(text, end + 1)
        if text.startswith(";", after) or text.startswith("try", after) or BOUNDARY_BODY.match(text, after):
            continue
        yield match.group(1)


def main():
    source = sys.argv[1]
    wanted = {line.strip() for line in sys.stdin if line.strip()}
    guarded, unguarded, callbacks = set(), set(), set()
    for folder, _, files in os.walk(os.path.join(source, "src")):
        for file in files:
            if not file.endswith((".cpp", ".h")):
                continue
            with open(os.path.join(folder, file), encoding="latin-1") as stream:
                text = stream.read()
            callbacks |= {f"{os.path.relpath(os.path.join(folder, file), source)}: {name}"
                          for name in unguarded_callbacks(text)}
            if not file.endswith(".cpp"):
                continue
            macros = {m.group(1): m.group(2) for m in re.finditer(r"(?m)^#define (\w+)\((\w+)", text)}
            for name, has_try in definitions(text):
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
    unguarded -= set(NEVER_RETURN)
    missing = wanted - guarded - unguarded - set(NEVER_RETURN)
    for name in sorted(unguarded):
        print(f"{name} is exported without a function-try-block")
    for name in sorted(missing):
        print(f"no definition of {name} was found")
    for name in sorted(callbacks):
        print(f"{name} is called back without a function-try-block")
    return 1 if unguarded or missing or callbacks else 0


if __name__ == "__main__":
    sys.exit(main())

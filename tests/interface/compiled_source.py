"""The source as the compiler reads it: the translation units of the Windows build, parsed by clang through libclang
with the build's own flags, for checks that reading the text by patterns cannot make sound."""
import glob
import json
import os
import shlex
import subprocess
from concurrent.futures import ThreadPoolExecutor

import clang.cindex as ci

TARGET = "x86_64-w64-mingw32"
RESOURCES = None


def load_libclang():
    """Loads the newest libclang that the system has."""
    found = sorted(glob.glob("/usr/lib/llvm-*/lib/libclang-*.so.1"), key=lambda path: int(path.split("llvm-")[1].split("/")[0]))
    if not found:
        raise SystemExit("no libclang is installed")
    ci.Config.set_library_file(found[-1])
    # Its own headers (the compiler's intrinsics), which a library loaded alone does not find by itself.
    global RESOURCES
    RESOURCES = sorted(glob.glob(os.path.join(os.path.dirname(found[-1]), "clang", "*")))[-1]


def library_include_directories(compiler):
    """The C++ library's folders that `compiler` searches, which clang, taking the cross compiler's place, is given."""
    listed = subprocess.run([compiler, "-x", "c++", "-E", "-v", os.devnull], capture_output=True, text=True).stderr
    searched = listed.split("#include <...> search starts here:")[1].split("End of search list.")[0].split()
    return [os.path.normpath(folder) for folder in searched if "/c++" in folder]


class Build:
    """The build's compile commands, turned into clang's arguments."""

    def __init__(self, build_directory):
        with open(os.path.join(build_directory, "compile_commands.json"), encoding="utf-8") as stream:
            self.commands = {entry["file"]: entry for entry in json.load(stream)}
        compiler = shlex.split(next(iter(self.commands.values()))["command"])[0]
        self.library = [argument for folder in library_include_directories(compiler) for argument in ("-isystem", folder)]

    def arguments_for(self, file):
        """Clang's arguments for a source file of the build, or for a header as the first source of its area compiles
        it."""
        entry = self.commands.get(file)
        if entry is None:
            area = os.path.dirname(file)
            while entry is None and len(area) > 1:
                entry = next((e for f, e in self.commands.items() if f.startswith(area + "/") and f.endswith(".cpp")),
                             None)
                area = os.path.dirname(area)
        kept, words = [], shlex.split(entry["command"])[1:]
        skip = False
        for word in words:
            if skip:
                skip = False
            elif word == "-o":
                skip = True
            elif word.startswith(("-D", "-I", "-std=", "-isystem")) or (kept and kept[-1] == "-isystem"):
                kept.append(word)
        kept = [word for word in kept if word != entry["file"]]
        return [f"--target={TARGET}", "-resource-dir", RESOURCES, "-nostdinc++", *self.library, "-Wno-everything", "-x", "c++", *kept]


def parse_all(build, files, jobs=4):
    """(file, translation unit) for each file, parsed `jobs` at a time."""

    def parse(file):
        index = ci.Index.create()
        unit = index.parse(file, args=build.arguments_for(file),
                           options=ci.TranslationUnit.PARSE_SKIP_FUNCTION_BODIES * 0)
        errors = [d for d in unit.diagnostics if d.severity >= ci.Diagnostic.Error]
        if errors:
            raise SystemExit(f"{file} does not compile for the check: {errors[0]}")
        return file, unit

    with ThreadPoolExecutor(jobs) as pool:
        yield from pool.map(parse, files)


def in_file(cursor, file):
    return cursor.location.file is not None and cursor.location.file.name == file


def kind(cursor):
    """The cursor's kind, or None for one that these bindings do not name (a concept, say)."""
    try:
        return cursor.kind
    except ValueError:
        return None

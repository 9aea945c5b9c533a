"""The source as the compiler reads it: the translation units of the Windows build, parsed by clang through libclang
with the build's own flags, for checks that reading the text by patterns cannot make sound."""
import glob
import json
import os
import re
import shlex
import subprocess
from concurrent.futures import ThreadPoolExecutor

import clang.cindex as ci

TARGET = "x86_64-w64-mingw32"
RESOURCES = None


def load_libclang():
    """Loads the newest libclang that the system has."""
    found = sorted(glob.glob("/usr/lib/llvm-*/lib/libclang-*.so.1"),
                   key=lambda path: int(path.split("llvm-")[1].split("/")[0]))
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
        self.library = [argument for folder in library_include_directories(compiler)
                        for argument in ("-isystem", folder)]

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
        return [f"--target={TARGET}", "-resource-dir", RESOURCES, "-nostdinc++", *self.library, "-Wno-everything",
                "-x", "c++", *kept]


def parse_all(build, files, bodies=True, jobs=4):
    """(file, translation unit) for each file, parsed `jobs` at a time; without the bodies of functions where only
    declarations matter."""

    def parse(file):
        index = ci.Index.create()
        unit = index.parse(file, args=build.arguments_for(file),
                           options=0 if bodies else ci.TranslationUnit.PARSE_SKIP_FUNCTION_BODIES)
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


# ---- What may throw.

FUNCTIONS = {ci.CursorKind.FUNCTION_DECL, ci.CursorKind.CXX_METHOD, ci.CursorKind.CONSTRUCTOR,
             ci.CursorKind.CONVERSION_FUNCTION, ci.CursorKind.DESTRUCTOR, ci.CursorKind.FUNCTION_TEMPLATE}
CLASSES = {ci.CursorKind.CLASS_DECL, ci.CursorKind.STRUCT_DECL, ci.CursorKind.CLASS_TEMPLATE,
           ci.CursorKind.CLASS_TEMPLATE_PARTIAL_SPECIALIZATION}
# Exception specifications, as libclang numbers them: throw(), noexcept, noexcept(condition) and __declspec(nothrow).
# A condition of the library's asks whether an element's own operation throws, which a call of that operation shows
# where it can.
NOTHROW = {1, 4, 5, 9}
UNEVALUATED = 6


def exception_specification(function):
    return ci.conf.lib.clang_getCursorExceptionSpecificationType(function)


# Exceptions that a handler for one of these catches: every exception of ours is a standard one.
CATCH_ALL = re.compile(r"^(const )?std::exception( ?&)?$")


class Thrower:
    """Finds what may let an exception out of a piece of code: a throw, a `new`, or a call of a function that is not
    declared noexcept, unless a try block whose handlers catch every exception of ours holds it. A function of the
    system (declared outside `source`, in no namespace of the C++ library) or of the installed C interface (whose
    exports have their own boundaries) throws nothing, nor does a function that another module hands us; a function of
    ours that is not noexcept may throw as far as its own body shows, four calls deep, and a virtual one that an
    override may take may throw."""

    def __init__(self, source):
        self.source = source.rstrip("/") + "/"
        self.include = self.source + "include/"
        self.bodies = {}
        self.classes = []  # of the functions being read

    def ours(self, cursor):
        file = cursor.location.file
        return file is not None and file.name.startswith(self.source) and not file.name.startswith(self.include)

    def in_library_namespace(self, cursor):
        parent = cursor.semantic_parent
        while parent is not None and kind(parent) != ci.CursorKind.TRANSLATION_UNIT:
            if kind(parent) == ci.CursorKind.NAMESPACE and parent.spelling in ("std", "__gnu_cxx"):
                return True
            parent = parent.semantic_parent
        return False

    def risks(self, node, depth=0):
        """(line, what) for each place in `node` that may let an exception out."""
        node_kind = kind(node)
        if node_kind == ci.CursorKind.LAMBDA_EXPR:
            return []  # its body runs where it is called
        if node_kind == ci.CursorKind.CXX_TRY_STMT:
            block, *handlers = node.get_children()
            found = [] if any(self.catches_all(handler) for handler in handlers) else self.risks(block, depth)
            for handler in handlers:
                found += self.risks(list(handler.get_children())[-1], depth)
            return found
        found = []
        if node_kind == ci.CursorKind.CXX_THROW_EXPR:
            found.append((node.location.line, "a throw"))
        elif node_kind == ci.CursorKind.CXX_NEW_EXPR and "nothrow" not in spelled(node):
            found.append((node.location.line, "an allocation by new"))
        elif node_kind == ci.CursorKind.CALL_EXPR:
            why = self.call_risk(node, depth)
            if why:
                found.append((node.location.line, why))
        for child in node.get_children():
            found += self.risks(child, depth)
        return found

    @staticmethod
    def catches_all(handler):
        declared = [child for child in handler.get_children() if kind(child) == ci.CursorKind.VAR_DECL]
        return not declared or CATCH_ALL.match(declared[0].type.spelling) is not None

    def member_of_template(self, name):
        """The member functions named `name` that the class of the function being read, or one of its bases, declares:
        what a call in a template that names a member of a dependent base calls."""
        classes = [self.classes[-1]] if self.classes and self.classes[-1] is not None else []
        found = []
        while classes and not found:
            bases = []
            for klass in classes:
                for child in klass.get_children():
                    if kind(child) in FUNCTIONS and child.spelling == name:
                        found.append(child)
                    elif kind(child) == ci.CursorKind.CXX_BASE_SPECIFIER and child.referenced is not None:
                        base = child.referenced
                        bases.append(base.get_definition() or base)
            classes = bases
        return found

    def call_risk(self, call, depth):
        callee = call.referenced
        named = spelled(call).split("(")[0]
        if callee is None and named:
            members = self.member_of_template(re.split(r"->|\.|::", named)[-1])
            if members:
                risks = [self.call_risk_of(member, depth) for member in members]
                return next((why for why in risks if why), None)
        if callee is None:
            # A call through a pointer that an expression gives, `(*state->err->error_exit)(state)`: the pointer's.
            children = list(call.get_children())
            callee = next((node.referenced for node in children[0].walk_preorder() if kind(node) in (
                ci.CursorKind.MEMBER_REF_EXPR, ci.CursorKind.DECL_REF_EXPR) and node.referenced is not None),
                          None) if children else None
        return self.call_risk_of(callee, depth, named)

    def call_risk_of(self, callee, depth, named=None):
        if callee is None or kind(callee) not in FUNCTIONS:
            if callee is not None:
                if "noexcept" in callee.type.get_canonical().spelling or not self.ours(callee):
                    return None  # a function that the system hands us
                declared = callee.type.get_declaration()
                if declared.location.file is not None and not self.ours(declared):
                    return None  # a function of another module, as the interface declares it: its own boundary
                named = callee.spelling
            return f"a call through {named}"
        if exception_specification(callee) in NOTHROW or kind(callee) == ci.CursorKind.DESTRUCTOR:
            return None
        if not self.ours(callee) and not self.in_library_namespace(callee):
            return None
        if kind(callee) == ci.CursorKind.FUNCTION_DECL and plain(callee.result_type) and all(
                plain(argument.type) for argument in callee.get_arguments()):
            return None  # std::min and the like: nothing of theirs allocates
        if exception_specification(callee) == UNEVALUATED:
            # An implicit or defaulted member: only a copy of a record that holds more than plain data allocates.
            if not (kind(callee) == ci.CursorKind.CONSTRUCTOR and callee.is_copy_constructor()) and not (
                    callee.spelling == "operator=" and callee.is_copy_assignment_operator_method()):
                return None
            if callee.semantic_parent.type.is_pod():
                return None
        name = qualified(callee)
        overridable = kind(callee) == ci.CursorKind.CXX_METHOD and callee.is_virtual_method()
        if overridable and not callee.is_pure_virtual_method() and "final" not in spelled_head(callee):
            return f"a call of {name}, which an override may take"
        if self.ours(callee) and depth < 4:
            definition = callee.get_definition()
            if definition is not None:
                inner = self.body_risks(definition, depth + 1)
                if not inner:
                    return None
                line, what = inner[0]
                where = os.path.relpath(definition.location.file.name, self.source)
                return f"a call of {name} ({where}:{line}: {what})"
        return f"a call of {name}"

    def body_risks(self, function, depth=0):
        key = function.get_usr() or f"{function.location.file}:{function.location.line}"
        if key not in self.bodies:
            self.bodies[key] = []  # a recursion throws nothing more than the rest of the body
            body = [child for child in function.get_children()
                    if kind(child) in (ci.CursorKind.COMPOUND_STMT, ci.CursorKind.CXX_TRY_STMT)]
            parent = function.semantic_parent
            self.classes.append(parent if kind(parent) in CLASSES else None)
            try:
                self.bodies[key] = self.risks(body[-1], depth) if body else []
            finally:
                self.classes.pop()
        return self.bodies[key]


def plain(declared_type):
    """Whether a value of the type, or what a reference of it refers to, is a number, an enumeration or a pointer."""
    canonical = declared_type.get_canonical()
    if canonical.kind in (ci.TypeKind.LVALUEREFERENCE, ci.TypeKind.RVALUEREFERENCE):
        canonical = canonical.get_pointee().get_canonical()
    return canonical.kind not in (ci.TypeKind.RECORD, ci.TypeKind.ELABORATED, ci.TypeKind.UNEXPOSED,
                                  ci.TypeKind.CONSTANTARRAY, ci.TypeKind.DEPENDENTSIZEDARRAY)


def spelled_head(function):
    """The function's declaration up to its body."""
    head = []
    for token in function.get_tokens():
        if token.spelling in ("{", ";", "try"):
            break
        head.append(token.spelling)
    return head


def spelled(cursor):
    return "".join(token.spelling for token in cursor.get_tokens())


def qualified(cursor):
    names, parent = [cursor.spelling], cursor.semantic_parent
    while parent is not None and kind(parent) not in (ci.CursorKind.TRANSLATION_UNIT, None):
        if parent.spelling and parent.spelling != "kov":
            names.append(parent.spelling)
        parent = parent.semantic_parent
    return "::".join(reversed(names))


# ---- What another module calls.

# The calling conventions by which the system, COM, the Java VM and the libraries of the C interface call a function:
# whatever the system calls back carries one, or the 32-bit product would not compile.
CONVENTIONS = re.compile(r"\b(CALLBACK|WINAPI|APIENTRY|JNICALL|KOV_QAP_CALL|HPDF_STDCALL|STDMETHOD\w*|__stdcall)\b")
# The headers of the C libraries, which call back by the C calling convention.
C_LIBRARIES = re.compile(r"(?m)^#include <(png|jpeglib|tiffio|hpdf|zlib|sql|sqlext|jni|libxml/\w+)\.h>")
CONTAINERS = {ci.CursorKind.NAMESPACE, ci.CursorKind.CLASS_DECL, ci.CursorKind.STRUCT_DECL,
              ci.CursorKind.CLASS_TEMPLATE, ci.CursorKind.LINKAGE_SPEC, ci.CursorKind.UNEXPOSED_DECL}


def definitions(cursor, file):
    """The functions that the file defines, members of its classes too."""
    for child in cursor.get_children():
        if not in_file(child, file):
            continue
        child_kind = kind(child)
        if child_kind in CONTAINERS:
            yield from definitions(child, file)
        elif child_kind in FUNCTIONS and child.is_definition():
            yield child


def with_convention(function, text):
    """Whether the function's declaration, as written, names a calling convention of another module's."""
    written = text[max(0, function.extent.start.offset - 200):function.location.offset]
    return CONVENTIONS.search(re.split(r"[;{}]", written)[-1]) is not None


def handed_to_libraries(function, thrower):
    """The functions of ours whose address the function's body hands to a function or a record of another library."""
    for node in function.walk_preorder():
        node_kind = kind(node)
        if node_kind == ci.CursorKind.CALL_EXPR:
            callee = node.referenced
            if callee is None or thrower.ours(callee) or thrower.in_library_namespace(callee):
                continue
            values = list(node.get_children())[1:]
        elif node_kind == ci.CursorKind.BINARY_OPERATOR:
            target, *values = node.get_children()
            member = target.referenced
            if kind(target) != ci.CursorKind.MEMBER_REF_EXPR or member is None or thrower.ours(member):
                continue
        else:
            continue
        for value in values:
            named = next((n.referenced for n in value.walk_preorder() if kind(n) == ci.CursorKind.DECL_REF_EXPR), None)
            if named is not None and kind(named) == ci.CursorKind.FUNCTION_DECL and thrower.ours(named):
                yield named.get_definition() or named


def called_from_other_modules(unit, file, text, thrower):
    """The functions of the file that another module calls: by a calling convention, or handed to a C library."""
    found = {}
    libraries = C_LIBRARIES.search(text) is not None
    for function in definitions(unit.cursor, file):
        if with_convention(function, text):
            found[function.get_usr()] = function
        if libraries:
            for handed in handed_to_libraries(function, thrower):
                if handed.is_definition():
                    found[handed.get_usr()] = handed
    return list(found.values())

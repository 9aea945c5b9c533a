#include "kovpack/command_line.h"

#include <algorithm>
#include <set>

#include "kovpack/compilers.h"
#include "runtime/file_name.h"
#include "runtime/format.h"
#include "runtime/qz/library_file.h"
#include "runtime/text.h"

namespace kov::pack {
namespace {

constexpr int exit_failure = 1;
constexpr int exit_usage = 2;

constexpr std::string_view help = R"(kovpack makes the binary files that kovrun reads.

  kovpack screen   OUTPUT SOURCE.toml
  kovpack report   OUTPUT SOURCE.toml
  kovpack menu     OUTPUT SOURCE.toml
  kovpack kpl      OUTPUT SOURCE.kpl
  kovpack keys     OUTPUT SOURCE.toml
  kovpack colors   OUTPUT SOURCE.toml
  kovpack video    OUTPUT SOURCE.toml
  kovpack setup    OUTPUT SOURCE.toml
  kovpack device   OUTPUT SOURCE.toml
  kovpack styles   OUTPUT SOURCE.toml
  kovpack messages OUTPUT SOURCE.toml...
  kovpack library  OUTPUT [--screen SOURCE...] [--menu SOURCE...] [--kpl SOURCE...] [--file FILE...]
  kovpack list     LIBRARY

A library takes sources of any of the kinds above after --KIND, and other files, such as pictures,
as they are after --file. A member is named after its source, without the directory and ".toml".
On an error nothing is written.
)";

using Arguments = std::span<const std::string>;

struct UsageError {
    std::string problem;
};

struct SourceKind {
    std::string_view word;
    FileKind kind;
    std::string (*compile)(const Source&);
    bool is_toml = true;
};

constexpr SourceKind source_kinds[] = {
    {"screen", FileKind::screen, compile_screen},
    {"report", FileKind::report, compile_screen},
    {"menu", FileKind::menu, compile_menus},
    {"kpl", FileKind::kpl, compile_kpl, false},
    {"keys", FileKind::keys, compile_keys},
    {"colors", FileKind::color_map, compile_color_map},
    {"video", FileKind::video, compile_video},
    {"setup", FileKind::setup, compile_setup},
    {"device", FileKind::report_device, compile_device},
    {"messages", FileKind::messages,
     [](const Source& source) {
         return compile_messages({&source, 1});
     }},
    {"file", FileKind::binary, [](const Source& source) { return source.text; }, false},
    // After "file", which names the kind of binary members in listings.
    {"styles", FileKind::binary, compile_styles},
};

// A compiler fails on a bare word where it asks for a value, saying what the value had to be; one that it never asked
// for fails here.
std::string compile_source(const SourceKind& kind, const Source& source) {
    std::string contents = kind.compile(source);
    if (kind.is_toml) check_toml(source);
    return contents;
}

const SourceKind& source_kind(std::string_view word) {
    const auto* const found = std::ranges::find(source_kinds, word, &SourceKind::word);
    if (found == std::end(source_kinds)) throw UsageError{format_text("unknown kind \"%s\"", word)};
    return *found;
}

std::string_view kind_word(FileKind kind) {
    if (kind == FileKind::splitter_screen || kind == FileKind::report) kind = FileKind::screen;
    const auto* const found = std::ranges::find(source_kinds, kind, &SourceKind::kind);
    return found == std::end(source_kinds) ? "other" : found->word;
}

MemberFile compile_member(const SourceKind& kind, const std::string& path) {
    MemberFile member{std::string(base_name(path)), FileKind::binary, compile_source(kind, read_source(path))};
    // The run-time looks for its styles under one name.
    if (kind.compile == compile_styles) member.name = "styles.sty";
    if (kind.kind == FileKind::binary) return member;
    member.kind = qz_kind_of(*qz_mem_open_image(member.contents));
    if (equals_caseless(extension_of(path), "toml"))
        member.name = qz_fname_edit(member.name, {}, {}, NameEdit::strip_extension);
    return member;
}

std::string compile_library(Arguments arguments) {
    std::vector<MemberFile> members;
    std::set<std::pair<FileKind, std::string>> taken;
    const SourceKind* kind = nullptr;
    for (const std::string& argument : arguments) {
        if (argument.starts_with("--")) {
            kind = &source_kind(std::string_view(argument).substr(2));
            continue;
        }
        if (!kind) throw UsageError{format_text("say what kind of source \"%s\" is", argument)};
        const MemberFile& member = members.emplace_back(compile_member(*kind, argument));
        if (!taken.emplace(kind->kind, to_upper(member.name)).second) {
            throw PackError(argument, 0, format_text("the library already has a member \"%s\"", member.name));
        }
    }
    return library_image(members);
}

std::string compile(std::string_view command, Arguments paths) {
    if (command == "library") return compile_library(paths);
    const SourceKind& kind = source_kind(command);
    if (paths.empty() || (paths.size() > 1 && kind.kind != FileKind::messages)) {
        throw UsageError{format_text("\"%s\" takes an output and a source", command)};
    }
    std::vector<Source> sources;
    for (const std::string& path : paths) sources.push_back(read_source(path));
    if (kind.kind != FileKind::messages) return compile_source(kind, sources.front());
    std::string contents = compile_messages(sources);
    for (const Source& source : sources) check_toml(source);
    return contents;
}

std::string list_library(const std::string& path) {
    const std::unique_ptr<LibraryFile> library = LibraryFile::open(rt_fopen(path, OpenMode::read));
    if (!library) throw PackError(path, 0, "cannot be read as a library");
    std::string listing;
    for (const LibraryFile::Member& member : library->members()) {
        listing += format_text("%-8s %9d  %s\n", kind_word(member.kind), member.size, member.name);
    }
    return listing;
}

std::string run(Arguments arguments) {
    if (std::ranges::find(arguments, "--help") != arguments.end()) return std::string(help);
    if (arguments.size() < 2) throw UsageError{"a command and a file are needed"};
    const std::string& command = arguments[0];
    const std::string& file = arguments[1];
    if (command == "list") {
        if (arguments.size() > 2) throw UsageError{"\"list\" takes one library"};
        return list_library(file);
    }
    // Forgetting the output must not cost the first source.
    if (file.starts_with("--") || equals_caseless(extension_of(file), "toml")) {
        throw UsageError{format_text("\"%s\" stands where the output belongs", file)};
    }
    for (const std::string& source : arguments.subspan(2)) {
        if (absolute_path(source) == absolute_path(file)) throw PackError(file, 0, "is both a source and the output");
    }
    if (!replace_file(file, compile(command, arguments.subspan(2)))) throw PackError(file, 0, "cannot be written");
    return {};
}

}  // namespace

Outcome run_command_line(Arguments arguments) {
    try {
        return {0, run(arguments), {}};
    } catch (const PackError& error) {
        return {exit_failure, {}, format_text("%s\n", error.what())};
    } catch (const UsageError& error) {
        return {exit_usage, {}, format_text("kovpack: %s; see kovpack --help\n", error.problem)};
    } catch (const std::exception& error) {  // such as memory running out
        return {exit_failure, {}, format_text("kovpack: %s\n", error.what())};
    }
}

}  // namespace kov::pack

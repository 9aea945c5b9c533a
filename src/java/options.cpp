#include "java/options.h"

namespace kov {

std::vector<std::string> java_split_options(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    bool in_word = false;
    char quote = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\\' && i + 1 < text.size()) {
            word += text[++i];
            in_word = true;
        } else if (quote != 0 ? c == quote : c == '"' || c == '\'') {
            quote = quote != 0 ? 0 : c;
        } else if (quote == 0 && (c == ' ' || c == '\t')) {
            if (in_word) words.push_back(std::move(word));
            word.clear();
            in_word = false;
        } else {
            word += c;
            in_word = true;
        }
    }
    if (in_word) words.push_back(std::move(word));
    return words;
}

std::string java_class_path(std::string_view given, std::string_view configured, std::string_view base_directory,
                            char separator, char directory_separator) {
    std::string path(given);
    const auto append = [&](std::string_view part) {
        if (!path.empty()) path += separator;
        path += part;
    };
    if (!configured.empty() && configured != ";") append(configured);
    if (!base_directory.empty()) {
        append(base_directory);
        path += directory_separator;
        path += "config";
        path += directory_separator;
        path += "kov5.jar";
    }
    return path;
}

}  // namespace kov

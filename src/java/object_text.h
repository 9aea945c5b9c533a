// Reading the creation and call texts of Java, EJB and JCo objects. Portable; each failure has its code and message.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fields/reference.h"
#include "kpl/calc/value.h"

namespace kov {

struct JavaTextError {
    int code = 0;
    int message = 0;
    std::string text;  // what the message is about
};

struct JavaArgument {
    calc_value_rec value;  // a text, or an object (CalcType::java_object)
    std::optional<reference_rec> reference;
    std::string source;
};

// The cursor over one text; every reader moves it and answers false after recording the error.
class JavaTextReader {
public:
    explicit JavaTextReader(std::string_view text) : cursor_(text) {}

    // Blanks, the keyword if the text begins with it, blanks, and an optional "(" that the end must close.
    void leading(std::string_view keyword);
    // One argument scanned as a quoted text or an expression's text, at most 255 characters.
    bool quoted_part(std::string& out);
    bool object_id(int& out);
    bool comma_after_object();
    // After a "," (when one follows): expressions separated by commas; the cursor stops after the last of them.
    bool arguments(bool objects_allowed, std::vector<JavaArgument>& out);
    bool end();
    bool at(char c) const;

    const JavaTextError& error() const { return error_; }
    bool fail(int code, int message, std::string_view text);

private:
    std::string_view cursor_;
    bool bracketed_ = false;
    JavaTextError error_;
};

// The name at the start of a quoted part (letters, digits, "_", "$", "." and "/" with "/" made "."), and the rest
// after it and its blanks. Nothing when the first character cannot begin a name.
struct JavaName {
    std::string name;
    std::string rest;
};
std::optional<JavaName> java_read_name(std::string_view part);

}  // namespace kov

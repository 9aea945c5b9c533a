#include <string>
#include <vector>

#include "fuzz/kpl_sandbox.h"
#include "java/object_text.h"
#include "java/options.h"

// The VM's option text, and the call texts of Java objects up to where Java itself would be asked.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kov;
    const auto scratch = test::KplSandbox::begin_input();
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    (void)java_split_options(text);
    (void)java_class_path(text, text, "base", ';', '\\');

    JavaTextReader reader(text);
    reader.leading("sm_java_call");
    int object = 0;
    std::string part;
    std::vector<JavaArgument> arguments;
    if (reader.object_id(object) && reader.comma_after_object() && reader.quoted_part(part)) {
        (void)java_read_name(part);
        if (reader.arguments(true, arguments)) (void)reader.end();
    }
    return 0;
}

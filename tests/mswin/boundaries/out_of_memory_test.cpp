// Memory running out inside a function of ours that another module calls (a service of the toolbar library's table,
// a method of a COM object that the system holds): the function answers its failure to that module, and no exception
// runs into the module's code.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include <kov/toolbar_library.h>

#include "mswin/clipboard/data_object.h"
#include "mswin/menus/service_table.h"
#include "support/allocation/out_of_memory_cases.h"

namespace kov {
namespace {

using test::answer_of;

TEST(CalledFromAnotherModule, AFunctionThatRunsOutOfMemoryAnswersItsFailure) {
    static const std::string long_text(300, 'x');
    const DataObjectPointer data =
        make_data_object({{CF_TEXT, std::string("text", 5)}, {CF_UNICODETEXT, std::string(10, '\0')}});
    const test::OutOfMemoryCase cases[] = {
        {"the toolbar library's output_text",
         [] { return answer_of(mw_service_table.output_text(KOVMFC_TEXT_FOR_DISPLAY, long_text.c_str())); }, 0},
        {"the data object's EnumFormatEtc",
         [&] {
             IEnumFORMATETC* formats = nullptr;
             const HRESULT result = data->EnumFormatEtc(DATADIR_GET, &formats);
             if (formats) formats->Release();
             return std::intptr_t{result};
         },
         E_OUTOFMEMORY},
    };
    test::expect_each_answers_its_failure(cases);
}

}  // namespace
}  // namespace kov

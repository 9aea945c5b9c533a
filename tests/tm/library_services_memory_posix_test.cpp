// Memory running out inside a service that a driver calls, through the table that the program hands it: the service
// answers its failure, and no exception runs into the library's code.
#include <string>

#include <kov/dm_driver.h>
#include <kov/dm_library.h>

#include "dm/libraries/services.h"
#include "support/allocation/out_of_memory_cases.h"
#include "tm/tm_test.h"

namespace kov::test {
namespace {

using LibraryServices = TmTest;

TEST_F(LibraryServices, AServiceThatRunsOutOfMemoryAnswersItsFailure) {
    static const std::string long_text(200, 'x');
    static const std::string long_name = "the_number_of_the_customer_who_ordered";
    const driver_services_vector& driver = dm_driver_services();
    const OutOfMemoryCase cases[] = {
        {"the drivers' token_ident",
         [&] {
             const char* cursor = long_name.c_str();
             int length = 0;
             return answer_of(driver.token_ident(&cursor, &length));
         },
         0},
        {"the drivers' text_to_utf8", [&] { return answer_of(driver.text_to_utf8(long_text.c_str())); }, 0},
        {"the drivers' text_from_utf8", [&] { return answer_of(driver.text_from_utf8(long_text.c_str())); }, 0},
        {"the drivers' date_format",
         [&] {
             const dm_date_rec date{.day = 4, .month = 0, .year = 2027 - DM_YEAR_BASE};
             return answer_of(driver.date_format("dddd, mmmm d yyyy", &date));
         },
         0},
    };
    expect_each_answers_its_failure(cases);
}

}  // namespace
}  // namespace kov::test

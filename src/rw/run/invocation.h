// The invocation: one line of text that asks for a report run. Its first word names the report ("file!report",
// "report@file" or a single word) and may carry a parenthesised argument list; option words follow. Splitting merges
// in the application's default options; parsing fills an invocation record and checks the options against each
// other.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "rw/output/device.h"

namespace kov {

struct rw_node_rec;

// How a text is split into words.
namespace rw_split {
inline constexpr int plain = 0x1;          // split at every separator from the start: no special first word
inline constexpr int with_options = 0x10;  // put the text of RWOPTIONS behind the first word
inline constexpr int run_command = 0x20;   // the rwrun statement: at most two words, the second the output file
inline constexpr int commas = 0x40;        // comma is the separator and words are taken verbatim
}  // namespace rw_split

// Results of rw_parse_invocation.
enum class ParseResult : int { ok = 0, bad_value = 1, bad_syntax = 2 };

struct rw_invocation_rec {
    std::string file_name;
    std::string report_name;
    std::string argument_text;    // the parenthesised list, from its first non-blank character
    std::string invocation_word;  // the whole first word
    std::string service;
    int32_t remote = 0;        // remote or a service was given
    int32_t asynchronous = 0;  // async without _url
    int32_t nowarnings = -1;   // -1 neither; 1 nowarnings; 0 showwarnings
    int32_t varlength = -1;
    int32_t url = -1;
    int32_t svc = -1;
    // What the output is asked for: driver, device file, output, spool, printer, the page layout and the driver's
    // settings, the overwrite and page options, view and print, the PDF settings.
    rw_output_request request;
};

// 0, or -1 when memory ran out. `words` receives the words in order.
int rw_tokenize(std::string_view text, std::vector<std::string>& words, int flags);
// rw_tokenize, then the application's default options (runreport_options) that match an option, are not given
// already and break no conflict rule are appended.
int rw_option_merge(std::string_view text, std::vector<std::string>& words, int flags);
// Fills a record from the words; a single name is the report name when `single_is_report`, else the file name.
// Only an unknown option word raises a message ("Unrecognized argument.").
ParseResult rw_parse_invocation(std::span<const std::string> words, rw_invocation_rec& invocation,
                                bool single_is_report);
// The bits of a text such as "PRINT|COPY"; -1 for an unknown word or two words without a bar; 0 for no text.
int32_t rw_pdf_permissions(std::string_view text);
// The values of an argument text, first argument first. "(1+1, 7)" evaluates each piece; any other text is split at
// blanks and taken as it stands. False after a failed evaluation (the error is raised); the values taken before it
// stay.
bool rw_args_parse(std::string_view text, std::vector<std::string>& values);
// Gives each Parameter node's field the next value, up to the first Parameter without a name or the last value;
// values beyond the last Parameter are ignored. 1 after raising "Parameter destination field not found.".
int rw_params_assign(std::span<const std::string> values, const rw_node_rec* first_parameter);

// The options text: the field or variable RWOPTIONS, else the environment's. Empty when there is none.
std::string rw_options_text();
// In a command run, the options text saved when the report started; a text equal to it is not merged again.
void rw_set_saved_options(const std::string* text);

}  // namespace kov

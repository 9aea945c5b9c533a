// Where PDF documents go and how the driver fails: the plug-in, the file, the question before a file is replaced,
// spool destinations byte for byte; and the encoding each code page writes with.
#include <gmock/gmock.h>

#include <kov/properties.h>

#include "kov/keys.h"
#include "objects/application.h"
#include "runtime/files.h"
#include "rw/drivers/pdf_driver.h"
#include "rw/output/destinations.h"
#include "support/paths.h"

namespace kov::test {
namespace {

using testing::HasSubstr;
using testing::StartsWith;

class PdfDestinations : public Destinations {
protected:
    PdfDestinations() {
#ifndef _WIN32
        // Windows finds the plug-in beside the program.
        rw_pdf_library = dist_dir() + "/ThvPDF32.dll";
#endif
    }

    int pdf(rw_output_request request, std::initializer_list<std::string_view> lines = {"one", "two"}) {
        request.driver = "pdf";
        return report(request, lines);
    }
    static bool is_document(const std::string& file) {
        const std::string bytes = read_file(file).value_or("");
        return bytes.starts_with("%PDF-1.") && bytes.find("%%EOF") != std::string::npos;
    }
};

// The plug-in is bound at the first open of the process: each test runs in a process of its own.
TEST_F(PdfDestinations, WithoutThePluginTheOpenFailsUntilItIsThere) {
    const std::string plugin = rw_pdf_library;
    rw_pdf_library = "no-such-plugin.dll";
    EXPECT_EQ(pdf({.output = "a.pdf", .overwrite = 1}), -1);
    EXPECT_THAT(last_error(), HasSubstr("Unable to load PDF shared library ThvPDF32.dll ."));
    EXPECT_FALSE(is_document("a.pdf"));
    rw_pdf_library = plugin;
    rw_error_reset();
    EXPECT_EQ(pdf({.output = "a.pdf", .overwrite = 1}), 0);
    EXPECT_TRUE(is_document("a.pdf"));
}

TEST_F(PdfDestinations, FilesThatCannotBeMadeAndRunsWithoutAnyDestinationFail) {
    EXPECT_EQ(pdf({.output = "no/such/folder/a.pdf", .overwrite = 1}), -1);
    EXPECT_THAT(last_error(), HasSubstr("Cannot create file for output."));
    EXPECT_THAT(last_error(), HasSubstr("no/such/folder/a.pdf"));
    rw_error_reset();
    EXPECT_EQ(pdf({}), -1);
    EXPECT_THAT(last_error(), HasSubstr("No output file, SPOOL device capability, or output PROCEDURE given."));
}

// An appended document would open in no reader: append asks before the file is written anew.
TEST_F(PdfDestinations, AppendAsksAndWritesAnewOrStops) {
    ScratchDirectory::write("a.pdf", "old");
    terminal.press('n');
    EXPECT_EQ(pdf({.output = "a.pdf", .append = 1}), -1);
    EXPECT_EQ(read_file("a.pdf"), "old");
    EXPECT_EQ(rw_error_last_message(), RwMessage::output_canceled);
    terminal.press(NL);
    EXPECT_EQ(pdf({.output = "a.pdf", .append = 1}), 0);
    EXPECT_TRUE(is_document("a.pdf"));
    EXPECT_EQ(read_file("a.pdf").value_or("").find("old"), std::string::npos);
    EXPECT_EQ(terminal.keys_missed(), 0);
}

TEST_F(PdfDestinations, ASpoolDestinationGetsTheDocumentByteForByte) {
    EXPECT_EQ(pdf({.spool = "port.pdf"}), 0);
    const std::string bytes = read_file("port.pdf").value_or("");
    EXPECT_TRUE(is_document("port.pdf"));
    // The library ends its lines with line feeds alone, and its second line holds bytes above 127.
    EXPECT_THAT(bytes, StartsWith("%PDF-1.3\n%\xB7\xBE\xAD\xAA\n"));
}

// A file that another program holds open only to read it is still replaced, as a user expects; the reader keeps what
// it read.
TEST_F(PdfDestinations, AFileAnotherProgramReadsIsReplaced) {
    ScratchDirectory::write("a.pdf", "old");
    const File reading = rt_fopen("a.pdf", OpenMode::read);
    ASSERT_TRUE(reading);
    EXPECT_EQ(pdf({.output = "a.pdf", .overwrite = 1}), 0) << last_error();
    EXPECT_TRUE(is_document("a.pdf")) << last_error();
}

// A document that the library does not hand over whole is a failed save, also where it told nothing through its
// callback: the save says what the library answered, the file it was to replace keeps the old document, and a name
// that no file had gets none.
class RefusedHandOver : public PdfDestinations, public testing::WithParamInterface<const char*> {};

TEST_P(RefusedHandOver, FailsTheSaveAndKeepsTheOldDocument) {
    rw_pdf_library = GetParam();
    ScratchDirectory::write("old.pdf", "last week's document");
    EXPECT_NE(pdf({.output = "old.pdf", .overwrite = 1}), 0);
    EXPECT_THAT(last_error(), HasSubstr("Unexpected libharu library error in PDF driver."));
    EXPECT_THAT(last_error(), HasSubstr("Libharu error no: 4118"));
    EXPECT_EQ(read_file("old.pdf"), "last week's document");
    rw_error_reset();
    EXPECT_NE(pdf({.output = "new.pdf", .overwrite = 1}), 0);
    EXPECT_THAT(last_error(), HasSubstr("Unexpected libharu library error in PDF driver."));
    EXPECT_FALSE(file_exists("new.pdf"));
    EXPECT_EQ(read_directory(".")->size(), 3u) << "nothing is left beside the old document";
}

INSTANTIATE_TEST_SUITE_P(AsItIsMadeOrAfterAFirstPiece, RefusedHandOver,
                         testing::Values(KOV_REFUSING_PDF_MAKING, KOV_REFUSING_PDF_HANDING));

TEST(PdfEncoding, EachCodePageHasTheLibrarysEncoder) {
    const std::pair<int, std::string_view> table[] = {
        {PV_ISO_8859_2, "ISO8859-2"},
        {PV_ISO_8859_8, "ISO8859-8"},
        {PV_ISO_8859_9, "ISO8859-9"},
        {PV_ISO_8859_10, "ISO8859-10"},
        {PV_ISO_8859_13, "ISO8859-13"},
        {PV_ISO_8859_15, "ISO8859-15"},
        {PV_WINDOWS_1250, "CP1250"},
        {PV_WINDOWS_1252, "CP1252"},
        {PV_WINDOWS_1258, "CP1258"},
        {PV_ISO_8859_1, "CP1252"},
        {PV_UTF8, "CP1252"},
        {874, "StandardEncoding"},
    };
    for (const auto& [code_page, encoding] : table) EXPECT_EQ(rw_pdf_encoding(code_page), encoding) << code_page;
}

}  // namespace
}  // namespace kov::test

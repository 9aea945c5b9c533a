// A damaged metafile is indexed, walked, scanned and replayed to text without a crash or a hang.
#include "fuzz/input_scratch.h"
#include "runtime/files.h"
#include "rw/drivers/driver.h"
#include "rw/errors/errors.h"
#include "rw/metafile/metafile_reader.h"
#include "rw/output/device.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kov;
    static const bool ready = (rw_driver_list_init(), true);
    (void)ready;
    rw_error_reset();
    // The graphs that the replay takes out of the file, too.
    const test::InputScratch scratch;
    const std::string path = "input.rwm";
    const std::string text = "replay.txt";
    replace_file(path, {reinterpret_cast<const char*>(data), size});
    const auto ignore = [](MetaRecord, const rw_metafile_page*, rw_metafile_object*) { return 0; };
    if (auto reader = rw_metafile_reader::open(path)) {
        for (int page = 1; page <= reader->page_count(); ++page) {
            reader->goto_page(PageSeek::absolute, page);
            reader->page_walk(ignore);
        }
        reader->goto_page(PageSeek::absolute, 1);
        reader->scan(ignore);
        rw_output_request request{.driver = "text", .output = text, .overwrite = 1, .nocancel = 1};
        if (rw_device_rec* device = rw_device_open(nullptr, request)) {
            rw_device_replay(device, *reader, 1, 0);
            rw_device_close(device);
        }
    }
    return 0;
}

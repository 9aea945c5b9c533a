// Replaying metafile pages onto a device: the objects go to the driver as the run first gave them, so a text or
// CSV replay has the lines and columns of a direct run.
#include <algorithm>
#include <climits>

#include "runtime/boundary.h"
#include "rw/metafile/metafile_reader.h"
#include "rw/output/device_record.h"
#include "rw/output/page_spec.h"
#include "rw/output/raise.h"

namespace kov {

namespace {

int replay_page(rw_device_rec* device, rw_metafile_reader& metafile) {
    const bool character_device = rw_call_driver(device->driver, device, DriverOp::character_cells) == 1;
    rw_page_spec layout;
    int failed = 0;
    const int walked =
        metafile.page_walk([&](MetaRecord type, const rw_metafile_page* page, rw_metafile_object* object) {
            switch (type) {
                case MetaRecord::page_start:
                    layout = page->layout;
                    layout.descriptor = device->layout.descriptor;
                    break;
                case MetaRecord::band_end:
                    if (rw_device_page_control(device, layout) != 0) return failed = 1;
                    // A character device ends the band one line further down, as the run did.
                    if (character_device) {
                        const int64_t next = int64_t{device->position} + rw_line_height_or_default(layout.line_height);
                        device->position = static_cast<int32_t>(std::min<int64_t>(next, INT32_MAX));
                    }
                    if (rw_device_checked(device, DriverOp::line_end, &layout) != 0) return failed = 1;
                    device->line_extent = 0;
                    break;
                case MetaRecord::page_end: break;
                default: {
                    rw_output_item& item = *object->item;
                    rw_device_set_position(device, device->line_extent, object->band_y, layout);
                    rw_device_prepare_item(device, item);
                    if (rw_device_put_item(device, item, layout) != 0) return failed = 1;
                    break;
                }
            }
            return rw_output_stopping() ? failed = 1 : 0;
        });
    if (walked != 0 && !failed) {
        rw_output_raise(rw_error(ErrorContext::file, RwMessage::corrupt_report_file));
        return 1;
    }
    return failed;
}

int replay_pages(rw_device_rec* device, rw_metafile_reader& metafile, int first, int last) {
    const int count = metafile.page_count();
    first = std::max(first, 1);
    if (last <= 0 || last > count) last = count;
    if (metafile.title()) rw_device_set_title(device, *metafile.title());
    for (int page = first; page <= last; ++page) {
        if (metafile.goto_page(PageSeek::absolute, page) != 0 || metafile.current_page() != page) return 1;
        if (replay_page(device, metafile) != 0) return 1;
        rw_device_new_page(device);
    }
    return 0;
}

}  // namespace

int rw_device_replay(rw_device_rec* device, rw_metafile_reader& metafile, int first, int last) {
    if (!device) return 1;
    // Memory that runs out in a driver fails the replay as an allocation failure does, and the caller closes the
    // device as after any failure.
    try {
        return replay_pages(device, metafile, first, last);
    } catch (const std::exception&) {
        rt_boundary([] { rw_output_raise(rw_error(ErrorContext::general, RwMessage::no_memory)); });
        return 1;
    }
}

}  // namespace kov

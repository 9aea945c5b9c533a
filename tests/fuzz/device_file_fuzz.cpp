#include "fuzz/block_file.h"
#include "rw/drivers/driver.h"
#include "rw/errors/errors.h"
#include "rw/output/device_file.h"
#include "rw/output/device_record.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace kov;
    static const bool ready = (rw_driver_list_init(), true);
    (void)ready;
    rw_error_reset();
    const Stream stream = test::block_file(FileKind::report_device, data, size);
    rw_device_rec device;
    rw_device_file_read_bytes(device, qz_contents(*stream).value_or(""));
    if (device.descriptor) rw_descriptor_free(std::move(device.descriptor));
    return 0;
}

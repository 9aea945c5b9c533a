// The entries of the drivers built into the output core.
#pragma once

#include "rw/drivers/driver.h"

namespace kov {

int rw_text_driver(rw_device_rec* device, int operation, void* argument);
int rw_csv_driver(rw_device_rec* device, int operation, void* argument);
int rw_metafile_driver(rw_device_rec* device, int operation, void* argument);
int rw_xml_driver(rw_device_rec* device, int operation, void* argument);
int rw_postscript_driver(rw_device_rec* device, int operation, void* argument);
int rw_html_driver(rw_device_rec* device, int operation, void* argument);
int rw_pdf_driver(rw_device_rec* device, int operation, void* argument);

}  // namespace kov

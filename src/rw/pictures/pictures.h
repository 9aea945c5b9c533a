// Pictures and graphs in report output: loading a picture file once per report screen, bringing a picture to red,
// green and blue rows, writing it as JPEG or BMP, and the graphs that the chart services save and export.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "rw/gui_hooks.h"
#include "rw/output/temporary_file.h"
#include "rw/pictures/image_readers.h"

namespace kov {

struct object_rec;

// Looks for the picture as a library member, then, without an extension, as a member with each reader's
// extension, then as a file as named and along the search path. The first reader that decodes it wins.
std::optional<rw_image> rw_image_read(std::string_view name);
// Decodes the file into the picture as red, green and blue rows; false when nothing could be read.
bool rw_image_load(std::string_view name, rw_picture_rec& picture);

// The picture's palette and rows in a record of their own; a picture the GUI holds stays held as it was, for the
// outputs that draw it so. None when the GUI cannot give its rows.
std::optional<rw_picture_rec> rw_picture_raw(const rw_picture_rec& picture);
// Brings a picture of any depth to 24-bit red, green and blue rows, in place: a picture the GUI held is let go.
// -1 when it cannot be done.
int rw_picture_expand(rw_picture_rec& picture);
// Writes the picture as a JPEG stream; a picture the GUI holds stays held. -1 without a picture or on a failure of
// the library.
int rw_picture_jpeg(const rw_picture_rec& picture, std::FILE* stream);
// Writes the picture as a BMP file; 0 on success, 1 on failure.
int rw_picture_bmp(const rw_picture_entry& entry, std::string_view file);

// A temporary file name with the extension; the file exists, empty, and the caller deletes it.
std::string rw_temp_name(std::string_view extension);

// The pictures of one report screen, by file name. A name whose load failed is tried again at its next load.
class rw_picture_cache {
public:
    struct Item {
        rw_picture_entry entry;
        std::shared_ptr<rw_picture_rec> picture;
        std::string exported_name;  // the JPEG the HTML output wrote it to
        bool loaded = false;
        bool gui_refused = false;  // the GUI's picture layer could not load the file
    };

    // The picture of the file; with `readers_first`, the image readers are used before the GUI's picture layer
    // (hypertext and document output). Never null: a picture that could not be read has no rows. A picture the GUI
    // holds is the caller's alone; one the readers decoded is kept for every later load, whichever output it serves.
    std::shared_ptr<rw_picture_rec> load(const std::string& name, bool readers_first);
    Item* find(const rw_picture_rec* picture);
    size_t decodes() const { return decodes_; }

private:
    // The picture through the GUI's picture layer, held and owned; null when the GUI cannot load it.
    std::shared_ptr<rw_picture_rec> through_gui(const std::string& name);
    // The picture decoded by the image readers, kept; an item whose load failed has none.
    Item& through_readers(const std::string& name);

    std::map<std::string, Item> items_;
    size_t decodes_ = 0;
};

// The chart services that report graphs need; the Windows half fills them. Empty slots: no graphs.
struct rw_chart_services {
    // Saves the widget's chart into the file (the chart file format).
    int (*save)(object_rec& widget, const std::string& file) = nullptr;
    // Draws a saved chart into a file of the format ("eps", "wmf"); 0 on success.
    int (*export_file)(const std::string& chart, std::string_view format, const std::string& out) = nullptr;
    // Draws a saved chart as a GIF picture of that size in pixels; 0 on success.
    int (*export_image)(const std::string& chart, int width, int height, bool transparent,
                        const std::string& out) = nullptr;
    // Draws a saved chart as an interlaced GIF picture of that size in pixels, and beside it an HTML image map of
    // the same name with the extension "map"; 0 on success.
    int (*export_image_map)(const std::string& chart, const std::string& out, int width, int height,
                            bool transparent) = nullptr;
    // Shows a saved chart in a chart widget; 0 on success, and quietly nonzero when the file holds no chart.
    int (*load)(object_rec& widget, const std::string& file) = nullptr;
};
extern rw_chart_services rw_chart_hook;

// A temporary chart file holding the widget's chart; empty when it could not be saved.
std::string rw_graph_save(object_rec& widget);
// Exports the chart file as "wmf" (kind 1) or "eps", deletes it and answers the export's name (whose file may be
// missing when the export failed).
std::string rw_graph_export(const std::string& chart, int kind);
// The same into the file `out`, which the export replaces; a failed export may leave it as it was. For a document
// that takes each of its graphs through one file of its own.
void rw_graph_export_to(const std::string& chart, int kind, const std::string& out);
// The chart as a picture of red, green and blue rows, drawn through the GIF file `through`: made when it holds none,
// left empty for the next graph, and removed when it could not be. The chart file is deleted. Null on failure.
std::shared_ptr<rw_picture_rec> rw_graph_picture(const std::string& chart, int height, int width, bool transparent,
                                                 rw_temp_file& through);

}  // namespace kov

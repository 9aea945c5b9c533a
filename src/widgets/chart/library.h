// The life of the chart library, and charts as files.
#pragma once

#include <string>
#include <string_view>

namespace kov {

struct object_rec;

// The format of the files that chart_dump saves.
inline constexpr std::string_view chart_file_format = "kovchartV";

inline constexpr int chart_not_a_chart = -2;
inline constexpr int chart_failed = -3;
inline constexpr int chart_cannot_start = -4;
inline constexpr int chart_not_started = -7;
inline constexpr int chart_unknown_format = -14;

enum class ChartLibraryMode { end, start, end_for_good };
// Answers whether the library runs now. After a failure it is not tried again.
bool chart_library_start(ChartLibraryMode mode);
bool chart_library_runs();

// Prints a warning for a negative answer of the library, and passes the answer on.
int chart_warn(const char* step, int answer);

// Has the widget show a saved chart in place of its properties; with an empty name, its properties again.
int chart_set_source_file(object_rec& widget, const std::string& file, std::string_view format);
// Has the widget show a report's saved chart: 0, or chart_failed, quietly, when the file is missing or holds no chart
// (the widget is left as it was), or chart_cannot_start.
int chart_show_saved(object_rec& widget, const std::string& file);
// Saves the widget's chart (device "kovchartV") or draws it into a file.
int chart_dump(object_rec& widget, const std::string& device, const std::string& file);

// These two draw a saved chart into a file, and answer a failure of the library as a positive number. Without a
// device the window system makes a placeable metafile. A file that is missing or holds no chart fails without a
// warning, as it does below.
int chart_file_draw(const std::string& file, std::string_view format, const std::string& device, std::string out);
int chart_image_draw(const std::string& file, int width, int height, bool transparent, const std::string& out);
// Draws a saved chart as an interlaced GIF picture and its HTML image map ("map" beside it); 0, chart_cannot_start
// or chart_failed. The current directory is the same afterwards.
int chart_image_map_draw(const std::string& file, const std::string& out, int width, int height, bool transparent);

}  // namespace kov

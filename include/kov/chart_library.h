/* kovchart.dll: describes one chart at a time, call by call, and draws it into a window or a file.

   Every function answers a negative KC_E_ code for a failure, which changes nothing, and otherwise 0 unless it says
   more. Positions are thousandths of the picture from its lower left corner. Series count from 1. */
#pragma once

#include <kov/api.h>

#if !defined(_WIN32)
#define KOVCHART_API KOV_EXTERN_C
#elif defined(KOV_BUILDING_CHART)
#define KOVCHART_API KOV_EXTERN_C __declspec(dllexport)
#else
#define KOVCHART_API KOV_EXTERN_C __declspec(dllimport)
#endif

enum {
    KC_E_NOT_INSTALLED = -1, /* KOVCHARTDIR names no directory with a file "chartcap" */
    KC_E_NOT_STARTED = -2,
    KC_E_ARGUMENT = -3,
    KC_E_FILE = -4,
    KC_E_DAMAGED = -5,
    KC_E_DEVICE = -6,
    KC_E_MEMORY = -7
};

enum { KC_MAX_SERIES = 12, KC_COLOR_SLOTS = 18, KC_FONT_COUNT = 18 };

enum { KC_BAR = 1, KC_PIE, KC_XY, KC_HIGH_LOW }; /* high/low: the series are high, low, close and open */
enum { KC_ABSOLUTE = 1, KC_STACK, KC_FLOATING, KC_STEP, KC_PERCENT, KC_OVERLAP };
enum { KC_VERTICAL = 1, KC_HORIZONTAL };
enum { KC_CLOCKWISE = 1, KC_COUNTERCLOCKWISE };
enum { KC_LABEL_NONE, KC_LABEL_IN, KC_LABEL_OUT, KC_LABEL_LEGEND };
enum { KC_PERCENT_NONE, KC_PERCENT_LEGEND, KC_PERCENT_IN, KC_PERCENT_OUT };
enum { KC_SEGMENT_PLAIN, KC_SEGMENT_EXPLODED, KC_SEGMENT_HIDDEN, KC_SEGMENT_OUTLINE };
enum { KC_STYLE_BAR = 1, KC_STYLE_LINE, KC_STYLE_POINT, KC_STYLE_TREND, KC_STYLE_CURVE, KC_STYLE_AREA };
enum { KC_LINE_NONE, KC_LINE_SOLID, KC_LINE_DASHED, KC_LINE_DOTTED, KC_LINE_LONG_DASH, KC_LINE_DASH_DOT };
enum {
    KC_MARKER_NONE,
    KC_MARKER_DOT,
    KC_MARKER_PLUS,
    KC_MARKER_STAR,
    KC_MARKER_O,
    KC_MARKER_X,
    KC_MARKER_SQUARE,
    KC_MARKER_DIAMOND,
    KC_MARKER_TRIANGLE,
    KC_MARKER_CIRCLE,
    KC_MARKER_FILLED_SQUARE,
    KC_MARKER_FILLED_DIAMOND,
    KC_MARKER_FILLED_TRIANGLE,
    KC_MARKER_FILLED_CIRCLE
};
enum { KC_AXIS_X, KC_AXIS_Y1, KC_AXIS_Y2, KC_AXIS_COUNT };
enum { KC_LINEAR = 1, KC_COMMON_LOG, KC_NATURAL_LOG };
enum { KC_AT_EDGE, KC_AT_ZERO, KC_AT_OPPOSITE_EDGE, KC_AT_NONE };
enum { KC_TITLE_DOWN_SIDE = 1, KC_TITLE_ALONG_SIDE, KC_TITLE_TOP };
enum { KC_TICK_NONE, KC_TICK_OUT, KC_TICK_IN, KC_TICK_BOTH };
enum { KC_LEGEND_NONE, KC_LEGEND_BESIDE, KC_LEGEND_IN_DATA, KC_LEGEND_AT_POSITION };
enum { KC_LEFT = 1, KC_CENTER, KC_RIGHT };
enum { KC_BOTTOM = 1, KC_MIDDLE, KC_TOP };
enum { KC_BOLD = 1, KC_ITALIC = 2, KC_UNDERLINE = 4 };

typedef struct {
    int type;
    int bar_type; /* 0 where there are no bars */
    int orientation;
    int three_d;
} kc_type_rec;

typedef struct {
    int style;
    int color;
    int line_style;
    int line_width;
    int marker;
    int axis;
} kc_series_rec;

typedef struct {
    double major; /* 0: chosen by the library */
    double minor; /* 0: none */
    int style;
    int grid_style; /* KC_LINE_ */
    int width;
} kc_ticks_rec;

typedef struct {
    int mode;
    int x_side; /* where it lies; at a position, which of its sides lies there */
    int y_side;
    int x;
    int y;
} kc_legend_rec;

typedef struct {
    int x;
    int y;
    int radius; /* 150 fills the picture comfortably */
    int start_angle;
    int direction;
} kc_pie_rec;

typedef struct {
    int color;
    int style;
} kc_segment_rec;

/* ---- The library */
KOVCHART_API int kc_begin(void);
KOVCHART_API int kc_end(void);

/* ---- The chart as a whole. kc_new starts an empty one and forgets the image settings. */
KOVCHART_API int kc_new(void);
KOVCHART_API int kc_open(const char* file);
KOVCHART_API int kc_save(const char* file);
KOVCHART_API int kc_chart_type(const kc_type_rec* type);
/* One text of numbers, separated by blanks, for each series; any other word is a missing value. `x_values` is null
   except for an XY chart. */
KOVCHART_API int kc_data(int series_count, const char* const* values, const char* const* x_values);
/* Degrees, and thousandths of the picture. */
KOVCHART_API int kc_3d_appear(int horizontal_rotation, int vertical_rotation, int depth);

/* ---- Colours are given by their slot. kc_add_color takes a new slot, and answers it. */
KOVCHART_API int kc_color(int slot, int red, int green, int blue);
KOVCHART_API int kc_add_color(int red, int green, int blue);
KOVCHART_API int kc_chart_appear(int foreground, int background);
/* Answers the background's slot. */
KOVCHART_API int kc_chart_background(void);

/* ---- Text. Size 20 suits labels, and 50 a title. */
KOVCHART_API int kc_text_font(int font, int style);
KOVCHART_API int kc_text_face(const char* face, int style);
KOVCHART_API int kc_text_size(int size);
/* Line 1 is the title and line 2 the subtitle, centred on the position. */
KOVCHART_API int kc_text_line(int line, const char* text, int size, int x, int y);

/* ---- The legend */
KOVCHART_API int kc_legend_style(const kc_legend_rec* place);
KOVCHART_API int kc_legend_labels(const char* title, int text_size);
KOVCHART_API int kc_legend_appear(int border_width);

/* ---- Pies. Lists of labels are separated by '|'. */
KOVCHART_API int kc_pie_labels(const char* labels);
KOVCHART_API int kc_pie_label_type(int label_location, int value_location, int percent_location);
KOVCHART_API int kc_pie_appear(const kc_pie_rec* pie);
KOVCHART_API int kc_pie_segments(int count, const kc_segment_rec* segments);

/* ---- Series and axes of the other types */
KOVCHART_API int kc_data_appear(int series, const kc_series_rec* look);
KOVCHART_API int kc_data_legend(int series, const char* label);
KOVCHART_API int kc_data_values(int series, int location);
KOVCHART_API int kc_axis_label(int axis, int location, const char* label);
KOVCHART_API int kc_axis_type(int axis, int scale);
/* Null leaves that end to the library. */
KOVCHART_API int kc_axis_scale(int axis, const double* minimum, const double* maximum);
KOVCHART_API int kc_axis_appear(int axis, int location);
KOVCHART_API int kc_tick_marks(int axis, const kc_ticks_rec* ticks);
/* Texts in place of the numbers; empty for numbers. */
KOVCHART_API int kc_tick_labels(int axis, const char* labels);

/* ---- Output. kc_draw draws to the device chosen last. */
/* The devices are "eps", "wmf" (placeable) and "gif87a". */
KOVCHART_API int kc_device(const char* device, const char* file);
/* A screen's device context, which must stay valid until kc_draw returns. Its text keeps one size at the screen's
   resolution, however large the picture; the other devices take their text in proportion to the picture. */
KOVCHART_API int kc_window_device(void* device_context, int width, int height);
KOVCHART_API int kc_draw(void);
KOVCHART_API int kc_export_metafile(const char* file);
KOVCHART_API int kc_image_size(int width, int height);
KOVCHART_API int kc_image_interlace(int interlaced);
KOVCHART_API int kc_image_transparency(int color);
/* Writes the GIF image, and an HTML map of its bars, points and segments to the same name with the extension "map". */
KOVCHART_API int kc_export_image_map(const char* file);

#include "widgets/chart/chart_window.h"

#include <kov/chart_library.h>
#include <kov/dialogs.h>

#include "mswin/context.h"
#include "mswin/screens/screen_window.h"
#include "px/widgets/chart.h"
#include "runtime/boundary.h"
#include "runtime/format.h"
#include "rw/pictures/pictures.h"
#include "widgets/chart/chart_setup.h"
#include "widgets/chart/library.h"
#include "widgets/chart/properties/property_handlers.h"
#include "widgets/graphs/graph.h"

namespace kov {
namespace {

constexpr const char* chart_class = "graphchart";
constexpr INT_PTR chart_window_id = -2;
constexpr int initial_size = 100;
// An application's own dispatch, in front of ours, hears of these moments; ours answers 0.
constexpr Opcode<wc_graph_node> chart_window_created{0xc00c};
constexpr Opcode<wc_graph_node> chart_painted{0xc006};

bool succeeded(const char* step, int answer) {
    if (answer < 0) sm_err_print(format_text("Warning: chart <%s> failed: %d", step, answer).c_str(), 1);
    return answer >= 0;
}

struct ChartNode : wc_graph_node {
    bool prints_as_it_paints() const override { return true; }

    int open() override {
        window = CreateWindowExA(WS_EX_LEFT, chart_class, nullptr, WS_CHILD | WS_CLIPSIBLINGS, 0, 0, initial_size,
                                 initial_size, screen_window().window, reinterpret_cast<HMENU>(chart_window_id),
                                 mw_context().instance, nullptr);
        if (!window) return px_failed;
        mw_window_attach(window, *this);
        px_send(chart_window_created, 0, *this);
        mw_tooltip_add_window(*this);
        // The window takes its place with the next rectangle, even if that is the present one.
        const PixelRect wanted = std::exchange(rect, {});
        return wc_graph_node::set_rect(wanted);
    }

    int set_rect(PixelRect wanted) override {
        const bool resized = wanted.size != rect.size;
        wc_graph_node::set_rect(wanted);
        if (resized && window) px_chart_mark_redraw(*widget);
        return px_ok;
    }

    void render() {
        picture.reset();
        if (rect.size.width <= 0 || rect.size.height <= 0) return;
        const WindowDc dc(window);
        const OwnedDc memory(CreateCompatibleDC(dc));
        picture.reset(CreateCompatibleBitmap(dc, rect.size.width, rect.size.height));
        const SelectedObject selected(memory.get(), picture.get());
        if (succeeded("WinDevice",
                      kc_window_device(picture ? memory.get() : nullptr, rect.size.width, rect.size.height))) {
            succeeded("Draw", kc_draw());
        }
    }

    void blit(HDC dc) const {
        if (!picture) return;
        const OwnedDc memory(CreateCompatibleDC(dc));
        const SelectedObject selected(memory.get(), picture.get());
        BitBlt(dc, 0, 0, rect.size.width, rect.size.height, memory.get(), 0, 0, SRCCOPY);
    }

    Bitmap picture;
    bool drawn_once = false;
};

LRESULT CALLBACK chart_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) try {
    if (message == WM_NOTIFY && mw_tooltip_get_text({window, message, wparam, lparam})) return 0;
    const auto* const node = static_cast<const ChartNode*>(wc_graph_of(window));
    if (message == WM_PRINTCLIENT && node) {
        node->blit(reinterpret_cast<HDC>(wparam));
        return 0;
    }
    if (message != WM_PAINT || !node) return DefWindowProcA(window, message, wparam, lparam);

    PAINTSTRUCT paint{};
    node->blit(BeginPaint(window, &paint));
    EndPaint(window, &paint);
    return 0;
}
KOV_BOUNDARY(0)

int wc_chart_paint(int render, px_widget_rec& widget) {
    auto* const node = static_cast<ChartNode*>(wc_graph_of(&widget));
    if (!node || !node->window) return px_no_object;
    const bool suppressed = px_widget_suppressed(widget);
    if (render) {
        node->render();
        node->drawn_once = true;
        if (!suppressed) ShowWindow(node->window, SW_SHOW);
    }
    // Until it has been drawn there is no picture of it to copy.
    if (node->drawn_once && !suppressed) InvalidateRect(node->window, nullptr, FALSE);
    px_send(chart_painted, 0, *node);
    return px_ok;
}

int wc_chart_export(const char& file) {
    return succeeded("ExportToMetafile", kc_export_metafile(&file)) ? chart_exported : chart_failed;
}

void register_class() {
    WNDCLASSA window_class{};
    window_class.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    window_class.lpfnWndProc = chart_procedure;
    window_class.hInstance = mw_context().instance;
    window_class.hCursor = LoadCursor(nullptr, IDC_ARROW);
    window_class.lpszClassName = chart_class;
    RegisterClassA(&window_class);
}

}  // namespace

void wc_install_charts() {
    chart_props_install();
    chart_hook = {
        .start = [] { return chart_library_start(ChartLibraryMode::start); },
        .end = [] { chart_library_start(ChartLibraryMode::end); },
        .runs = chart_library_runs,
        .draw_setup = [](box_rec& chart) { chart_draw_setup(chart); },
        .refresh_bound = chart_refresh_bound,
    };
    // Report graphs: saved from their widgets, drawn as EPS or a placeable metafile, or as a GIF picture.
    rw_chart_hook = {
        .save = [](object_rec& widget,
                   const std::string& file) { return chart_dump(widget, std::string(chart_file_format), file); },
        .export_file =
            [](const std::string& chart, std::string_view format, const std::string& out) {
                return chart_file_draw(chart, chart_file_format, format == "wmf" ? std::string() : std::string(format),
                                       out);
            },
        .export_image = chart_image_draw,
        .export_image_map = chart_image_map_draw,
        .load = chart_show_saved,
    };
    wc_register_graph<ChartNode>(GraphType::chart);
    mw_handlers().on<wc_chart_paint>(PX_OP_CHART_PAINT);
    mw_handlers().on<[] { return true; }>(PX_OP_CHART_AVAILABLE);
    mw_handlers().on<wc_chart_export>(Opcode<char>{PX_OP_CHART_EXPORT.code});

    mw_at_stage(ShellStage::register_classes, register_class);
    mw_at_stage(ShellStage::closed, [] { chart_library_start(ChartLibraryMode::end_for_good); });
}

}  // namespace kov

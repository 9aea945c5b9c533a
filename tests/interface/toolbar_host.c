/* A host of the toolbar library that knows nothing but the installation: it fills the service table as the installed
   header lays it out, and lets the library reach it only through the table. Prints what goes wrong; exit code 0 when
   nothing does. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <kov/chart_library.h>
#include <kov/grid.h>
#include <kov/properties.h>
#include <kov/toolbar_library.h>

static int failures = 0;

static void check(int holds, const char* what) {
    if (holds) return;
    printf("failed: %s\n", what);
    ++failures;
}

/* The host's own records. */
struct KFILE {
    unsigned char bytes[512];
    int length;
    int position;
};
struct picture_rec {
    int side;
};

static int blocks_allocated = 0;
static int blocks_freed = 0;
static int mode = 1; /* named toolbars may always dock */
static int system_screen = 0;
static mw_context_rec context;
static runtime_service_table table;

static void* allocate(size_t size) {
    ++blocks_allocated;
    return malloc(size);
}
static void release(void* block) {
    if (!block) return;
    ++blocks_freed;
    free(block);
}

static int stream_error(const struct KFILE* stream) {
    (void)stream;
    return 0;
}
static int read_byte(struct KFILE* stream) {
    return stream->position < stream->length ? stream->bytes[stream->position++] : -1;
}
static int write_byte(struct KFILE* stream, int value) {
    if (stream->length < (int)sizeof stream->bytes) stream->bytes[stream->length++] = (unsigned char)value;
    return 0;
}
static int write_u16(struct KFILE* stream, int value) {
    write_byte(stream, (value >> 8) & 0xFF);
    return write_byte(stream, value & 0xFF);
}
static int read_bytes(struct KFILE* stream, void* buffer, int size) {
    int count = stream->length - stream->position < size ? stream->length - stream->position : size;
    memcpy(buffer, stream->bytes + stream->position, (size_t)count);
    stream->position += count;
    return count;
}
static int write_bytes(struct KFILE* stream, const char* bytes, int size) {
    int at;
    for (at = 0; at < size; ++at) write_byte(stream, bytes[at]);
    return 0;
}

static int get_int(int object, int property) {
    (void)object;
    (void)property;
    return 0;
}
static const char* output_text(int direction, const char* text) {
    check(direction == KOVMFC_TEXT_FOR_DISPLAY, "texts are converted for display");
    return text;
}
static void install_widget_handler(void) {}

static struct picture_rec* load_picture(const char* name, int colors) {
    struct picture_rec* picture = malloc(sizeof *picture);
    (void)name;
    check(colors == KOVMFC_PICTURE_BUTTON_COLORS, "pictures are asked for in the button colours");
    picture->side = 16;
    return picture;
}
static void release_picture(struct picture_rec* picture, int zero) {
    check(zero == 0, "a picture is released with 0");
    free(picture);
}
static void picture_size(const struct picture_rec* picture, int* width, int* height) {
    *width = *height = picture->side;
}
static void draw_picture(HDC dc, int zero, const RECT* target, const struct picture_rec* picture) {
    (void)picture;
    check(zero == 0, "a picture is drawn with 0");
    FillRect(dc, target, GetStockObject(BLACK_BRUSH));
}

/* The splitters' services, which this host does not reach; their types must be the table's. */
static void set_size_item(struct object_rec** splitter, int item, int index, const char* text, int zero) {
    (void)splitter, (void)item, (void)index, (void)text, (void)zero;
}
static void cell_size(const struct px_form_rec* form, unsigned short* width, unsigned short* height) {
    (void)form;
    *width = 8;
    *height = 16;
}
static int queue_key(int key) {
    (void)key;
    return 0;
}
static int register_form(struct px_form_rec* form, int registry) {
    (void)form, (void)registry;
    return 0;
}

static LRESULT CALLBACK frame_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    return DefWindowProcA(window, message, wparam, lparam);
}

static void fill_table(void) {
    table.free = release;
    table.allocate = allocate;
    table.stream_error = stream_error;
    table.read_byte = read_byte;
    table.write_byte = write_byte;
    table.write_u16 = write_u16;
    table.read = read_bytes;
    table.write = write_bytes;
    table.get_int = get_int;
    table.opening_system_screen = &system_screen;
    table.mode = &mode;
    table.output_text = output_text;
    table.install_widget_handler = install_widget_handler;
    table.release_picture = release_picture;
    table.picture_size = picture_size;
    table.load_picture = load_picture;
    table.draw_picture = draw_picture;
    table.set_size_item = set_size_item;
    table.cell_size = cell_size;
    table.queue_key = queue_key;
    table.register_form = register_form;
    table.context = &context;
    table.tooltips_on = 1;
}

int main(void) {
    const WNDCLASSA description = {0, frame_procedure, 0, 0, NULL, NULL, NULL, NULL, NULL, "kovframe"};
    ToolbarChain* chain;
    struct KFILE saved;
    struct KFILE* stream = &saved;
    int site = 0;

    /* The other libraries of the installation link as well. */
    if (kc_begin() == 0) kc_end();
    check(KGTBLGetFlags(NULL) == 0, "the grid library answers for a window that is no grid");

    context.instance = GetModuleHandleA(NULL);
    RegisterClassA(&description);
    context.frame_wnd = CreateWindowA("kovframe", "host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 500, 400, NULL, NULL,
                                      context.instance, NULL);
    context.ini_path = "host.ini";
    fill_table();

    sm_PxMfcInitToolBar(&table);
    check(table.library != NULL, "the library keeps its state in the table");
    check(blocks_allocated == 1, "the state is the host's memory");
    if (!table.library) return 1;
    sm_PxMwRegisterSplitter(context.instance, &table);

    chain = sm_PxMfcCreateToolBar(&table);
    sm_PxMfcCreateTBbutton(chain, "Main", 0, 1, 0, MAKELONG(0, 1000), "open", "", "", "", "Open", "Open", &table);
    sm_PxMfcDisplayToolBar(chain, &table);
    sm_PxMfcSyncToolBar(&table);
    check(table.live_toolbars == 2, "the library counts its toolbars in the table");

    sm_PxMwDockToolBar("Main", PV_TOOLBAR_LEFT, NULL, &table);
    sm_PxMfcSyncToolBar(&table);
    check(sm_PxMfcToolBarGetInfo("Main", PR_TOOLBAR_CURRENT_SITE, &site, &table) == KOVMFC_PROPERTY_DONE,
          "the site can be asked for");
    check(site == PV_TOOLBAR_LEFT, "a named toolbar docks where it is told");

    memset(&saved, 0, sizeof saved);
    check(sm_PxMfcZxWriteDockingState(&stream, &table) == 0, "the docking state is written");
    check(saved.length > 1 && saved.bytes[0] == 2, "both toolbars are written");
    site = PV_TOOLBAR_RIGHT;
    sm_PxMfcToolBarSetInfo("Main", PR_TOOLBAR_CURRENT_SITE, &site, &table);
    check(sm_PxMfcZxReadDockingState(&stream, &table) == 0, "the docking state is read back");
    check(sm_PxMfcToolBarGetInfo("Main", PR_TOOLBAR_CURRENT_SITE, &site, &table) == KOVMFC_PROPERTY_DONE &&
              site == PV_TOOLBAR_LEFT,
          "and puts the toolbar back");

    sm_PxMfcHideToolBar(&table);
    sm_PxMfcDestroyToolBar(chain);
    check(table.live_toolbars == 0, "destroyed toolbars are counted off");
    sm_PxMfcCleanUp(&table);
    check(blocks_freed >= 2, "the toolbars' records go back to the host");
    DestroyWindow(context.frame_wnd);
    return failures == 0 ? 0 : 1;
}

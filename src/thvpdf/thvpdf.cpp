// The PDF plug-in: the report writer's PDF driver hands it every drawing, font, image and document operation
// through one record, and it carries them out with the PDF library. The document is written compressed, encrypted
// with 128-bit keys when a password is given, with fonts from font files embedded and each image stored once.
#include <hpdf.h>

#include <exception>
#include <memory>
#include <random>
#include <string>

#include "rw/drivers/pdf_context.h"
#include "rw/gui_hooks.h"

namespace kov {
namespace {

// The library gives no underline position: the usual one of the standard faces.
constexpr int32_t underline_below_base = -100;
constexpr int32_t twips_per_point = 20;
constexpr int32_t encryption_key_bytes = 16;

struct Document {
    HPDF_Doc pdf = nullptr;
    HPDF_Page page = nullptr;
    rw_pdf_error_callback callback = nullptr;
    void* user_data = nullptr;
    std::string user_password;
    std::string owner_password;
    int32_t permissions = 0;
    std::string encoding = "StandardEncoding";
    bool saved = false;
    bool error_reported = false;  // since the last font load began
    bool stroke_black = true;     // the page's stroke colour
    bool path_open = false;

    ~Document() {
        if (pdf) HPDF_Free(pdf);
    }
};

void HPDF_STDCALL forward_error(HPDF_STATUS error, HPDF_STATUS detail, void* user_data) {
    auto* document = static_cast<Document*>(user_data);
    if (document) document->error_reported = true;
    if (document && document->callback)
        document->callback(static_cast<int32_t>(error), static_cast<int32_t>(detail), document->user_data);
}

void report(rw_pdf_context& record, HPDF_STATUS error) {
    if (record.callback) record.callback(static_cast<int32_t>(error), 0, record.user_data);
}

float points(int32_t twips) { return static_cast<float>(twips) / twips_per_point; }

// Passwords and permissions wait for the document, which the driver makes next.
int initialise(rw_pdf_context& record) {
    auto document = std::make_unique<Document>();
    document->callback = record.callback;
    document->user_data = record.user_data;
    if (record.user_password) document->user_password = record.user_password;
    if (record.owner_password) document->owner_password = record.owner_password;
    document->permissions = record.permissions;
    record.document = document.release();
    return 0;
}

int document_new(rw_pdf_context& record, Document* document) {
    if (!document) return HPDF_INVALID_DOCUMENT;
    document->pdf = HPDF_New(forward_error, document);
    if (!document->pdf) {
        delete document;
        record.document = nullptr;
        return HPDF_FAILD_TO_ALLOC_MEM;
    }
    return 0;
}

// An owner password of its own keeps the permissions when only the user's is given; the library refuses to encrypt
// without one.
std::string random_password() {
    std::random_device source;
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string password;
    for (int i = 0; i < 24; ++i) password += letters[source() % (sizeof letters - 1)];
    return password;
}

int document_setup(Document& document) {
    HPDF_STATUS status = HPDF_SetCompressionMode(document.pdf, HPDF_COMP_ALL);
    if (document.user_password.empty() && document.owner_password.empty()) return static_cast<int>(status);
    std::string owner = document.owner_password;
    if (owner.empty() || owner == document.user_password) owner = random_password();
    status = HPDF_SetPassword(document.pdf, owner.c_str(), document.user_password.c_str());
    if (status == HPDF_OK) status = HPDF_SetPermission(document.pdf, static_cast<HPDF_UINT>(document.permissions));
    if (status == HPDF_OK) status = HPDF_SetEncryptionMode(document.pdf, HPDF_ENCRYPT_R3, encryption_key_bytes);
    return static_cast<int>(status);
}

HPDF_Rect rectangle(const rw_pdf_context& record) { return {record.x, record.y, record.right, record.top}; }

void set_stroke_black(Document& document, bool black) {
    if (document.stroke_black == black) return;
    if (black) HPDF_Page_SetRGBStroke(document.page, 0, 0, 0);
    document.stroke_black = black;
}

float channel(uint8_t value) { return static_cast<float>(value) / 255.0f; }

int text_show(const rw_pdf_context& record, Document& document) {
    HPDF_Page page = document.page;
    const char* text = record.text ? record.text : "";
    if ((record.colour_flags & rw_pdf_colour_flag::background) && *text) {
        const float width = HPDF_Page_TextWidth(page, text);
        const HPDF_Font font = HPDF_Page_GetCurrentFont(page);
        const float size = HPDF_Page_GetCurrentFontSize(page);
        const float descent = font ? static_cast<float>(HPDF_Font_GetDescent(font)) * size / 1000 : 0;
        HPDF_Page_SetRGBFill(page, channel(record.background_rgb[0]), channel(record.background_rgb[1]),
                             channel(record.background_rgb[2]));
        HPDF_Page_Rectangle(page, record.x, record.y + descent, width, record.top - record.y - descent);
        HPDF_Page_Fill(page);
    }
    if (record.colour_flags & rw_pdf_colour_flag::text)
        HPDF_Page_SetRGBFill(page, channel(record.text_rgb[0]), channel(record.text_rgb[1]),
                             channel(record.text_rgb[2]));
    else
        HPDF_Page_SetRGBFill(page, 0, 0, 0);
    HPDF_Page_BeginText(page);
    HPDF_Page_TextOut(page, record.x, record.y, text);
    return static_cast<int>(HPDF_Page_EndText(page));
}

// An underline in the colour of its text.
int underline(const rw_pdf_context& record, Document& document) {
    HPDF_Page page = document.page;
    if (record.colour_flags & rw_pdf_colour_flag::text) {
        HPDF_Page_SetRGBStroke(page, channel(record.text_rgb[0]), channel(record.text_rgb[1]),
                               channel(record.text_rgb[2]));
        document.stroke_black = false;
    } else {
        set_stroke_black(document, true);
    }
    HPDF_Page_MoveTo(page, record.x, record.y);
    HPDF_Page_LineTo(page, record.right, record.y);
    return static_cast<int>(HPDF_Page_Stroke(page));
}

int background(const rw_pdf_context& record, Document& document) {
    HPDF_Page page = document.page;
    HPDF_Page_SetRGBFill(page, channel(record.background_rgb[0]), channel(record.background_rgb[1]),
                         channel(record.background_rgb[2]));
    HPDF_Page_Rectangle(page, record.x, record.y, record.right - record.x, record.top - record.y);
    return static_cast<int>(HPDF_Page_Fill(page));
}

int image_new(rw_pdf_context& record, Document& document) {
    record.image = nullptr;
    const rw_picture_rec* picture = record.picture;
    if (!picture || picture->bits != 24 || picture->width <= 0 || picture->height <= 0 ||
        picture->row_bytes != picture->width * 3 ||
        picture->rows.size() < static_cast<size_t>(picture->row_bytes) * static_cast<size_t>(picture->height)) {
        return HPDF_INVALID_PARAMETER;
    }
    record.image = HPDF_LoadRawImageFromMem(document.pdf, reinterpret_cast<const HPDF_BYTE*>(picture->rows.data()),
                                            static_cast<HPDF_UINT>(picture->width),
                                            static_cast<HPDF_UINT>(picture->height), HPDF_CS_DEVICE_RGB, 8);
    return record.image ? 0 : HPDF_INVALID_IMAGE;
}

// The document is saved once, into the library's memory stream, and then read out in pieces.
int creation_date(rw_pdf_context& record, Document& document) {
    const rw_pdf_date& date = record.date;
    HPDF_Date value{};
    value.year = date.year;
    value.month = date.month;
    value.day = date.day;
    value.hour = date.hour;
    value.minutes = date.minutes;
    value.seconds = date.seconds;
    value.ind = static_cast<char>(date.offset_sign);
    value.off_hour = date.offset_hours;
    value.off_minutes = date.offset_minutes;
    HPDF_SetInfoDateAttr(document.pdf, HPDF_INFO_CREATION_DATE, value);
    record.bytes = 0;
    const HPDF_STATUS status = HPDF_SaveToStream(document.pdf);
    if (status != HPDF_OK) return static_cast<int>(status);
    document.saved = true;
    const HPDF_UINT32 size = HPDF_GetStreamSize(document.pdf);
    record.bytes = static_cast<int32_t>(size > 0x7FFFFFFF ? 0x7FFFFFFF : size);
    return 0;
}

int deliver(rw_pdf_context& record, Document& document) {
    if (!document.saved || !record.buffer || record.bytes <= 0) {
        record.bytes = 0;
        return HPDF_INVALID_OPERATION;
    }
    HPDF_UINT32 size = static_cast<HPDF_UINT32>(record.bytes);
    const HPDF_STATUS status = HPDF_ReadFromStream(document.pdf, reinterpret_cast<HPDF_BYTE*>(record.buffer), &size);
    record.bytes = static_cast<int32_t>(size);
    return static_cast<int>(status);
}

// The name of a loaded font. A file the library read no font from without saying why is damaged: the driver hears
// of it as a file of the kind that could not be read.
const char* loaded_name(rw_pdf_context& record, Document& document, const char* name, HPDF_STATUS damaged) {
    if (name && *name) return name;
    if (!document.error_reported) report(record, damaged);
    return nullptr;
}

int operate(rw_pdf_context& record, PdfOp op) {
    auto* document = static_cast<Document*>(record.document);
    switch (op) {
        case PdfOp::initialise: return initialise(record);
        case PdfOp::document_new: return document_new(record, document);
        case PdfOp::document_free:
            delete document;
            record.document = nullptr;
            return 0;
        default: break;
    }
    if (!document || !document->pdf) {
        report(record, HPDF_INVALID_DOCUMENT);
        return HPDF_INVALID_DOCUMENT;
    }
    Document& doc = *document;
    HPDF_Doc pdf = doc.pdf;
    const bool on_page = doc.page != nullptr;
    switch (op) {
        case PdfOp::take_callback:
            doc.callback = record.callback;
            doc.user_data = record.user_data;
            return 0;
        case PdfOp::document_setup: return document_setup(doc);
        case PdfOp::page_new:
            doc.page = HPDF_AddPage(pdf);
            doc.stroke_black = true;
            return doc.page ? 0 : static_cast<int>(HPDF_GetError(pdf));
        case PdfOp::error_clear: HPDF_ResetError(pdf); return 0;
        case PdfOp::encoding:
            if (record.encoding) doc.encoding = record.encoding;
            return static_cast<int>(HPDF_SetCurrentEncoder(pdf, doc.encoding.c_str()));
        case PdfOp::font_find:
            record.found_font = record.font_name ? HPDF_GetFont(pdf, record.font_name, doc.encoding.c_str()) : nullptr;
            return 0;
        case PdfOp::font_info: record.underline_position = underline_below_base; return 0;
        case PdfOp::truetype_load:
            doc.error_reported = false;
            record.font_name = nullptr;
            if (record.font_file)
                record.font_name = loaded_name(record, doc, HPDF_LoadTTFontFromFile(pdf, record.font_file, HPDF_TRUE),
                                               HPDF_TTF_INVALID_FOMAT);
            return 0;
        case PdfOp::type1_load:
            doc.error_reported = false;
            record.font_name = nullptr;
            if (record.font_file && record.outline_file)
                record.font_name =
                    loaded_name(record, doc, HPDF_LoadType1FontFromFile(pdf, record.font_file, record.outline_file),
                                HPDF_INVALID_AFM_HEADER);
            return 0;
        case PdfOp::image_new: return image_new(record, doc);
        case PdfOp::info:
            return static_cast<int>(
                HPDF_SetInfoAttr(pdf, record.info_kind == rw_pdf_info::title ? HPDF_INFO_TITLE : HPDF_INFO_CREATOR,
                                 record.info_text ? record.info_text : ""));
        case PdfOp::creation_date: return creation_date(record, doc);
        case PdfOp::deliver: return deliver(record, doc);
        default: break;
    }
    if (!on_page) {
        report(record, HPDF_INVALID_PAGE);
        return HPDF_INVALID_PAGE;
    }
    HPDF_Page page = doc.page;
    switch (op) {
        case PdfOp::page_size:
            HPDF_Page_SetWidth(page, record.width);
            return static_cast<int>(HPDF_Page_SetHeight(page, record.height));
        case PdfOp::link: {
            const HPDF_Annotation link =
                HPDF_Page_CreateURILinkAnnot(page, rectangle(record), record.link ? record.link : "");
            if (link) HPDF_LinkAnnot_SetBorderStyle(link, 0, 0, 0);
            return 0;
        }
        case PdfOp::line_width: return static_cast<int>(HPDF_Page_SetLineWidth(page, record.line_width));
        case PdfOp::font_set:
            if (!record.font) return HPDF_INVALID_FONT;
            return static_cast<int>(
                HPDF_Page_SetFontAndSize(page, static_cast<HPDF_Font>(record.font), points(record.font_size)));
        case PdfOp::measure: record.text_width = HPDF_Page_TextWidth(page, record.text ? record.text : ""); return 0;
        case PdfOp::move_to:
            if (!doc.path_open) set_stroke_black(doc, true);
            doc.path_open = true;
            return static_cast<int>(HPDF_Page_MoveTo(page, record.point_x, record.point_y));
        case PdfOp::line_to: return static_cast<int>(HPDF_Page_LineTo(page, record.point_x, record.point_y));
        case PdfOp::stroke: doc.path_open = false; return static_cast<int>(HPDF_Page_Stroke(page));
        case PdfOp::image_draw:
            if (!record.image) return HPDF_INVALID_IMAGE;
            return static_cast<int>(HPDF_Page_DrawImage(page, static_cast<HPDF_Image>(record.image), record.x, record.y,
                                                        record.width, record.height));
        case PdfOp::text_show: return text_show(record, doc);
        case PdfOp::underline: return underline(record, doc);
        case PdfOp::background: return background(record, doc);
        default: return HPDF_INVALID_OPERATION;
    }
}

}  // namespace
}  // namespace kov

RW_PDF_HOOK_ENTRY(rw_pdf_hook);

// No exception leaves the plug-in: one means memory ran out, and the driver hears of it as the library would say it.
int rw_pdf_hook(kov::rw_pdf_context* record, int32_t operation) try {
    if (!record) return HPDF_INVALID_PARAMETER;
    return kov::operate(*record, static_cast<kov::PdfOp>(operation));
} catch (const std::exception&) {
    if (record) kov::report(*record, HPDF_FAILD_TO_ALLOC_MEM);
    return HPDF_FAILD_TO_ALLOC_MEM;
}

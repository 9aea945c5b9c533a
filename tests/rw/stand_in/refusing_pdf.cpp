// The PDF plug-in, whose library refuses to hand the finished document over without telling the driver's callback:
// as KOV_REFUSED_AT says, it fails to make the document ("making", the creation date's operation answering an error and
// no bytes), or hands over a first piece and then refuses the next ("handing").
#include <string_view>

#include "rw/drivers/pdf_context.h"

// The plug-in itself, its entry under another name.
#define rw_pdf_hook plugin_rw_pdf_hook
#include "thvpdf/thvpdf.cpp"
#undef rw_pdf_hook

namespace {

constexpr std::string_view refused_at = KOV_REFUSED_AT;
constexpr int32_t first_piece = 100;

int deliveries = 0;

}  // namespace

RW_PDF_HOOK_ENTRY(rw_pdf_hook);

int rw_pdf_hook(kov::rw_pdf_context* record, int32_t operation) {
    const auto op = static_cast<kov::PdfOp>(operation);
    if (op == kov::PdfOp::creation_date && refused_at == "making") {
        plugin_rw_pdf_hook(record, operation);
        record->bytes = 0;
        return HPDF_FILE_IO_ERROR;
    }
    if (op == kov::PdfOp::deliver && refused_at == "handing") {
        if (deliveries++ > 0) {
            record->bytes = 0;
            return HPDF_FILE_IO_ERROR;
        }
        record->bytes = first_piece;
    }
    return plugin_rw_pdf_hook(record, operation);
}

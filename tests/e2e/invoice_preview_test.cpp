// The invoice in the report viewer: shown from the order screen, printed on the test printer, left by closing.
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "order_desk.h"
#include "runtime/files.h"
#include "support/windows/desktop.h"

namespace kov::test {
namespace {

// Where the test printer of with-printer.sh writes what it prints.
std::string printed_file() {
    const char* folder = std::getenv("KOV_PRINTER_FOLDER");
    return folder ? std::string(folder) + "/output/out.ps" : std::string();
}

class InvoicePreview : public OrderDesk {};

TEST_F(InvoicePreview, ShowsTheOrdersInvoiceAndPrintsIt) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(shows(customers(), "Orders of Alder && Finch Architects"));
    std::vector<HWND> grids = child_windows(customers(), "KOVGRID");
    ASSERT_EQ(grids.size(), 2u);
    std::ranges::sort(grids, {}, [](HWND grid) {
        RECT place{};
        GetWindowRect(grid, &place);
        return place.top;
    });
    ASSERT_NO_FATAL_FAILURE(double_click_current_row(grids.back()));
    const HWND form = window_titled("Order 40");
    ASSERT_TRUE(form);
    ASSERT_TRUE(shows(form, "$2,636.28"));

    click(child_with_text(form, "Preview"));
    ASSERT_TRUE(wait_until([&] { return status_line().starts_with("Page 1 of 1"); })) << status_line();
    // The page shows the invoice's texts in the viewer's window.
    ASSERT_TRUE(wait_until([&] {
        for (HWND window : child_windows(GetForegroundWindow()))
            if (shown_text(window).find("$2,636.28") != std::string::npos) return true;
        return false;
    }));

    // File > Print, confirmed in the print dialog.
    press_on_keyboard('F', {VK_MENU});
    press_on_keyboard('P');
    HWND dialog = nullptr;
    ASSERT_TRUE(wait_until([&] { return (dialog = window_titled("Print")) != nullptr; }));
    press_on_keyboard(VK_RETURN);
    ASSERT_TRUE(closes(dialog));
    const std::string printed = printed_file();
    ASSERT_FALSE(printed.empty());
    ASSERT_TRUE(wait_until([&] { return read_file(printed).value_or("").find("%%EOF") != std::string::npos; }));

    press_on_keyboard('F', {VK_MENU});
    press_on_keyboard('C');
    ASSERT_TRUE(wait_until([&] { return !status_line().starts_with("Page 1 of 1"); }));
    press_on_keyboard(VK_ESCAPE);
    ASSERT_TRUE(closes(form));
    ASSERT_NO_FATAL_FAILURE(quit());
}

// The page's texts on the clipboard, as a program that pastes it would draw them.
std::vector<std::string> clipboard_texts() {
    static std::vector<std::string> texts;
    texts.clear();
    if (!OpenClipboard(nullptr)) return texts;
    if (HANDLE block = GetClipboardData(CF_METAFILEPICT)) {
        if (auto* picture = static_cast<METAFILEPICT*>(GlobalLock(block))) {
            HDC screen = GetDC(nullptr);
            EnumMetaFile(
                screen, picture->hMF,
                [](HDC, HANDLETABLE*, METARECORD* record, int, LPARAM) -> int {
                    const auto* words = reinterpret_cast<const WORD*>(record->rdParm);
                    if (record->rdFunction == META_TEXTOUT) {
                        texts.emplace_back(reinterpret_cast<const char*>(words + 1), words[0]);
                    } else if (record->rdFunction == META_EXTTEXTOUT) {
                        const int skip = 4 + ((words[3] & (ETO_OPAQUE | ETO_CLIPPED)) ? 4 : 0);
                        texts.emplace_back(reinterpret_cast<const char*>(words + skip), words[2]);
                    }
                    return 1;
                },
                0);
            ReleaseDC(nullptr, screen);
            GlobalUnlock(block);
        }
    }
    CloseClipboard();
    return texts;
}

// File > Save As PDF writes the document where the file dialog says, and Edit > Copy Page puts the page on the
// clipboard.
TEST_F(InvoicePreview, SavesTheInvoiceAsPdfAndCopiesThePage) {
    const char* folder = std::getenv("KOV_PRINTER_FOLDER");
    ASSERT_NE(folder, nullptr);
    std::string saved = std::string("Z:") + folder + "/invoice.pdf";
    std::ranges::replace(saved, '/', '\\');
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(shows(customers(), "Orders of Alder && Finch Architects"));
    std::vector<HWND> grids = child_windows(customers(), "KOVGRID");
    ASSERT_EQ(grids.size(), 2u);
    std::ranges::sort(grids, {}, [](HWND grid) {
        RECT place{};
        GetWindowRect(grid, &place);
        return place.top;
    });
    ASSERT_NO_FATAL_FAILURE(double_click_current_row(grids.back()));
    const HWND form = window_titled("Order 40");
    ASSERT_TRUE(form);
    click(child_with_text(form, "Preview"));
    ASSERT_TRUE(wait_until([&] { return status_line().starts_with("Page 1 of 1"); })) << status_line();

    press_on_keyboard('F', {VK_MENU});
    press_on_keyboard('D');
    HWND dialog = nullptr;
    ASSERT_TRUE(wait_until([&] { return (dialog = window_titled("Save output as pdf")) != nullptr; }));
    type_on_keyboard(saved);
    press_on_keyboard(VK_RETURN);
    ASSERT_TRUE(closes(dialog));
    ASSERT_TRUE(wait_until([&] {
        return read_file(std::string(folder) + "/invoice.pdf").value_or("").find("%%EOF") != std::string::npos;
    }));

    press_on_keyboard('E', {VK_MENU});
    press_on_keyboard('C');
    std::vector<std::string> copied;
    ASSERT_TRUE(wait_until([&] {
        copied = clipboard_texts();
        return std::ranges::find(copied, "$2,636.28") != copied.end();
    })) << testing::PrintToString(copied);

    press_on_keyboard('F', {VK_MENU});
    press_on_keyboard('C');
    ASSERT_TRUE(wait_until([&] { return !status_line().starts_with("Page 1 of 1"); }));
    press_on_keyboard(VK_ESCAPE);
    ASSERT_TRUE(closes(form));
    ASSERT_NO_FATAL_FAILURE(quit());
}

}  // namespace
}  // namespace kov::test

// Export and import of a screen's transactions through a byte stream. The writer gives out whole lines and answers
// whether they went out; the reader fills a buffer and answers how many bytes it gave, 0 at the end.
#pragma once

#include <functional>
#include <string_view>

namespace kov {

using TmWrite = std::function<bool(std::string_view)>;
using TmRead = std::function<int(char* buffer, int count)>;

// The current transaction's table views; with `all`, unchanged occurrences too. 0 or -1.
int tm_export_data(const TmWrite& write, bool all);
// Into the current transaction, which must have every table view the stream names. 0 or -1; what was read before a
// failure stays applied.
int tm_import_data(const TmRead& read);
// Every transaction of the current screen, each with its mode, and which of them was current.
int tm_export_screen_data(const TmWrite& write, bool all);
// Starts or finds each transaction, restores its mode and reads its table views; then makes current the one that was.
int tm_import_screen_data(const TmRead& read);

}  // namespace kov

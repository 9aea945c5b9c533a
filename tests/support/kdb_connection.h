// KDB's call interface with everything as text. Rows read "1,a;2,NULL", and a failure reads "error 24".
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "kdb/kdb.h"

namespace kov::test {

// A null pointer is NULL.
using KdbParameters = std::vector<const char*>;

inline std::string kdb_failure(int code) { return "error " + std::to_string(code); }

class KdbStatement {
public:
    KdbStatement(kdb_database* database, std::string_view sql) {
        prepared_ = kdb_alloc_stmt(database, &handle_, "");
        if (prepared_ == kdb_ok) prepared_ = kdb_prepare(handle_, sql);
    }
    KdbStatement(const KdbStatement&) = delete;
    KdbStatement& operator=(const KdbStatement&) = delete;
    ~KdbStatement() { kdb_free_stmt(handle_); }

    kdb_statement* handle() const { return handle_; }

    int execute(const KdbParameters& values = {}) {
        if (prepared_ != kdb_ok) return prepared_;
        std::vector<kdb_desc_item> items;
        for (const char* const value : values) items.push_back({.data = const_cast<char*>(value)});
        const auto count = static_cast<int16_t>(items.size());
        const kdb_desc_block block{count, count, items.data()};
        return kdb_execute(handle_, &block);
    }

    // Appends the next row.
    int fetch(std::string& text) {
        kdb_desc_block block;
        if (const int code = kdb_describe(handle_, &block); code != kdb_ok) return code;
        std::vector<Cell> cells(static_cast<size_t>(block.count));
        std::vector<kdb_desc_item> items;
        for (Cell& cell : cells) items.push_back({KdbType::text, longest_text, cell.text.data(), &cell.indicator});
        block = {block.count, block.count, items.data()};
        if (const int code = kdb_fetch(handle_, &block); code != kdb_ok) return code;
        for (const Cell& cell : cells) {
            if (&cell != cells.data()) text += ',';
            text += cell.indicator == kdb_null_indicator ? "NULL" : cell.text.data();
        }
        return kdb_ok;
    }

    std::string remaining_rows() {
        std::string text;
        int code = kdb_ok;
        while ((code = fetch(text)) == kdb_ok) text += ';';
        if (code != kdb_no_more_rows) return kdb_failure(code);
        if (!text.empty()) text.pop_back();
        return text;
    }

    std::string run(const KdbParameters& values = {}) {
        const int code = execute(values);
        return code == kdb_ok ? remaining_rows() : kdb_failure(code);
    }

private:
    static constexpr int16_t longest_text = 100;
    struct Cell {
        std::array<char, longest_text + 1> text;
        int16_t indicator;
    };

    kdb_statement* handle_ = nullptr;
    int prepared_;
};

class KdbConnection {
public:
    KdbConnection() = default;
    explicit KdbConnection(std::string_view path) { open(path); }
    KdbConnection(const KdbConnection&) = delete;
    KdbConnection& operator=(const KdbConnection&) = delete;
    ~KdbConnection() { close(); }

    int open(std::string_view path) {
        close();
        return kdb_open(&handle, path);
    }
    int create(const std::string& path) {
        KdbConnection(kdb_system_name).run("create database '" + path + "'");
        return open(path);
    }
    int close() { return handle ? kdb_close(std::exchange(handle, nullptr)) : kdb_ok; }

    std::string run(std::string_view sql, const KdbParameters& values = {}) const {
        return KdbStatement(handle, sql).run(values);
    }

    kdb_database* handle = nullptr;
};

}  // namespace kov::test

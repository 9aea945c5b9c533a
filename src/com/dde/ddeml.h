// Thin owners of the DDE management library's handles.
#pragma once

#include <windows.h>

#include <ddeml.h>

#include <string>
#include <string_view>
#include <utility>

namespace kov {

// A string handle of a DDE instance, freed with the object.
class DdeString {
public:
    DdeString() = default;
    DdeString(DWORD instance, std::string_view text);
    DdeString(DdeString&& other) noexcept
        : instance_(other.instance_), handle_(std::exchange(other.handle_, nullptr)) {}
    DdeString& operator=(DdeString&& other) noexcept {
        std::swap(instance_, other.instance_);
        std::swap(handle_, other.handle_);
        return *this;
    }
    DdeString(const DdeString&) = delete;
    DdeString& operator=(const DdeString&) = delete;
    ~DdeString();

    HSZ get() const { return handle_; }

private:
    DWORD instance_ = 0;
    HSZ handle_ = nullptr;
};

// A name kept among the system's global atoms while the object lives. Messages name items by global atoms, which the
// receiver reads when it takes the message, possibly after the transaction that sent it has returned.
class DdeGlobalName {
public:
    explicit DdeGlobalName(std::string_view text) : atom_(GlobalAddAtomA(std::string(text).c_str())) {}
    DdeGlobalName(DdeGlobalName&& other) noexcept : atom_(std::exchange(other.atom_, 0)) {}
    DdeGlobalName& operator=(DdeGlobalName&&) = delete;
    DdeGlobalName(const DdeGlobalName&) = delete;
    DdeGlobalName& operator=(const DdeGlobalName&) = delete;
    ~DdeGlobalName() {
        if (atom_) GlobalDeleteAtom(atom_);
    }

private:
    ATOM atom_ = 0;
};

// The longest text a string handle holds.
inline constexpr size_t dde_longest_string = 255;

// The text of a string handle; empty for none.
std::string dde_string_text(DWORD instance, HSZ handle);

// The bytes of a data handle, exactly as many as it holds. Nothing for a null handle.
std::string dde_data_bytes(HDDEDATA data);

}  // namespace kov

// The last result of COM requests: an HRESULT and its message text, shared by every request (the innermost of nested
// requests wins), and the road a failure takes to the application.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kov {

using HResult = std::int32_t;

inline constexpr HResult com_s_ok = 0;
inline constexpr HResult com_off_result = -1;  // what the functions record while COM is off
inline constexpr HResult com_e_invalidarg = static_cast<HResult>(0x80070057);
inline constexpr HResult com_e_nointerface = static_cast<HResult>(0x80004002);
inline constexpr HResult com_e_outofmemory = static_cast<HResult>(0x8007000E);
inline constexpr HResult com_e_unexpected = static_cast<HResult>(0x8000FFFF);
inline constexpr HResult com_disp_e_exception = static_cast<HResult>(0x80020009);
inline constexpr HResult com_disp_e_membernotfound = static_cast<HResult>(0x80020003);
inline constexpr HResult com_disp_e_paramnotfound = static_cast<HResult>(0x80020004);
inline constexpr HResult com_type_e_wrongtypekind = static_cast<HResult>(0x8002802A);
inline constexpr HResult com_stg_e_invalidparameter = static_cast<HResult>(0x80030057);
inline constexpr HResult com_regdb_e_classnotreg = static_cast<HResult>(0x80040154);

struct ComLastResult {
    HResult hresult = com_s_ok;
    std::string message;
};
const ComLastResult& com_last_result();

// Records the result and, for a failure, tells the application: the function named by sm_com_onerror, else the
// object error handler, else message SM_COM_STATUS. Without a text, the HRESULT's own text is taken. Nothing is told
// while an attachment runs (ComQuietScope) or while bit 0 of I_INXFORM is set.
void com_set_result(HResult hresult, std::optional<std::string_view> text = std::nullopt);
// Records the result and tells nobody.
void com_record_result(HResult hresult, std::string_view text = {});

// While one lives, failures are recorded but not told.
class [[nodiscard]] ComQuietScope {
public:
    ComQuietScope();
    ComQuietScope(const ComQuietScope&) = delete;
    ComQuietScope& operator=(const ComQuietScope&) = delete;
    ~ComQuietScope();

private:
    bool was_quiet_;
};

// The system's text of an HRESULT, without trailing blanks and control characters; "Unknown error 0x..." when the
// system has none.
std::string com_hresult_text(HResult hresult);

}  // namespace kov

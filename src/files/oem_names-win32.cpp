/*
 * Converts names between OEM code page bytes and UTF-16 with arguments the code page accepts. Both
 * directions take their flags from conversion_for, call once to learn the size and again to fill a
 * string of that size. They fail differently: wide_name raises, while text_in_code_page returns
 * "?".
 */
#include "files/oem_names-win32.h"

#include <limits>

#include "errors/failure.h"

namespace merivol {
namespace {

// The code pages whose conversions take restricted arguments, with what they take; every
// other code page takes the exact form.
struct RestrictedCodePage {
  // Both ends are included; a single code page has `first` equal to `last`.
  UINT first;
  UINT last;
  CodePageConversion conversion;
};

constexpr CodePageConversion kExact = {WC_NO_BEST_FIT_CHARS, "?", MB_ERR_INVALID_CHARS};
// With no default character, invalid text makes the call fail instead of being replaced, which
// text_in_code_page turns into "?".
constexpr CodePageConversion kRefusingInvalid = {WC_ERR_INVALID_CHARS, nullptr,
                                                 MB_ERR_INVALID_CHARS};
constexpr CodePageConversion kNoFlags = {0, nullptr, 0};

constexpr RestrictedCodePage kRestricted[] = {
    {65001, 65001, kRefusingInvalid},  // UTF-8
    {54936, 54936, kRefusingInvalid},  // GB18030
    {65000, 65000, kNoFlags},          // UTF-7
    {42, 42, kNoFlags},                // Symbol
    {50220, 50222, kNoFlags},          // ISO 2022 Japanese
    {50225, 50225, kNoFlags},          // ISO 2022 Korean
    {50227, 50227, kNoFlags},          // ISO 2022 Simplified Chinese
    {50229, 50229, kNoFlags},          // ISO 2022 Traditional Chinese
    {57002, 57011, kNoFlags},          // ISCII
};

}  // namespace

// The ranges do not overlap, so the order of the rows does not matter. 50221 lies within 50220 to
// 50222 and gets kNoFlags; 437 is in no row and gets kExact.
CodePageConversion conversion_for(UINT code_page) {
  for (const RestrictedCodePage& restricted : kRestricted) {
    if (code_page >= restricted.first && code_page <= restricted.last) {
      return restricted.conversion;
    }
  }
  return kExact;
}

std::wstring wide_name(std::string_view name) {
  // The conversion call fails on length 0, so without this an empty name would be raised as a bad
  // one.
  if (name.empty()) return {};
  // The call takes an int length, which a longer name would not fit.
  if (name.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) {
    raise(ErrorCode::kBadFileName);
  }
  const UINT code_page = GetOEMCP();
  const DWORD flags = conversion_for(code_page).to_wide_flags;
  const int length = static_cast<int>(name.size());
  // The length is passed explicitly, so `name` needs no final null and none is counted in the
  // result.
  const int wide_length = MultiByteToWideChar(code_page, flags, name.data(), length, nullptr, 0);
  if (wide_length <= 0) raise(ErrorCode::kBadFileName);
  std::wstring wide(static_cast<std::size_t>(wide_length), L'\0');
  MultiByteToWideChar(code_page, flags, name.data(), length, wide.data(), wide_length);
  return wide;
}

std::string text_in_code_page(std::wstring_view text, UINT code_page, WideToBytes convert) {
  if (text.empty()) return {};
  if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max())) return "?";
  const CodePageConversion conversion = conversion_for(code_page);
  const int length = static_cast<int>(text.size());
  // Both calls to `convert` must get the same flags and default character, or the size measured
  // here would not fit the second.
  const int size = convert(code_page, conversion.to_bytes_flags, text.data(), length, nullptr, 0,
                           conversion.default_char, nullptr);
  if (size <= 0) return "?";
  std::string bytes(static_cast<std::size_t>(size), '\0');
  // A count other than the measured one means a failed or partial conversion, so the bytes are
  // dropped.
  if (convert(code_page, conversion.to_bytes_flags, text.data(), length, bytes.data(), size,
              conversion.default_char, nullptr) != size) {
    return "?";
  }
  return bytes;
}

std::string oem_text(std::wstring_view text) {
  return text_in_code_page(text, GetOEMCP(), WideCharToMultiByte);
}

}  // namespace merivol

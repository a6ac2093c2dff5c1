#pragma once

#include <windows.h>

#include <string>
#include <string_view>

namespace merivol {

// Names are bytes in the console's code page of the system (the OEM code page, 437 on most
// systems, 65001 where "Use Unicode UTF-8" is set), as a DOS program has them; the system's
// wide-character calls take UTF-16. The UTF-16 form of `name`; raises "bad file name" for
// bytes that code page does not define.
std::wstring wide_name(std::string_view name);

// `text` in the OEM code page, the bytes a DOS program has. A character that code page cannot
// hold exactly becomes '?', never a look-alike (WC_NO_BEST_FIT_CHARS): a look-alike could name
// another file, and '?' is a wildcard that an open refuses as a bad name. Text that cannot be
// converted at all (a lone surrogate in UTF-8) comes back as "?" for the same reason.
std::string oem_text(std::wstring_view text);

// What the conversion calls may be given for a code page. Microsoft documents that UTF-8 and
// GB18030 take no flag but the one that refuses invalid characters, that UTF-7, Symbol and the
// ISO 2022 and ISCII code pages take none, and that UTF-7 and UTF-8 take no default character:
// any other value makes the call fail, and the text would be lost.
struct CodePageConversion {
  DWORD to_bytes_flags;      // for WideCharToMultiByte
  const char* default_char;  // for WideCharToMultiByte, or nullptr
  DWORD to_wide_flags;       // for MultiByteToWideChar
};
CodePageConversion conversion_for(UINT code_page);

// oem_text for `code_page` through `convert`, which has WideCharToMultiByte's arguments: the
// seam through which a test sees what the call is given.
using WideToBytes = int(WINAPI*)(UINT, DWORD, LPCWCH, int, LPSTR, int, LPCCH, LPBOOL);
std::string text_in_code_page(std::wstring_view text, UINT code_page, WideToBytes convert);

}  // namespace merivol

#pragma once

#include <string>
#include <string_view>

namespace merivol {

// Names are bytes in the console's code page of the system (the OEM code page, 437 on most
// systems), as a DOS program has them; the system's wide-character calls take UTF-16. The
// UTF-16 form of `name`; raises "bad file name" for bytes that code page does not define.
std::wstring wide_name(std::string_view name);

// `text` in the OEM code page, the bytes a DOS program has. A character that code page cannot
// hold exactly becomes '?', never a look-alike (WC_NO_BEST_FIT_CHARS): a look-alike could name
// another file, and '?' is a wildcard that an open refuses as a bad name.
std::string oem_text(std::wstring_view text);

}  // namespace merivol

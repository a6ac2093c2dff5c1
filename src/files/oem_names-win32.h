#pragma once

#include <string>
#include <string_view>

namespace merivol {

// Names are bytes in the console's code page of the system (the OEM code page, 437 on most
// systems), as a DOS program has them; the system's wide-character calls take UTF-16. The
// UTF-16 form of `name`; raises "bad file name" for bytes that code page does not define.
std::wstring wide_name(std::string_view name);

}  // namespace merivol

// Text in the OEM code page, as the command tail and the names a report shows are made: what the
// conversion call is given for each kind of code page (UTF-8 among them, which Windows uses
// with "Use Unicode UTF-8"), and what real conversions give.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "files/oem_names-win32.h"
#include "support/case_names.h"

namespace merivol {
namespace {

// What the last conversion call was given.
struct Call {
  UINT code_page = 0;
  DWORD flags = 0;
  const char* default_char = nullptr;
  bool asks_used_default = false;
  int calls = 0;
};
Call last_call;

// Stands in for WideCharToMultiByte: records its arguments and gives one '*' per character.
int WINAPI recording_conversion(UINT code_page, DWORD flags, LPCWCH, int length, LPSTR bytes,
                                int size, LPCCH default_char, LPBOOL used_default) {
  last_call = {code_page, flags, default_char, used_default != nullptr, last_call.calls + 1};
  if (bytes != nullptr) {
    std::string(static_cast<std::size_t>(length), '*').copy(bytes, static_cast<std::size_t>(size));
  }
  return length;
}

int WINAPI failing_conversion(UINT, DWORD, LPCWCH, int, LPSTR, int, LPCCH, LPBOOL) {
  SetLastError(ERROR_INVALID_FLAGS);
  return 0;
}

struct CodePageCase {
  const char* name;
  UINT code_page;
  DWORD flags;
  bool default_char;  // whether '?' is given as the default character
};

class ConversionArguments : public ::testing::TestWithParam<CodePageCase> {};

TEST_P(ConversionArguments, AreThoseTheCodePageTakes) {
  const CodePageCase& c = GetParam();
  last_call = {};
  EXPECT_EQ(text_in_code_page(L"list.cfg", c.code_page, recording_conversion), "********");
  EXPECT_EQ(last_call.calls, 2);
  EXPECT_EQ(last_call.code_page, c.code_page);
  EXPECT_EQ(last_call.flags, c.flags);
  EXPECT_EQ(last_call.default_char != nullptr, c.default_char);
  if (c.default_char) {
    EXPECT_STREQ(last_call.default_char, "?");
  }
  EXPECT_FALSE(last_call.asks_used_default);
}

INSTANTIATE_TEST_SUITE_P(
    CodePages, ConversionArguments,
    ::testing::Values(CodePageCase{"Us437", 437, WC_NO_BEST_FIT_CHARS, true},
                      CodePageCase{"Latin850", 850, WC_NO_BEST_FIT_CHARS, true},
                      CodePageCase{"Ansi1252", 1252, WC_NO_BEST_FIT_CHARS, true},
                      CodePageCase{"Utf8", 65001, WC_ERR_INVALID_CHARS, false},
                      CodePageCase{"Gb18030", 54936, WC_ERR_INVALID_CHARS, false},
                      CodePageCase{"Utf7", 65000, 0, false}, CodePageCase{"Symbol", 42, 0, false},
                      CodePageCase{"Iso2022Japanese", 50221, 0, false},
                      CodePageCase{"Iso2022Korean", 50225, 0, false},
                      CodePageCase{"Iscii", 57006, 0, false}),
    case_name);

TEST(OemText, AFailedConversionIsAWildcardNeverTheDefaultName) {
  EXPECT_EQ(text_in_code_page(L"list.cfg", 65001, failing_conversion), "?");
}

// The system's own conversions, as the program makes them.
struct RealCase {
  const char* name;
  UINT code_page;
  std::wstring text;
  std::string bytes;
};

class RealConversion : public ::testing::TestWithParam<RealCase> {};

TEST_P(RealConversion, GivesTheCodePagesBytes) {
  const RealCase& c = GetParam();
  EXPECT_EQ(text_in_code_page(c.text, c.code_page, WideCharToMultiByte), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, RealConversion,
    ::testing::Values(RealCase{"Utf8Ascii", 65001, L" list.cfg", " list.cfg"},
                      RealCase{"Utf8Accents", 65001, L"\u00e9t\u00e9 \u20ac.cfg",
                               "\xC3\xA9t\xC3\xA9 \xE2\x82\xAC.cfg"},
                      RealCase{"Utf8BeyondTheBmp", 65001, L"\U0001F600", "\xF0\x9F\x98\x80"},
                      RealCase{"Utf8LoneSurrogate", 65001, std::wstring(L"a") + wchar_t(0xD800),
                               "?"},
                      RealCase{"Us437Accent", 437, L"\u00e9t\u00e9.cfg", "\x82t\x82.cfg"},
                      RealCase{"Us437NoEuro", 437, L"\u20ac.cfg", "?.cfg"},
                      RealCase{"Us437NoLookAlike", 437, L"\u0100.cfg", "?.cfg"}),
    case_name);

}  // namespace
}  // namespace merivol

#pragma once
// GBK texts at the edge of the wide (W) Win32 calls. Every text of the
// program, and every name in its files, is GBK whatever the system's ANSI
// code page; the platform layer hands the system UTF-16 converted by code
// page 936 named explicitly, so an English, European or UTF-8 (65001)
// Windows shows and stores the same characters a Chinese one does.
#include <cstddef>
#include <string>

namespace platform {

// The UTF-16 form of GBK bytes by code page 936. False, with *wide emptied,
// when the bytes are not valid GBK (a lead byte without its trail byte, a
// pair GBK does not assign); the thread's last error is then
// ERROR_NO_UNICODE_TRANSLATION.
bool gbk_to_wide(const std::string& gbk, std::wstring* wide);

// The GBK form of UTF-16 text by code page 936, with no best-fit guesses and
// no default character: false, with *gbk emptied, when a character has no GBK
// form (or the UTF-16 is broken); the last error is then
// ERROR_NO_UNICODE_TRANSLATION.
bool wide_to_gbk(const wchar_t* wide, size_t length, std::string* gbk);
bool wide_to_gbk(const std::wstring& wide, std::string* gbk);

// A name for a wide file, registry or process call: gbk_to_wide's result, or
// for bytes that are not valid GBK a name every such call refuses (one U+0001
// character, which no file, folder, share or drive may carry: the call fails
// with ERROR_INVALID_NAME or finds nothing) rather than some other name.
std::wstring wide_name(const std::string& gbk);

// A text to be shown (window, control, list line, message box): invalid GBK
// bytes show as the code page's default character instead of failing.
std::wstring wide_text(const std::string& gbk);

// A text the system gave (an error message, a folder it names) for a log or
// a trace: characters without a GBK form become '?'. Never for a name that is
// used again: take wide_to_gbk and refuse there.
std::string gbk_text(const std::wstring& wide);

}  // namespace platform

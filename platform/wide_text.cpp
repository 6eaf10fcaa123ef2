/*
 * Converts between GBK bytes and UTF-16 through code page 936, in a strict pair and in lenient
 * forms built on them. Each strict function asks once for the output length and fills a buffer of
 * that size with a second call; on any failure it empties the output and leaves
 * ERROR_NO_UNICODE_TRANSLATION as the last error. wide_name, wide_text and gbk_text all try the
 * strict conversion first. Only wide_text and gbk_text then retry leniently.
 */
#include "platform/wide_text.h"

#include <windows.h>

namespace platform {

namespace {

constexpr UINT kGbk = 936;

// The shared strict-failure exit: it returns false so a caller can return its result directly.
bool refused(std::wstring* wide) {
  wide->clear();
  SetLastError(ERROR_NO_UNICODE_TRANSLATION);
  return false;
}

}  // namespace

bool gbk_to_wide(const std::string& gbk, std::wstring* wide) {
  wide->clear();
  if (gbk.empty()) return true;
  // The Win32 calls take an int length, so any size above INT_MAX is refused before the cast
  // below.
  if (gbk.size() > 0x7FFFFFFF) return refused(wide);
  const int in = static_cast<int>(gbk.size());
  const int n = MultiByteToWideChar(kGbk, MB_ERR_INVALID_CHARS, gbk.data(), in, nullptr, 0);
  if (n <= 0) return refused(wide);
  wide->resize(static_cast<size_t>(n));
  if (MultiByteToWideChar(kGbk, MB_ERR_INVALID_CHARS, gbk.data(), in, &(*wide)[0], n) != n) return refused(wide);
  return true;
}

bool wide_to_gbk(const wchar_t* wide, size_t length, std::string* gbk) {
  gbk->clear();
  if (length == 0) return true;
  // A GBK character takes at most two bytes per UTF-16 unit, so this bound keeps the output length
  // within an int as well.
  if (length > 0x3FFFFFFF) {
    SetLastError(ERROR_NO_UNICODE_TRANSLATION);
    return false;
  }
  const int in = static_cast<int>(length);
  BOOL defaulted = FALSE;
  const int n = WideCharToMultiByte(kGbk, WC_NO_BEST_FIT_CHARS, wide, in, nullptr, 0, nullptr, &defaulted);
  // defaulted reports a character with no GBK form. It is checked after both calls, because either
  // one can set it.
  if (n > 0 && !defaulted) {
    gbk->resize(static_cast<size_t>(n));
    if (WideCharToMultiByte(kGbk, WC_NO_BEST_FIT_CHARS, wide, in, &(*gbk)[0], n, nullptr, &defaulted) == n &&
        !defaulted)
      return true;
  }
  gbk->clear();
  SetLastError(ERROR_NO_UNICODE_TRANSLATION);
  return false;
}

bool wide_to_gbk(const std::wstring& wide, std::string* gbk) { return wide_to_gbk(wide.data(), wide.size(), gbk); }

std::wstring wide_name(const std::string& gbk) {
  std::wstring wide;
  if (!gbk_to_wide(gbk, &wide)) wide.assign(1, L'\x1');
  return wide;
}

std::wstring wide_text(const std::string& gbk) {
  std::wstring wide;
  // The lenient pass runs only when the strict one failed. Flags of 0 turn invalid bytes into the
  // default character.
  if (gbk.empty() || gbk_to_wide(gbk, &wide)) return wide;
  const int in = static_cast<int>(gbk.size());
  const int n = MultiByteToWideChar(kGbk, 0, gbk.data(), in, nullptr, 0);
  if (n <= 0) return wide;
  wide.resize(static_cast<size_t>(n));
  MultiByteToWideChar(kGbk, 0, gbk.data(), in, &wide[0], n);
  return wide;
}

std::string gbk_text(const std::wstring& wide) {
  std::string gbk;
  if (wide.empty() || wide_to_gbk(wide, &gbk)) return gbk;
  const int in = static_cast<int>(wide.size());
  // The "?" argument becomes the replacement for characters that have no GBK form.
  const int n = WideCharToMultiByte(kGbk, WC_NO_BEST_FIT_CHARS, wide.data(), in, nullptr, 0, "?", nullptr);
  if (n <= 0) return gbk;
  gbk.resize(static_cast<size_t>(n));
  WideCharToMultiByte(kGbk, WC_NO_BEST_FIT_CHARS, wide.data(), in, &gbk[0], n, "?", nullptr);
  return gbk;
}

}  // namespace platform

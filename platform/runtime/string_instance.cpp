// Linked into the programs that ship (shipped_program): std::string's and
// std::wstring's (the wide calls' texts, platform/wide_text.h) members,
// instantiated here from the library's headers and compiled as the programs
// are, without exceptions.
//
// The headers declare them extern (the runtime's archive holds a compiled
// copy), so every caller links that copy. It was compiled with exceptions:
// its cleanups name the unwinder and the exception personality, and the
// unwind tables the linker keeps hold all of its members in the program. With
// the definitions here the archive's copy is never searched for, and the
// linker drops the members nothing calls.
#include <string>

template class std::basic_string<char>;
template std::string std::operator+(const char*, const std::string&);
template std::string std::operator+(char, const std::string&);

template class std::basic_string<wchar_t>;
template std::wstring std::operator+(const wchar_t*, const std::wstring&);
template std::wstring std::operator+(wchar_t, const std::wstring&);

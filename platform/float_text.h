#pragma once
// Decimal text of a double, exactly as C's printf writes it with "%.<n>g" in
// the C locale. Pure code: no Win32 calls, no C runtime formatting (whose
// digits differ between runtimes and which pulls a large formatter into the
// programs).
#include <string>

namespace platform {

// The text printf("%.*g", significant, value) gives, byte for byte:
// the exact binary value rounded to `significant` significant digits (ties to
// even; 0 counts as 1, a negative count as 6), written as "d.ddde+XX" when the rounded
// value's decimal exponent X is below -4 or at least `significant`, else
// without exponent; trailing zeros after the point dropped, and the point too
// when nothing follows it; the exponent has at least two digits. "-" before a
// negative value, negative zero included ("-0"); "inf", "-inf" and, whatever
// its sign bit, "nan" (as the C99 printf of MinGW-w64's runtime writes them;
// glibc writes "-nan" for a NaN with its sign bit set). `significant` above
// 800 counts as 800 (every double's exact decimal expansion is shorter).
std::string float_text(double value, int significant);

}  // namespace platform

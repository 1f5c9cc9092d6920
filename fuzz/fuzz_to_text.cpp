// The number-to-text conversion: any finite double or single comes back unchanged through the
// leading-number parse, and a whole number below 10^15 is written as plain digits with "-" before
// a negative one, whatever the locale. The input's bytes are taken as a double, a single and a
// 64-bit whole number.

#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <locale>
#include <string>

#include "fuzz/fuzz.h"
#include "runtime/convert.h"

namespace {

bool plainDigits(const std::string& t)
{
    const std::size_t start = !t.empty() && t[0] == '-' ? 1 : 0;
    if (t.size() == start || (t[start] == '0' && t.size() > start + 1))
        return false;
    return t.find_first_not_of("0123456789", start) == std::string::npos;
}

void check(double d)
{
    if (!std::isfinite(d))
        return; // the game's arithmetic stops these as floating-point errors before any conversion
    const std::string t = forms::toText(d);
    if (t.find_first_of(" ,\t") != std::string::npos)
        fuzz::fail("a blank or a comma in the text of a double", t, "");
    const double back = forms::leadingNumber(t);
    if (back != d)
        fuzz::fail("a double does not come back from its text", t, "read back as " + forms::toText(back));
    if (std::fabs(d) < 1e15 && std::trunc(d) == d && !plainDigits(t))
        fuzz::fail("a whole number below 10^15 not in plain digits", t, "");
}

void check(float f)
{
    if (!std::isfinite(f))
        return;
    const std::string t = forms::toText(f);
    const float back = static_cast<float>(forms::leadingNumber(t));
    if (back != f)
        fuzz::fail("a single does not come back from its text", t, "read back as " + forms::toText(back));
    if (std::fabs(f) < 1e15f && std::trunc(f) == f && !plainDigits(t))
        fuzz::fail("a whole single below 10^15 not in plain digits", t, "");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // A locale with a decimal comma and grouping, where one is installed: the texts must not follow it.
    for (const char* name : {"fr_FR.UTF-8", "de_DE.UTF-8", "C.UTF-8"})
        if (std::setlocale(LC_ALL, name)) {
            try {
                std::locale::global(std::locale(name));
            } catch (...) {
            }
            break;
        }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size >= sizeof(double)) {
        double d;
        std::memcpy(&d, data, sizeof d);
        check(d);
        std::int64_t n;
        std::memcpy(&n, data, sizeof n);
        check(static_cast<double>(n % 1'000'000'000'000'000));
    }
    if (size >= sizeof(float)) {
        float f;
        std::memcpy(&f, data, sizeof f);
        check(f);
    }
    return 0;
}

// The strict text-to-number conversion on any text, in three locales (the first byte picks one):
// it gives a finite double or raises the type-mismatch error or, for a number too large, the
// floating-point error; never anything else. In the C locale a plain decimal number is read as
// strtod reads it, and a number too small for a double is 0.

#include <QLocale>
#include <cerrno>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz/fuzz.h"
#include "runtime/convert.h"
#include "runtime/errors.h"

namespace {

bool plain(std::string_view t)
{
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    while (!t.empty() && (t.front() == ' ' || t.front() == '\t'))
        t.remove_prefix(1);
    while (!t.empty() && (t.back() == ' ' || t.back() == '\t'))
        t.remove_suffix(1);
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-'))
        ++i;
    std::size_t digits = 0;
    while (i < t.size() && digit(t[i]))
        ++i, ++digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && digit(t[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return false;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-'))
            ++i;
        std::size_t exponent = 0;
        while (i < t.size() && digit(t[i]))
            ++i, ++exponent;
        if (exponent == 0 || exponent > 4)
            return false;
    }
    return i == t.size();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::setlocale(LC_ALL, "C");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    static const char* const locales[] = {"C", "fr_FR", "de_CH"};
    const char* locale = locales[data[0] % 3];
    static const char* current = nullptr;
    if (locale != current)
        forms::setNumberLocale(current = locale);
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);

    double value = 0;
    enum { number, mismatch, overflow } outcome = number;
    try {
        value = forms::toNumber(text);
    } catch (const forms::TypeMismatch&) {
        outcome = mismatch;
    } catch (const forms::FloatError&) {
        outcome = overflow;
    }
    if (outcome == number && !std::isfinite(value))
        fuzz::fail("the strict conversion gave no finite number", text, locale);
    if (outcome == number) {
        try {
            (void)forms::toSingle(text); // a single or the floating-point error, nothing else
        } catch (const forms::FloatError&) {
        }
    }
    if (std::string_view(locale) != "C")
        return 0;

    // A plain decimal number between blanks, which the C locale reads as strtod does: a sign,
    // digits with a point among or after them or a point and digits, and an exponent of at most
    // four digits.
    if (!plain(text))
        return 0;
    errno = 0;
    const double reference = std::strtod(text.c_str(), nullptr);
    const bool range = errno == ERANGE;
    if (range && std::isinf(reference)) {
        if (outcome != overflow)
            fuzz::fail("a number too large for a double does not overflow", text, "");
        return 0;
    }
    if (outcome != number)
        fuzz::fail("a plain number is refused", text, outcome == overflow ? "overflow" : "type mismatch");
    if (value != reference && !(range && std::fabs(reference) < DBL_MIN && value == 0))
        fuzz::fail("the strict conversion and strtod differ", text,
            "strict " + forms::toText(value) + ", strtod " + forms::toText(reference));
    return 0;
}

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
#include <regex>
#include <string>

#include "fuzz/fuzz.h"
#include "runtime/convert.h"
#include "runtime/errors.h"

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

    // A plain decimal number between blanks, which the C locale reads as strtod does.
    static const std::regex plain(R"([ \t]*[+-]?([0-9]+\.?[0-9]*|\.[0-9]+)([eE][+-]?[0-9]{1,4})?[ \t]*)");
    if (text.find('\0') != std::string::npos || !std::regex_match(text, plain))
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

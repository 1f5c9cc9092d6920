// The leading-number parse on any text: it never fails but for a number too large for a double,
// and it reads the same double as the C library's strtod in the C locale for every text that
// begins with a decimal number; a number too small for a double is 0 or the nearest double.

#include <cerrno>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz.h"
#include "runtime/convert.h"
#include "runtime/errors.h"

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::setlocale(LC_ALL, "C"); // the decimal point of strtod, the reference
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    // Where the number begins, by the parse's own rules: blanks, a sign, then digits or a point
    // and digits. strtod reads hexadecimal after "0x", which the parse does not.
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    std::size_t j = i;
    if (j < text.size() && (text[j] == '+' || text[j] == '-'))
        ++j;
    const bool number
        = j < text.size() && (isDigit(text[j]) || (text[j] == '.' && j + 1 < text.size() && isDigit(text[j + 1])));
    const bool hex = number && text[j] == '0' && j + 1 < text.size() && (text[j + 1] == 'x' || text[j + 1] == 'X');

    double value = 0;
    bool overflowed = false;
    try {
        value = forms::leadingNumber(text);
    } catch (const forms::FloatError&) {
        overflowed = true;
    }
    if (!overflowed && !std::isfinite(value))
        fuzz::fail("the parse gave no finite number", text, forms::toText(value));
    if (!number) {
        if (overflowed || value != 0)
            fuzz::fail("a text with no number at its head is not 0", text, "");
        return 0;
    }
    if (hex)
        return 0;
    // strtod needs a terminated text; a NUL inside ends the number for both.
    const std::string head = text.substr(i).c_str();
    errno = 0;
    const double reference = std::strtod(head.c_str(), nullptr);
    const bool range = errno == ERANGE;
    if (range && std::isinf(reference)) {
        if (!overflowed)
            fuzz::fail("a number too large for a double does not overflow", text, "read as " + forms::toText(value));
        return 0;
    }
    if (overflowed)
        fuzz::fail("a number that a double holds raises an overflow", text, "strtod reads " + forms::toText(reference));
    if (value != reference && !(range && std::fabs(reference) < DBL_MIN && value == 0))
        fuzz::fail("the parse and strtod differ", text,
            "parse " + forms::toText(value) + ", strtod " + forms::toText(reference));
    return 0;
}

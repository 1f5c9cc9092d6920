#include "runtime/convert.h"

#include <QLocale>
#include <QString>
#include <algorithm>
#include <charconv>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <system_error>

#include "runtime/errors.h"
#include "runtime/src/text.h"

namespace forms {

namespace {

template <class T> std::string shortest(T value)
{
    if (value == 0)
        return "0"; // also for -0, which is no negative number
    char buffer[64];
    // A whole number below 10^15 is written with all its digits: the shortest form would give
    // "1e+05" for 100000. Beyond, a double no longer holds every whole number and the exponent
    // form says so. to_chars follows no locale, so no grouping or other sign creeps in.
    if (std::fabs(value) < 1e15 && std::trunc(value) == value) {
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(value));
        (void)ec;
        return std::string(buffer, end);
    }
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)ec; // 64 characters hold any double
    return std::string(buffer, end);
}

// The power of ten of a number's first significant digit, from its digits (with or without a
// point) and its exponent: 1 for "5", 3 for "123.4", -2 for "0.005", 0 for "0.5e0". Saturates
// rather than wrapping, so that a thousand-digit exponent still tells large from small.
long long magnitude(std::string_view digits, long long exponent)
{
    const std::size_t point = std::min(digits.find('.'), digits.size());
    long long position = 0; // of the first non-zero digit, counted from the point: 1 = units
    bool found = false;
    for (std::size_t k = 0; k < digits.size() && !found; ++k) {
        if (digits[k] == '.')
            continue;
        if (digits[k] != '0') {
            found = true;
            position = k < point ? static_cast<long long>(point - k) : -static_cast<long long>(k - point - 1);
        }
    }
    return found ? position + exponent : LLONG_MIN / 2;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view t)
{
    while (!t.empty() && isBlank(t.front()))
        t.remove_prefix(1);
    while (!t.empty() && isBlank(t.back()))
        t.remove_suffix(1);
    return t;
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

const char* overflow = "Dépassement de capacité : le nombre est trop grand.";

QLocale& numberLocale()
{
    static QLocale locale = QLocale::system();
    return locale;
}

} // namespace

std::string toText(double value)
{
    return shortest(value);
}
std::string toText(float value)
{
    return shortest(value);
}

double leadingNumber(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && isBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    const std::size_t start = i;
    std::size_t digits = 0;
    while (i < text.size() && isDigit(text[i]))
        ++i, ++digits;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && isDigit(text[i]))
            ++i, ++digits;
    }
    if (digits == 0)
        return 0;
    // An exponent counts only when digits follow it.
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        if (j < text.size() && isDigit(text[j])) {
            while (j < text.size() && isDigit(text[j]))
                ++j;
            i = j;
        }
    }
    std::string number(text.substr(start, i - start));
    if (number.front() == '.')
        number.insert(number.begin(), '0');
    double value = 0;
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), value);
    (void)end;
    if (ec == std::errc::result_out_of_range) {
        // Out of range either way: too large overflows, too small is the nearest double, 0.
        const auto e = number.find_first_of("eE");
        long long exponent = 0;
        if (e != std::string::npos) {
            const bool down = number[e + 1] == '-';
            for (std::size_t k = e + 1; k < number.size(); ++k)
                if (isDigit(number[k]))
                    exponent = std::min(exponent * 10 + (number[k] - '0'), LLONG_MAX / 100);
            exponent = down ? -exponent : exponent;
        }
        if (magnitude(std::string_view(number).substr(0, e), exponent) > 0)
            throw FloatError(overflow);
        value = 0;
    }
    return negative ? -value : value;
}

double toNumber(std::string_view text)
{
    const std::string_view t = trimmed(text);
    const QString q = detail::qstring(t);
    bool ok = false;
    const double value = numberLocale().toDouble(q, &ok);
    const auto mismatch
        = [&] { return TypeMismatch("Type incompatible : « " + std::string(text) + " » n'est pas un nombre."); };
    if (!ok) {
        // Qt answers an overflow with an infinity and no success.
        if (std::isinf(value))
            throw FloatError(overflow);
        // It answers a number too small for a double with 0 and no success as well: the same text
        // with its digits all 0 then reads as a number, and the nearest double is 0.
        QString zeroed = q;
        for (QChar& c : zeroed)
            if (c >= u'1' && c <= u'9')
                c = u'0';
        bool shaped = false;
        numberLocale().toDouble(zeroed, &shaped);
        if (shaped)
            return 0;
        throw mismatch();
    }
    // Qt reads "inf" and "nan", which spell no number here.
    if (!std::isfinite(value))
        throw mismatch();
    return value;
}

float toSingle(std::string_view text)
{
    return toSingle(toNumber(text));
}

float toSingle(double value)
{
    const float single = static_cast<float>(checked(value));
    if (std::isinf(single))
        throw FloatError(overflow);
    return single;
}

void setNumberLocale(std::string_view name)
{
    numberLocale() = name.empty() ? QLocale::system() : QLocale(detail::qstring(name));
}

double checked(double value)
{
    if (std::isnan(value))
        throw FloatError("Opération non valide : le calcul n'a pas de résultat.");
    if (std::isinf(value))
        throw FloatError(overflow);
    return value;
}

namespace {
std::uint64_t state = 0x853c49e6748fea9bULL;

std::uint64_t splitmix(std::uint64_t& s)
{
    std::uint64_t z = (s += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}
} // namespace

void reseed()
{
    // Mixing the clock into the running state, rather than replacing it, keeps two re-seeds
    // within one tick of the clock from giving the same draw.
    auto ticks = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    state ^= splitmix(ticks);
}

float rnd()
{
    // The top 24 bits make a single exactly, so r stays below 1.
    return static_cast<float>(splitmix(state) >> 40) * 0x1p-24f;
}

} // namespace forms

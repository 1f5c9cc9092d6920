#pragma once

#include <string>
#include <string_view>

namespace forms {

// Number to text: the shortest text that reads back as the same number, with "." as decimal
// separator whatever the locale; a whole number below 10^15 gives all its digits, with "-" before
// a negative one and no blank ("0", "52", "-1", "100000").
std::string toText(double value);
std::string toText(float value);

// The number at the head of a text, as a double: blanks before it are skipped, "." is the
// decimal separator whatever the locale, and a text that does not begin with a number gives 0
// ("12abc" gives 12, "abc" gives 0). A number too large for a double raises FloatError; one too
// small for it gives the nearest double, 0.
double leadingNumber(std::string_view text);

// The number that the whole text spells by the rules of the number locale, blanks around it
// allowed ("2000 " gives 2000). A text that spells no number raises TypeMismatch; one too large
// for the result raises FloatError.
double toNumber(std::string_view text);
float toSingle(std::string_view text);

// The locale of toNumber: a name such as "fr_FR" or "C"; empty for the user's own (the default).
void setNumberLocale(std::string_view name);

// Raise FloatError if a computed value is the mark of a fault: NaN for an invalid operation,
// an infinity for an overflow or a division by zero. Returns the value otherwise.
double checked(double value);

// A double rounded to the nearest single, raising FloatError where it overflows a single.
float toSingle(double value);

// The random generator. reseed() mixes the clock into its state, so that two draws after
// re-seeds within the same tick of the clock still differ; rnd() draws a single r, 0 <= r < 1.
void reseed();
float rnd();

} // namespace forms

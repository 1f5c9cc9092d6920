#pragma once

#include <stdexcept>
#include <string>

namespace forms {

// An error raised by the runtime inside a handler. No handler traps one: the runtime catches it
// where it called the handler, tells the player in a box titled "Ivrandel" and ends the program
// with status 1. The message is the French text that the box shows.
class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A property read or write that cannot be carried out, such as a place that is not a finite
// number of twips.
class PropertyError : public Error {
public:
    using Error::Error;
};

// A floating-point fault in a computation: invalid operation, division by zero or overflow.
class FloatError : public Error {
public:
    using Error::Error;
};

// A text given to the strict text-to-number conversion that spells no number.
class TypeMismatch : public Error {
public:
    using Error::Error;
};

} // namespace forms

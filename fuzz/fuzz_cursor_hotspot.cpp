// The cursor hotspot reader on any bytes: it reads nothing past what it is given, and a hotspot it
// returns lies inside the picture that the file's first directory entry describes.

#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz.h"
#include "runtime/src/cursorfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A copy of exactly the input's size, so that AddressSanitizer sees any read past its end.
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const auto spot = forms::detail::cursorHotspot(std::string_view(bytes));
    if (!spot)
        return 0;
    if (size < 22 || data[2] != 2 || data[3] != 0)
        fuzz::fail("a hotspot read from bytes that are no cursor file", bytes, "");
    const int width = data[6] ? data[6] : 256, height = data[7] ? data[7] : 256;
    if (spot->x < 0 || spot->y < 0 || spot->x >= width || spot->y >= height)
        fuzz::fail("a hotspot outside its picture", bytes, "");
    return 0;
}

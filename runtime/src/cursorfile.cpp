#include "runtime/src/cursorfile.h"

namespace forms::detail {

std::optional<Hotspot> cursorHotspot(std::string_view bytes)
{
    // The directory (reserved 0, type 2 for a cursor, entry count) and its first 16-byte entry.
    constexpr std::size_t head = 6 + 16;
    if (bytes.size() < head)
        return std::nullopt;
    const auto byte = [&](std::size_t at) { return int(static_cast<unsigned char>(bytes[at])); };
    const auto word = [&](std::size_t at) { return byte(at) | byte(at + 1) << 8; };
    if (word(0) != 0 || word(2) != 2 || word(4) < 1)
        return std::nullopt;
    // A width or height of 0 stands for 256 pixels.
    const int width = byte(6) == 0 ? 256 : byte(6);
    const int height = byte(7) == 0 ? 256 : byte(7);
    const Hotspot spot{word(10), word(12)};
    if (spot.x >= width || spot.y >= height)
        return std::nullopt;
    return spot;
}

} // namespace forms::detail

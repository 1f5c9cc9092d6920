#pragma once

#include <optional>
#include <string_view>

namespace forms::detail {

struct Hotspot {
    int x = 0;
    int y = 0;
};

// The hotspot of a cursor file (.cur), read from the head of its bytes: the toolkit reads the
// picture but not the hotspot, which lies in the first directory entry where an icon file keeps
// its planes and bit count. Nothing for bytes that are no cursor file, or whose hotspot lies
// outside the entry's picture.
std::optional<Hotspot> cursorHotspot(std::string_view bytes);

} // namespace forms::detail

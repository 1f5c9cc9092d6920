#pragma once

#include <string_view>

namespace forms {

// A picture of a layout: a complete image file (GIF, Windows bitmap, icon or cursor) embedded in
// the program's resources and named by its resource path, such as ":/pictures/ball.gif". The
// runtime loads it once, the first time a window shows it. An empty path is "no picture".
// Its name says in a few French words what it shows, for those who cannot see it: assistive
// technology reads it out for a picture that has no tooltip.
struct Picture {
    std::string_view resource;
    std::string_view name{};

    constexpr bool empty() const { return resource.empty(); }
    friend constexpr bool operator==(Picture, Picture) = default;
};

} // namespace forms

#pragma once

#include <cstdint>
#include <string_view>

namespace forms {

// A colour code as a layout writes it: &H00BBGGRR& is a plain colour, &H800000nn& is system
// colour nn of the desktop scheme, looked up only when something is drawn with it. Reading a
// colour property gives back the code that was stored, never what it stands for.
using Colour = std::uint32_t;

namespace colour {
inline constexpr Colour desktop = 0x80000001;
inline constexpr Colour menuText = 0x80000007;
inline constexpr Colour windowText = 0x80000008;
inline constexpr Colour highlightText = 0x8000000E;
inline constexpr Colour buttonFace = 0x8000000F;
inline constexpr Colour buttonText = 0x80000012;

constexpr bool isSystem(Colour c)
{
    return (c & 0x80000000u) != 0;
}
} // namespace colour

// A font of a layout: family, size in points and style. Where the family is not installed the
// nearest one serves.
struct Font {
    std::string_view name = "MS Sans Serif";
    float size = 8;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strikeout = false;
};

// Places and sizes are twips, 15 to a logical pixel.
inline constexpr float twipsPerPixel = 15;

} // namespace forms

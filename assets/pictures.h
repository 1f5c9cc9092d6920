#pragma once

// The pictures of Ivrandel's windows, embedded in the program by the ivrandel_pictures library
// (assets/CMakeLists.txt). They are made by tools/pictures/make_pictures.py from the drawings
// in assets/src/; run it again after changing a drawing, and commit what it writes.

#include "runtime/picture.h"

namespace pictures {

// Welcome window.
inline constexpr forms::Picture accueilIcon{":/pictures/accueil.ico", "tirlote"}; // 32x32 icon: the tirlote ball
inline constexpr forms::Picture title{":/pictures/title.gif", "brimal"}; // 284x111 "brimal" logo on black
inline constexpr forms::Picture creature{":/pictures/creature.gif", "zirlou"}; // 185x167 zirlou on #020204

// Game window.
// 32x32 cursors: a hand pointing left, hotspot (4,16); a pinching hand, hotspot (7,7).
inline constexpr forms::Picture jeuIcon{":/pictures/jeu.cur", "main"};
inline constexpr forms::Picture pointer{":/pictures/pointer.cur", "main qui pince"};
inline constexpr forms::Picture ball{":/pictures/ball.gif", "tirlote"}; // 109x108 tirlote on #020204
inline constexpr forms::Picture target{":/pictures/target.gif", "zirlou"}; // 185x167 creature mirrored left to right

// About window.
inline constexpr forms::Picture aideIcon{":/pictures/aide.ico", "point d'interrogation"}; // three 32x32 question marks
inline constexpr forms::Picture ghosts{":/pictures/ghosts.bmp", "deux fantômes"}; // 320x240 24-bit bitmap
inline constexpr forms::Picture glyphBanner{":/pictures/glyph_banner.gif", "bannière de glyphes"}; // 100x50
inline constexpr forms::Picture webBanner{":/pictures/web_banner.gif", "bannière du site"}; // 100x50
inline constexpr forms::Picture ghostPortrait{":/pictures/ghost_portrait.gif", "petit fantôme"}; // 55x48 on #C0C0C0

// Win window.
inline constexpr forms::Picture gagneIcon{":/pictures/gagne.ico", "visage souriant"}; // smiley, 32x32 and 16x16
inline constexpr forms::Picture cheer{":/pictures/cheer.gif", "créature en fête"}; // 320x240

} // namespace pictures

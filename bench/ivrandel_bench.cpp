// The game for the display benchmark: the real windows and runtime, started straight on the game
// window in the state that the benchmark asks for, so that a figure does not wait for a player.
//
//   ivrandel_bench 1   the first state of a game: one ball moving, the second hidden
//   ivrandel_bench 2   a game past 50 points: "52" and both balls moving, as after 52 catches

#include <cstring>

#include "game/jeu.h"
#include "runtime/app.h"

namespace {
bool both = false;
} // namespace

int main(int argc, char** argv)
{
    both = argc > 1 && std::strcmp(argv[1], "2") == 0;
    return forms::run(
        argc, argv, {.name = "Ivrandel", .icon = pictures::accueilIcon, .startup = []() -> forms::FormBase& {
                         jeu& game = jeu::instance();
                         if (both) {
                             game.Label1.Caption = "52";
                             game.zarn.Visible = true;
                         }
                         return game;
                     }});
}

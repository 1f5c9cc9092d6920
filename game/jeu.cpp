#include "game/jeu.h"

jeu::jeu()
    : Form({.caption = "Ivrandel", .backColor = forms::colour::menuText, .icon = pictures::jeuIcon,
        .width = 11880, .height = 8595, .windowState = 2, .maxButton = false, .minButton = false,
        .mousePointer = 99, .mouseIcon = pictures::pointer, .startUpPosition = 3})
{
}

#pragma once

#include "assets/pictures.h"
#include "runtime/forms.h"

// The game window: the score, the target and the two balls with their timers. The whole state
// of a game lives in these controls' properties.
class jeu : public forms::Form<jeu> {
public:
    jeu();
};

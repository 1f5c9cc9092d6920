#pragma once

#include "assets/pictures.h"
#include "runtime/forms.h"

// The win window: it congratulates the player and, once closed, brings the welcome window
// forward.
class gagné : public forms::Form<gagné> {
public:
    gagné();

private:
    void Form_Unload(int& Cancel);
};

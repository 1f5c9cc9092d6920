#pragma once

#include "assets/pictures.h"
#include "runtime/forms.h"

// The about window: credits, notices and pictures, with the maker's address blinking.
class aide : public forms::Form<aide> {
public:
    aide();
};

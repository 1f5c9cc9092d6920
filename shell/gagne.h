#pragma once

#include "assets/pictures.h"
#include "runtime/forms.h"

// The win window: a headline, a message of praise, a cheering creature and a sign-off. Nothing
// in it reacts; once closed, it brings the welcome window forward.
class gagné : public forms::Form<gagné> {
public:
    gagné();

    forms::Image Image1{this,
        {.left = 1560,
            .top = 4080,
            .width = 4800,
            .height = 3600,
            .picture = pictures::cheer,
            .toolTipText = "Zirlou ! Zirlouuu !"}};
    forms::Label Label3{this,
        {.caption = "Bravo quoi! ( ^ - ^ )", .left = 6720, .top = 7440, .width = 1455, .height = 255, .backStyle = 0}};
    forms::Label Label2{this,
        {.caption = "Bravo vous êtes merveilleux! Extraordinaire, bien plus puissant que n'importe quel maitre "
                    "brimal vous êtes Génailoïde!!!!",
            .left = 600,
            .top = 1680,
            .width = 7335,
            .height = 2775,
            .backStyle = 0,
            .font = {.name = "MS Sans Serif", .size = 24}}};
    forms::Label Label1{this,
        {.caption = "Vous avez gagné!",
            .left = 480,
            .top = 360,
            .width = 8895,
            .height = 4335,
            .backStyle = 0,
            .font = {.name = "Times New Roman", .size = 48}}};

private:
    void Form_Unload(int& Cancel);
};

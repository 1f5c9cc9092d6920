#pragma once

#include "assets/pictures.h"
#include "runtime/forms.h"

// The game window: the score, the target and the two balls with their timers. The whole state
// of a game lives in these controls' properties: the score is the text of Label1, the places are
// the controls' Top and Left, and a ball's motion is which of its direction timers is enabled.
//
// Direction timers are named by a letter and a digit: the digit names the ball (1 glomo,
// 2 zarn), the letter the diagonal (h up and left, b down and right, d up and right, g down and
// left). Timer1 and Timer2 are the balls' bounce controllers.
class jeu : public forms::Form<jeu> {
public:
    jeu();

    // The two balls differ only in their start and in being shown: the second one hides until
    // the score has passed 50.
    static forms::PictureBoxLayout ballLayout(float left, bool visible)
    {
        return {.left = left,
            .top = -120,
            .width = 1635,
            .height = 1620,
            .picture = pictures::ball,
            .backColor = forms::colour::desktop,
            .foreColor = forms::colour::windowText,
            .autoRedraw = true,
            .autoSize = true,
            .borderStyle = 0,
            .visible = visible};
    }

    forms::PictureBox glomo{this, ballLayout(9960, true), &jeu::glomo_MouseMove};
    forms::Timer Timer1{this, {.interval = 1, .enabled = true}, &jeu::Timer1_Timer};
    forms::Timer h1{this, {.interval = 1, .enabled = false}, &jeu::h1_Timer};
    forms::Timer b1{this, {.interval = 1, .enabled = false}, &jeu::b1_Timer};
    forms::Timer d1{this, {.interval = 1, .enabled = false}, &jeu::d1_Timer};
    forms::Timer g1{this, {.interval = 1, .enabled = false}, &jeu::g1_Timer};
    forms::Timer Timer2{this, {.interval = 1, .enabled = true}, &jeu::Timer2_Timer};
    forms::Timer h2{this, {.interval = 1, .enabled = false}, &jeu::h2_Timer};
    forms::Timer d2{this, {.interval = 1, .enabled = false}, &jeu::d2_Timer};
    forms::Timer b2{this, {.interval = 1, .enabled = false}, &jeu::b2_Timer};
    forms::Timer g2{this, {.interval = 1, .enabled = false}, &jeu::g2_Timer};
    forms::PictureBox zarn{this, ballLayout(600, false), &jeu::zarn_MouseMove};
    forms::Image Image1{this, {.left = 4440, .top = 3240, .width = 2775, .height = 2505, .picture = pictures::target},
        &jeu::Image1_MouseMove};
    forms::Label Label1{this,
        {.caption = "0",
            .left = 0,
            .top = 360,
            .width = 975,
            .height = 495,
            .foreColor = forms::colour::highlightText,
            .backStyle = 0,
            .font = {.name = "MS Sans Serif", .size = 24},
            .spoken = "Score : {}"}};

private:
    // A catch: the pointer moved over the target.
    void Image1_MouseMove(int Button, int Shift, float X, float Y);
    // A contact: the pointer moved over a shown ball. Both balls cost the same.
    void glomo_MouseMove(int Button, int Shift, float X, float Y);
    void zarn_MouseMove(int Button, int Shift, float X, float Y);

    void Timer1_Timer();
    void Timer2_Timer();
    void h1_Timer();
    void b1_Timer();
    void d1_Timer();
    void g1_Timer();
    void h2_Timer();
    void b2_Timer();
    void d2_Timer();
    void g2_Timer();

    // The score is the text of Label1 and nothing else: arithmetic reads it with the leading-number
    // parse, comparisons with the strict conversion.
    void addToScore(double points);
    double score() const;

    void contact();
    void step(forms::PictureBox& ball, double down, double right);
    void bounce(forms::PictureBox& ball, forms::Timer& H, forms::Timer& G, forms::Timer& B, forms::Timer& D,
        forms::Timer& kickOff);
};

/*
 * Declares the welcome window as a form whose controls are member objects, each built with this
 * window as owner, a layout in twips and, where it reacts, the member handler that the runtime
 * calls. The handlers stay private and are defined in accueil.cpp, so they are reached only
 * through the controls and the form base.
 */
#pragma once

#include "assets/pictures.h"
#include "runtime/forms.h"

// The welcome window: the start-up window and the program's hub. Its button opens the game, its
// menu the about window or the way out; closing it ends the program.
class accueil : public forms::Form<accueil> {
public:
    accueil();

    // At 15 twips to a pixel the button lies at (368, 272) and is 161 x 57 pixels.
    forms::CommandButton Command1{this,
        {.caption = "C'est parti !", .left = 5520, .top = 4080, .width = 2415, .height = 855},
        &accueil::Command1_Click};
    // The caption is broken at blanks to the box's width of 345 pixels; the colour follows
    // &H00BBGGRR, so blue is FF and green and red C0, a plain colour rather than a system one.
    forms::Label Label2{this,
        {.caption = "L'ivrandel est un jeu (un peu débile ) où il faut attraper un brimal (devinez lequel!!) "
                    "Seulement vous n'êtes pas en possession de tirlotes!! C'est stupide d'oublier ses tirlotes "
                    "chez sois, vous auriez du faire attention! Toujours est-il que, avec ou sans tirlote, si vous "
                    "avez la chance de rencontrer zirlou, vous essayez tout de même de l'attraper, même à mains "
                    "nues! Mais faites attention! D'autres dresseurs sont là et veulent aussi le brimal légendaire! "
                    "Et ils ont des tirlotes, eux !  Leur tache n'est pas plus aisée pour autant car zirlou évite "
                    "celles-ci tandis que vous vous arrivez à l'atteindre. Malheureusement pour l'attraper, il "
                    "faut accumuler 100 points, et si vous vous faites toucher par un tirlote vous perdez des "
                    "points ! Alors arriverez-vous à l'attraper ?",
            .left = 120,
            .top = 2880,
            .width = 5175,
            .height = 2415,
            .foreColor = 0x00FFC0C0,
            .backStyle = 0}};
    forms::Label Label1{this,
        {.caption = "Bienvenue dans l'Ivrandel",
            .left = 360,
            .top = 2280,
            .width = 6135,
            .height = 2175,
            .foreColor = 0x00FF8080,
            .backStyle = 0,
            .font = {.name = "MS Sans Serif", .size = 18}}};
    // 2775 x 2505 twips is 185 x 167 pixels, the creature picture's own size, so it is shown
    // unscaled.
    forms::Image Image2{this, {.left = 5400, .top = 600, .width = 2775, .height = 2505, .picture = pictures::creature}};
    // 4260 x 1665 twips is 284 x 111 pixels, the title picture's size.
    forms::Image Image1{this, {.left = 480, .top = 120, .width = 4260, .height = 1665, .picture = pictures::title}};
    // A top-level menu with no handler; the quit entry below names it as parent and so hangs under
    // it.
    forms::Menu f{this, {.caption = "fichier"}};
    // Passing f makes this an entry of the fichier menu instead of a menu of its own on the bar.
    forms::Menu quit{this, f, {.caption = "quitter"}, &accueil::quit_Click};
    // Given no parent menu, this stands on the menu bar beside fichier and reacts to a click
    // itself.
    forms::Menu apd{this, {.caption = "à propos de..."}, &accueil::apd_Click};

private:
    void Command1_Click();
    void apd_Click();
    void quit_Click();
    void Form_Unload(int& Cancel);
};

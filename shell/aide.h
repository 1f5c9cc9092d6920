/*
 * Declares the about window: labels, images and a timer as member controls placed in twips. The
 * timer calls Timer1_Timer (aide.cpp), which reads and rewrites Label4's stored colour code,
 * swapping it between darkGreen and the system button-text code. Every control belongs to this
 * window through this and is built in declaration order.
 */
#pragma once

#include "assets/pictures.h"
#include "runtime/forms.h"

// The about window: credits, notices and pictures, with the maker's address blinking between
// dark green and the button text colour.
class aide : public forms::Form<aide> {
public:
    aide();

    // By &H00BBGGRR only the green byte is set, 0x40; the top bit is clear, so colour::isSystem is
    // false and the code is drawn as is.
    static constexpr forms::Colour darkGreen = 0x00004000;

    // Enabled from the start, so it ticks whenever the about window is loaded; each tick flips
    // Label4's colour once.
    forms::Timer Timer1{this, {.interval = 50, .enabled = true}, &aide::Timer1_Timer};
    forms::Label Label5{this,
        {.caption = "Ivrandel, ses images et ses personnages appartiennent à leurs auteurs. Ce jeu est gratuit : "
                    "il ne peut être ni vendu ni utilisé dans un but commercial.",
            .left = 4920,
            .top = 3840,
            .width = 4215,
            .height = 735}};
    // 1500 x 750 twips is 100 x 50 pixels, the banner's own size; Image4 is the same.
    forms::Image Image3{
        this, {.left = 5400, .top = 2880, .width = 1500, .height = 750, .picture = pictures::glyphBanner}};
    // Starting at darkGreen, the first tick switches it to the button-text code and the next one
    // back.
    forms::Label Label4{this,
        {.caption = "www.ivrandel.example",
            .left = 5040,
            .top = 5160,
            .width = 4215,
            .height = 495,
            .foreColor = darkGreen,
            .font = {.name = "MS Sans Serif", .size = 18},
            .toolTipText = "THE BEST"}};
    // 825 x 720 twips is 55 x 48 pixels, the portrait's size.
    forms::Image Image5{
        this, {.left = 600, .top = 240, .width = 825, .height = 720, .picture = pictures::ghostPortrait}};
    forms::Image Image4{
        this, {.left = 7200, .top = 2880, .width = 1500, .height = 750, .picture = pictures::webBanner}};
    forms::Label Label3{this,
        {.caption = "D'autres jeux et des nouvelles d'Ivrandel vous attendent sur notre site, à l'adresse "
                    "ci-contre.",
            .left = 120,
            .top = 4920,
            .width = 4695,
            .height = 975,
            .font = {.name = "MS Sans Serif", .size = 12}}};
    forms::Label Label2{this,
        {.caption = "Ce jeu se partage librement : copiez-le et donnez-le à vos amis, pourvu qu'il reste "
                    "entier et sans changement.",
            .left = 5040,
            .top = 1200,
            .width = 4095,
            .height = 2055,
            .font = {.name = "MS Sans Serif", .size = 12}}};
    // 4800 x 3600 twips is 320 x 240 pixels, the bitmap's size.
    forms::Image Image2{this,
        {.left = 0,
            .top = 1200,
            .width = 4800,
            .height = 3600,
            .picture = pictures::ghosts,
            .tag = "harf harf harf trop génial ce jeu!!!!"}};
    // 480 twips is 32 pixels, the icon's size, so the icon shows whole and unscaled.
    forms::Image Image1{this,
        {.left = 7200,
            .top = 360,
            .width = 480,
            .height = 480,
            .picture = pictures::accueilIcon,
            .toolTipText = "www.ivrandel.example ( ça ne sert à rien de cliquer ici comme un malade pendant des "
                           "heures il ne se passera rien)"}};
    // The explicit line end splits the caption before any wrapping, inside a box 425 pixels wide.
    forms::Label Label1{this,
        // Two short lines, clear of the icon that stands inside the label's box.
        {.caption = "Ivrandel 1.0, un jeu de réflexes\npar l'équipe d'Ivrandel",
            .left = 1680,
            .top = 240,
            .width = 6375,
            .height = 735,
            .font = {.name = "MS Sans Serif", .size = 12}}};

private:
    void Timer1_Timer();
};

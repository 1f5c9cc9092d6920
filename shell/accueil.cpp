/*
 * Welcome window's behaviour: the constructor hands the form base its layout and Form_Unload, the
 * button shows the game window, the about entry the about window, and both quitting and unloading
 * end the program.
 */
#include "shell/accueil.h"

#include "game/jeu.h"
#include "shell/aide.h"

accueil::accueil()
    : Form({.caption = "Ivrandel",
               .backColor = forms::colour::menuText,
               .icon = pictures::accueilIcon,
               .width = 8055,
               .height = 5145,
               .startUpPosition = 3},
        &accueil::Form_Unload)
{
}

void accueil::Command1_Click()
{
    jeu::instance().show();
}

void accueil::apd_Click()
{
    aide::instance().show();
}

void accueil::quit_Click()
{
    unload(); // its Unload handler ends the program
    forms::end();
}

void accueil::Form_Unload(int& /*Cancel*/)
{
    forms::end();
}

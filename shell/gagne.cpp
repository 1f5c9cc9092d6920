/*
 * Win window's constructor registers Form_Unload, which shows the welcome window again on
 * unloading.
 */
#include "shell/gagne.h"

#include "shell/accueil.h"

gagné::gagné()
    : Form({.caption = "Gagné!", .icon = pictures::gagneIcon, .width = 8370, .height = 7800, .startUpPosition = 3},
        &gagné::Form_Unload)
{
}

void gagné::Form_Unload(int& /*Cancel*/)
{
    accueil::instance().Visible = true;
}

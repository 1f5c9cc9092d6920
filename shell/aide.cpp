#include "shell/aide.h"

aide::aide()
    : Form(
        {.caption = "à propos de...", .icon = pictures::aideIcon, .width = 9255, .height = 6045, .startUpPosition = 3})
{
}

// The address blinks: the stored colour code decides, not the colour it stands for, so the
// label alternates even where the button text is itself dark green.
void aide::Timer1_Timer()
{
    if (Label4.ForeColor == forms::colour::buttonText)
        Label4.ForeColor = darkGreen;
    else
        Label4.ForeColor = forms::colour::buttonText;
}

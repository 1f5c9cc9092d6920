#include "shell/aide.h"

aide::aide()
    : Form({.caption = "à propos de...", .icon = pictures::aideIcon, .width = 9255, .height = 6045, .startUpPosition = 3})
{
}

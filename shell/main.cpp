#include "assets/pictures.h"
#include "runtime/app.h"
#include "shell/accueil.h"

// The program: four windows on the form runtime, starting with the welcome window. Everything
// after this runs in the windows' handlers.
int main(int argc, char** argv)
{
    return forms::run(
        argc, argv, {.name = "Ivrandel", .icon = pictures::accueilIcon, .startup = []() -> forms::FormBase& {
                         return accueil::instance();
                     }});
}

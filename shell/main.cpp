#include "assets/pictures.h"
#include "runtime/app.h"
#include "shell/accueil.h"

namespace {

// What "ivrandel --help" prints.
constexpr const char* usage = R"(Utilisation : ivrandel [OPTION]...
Ivrandel, un jeu de réflexes à la souris : poursuivez zirlou, la créature rose, et évitez les
tirlotes.

  --help      affiche cette aide et quitte
  --version   affiche la version et quitte

Les options de Qt (-platform, -display, -style, etc.) sont acceptées ; tout autre argument est
ignoré.
)";

} // namespace

// The program: four windows on the form runtime, starting with the welcome window. Everything
// after this runs in the windows' handlers.
int main(int argc, char** argv)
{
    return forms::run(argc, argv,
        {.name = "Ivrandel",
            .icon = pictures::accueilIcon,
            .startup = []() -> forms::FormBase& { return accueil::instance(); },
            .command = "ivrandel",
            .version = IVRANDEL_VERSION,
            .usage = usage,
            .desktopId = IVRANDEL_APP_ID});
}

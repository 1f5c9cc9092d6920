#include "runtime/launch.h"

// The command: it checks the resource limits before the program proper (shell/main.cpp), which it
// becomes, loads the toolkit.
int main(int argc, char** argv)
{
    return forms::launch(argc, argv, "Ivrandel", IVRANDEL_PROGRAM);
}

#pragma once

#include <string_view>

namespace forms {

// The program's first step, in a small executable of its own that loads none of the toolkit's
// libraries: below a few tens of megabytes of address space the system's loader could not even
// map them, and would end the program with a line of its own about a library, before any of its
// code runs. It checks the resource limits that the program needs (raising soft limits where the
// hard ones allow, else one line that names the limit, and status 1), then replaces itself with
// the program proper, found at `program`, relative to the folder of this executable (several
// places may be given, separated by ':'; the first that exists is taken), with the same
// arguments. `name` begins its lines.
int launch(int argc, char** argv, std::string_view name, std::string_view program);

} // namespace forms

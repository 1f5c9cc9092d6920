#pragma once

// The form runtime: windows declared as layouts with their controls and handlers, on the
// toolkit that the runtime's sources hide.

#include "runtime/app.h"
#include "runtime/controls.h"
#include "runtime/convert.h"
#include "runtime/errors.h"
#include "runtime/form.h"
#include "runtime/picture.h"
#include "runtime/types.h"

// SPDX-License-Identifier: MIT
// program_icon: the program's icon at every size.
#pragma once

#include <QIcon>

namespace vistrel {

// The program's icon (data/vistrel.svg), drawn at the sizes that window managers and task
// bars ask for.
QIcon ProgramIcon();

}  // namespace vistrel

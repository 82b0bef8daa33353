// SPDX-License-Identifier: MIT
// messages: marks the messages of the layers without Qt for translation.
#pragma once

// The text stays as written here; lupdate finds it under this name (see translations/), and the
// programs translate it when they show it.
#define VISTREL_TRANSLATE_NOOP(context, text) text

// SPDX-License-Identifier: MIT
// program_forms: the main window with every form it opens, made as the program's entry makes them.
#pragma once

#include <memory>

#include "app/komg.h"
#include "dialogs/about/komi.h"
#include "dialogs/format/bmpust.h"
#include "dialogs/format/jpgust.h"
#include "dialogs/format/pcxust.h"
#include "dialogs/format/tgaust.h"
#include "dialogs/print/prew.h"

namespace vistrel {

// The global pointers to the window and its forms are cleared when it goes, with the forms.
class TProgramForms {
public:
    TProgramForms() : cool(std::make_unique<Tcool>()) {
        komg::cool = cool.get();
        komg::CreateForms();
    }
    ~TProgramForms() {
        cool.reset();
        komg::cool = nullptr;
        prew::pref = nullptr;
        bmpust::bmpus = nullptr;
        jpgust::jpgus = nullptr;
        komi::inf = nullptr;
        pcxust::pcxus = nullptr;
        tgaust::tgaus = nullptr;
    }
    TProgramForms(const TProgramForms&) = delete;
    TProgramForms& operator=(const TProgramForms&) = delete;

    std::unique_ptr<Tcool> cool;
};

}  // namespace vistrel

// SPDX-License-Identifier: MIT
// komi: the about box Tinf (inf).
#pragma once

#include "dialogs/fixed_form.h"

class QFrame;
class QLabel;
class QPushButton;

namespace vistrel {

class TShellLink;

// The about box: the program's name, version and authors on a black panel, with a contact
// link. It closes through its button (or Enter) and as soon as another window becomes active;
// it has no close button and Escape does nothing.
class Tinf : public TFixedForm {
    Q_OBJECT

public:
    explicit Tinf(QWidget* parent = nullptr);

    QFrame* Panel1;
    QLabel* Image1;
    QLabel* Label1;
    QLabel* Label3;
    QLabel* Label2;
    TShellLink* ShellLink1;
    QPushButton* BitBtn1;

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormDeactivate();
    void BitBtn1Click();

    void CreatePanel();
    void CreateLabels();
    void CreateContactRow();
};

namespace komi {
// Created by the entry at start-up and alive for the whole run.
extern Tinf* inf;
}  // namespace komi

}  // namespace vistrel

#pragma once

#include "dialogs/format_form.h"
#include "platform/graphics.h"

class QGroupBox;
class QRadioButton;

namespace vistrel {

// TGA settings: the colour depth of the file, 24 bits or 8 bits with a palette.
class Ttgaus : public TFormatForm {
    Q_OBJECT

public:
    explicit Ttgaus(QWidget* parent = nullptr);

    QGroupBox* GroupBox1;
    QRadioButton* rb1;
    QRadioButton* rb2;

protected:
    void BitBtn1Click() override;
    void BitBtn2Click() override;

private:
    void FormCreate();

    // What "Да" stored last, for "Нет" to put back.
    QRadioButton* LastButton = nullptr;
};

namespace tgaust {
// The save setting for TGA, written only by the form's "Да".
extern TPixelFormat TgaPixelFormat;
// Created by the entry at start-up and alive for the whole run.
extern Ttgaus* tgaus;
}  // namespace tgaust

}  // namespace vistrel

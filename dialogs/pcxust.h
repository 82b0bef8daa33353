#pragma once

#include "dialogs/format_form.h"
#include "platform/graphics.h"

class QGroupBox;
class QRadioButton;

namespace vistrel {

// PCX settings: the colour depth of the file, 24 bits or 8 bits with a palette.
class Tpcxus : public TFormatForm {
    Q_OBJECT

public:
    explicit Tpcxus(QWidget* parent = nullptr);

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

namespace pcxust {
// The save setting for PCX, written only by the form's "Да".
extern TPixelFormat PcxPixelFormat;
// Created by the entry at start-up and alive for the whole run.
extern Tpcxus* pcxus;
}  // namespace pcxust

}  // namespace vistrel

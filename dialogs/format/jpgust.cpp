// SPDX-License-Identifier: MIT
#include "dialogs/format/jpgust.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSlider>

#include "controls/spinedit.h"
#include "dialogs/group_box.h"

namespace vistrel {

namespace jpgust {
Tjpgus* jpgus = nullptr;
}  // namespace jpgust

using namespace jpgust;

namespace {

// One tick mark for every ten quality steps along the track bar.
const int QualityTickStep = 10;

// The label is sized to its two-line text before it is placed. Centring the text lines the shorter
// line up under the longer one. The designed position is converted to the group box's real
// contents through FromDesign.
QLabel* NewCentredLabel(QWidget* parent, const QString& name, const QString& text, const QPoint& position) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    label->adjustSize();
    label->move(FromDesign(parent, position));
    return label;
}

}  // namespace

// The controls must exist before FormCreate, because ShowSettings sets rb1, rb2, TB and CB.
Tjpgus::Tjpgus(QWidget* parent) : TFormatForm(QStringLiteral("jpgus"), tr("Свойства JPG"), parent) {
    CreateQualityGroup();
    CreateColourGroup();
    CB = NewCheckBox(QStringLiteral("CB"), tr("Прогрессивный"), QRect(104, 184, 113, 17));
    FormCreate();
}

void Tjpgus::CreateQualityGroup() {
    GroupBox1 = NewGroupBox(this, QStringLiteral("GroupBox1"), tr("Качество"), QRect(4, 0, 305, 105));
    Label1 = NewCentredLabel(GroupBox1, QStringLiteral("Label1"), tr("Лучшее\nсжатие"), {32, 32});
    Label2 = NewCentredLabel(GroupBox1, QStringLiteral("Label2"), tr("Лучшее\nкачество"), {232, 32});

    TB = new QSlider(Qt::Horizontal, GroupBox1);
    TB->setObjectName(QStringLiteral("TB"));
    TB->setGeometry(QRect(FromDesign(GroupBox1, {80, 24}), QSize(150, 33)));
    // The track bar and the spin edit share the JPEGMinQuality..JPEGMaxQuality range, so a value
    // one of them accepts is valid for the other.
    TB->setRange(JPEGMinQuality, JPEGMaxQuality);
    TB->setTickInterval(QualityTickStep);
    TB->setTickPosition(QSlider::TicksAbove);

    SE = new TSpinEdit(GroupBox1);
    SE->setObjectName(QStringLiteral("SE"));
    SE->setGeometry(QRect(FromDesign(GroupBox1, {136, 64}), QSize(41, 22)));
    SE->SetMinValue(JPEGMinQuality);
    SE->SetMaxValue(JPEGMaxQuality);

    // A move of the track bar sets the spin edit, and an edit of the spin edit moves the track
    // bar; see TBChange and SEChange.
    connect(TB, &QSlider::valueChanged, this, &Tjpgus::TBChange);
    connect(SE, &TSpinEdit::OnChange, this, &Tjpgus::SEChange);
}

void Tjpgus::CreateColourGroup() {
    GroupBox2 = NewGroupBox(this, QStringLiteral("GroupBox2"), tr("Цветность"), QRect(4, 104, 305, 65));
    rb1 = NewRadioButton(GroupBox2, QStringLiteral("rb1"), tr("24 бита (16,7 млн. цветов)"), {90, 16});
    rb2 = NewRadioButton(GroupBox2, QStringLiteral("rb2"), tr("8 бит     (256 оттенков серого)"), {90, 40}, 175);
}

// Resets the three JPEG save settings to a default-constructed TSaveSettings and shows them, so
// the first "Нет" restores the defaults.
void Tjpgus::FormCreate() {
    const TSaveSettings defaults;
    JpegQuality = defaults.JpegQuality;
    JpegProgressive = defaults.JpegProgressive;
    JpegGrayscale = defaults.JpegGrayscale;
    ShowSettings();
}

// The spin edit follows the track bar.
void Tjpgus::ShowSettings() {
    // Grey is rb2 and colour is rb1; the button is remembered so that "Нет" can check it again.
    LastButton = JpegGrayscale ? rb2 : rb1;
    LastButton->setChecked(true);
    LastQuality = JpegQuality;
    TB->setValue(LastQuality);
    LastProgressive = JpegProgressive;
    CB->setChecked(LastProgressive);
}

void Tjpgus::BitBtn1Click() {
    // The two radio buttons exclude each other, so at most one of these branches runs. If neither
    // is checked, JpegGrayscale keeps its old value.
    if (rb1->isChecked()) {
        JpegGrayscale = false;
        LastButton = rb1;
    }
    if (rb2->isChecked()) {
        JpegGrayscale = true;
        LastButton = rb2;
    }
    // The track bar's range keeps the quality within a byte.
    JpegQuality = static_cast<std::uint8_t>(TB->value());
    // The Last* copies follow every store, so a later "Нет" restores exactly this state.
    LastQuality = JpegQuality;
    JpegProgressive = CB->isChecked();
    LastProgressive = JpegProgressive;
}

// Setting the track bar raises valueChanged, and TBChange then brings the spin edit to the same
// quality.
void Tjpgus::BitBtn2Click() {
    CB->setChecked(LastProgressive);
    LastButton->setChecked(true);
    TB->setValue(LastQuality);
}

// The two handlers call each other, and end because neither control reports a value it already
// has: the slider signals only a new position, the spin edit only new text.
void Tjpgus::TBChange() { SE->SetValue(TB->value()); }

// A typed value outside the range is clamped to the nearer end; for example, one above
// JPEGMaxQuality becomes JPEGMaxQuality. Only after that is the track bar moved to it.
void Tjpgus::SEChange() {
    if (SE->Value() < SE->MinValue()) SE->SetValue(SE->MinValue());
    if (SE->Value() > SE->MaxValue()) SE->SetValue(SE->MaxValue());
    TB->setValue(SE->Value());
}

}  // namespace vistrel

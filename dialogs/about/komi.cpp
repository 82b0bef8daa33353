// SPDX-License-Identifier: MIT
#include "dialogs/about/komi.h"

#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>

#include "controls/shellink.h"

// The logo is a resource of this static library; nothing else would pull it into the program.
static void InitKomiResources() { Q_INIT_RESOURCE(komi); }

namespace vistrel {

namespace komi {
Tinf* inf = nullptr;
}  // namespace komi

namespace {

const QSize FormSize(441, 256);
const QRect ButtonGeometry(184, 224, 75, 25);

const QColor clYellow(255, 255, 0);
const QColor clFuchsia(255, 0, 255);
const QColor clAqua(0, 255, 255);
const QColor clLime(0, 255, 0);
const QColor clRed(255, 0, 0);

// The contact row is laid out from the right: the link ends where it was designed to end
// (349 + 76), since the designed left edges leave no room for this face's wider text.
const int ContactRight = 425;
const int ContactTop = 184;
const int ContactGap = 8;

const char* const ContactAddress = "vistrel@example.org";

void SetTextColour(QWidget* widget, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, colour);
    widget->setPalette(palette);
}

QLabel* AutoSizedLabel(const QString& text, const QColor& colour, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    SetTextColour(label, colour);
    label->adjustSize();
    return label;
}

}  // namespace

Tinf::Tinf(QWidget* parent) : TFixedForm(QStringLiteral("inf"), tr("О программе"), FormSize, hcMain, parent) {
    InitKomiResources();

    CreatePanel();
    CreateLabels();
    CreateContactRow();

    BitBtn1 = NewButton(QStringLiteral("BitBtn1"), QStringLiteral("OK"), QStyle::SP_DialogOkButton, ButtonGeometry);
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &Tinf::BitBtn1Click);
}

void Tinf::CreatePanel() {
    Panel1 = new QFrame(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setGeometry(0, 0, 441, 217);
    // A raised outer and a lowered inner bevel: Qt draws that pair as a raised box.
    Panel1->setFrameStyle(QFrame::Box | QFrame::Raised);
    Panel1->setLineWidth(1);
    Panel1->setMidLineWidth(0);
    QPalette black = Panel1->palette();
    black.setColor(QPalette::Window, Qt::black);
    Panel1->setPalette(black);
    Panel1->setAutoFillBackground(true);

    Image1 = new QLabel(Panel1);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(32, 8, 377, 59);
    Image1->setScaledContents(true);
    Image1->setPixmap(QPixmap(QStringLiteral(":/vistrel/logo.png")));
}

void Tinf::CreateLabels() {
    Label1 = new QLabel(tr("Vistrel %1\nСвободная программа, без гарантий\n2026").arg(QStringLiteral(VISTREL_VERSION)),
                        Panel1);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label1->setGeometry(112, 72, 230, 39);
    SetTextColour(Label1, clYellow);

    Label3 = AutoSizedLabel(tr("Разработчики Vistrel"), clFuchsia, Panel1);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->move(304, 160);
}

void Tinf::CreateContactRow() {
    ShellLink1 = new TShellLink(Panel1);
    ShellLink1->setObjectName(QStringLiteral("ShellLink1"));
    ShellLink1->setText(QString::fromLatin1(ContactAddress));
    ShellLink1->SetLink(QStringLiteral("mailto:") + QString::fromLatin1(ContactAddress));
    ShellLink1->setCursor(Qt::PointingHandCursor);
    ShellLink1->SetFont({ShellLink1->font(), clLime});
    ShellLink1->SetFocusFont({ShellLink1->font(), clRed});
    ShellLink1->adjustSize();
    ShellLink1->move(ContactRight - ShellLink1->width(), ContactTop);

    Label2 = AutoSizedLabel(QStringLiteral("Contact E-mail:"), clAqua, Panel1);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->move(ShellLink1->x() - ContactGap - Label2->width(), ContactTop);
}

void Tinf::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow()) FormDeactivate();
    TFixedForm::changeEvent(event);
}

void Tinf::FormDeactivate() { CloseForm(QDialog::Rejected); }

void Tinf::BitBtn1Click() { CloseForm(QDialog::Accepted); }

// No cancel button, so Escape does nothing; Enter still reaches the default button.
void Tinf::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    TFixedForm::keyPressEvent(event);
}

}  // namespace vistrel

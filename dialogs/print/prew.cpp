// SPDX-License-Identifier: MIT
#include "dialogs/print/prew.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSignalBlocker>
#include <QToolButton>

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "base/exceptions.h"
#include "controls/zamospin.h"
#include "desktop/commands.h"
#include "desktop/printer.h"
#include "desktop/qt_bitmap.h"
#include "desktop/screen.h"
#include "dialogs/group_box.h"

namespace vistrel {

namespace prew {
std::unique_ptr<TBitmap> PrintBitmap;
std::uint16_t PrintPixelWidth = 0;
std::uint16_t PrintPixelHeight = 0;
double PrintPixelsPerScreenPixel = 1;
Tpref* pref = nullptr;

bool RunPrint(std::unique_ptr<TBitmap> picture, double pixelsPerScreenPixel) {
    PrintPixelsPerScreenPixel = pixelsPerScreenPixel;
    PrintPixelWidth = static_cast<std::uint16_t>(picture->Width());
    PrintPixelHeight = static_cast<std::uint16_t>(picture->Height());
    PrintBitmap = std::move(picture);
    pref->exec();
    return !pref->Cancelled();
}
}  // namespace prew

using namespace prew;

namespace {

const QSize FormSize(656, 394);

const QSize EditSize(49, 22);
const int LabelGap = 4;
// A pixel below the designed 17, so that the preview's check box, designed on the bottom line of
// its group box, stays within the box's frame.
const int CheckHeight = 16;
const QSize ButtonSize(75, 25);
const int PositionSize = 30;
const QPoint PositionGrid(80, 30);
const QSize GlyphSize(24, 24);
// The window in a position glyph: its left and top edge for the near, centre and far place.
const int GlyphWindowSize = 10;
const int GlyphWindowOffsets[] = {3, 7, 11};
const QColor PictureMarkColour(0, 0, 128);

// Shown through the messages' translation, as the other layers' messages are.
const char* const NothingToPrint = QT_TRANSLATE_NOOP(
    "Messages", "Нечего печатать: ширина и высота рисунка должны быть больше нуля и не больше 10000 см.");

TzamoSpinEdit* NewSpinEdit(QWidget* parent, const QString& name, QPoint position) {
    auto* edit = new TzamoSpinEdit(parent);
    edit->setObjectName(name);
    edit->SetValueType(vtFloat);
    edit->SetDecimal(1);
    edit->SetIncrement(0.1);
    edit->SetAlignment(taRightJustify);
    edit->setGeometry(QRect(FromDesign(parent, position), EditSize));
    return edit;
}

QLabel* NewLabel(QWidget* parent, const QString& name, const QString& caption) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->adjustSize();
    return label;
}

QLabel* LabelBelow(const QWidget* edit, const QString& name, const QString& caption) {
    QLabel* label = NewLabel(edit->parentWidget(), name, caption);
    label->move(edit->x() + (edit->width() - label->width()) / 2, edit->y() + edit->height() + 1);
    return label;
}

QLabel* LabelLeftOf(const QWidget* edit, const QString& name, const QString& caption) {
    QLabel* label = NewLabel(edit->parentWidget(), name, caption);
    label->move(edit->x() - LabelGap - label->width(), edit->y() + (edit->height() - label->height()) / 2);
    return label;
}

// The caption may be wider in this face than in the one the form was drawn for: the box grows
// to the right rather than cut it.
QCheckBox* NewCheckBox(QWidget* parent, const QString& name, const QString& caption, QPoint position) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(name);
    box->setGeometry(QRect(FromDesign(parent, position), QSize(box->sizeHint().width(), CheckHeight)));
    return box;
}

// A white page in a black outline with a dark square where the picture goes. The square is
// painted rather than left to show the button face, which this style draws nearly as white as
// the page in every state but the pressed one.
QIcon PositionGlyph(int column, int row) {
    QImage glyph(GlyphSize, QImage::Format_ARGB32);
    glyph.fill(Qt::transparent);
    QPainter painter(&glyph);
    painter.setPen(Qt::black);
    painter.setBrush(Qt::white);
    painter.drawRect(1, 1, GlyphSize.width() - 3, GlyphSize.height() - 3);
    painter.fillRect(GlyphWindowOffsets[column], GlyphWindowOffsets[row], GlyphWindowSize, GlyphWindowSize,
                     PictureMarkColour);
    painter.end();
    return QIcon(QPixmap::fromImage(glyph));
}

QRect ToQRect(const TPixelRect& r) { return QRect(r.Left, r.Top, r.Width(), r.Height()); }

// The platform canvas's rectangle: outline and fill cover Left to Right - 1 and Top to Bottom - 1.
void Rectangle(QPainter& canvas, const TPixelRect& r) {
    canvas.drawRect(QRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1));
}

// The grab is in the screen's device pixels; so are these dots.
double ScreenPixelsPerInch() { return QGuiApplication::primaryScreen()->logicalDotsPerInch() * ScreenPixelRatio(); }

TPrinterSheet CurrentPrinterSheet() {
    const TPrintSheet sheet = PrintSheet();
    const QRect& printable = sheet.Printable;
    return {sheet.Sheet.width(), sheet.Sheet.height(), printable.left(), printable.top(),
            printable.width(),   printable.height(),   sheet.Dpi,        sheet.Dpi};
}

QString AskPdfFileNameInDialog(QWidget* parent) {
    QFileDialog dialog(parent, QCoreApplication::translate("vistrel::Tpref", "Печать в файл PDF"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("PDF (*.pdf)"));
    dialog.setDefaultSuffix(QStringLiteral("pdf"));
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles().value(0);
}

}  // namespace

Tpref::Tpref(QWidget* parent)
    : TFixedForm(QStringLiteral("pref"), tr("Установки печати"), FormSize, hcPrint, parent),
      SheetSource(CurrentPrinterSheet),
      AskPdfFileName(AskPdfFileNameInDialog) {
    CreateMargins();
    CreatePositions();
    CreateSizes();
    CreatePreview();
    CreateButtons();
    setTabOrder(CheckBox2, BitBtn1);
    setTabOrder(BitBtn1, BitBtn2);
    setTabOrder(BitBtn2, prse3);
    setTabOrder(prse3, prse2);
    setTabOrder(prse2, prse4);
    setTabOrder(prse4, prse1);
    setTabOrder(prse1, prse5);
    setTabOrder(prse5, prse6);
    setTabOrder(prse6, CheckBox1);
    ConnectHandlers();
}

void Tpref::CreateMargins() {
    GroupBox1 = NewGroupBox(this, QStringLiteral("GroupBox1"), tr("Границы печати (см)"), {5, 0, 249, 121});
    prse1 = NewSpinEdit(GroupBox1, QStringLiteral("prse1"), {104, 16});
    prse2 = NewSpinEdit(GroupBox1, QStringLiteral("prse2"), {104, 80});
    prse3 = NewSpinEdit(GroupBox1, QStringLiteral("prse3"), {40, 48});
    prse4 = NewSpinEdit(GroupBox1, QStringLiteral("prse4"), {168, 48});
    for (TzamoSpinEdit* margin : {prse1, prse2, prse3, prse4}) margin->SetValue(2);
    Label1 = LabelBelow(prse1, QStringLiteral("Label1"), tr("Верх"));
    Label2 = LabelBelow(prse3, QStringLiteral("Label2"), tr("Лево"));
    Label3 = LabelBelow(prse4, QStringLiteral("Label3"), tr("Право"));
    Label4 = LabelBelow(prse2, QStringLiteral("Label4"), tr("Низ"));
}

void Tpref::CreatePositions() {
    GroupBox2 = NewGroupBox(this, QStringLiteral("GroupBox2"), tr("Позиция"), {5, 124, 249, 137});
    for (int i = 0; i < 9; ++i) {
        const int column = i % 3;
        const int row = i / 3;
        auto* button = new QToolButton(GroupBox2);
        button->setObjectName(QStringLiteral("sb%1").arg(i + 1));
        const QPoint designed(PositionGrid.x() + column * PositionSize, PositionGrid.y() + row * PositionSize);
        button->setGeometry(QRect(FromDesign(GroupBox2, designed), QSize(PositionSize, PositionSize)));
        button->setIcon(PositionGlyph(column, row));
        button->setIconSize(GlyphSize);
        button->setCheckable(true);
        // One group: exactly one button stays down.
        button->setAutoExclusive(true);
        button->setFocusPolicy(Qt::NoFocus);
        sb[i] = button;
    }
    sb[1]->setChecked(true);
}

void Tpref::CreateSizes() {
    GroupBox3 = NewGroupBox(this, QStringLiteral("GroupBox3"), tr("Размеры (см)"), {5, 264, 249, 89});
    prse5 = NewSpinEdit(GroupBox3, QStringLiteral("prse5"), {64, 32});
    prse6 = NewSpinEdit(GroupBox3, QStringLiteral("prse6"), {184, 32});
    Label5 = LabelLeftOf(prse5, QStringLiteral("Label5"), tr("Ширина"));
    Label6 = LabelLeftOf(prse6, QStringLiteral("Label6"), tr("Высота"));
    CheckBox1 = NewCheckBox(GroupBox3, QStringLiteral("CheckBox1"), tr("Сохранять пропорции"), {64, 64});
    CheckBox1->setChecked(true);
}

void Tpref::CreatePreview() {
    GB1 = NewGroupBox(this, QStringLiteral("GB1"), tr("Предварительный просмотр"), {261, 0, 391, 391});
    pw = new QWidget(GB1);
    pw->setObjectName(QStringLiteral("pw"));
    pw->setGeometry(72, 20, 248, 351);
    // Every pixel of the box is drawn by the preview.
    pw->setAttribute(Qt::WA_OpaquePaintEvent);
    pw->installEventFilter(this);
    CheckBox2 = NewCheckBox(GB1, QStringLiteral("CheckBox2"), tr("Показывать не печатаемое"), {136, 373});
    PdfNote = NewLabel(GB1, QStringLiteral("PdfNote"), tr("Печать в файл PDF"));
    PdfNote->move(8, CheckBox2->y() + (CheckHeight - PdfNote->height()) / 2);
    PdfNote->setToolTip(tr("Принтер не установлен: «Да» сохранит лист A4 в файл PDF, имя которого вы укажете."));
    PdfNote->hide();
}

void Tpref::CreateButtons() {
    BitBtn1 = NewButton(QStringLiteral("BitBtn1"), tr("Да"), QStyle::SP_DialogOkButton, QRect({32, 364}, ButtonSize));
    BitBtn1->setDefault(true);
    BitBtn2 =
        NewButton(QStringLiteral("BitBtn2"), tr("Нет"), QStyle::SP_DialogCancelButton, QRect({152, 364}, ButtonSize));
}

void Tpref::ConnectHandlers() {
    for (TzamoSpinEdit* margin : {prse1, prse2, prse3, prse4})
        connect(margin, &TzamoSpinEdit::OnChange, this, &Tpref::pwPaint);
    for (QToolButton* button : sb) connect(button, &QToolButton::toggled, this, &Tpref::pwPaint);
    connect(CheckBox2, &QCheckBox::toggled, this, &Tpref::pwPaint);
    connect(prse5, &TzamoSpinEdit::OnChange, this, &Tpref::prse5Change);
    connect(prse6, &TzamoSpinEdit::OnChange, this, &Tpref::prse6Change);
    // Leaving the size typed into shows its number as the other shows one.
    connect(prse5, &TzamoSpinEdit::OnExit, this, [this] {
        if (Lead == TLeadSide::Width) FollowLead();
    });
    connect(prse6, &TzamoSpinEdit::OnExit, this, [this] {
        if (Lead == TLeadSide::Height) FollowLead();
    });
    connect(CheckBox1, &QCheckBox::toggled, this, &Tpref::CheckBox1Click);
    connect(BitBtn1, &QPushButton::clicked, this, Command(this, &Tpref::BitBtn1Click));
    connect(BitBtn2, &QPushButton::clicked, this, &Tpref::BitBtn2Click);
}

void Tpref::FormShow() {
    // Before the margins are fitted to this printer: giving up keeps them fit for the last one.
    FOpeningChoices = Choices();
    FCancelled = false;
    PdfNote->setVisible(PrintsToPdfFile());
    Picture = PrintBitmap ? ToQImage(*PrintBitmap) : QImage();
    // No coupling while the opening sets the sizes.
    AspectRatio = 0;
    ReadPrinter();
    ClampMargins();
    // At the size it had on the screen, in as many dots as the picture has.
    const double screenDpi = ScreenPixelsPerInch() * PrintPixelsPerScreenPixel;
    const TSizeCm size = ProposedSize(PrintPixelWidth, PrintPixelHeight, screenDpi, RoomBetween(Page, Margins()),
                                      ChosenSize, CheckBox1->isChecked());
    prse5->SetValue(size.Width);
    prse6->SetValue(size.Height);
    Lead = TLeadSide::Width;
    AspectRatio = AspectRatioOf(PrintPixelWidth, PrintPixelHeight);
    pw->setGeometry(ToQRect(PreviewBoxIn(Page, GB1->width(), GB1->height())));
    pwPaint();
}

// The scale comes with the sheet, before any margin is clamped: a clamped margin redraws.
void Tpref::ReadPrinter() {
    Page = PageModelFor(SheetSource());
    const TMargins minima = MarginMinima(Page);
    const TMargins maxima = ProvisionalMaxima(Page);
    prse1->SetMinValue(minima.Top);
    prse2->SetMinValue(minima.Bottom);
    prse3->SetMinValue(minima.Left);
    prse4->SetMinValue(minima.Right);
    prse1->SetMaxValue(maxima.Top);
    prse2->SetMaxValue(maxima.Bottom);
    prse3->SetMaxValue(maxima.Left);
    prse4->SetMaxValue(maxima.Right);
}

void Tpref::ClampMargins() {
    const std::array margins{prse1, prse2, prse3, prse4};
    for (TzamoSpinEdit* margin : margins)
        if (margin->Value() < margin->MinValue()) SetUnlessTyping(margin, margin->MinValue());
    for (TzamoSpinEdit* margin : margins)
        if (margin->Value() > margin->MaxValue()) SetUnlessTyping(margin, margin->MaxValue());
    const TMargins maxima = MarginMaxima(Page, Margins());
    prse1->SetMaxValue(maxima.Top);
    prse2->SetMaxValue(maxima.Bottom);
    prse3->SetMaxValue(maxima.Left);
    prse4->SetMaxValue(maxima.Right);
}

// A margin being typed may be out of its bounds until it is left; the page takes the bound.
TMargins Tpref::Margins() const {
    const auto margin = [](const TzamoSpinEdit* edit) { return edit->ClampValue(edit->Value()); };
    return {margin(prse1), margin(prse2), margin(prse3), margin(prse4)};
}

bool Tpref::KeepsProportions() const { return CheckBox1->isChecked() && AspectRatio != 0; }

// The fields show tenths of a centimetre; a picture that keeps its proportions takes them from its
// own pixels.
TSizeCm Tpref::PrintedSize() const {
    const TSizeCm shown{prse5->Value(), prse6->Value()};
    if (!KeepsProportions()) return shown;
    return KeptSize(shown, static_cast<double>(PrintPixelWidth) / PrintPixelHeight, Lead);
}

// The buttons exclude each other and the one down cannot be released: exactly one is down.
int Tpref::PressedPosition() const {
    return static_cast<int>(std::ranges::find_if(sb, &QToolButton::isChecked) - sb.begin());
}

TColumn Tpref::PressedColumn() const { return static_cast<TColumn>(PressedPosition() % 3); }

TRow Tpref::PressedRow() const { return static_cast<TRow>(PressedPosition() / 3); }

void Tpref::pwPaint() {
    // Nothing to lay out before the first opening has read a printer.
    if (Page.PreviewScale == 0) return;
    ClampMargins();
    const TSizeCm size = PrintedSize();
    Layout = LayoutPreview(Page, Margins(), size, PressedColumn(), PressedRow());
    if (!PrintableSize(size)) Layout.Picture = {};
    if (!FPainting) pw->repaint();
}

bool Tpref::eventFilter(QObject* watched, QEvent* event) {
    if (watched != pw || event->type() != QEvent::Paint) return TFixedForm::eventFilter(watched, event);
    const QScopedValueRollback<bool> painting(FPainting, true);
    pwPaint();
    QPainter canvas(pw);
    DrawPreview(canvas);
    return true;
}

// The sheet, the picture (cut to the margins unless CheckBox2 shows the parts that will not
// print), the sheet's outline again over the picture, and the margins dashed.
void Tpref::DrawPreview(QPainter& canvas) const {
    const TPixelRect sheet{0, 0, pw->width(), pw->height()};
    canvas.setPen(Qt::black);
    canvas.setBrush(Qt::white);
    Rectangle(canvas, sheet);
    if (!Layout.Picture.Empty()) {
        canvas.save();
        canvas.setClipRect(ToQRect(CheckBox2->isChecked() ? Layout.Picture : Layout.Printed()));
        canvas.drawImage(ToQRect(Layout.Picture), Picture);
        canvas.restore();
    }
    canvas.setBrush(Qt::NoBrush);
    Rectangle(canvas, sheet);
    canvas.setPen(QPen(Qt::black, 1, Qt::DashLine));
    Rectangle(canvas, Layout.Margin);
}

// Ticked again, the picture's own proportions come back: the size set last stays.
void Tpref::CheckBox1Click() {
    AspectRatio = AspectRatioOf(PrintPixelWidth, PrintPixelHeight);
    FollowLead();
    pwPaint();
}

void Tpref::prse5Change() { SizeChanged(TLeadSide::Width); }

void Tpref::prse6Change() { SizeChanged(TLeadSide::Height); }

void Tpref::SizeChanged(TLeadSide side) {
    if (!FFollowing) {
        Lead = side;
        FollowLead();
    }
    pwPaint();
}

// The other size shows the tenth nearest to the picture's proportions. Were it to lead back, its
// rounding would move the size the user set.
void Tpref::FollowLead() {
    if (!KeepsProportions()) return;
    const QScopedValueRollback<bool> following(FFollowing, true);
    const bool widthLeads = Lead == TLeadSide::Width;
    TzamoSpinEdit* lead = widthLeads ? prse5 : prse6;
    // "12" shows as "12.0", as the other field does, once it is not being typed into.
    SetUnlessTyping(lead, lead->Value());
    const TSizeCm kept = PrintedSize();
    SetUnlessTyping(widthLeads ? prse6 : prse5, widthLeads ? kept.Height : kept.Width);
}

// Rewriting the field the user is typing into would mix the typed keys with the written
// number: each key would land in a text already re-formatted from the last one. Its bound and
// its share of the proportions apply when it is left (OnExit).
void Tpref::SetUnlessTyping(TzamoSpinEdit* edit, double value) {
    if (!edit->hasFocus()) edit->SetValue(value);
}

void Tpref::BitBtn1Click() {
    if (Layout.Picture.Empty()) throw EInvalidGraphicOperation(NothingToPrint);
    QString pdfFileName;
    if (PrintsToPdfFile()) {
        pdfFileName = AskPdfFileName(this);
        if (pdfFileName.isEmpty()) return;
    }
    // Whole preview pixels would bend a picture's proportions by up to half a preview pixel a side.
    const TPrintLayout print = KeepsProportions()
                                   ? LayoutPrintInDots(Page, Margins(), PrintedSize(), PressedColumn(), PressedRow())
                                   : LayoutPrint(Layout, Page.PreviewScale);
    // Whether or not the job got through, the dialog is done with the picture.
    try {
        PrintPage(pdfFileName, [&](QPainter& printer) { DrawPicture(printer, print); });
    } catch (...) {
        Finish(QDialog::Rejected);
        throw;
    }
    ChosenSize = PrintedSize();
    Finish(QDialog::Accepted);
}

// Scaled and cut by the printer itself, so that no copy of the page's size is ever made. Lossless,
// as a screen's sharp edges and flat colours want.
void Tpref::DrawPicture(QPainter& printer, const TPrintLayout& print) const {
    printer.setRenderHint(QPainter::LosslessImageRendering);
    printer.setClipRect(ToQRect(print.Printed));
    printer.drawImage(ToQRect(print.Picture), Picture);
}

void Tpref::BitBtn2Click() {
    RestoreChoices(FOpeningChoices);
    FCancelled = true;
    Finish(QDialog::Rejected);
}

Tpref::TChoices Tpref::Choices() const {
    return {{prse1->text(), prse2->text(), prse3->text(), prse4->text()},
            PressedPosition(),
            CheckBox1->isChecked(),
            CheckBox2->isChecked()};
}

// Quietly: the dialog is closing, and a redraw would fit the margins to this printer again.
void Tpref::RestoreChoices(const TChoices& choices) {
    const std::array<TzamoSpinEdit*, 4> margins{prse1, prse2, prse3, prse4};
    std::vector<QSignalBlocker> quiet;
    for (QObject* control : std::initializer_list<QObject*>{prse1, prse2, prse3, prse4, CheckBox1, CheckBox2})
        quiet.emplace_back(control);
    for (QToolButton* button : sb) quiet.emplace_back(button);
    for (std::size_t i = 0; i < margins.size(); ++i) margins[i]->setText(choices.Margins[i]);
    sb[choices.Position]->setChecked(true);
    CheckBox1->setChecked(choices.KeepProportions);
    CheckBox2->setChecked(choices.ShowAll);
}

void Tpref::Finish(int result) {
    PrintBitmap.reset();
    Picture = QImage();
    AspectRatio = 0;
    CloseForm(result);
}

void Tpref::reject() { BitBtn2->click(); }

}  // namespace vistrel

// SPDX-License-Identifier: MIT
// prew: the print settings Tpref (pref) - margins, place, size, preview.
#pragma once

#include <QImage>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "base/bitmap.h"
#include "dialogs/fixed_form.h"
#include "dialogs/print/page_model.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace vistrel {

class TzamoSpinEdit;

// Print settings: four margins in centimetres, the picture's place on the sheet (a 3 x 3 grid),
// its printed size, optionally kept in proportion, and a preview of the whole sheet. "Да" prints
// one page on the current printer (or, with none installed, into a PDF file the user names);
// "Нет" gives up. Either way out frees the picture handed over. Only these buttons close the
// form; Enter presses "Да" and Escape "Нет".
class Tpref : public TFixedForm {
    Q_OBJECT

public:
    explicit Tpref(QWidget* parent = nullptr);

    QGroupBox* GroupBox1;
    TzamoSpinEdit* prse1;  // top margin
    TzamoSpinEdit* prse2;  // bottom
    TzamoSpinEdit* prse3;  // left
    TzamoSpinEdit* prse4;  // right
    QLabel* Label1;
    QLabel* Label2;
    QLabel* Label3;
    QLabel* Label4;
    QGroupBox* GroupBox2;
    // sb1 ... sb9: rows top to bottom, columns left to right; exactly one is down.
    std::array<QToolButton*, 9> sb;
    QGroupBox* GroupBox3;
    TzamoSpinEdit* prse5;  // printed width
    TzamoSpinEdit* prse6;  // printed height
    QLabel* Label5;
    QLabel* Label6;
    QCheckBox* CheckBox1;
    QGroupBox* GB1;
    QWidget* pw;
    QCheckBox* CheckBox2;
    // Shown when the page goes into a PDF file for want of a printer.
    QLabel* PdfNote;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;

    // The sheet as read at the last opening.
    TPageModel Page;
    // The picture's width over height, which CheckBox1 keeps; 0 keeps nothing.
    float AspectRatio = 0;
    // The size the user set last; while proportions are kept, the other follows it.
    TLeadSide Lead = TLeadSide::Width;
    // Margins and picture in preview pixels, as last drawn; printing repeats them.
    TPreviewLayout Layout;

    // The printed size of the last page printed, which the next opening proposes; none proposes
    // the picture's size on the screen. While proportions are kept, the width stays and the
    // height follows the picture.
    std::optional<TSizeCm> ChosenSize;

    // Where the sheet comes from: the current printer, or a sheet of a test's own.
    std::function<TPrinterSheet()> SheetSource;
    // Asks for the PDF file's name; an empty name prints nothing and leaves the dialog open.
    std::function<QString(QWidget* parent)> AskPdfFileName;

    // Keeps each margin within its bounds, then renews the upper bounds from the opposite
    // margins. Setting a margin redraws the preview, which clamps again: a bound that the renewed
    // bounds exclude is corrected there. The margin being typed into keeps its text until left.
    void ClampMargins();
    // Lays the sheet out from the controls and redraws the preview at once.
    void pwPaint();
    void CheckBox1Click();
    // The size changed leads: the other follows it in the picture's proportions, unless it is
    // being typed into. Following never leads back, so the tenth it rounds to changes nothing.
    void prse5Change();
    void prse6Change();
    // Prints and closes; a size that cannot print throws and leaves the dialog open.
    void BitBtn1Click();
    void BitBtn2Click();

    // Escape, and anyone else rejecting the form, goes through "Нет".
    void reject() override;

    // Whether the last opening ended with "Нет", which leaves every choice as that opening found it.
    bool Cancelled() const { return FCancelled; }

protected:
    void FormShow() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The choices that the next opening starts with; "Нет" puts back those the opening found.
    struct TChoices {
        std::array<QString, 4> Margins;  // as typed: top, bottom, left, right
        int Position = 0;
        bool KeepProportions = true;
        bool ShowAll = false;
    };

    void CreateMargins();
    void CreatePositions();
    void CreateSizes();
    void CreatePreview();
    void CreateButtons();
    void ConnectHandlers();

    void ReadPrinter();
    void SizeChanged(TLeadSide side);
    void FollowLead();
    void SetUnlessTyping(TzamoSpinEdit* edit, double value);
    TMargins Margins() const;
    bool KeepsProportions() const;
    TSizeCm PrintedSize() const;
    TColumn PressedColumn() const;
    TRow PressedRow() const;
    int PressedPosition() const;
    void DrawPreview(QPainter& canvas) const;
    void DrawPicture(QPainter& printer, const TPrintLayout& print) const;
    void Finish(int result);
    TChoices Choices() const;
    void RestoreChoices(const TChoices& choices);

    // The handed-over picture, ready for drawing while the dialog is open.
    QImage Picture;
    bool FPainting = false;
    // Set while a size follows the leading one.
    bool FFollowing = false;
    TChoices FOpeningChoices;
    bool FCancelled = false;
};

namespace prew {
// The hand-over from Print: the grabbed picture, owned by the dialog from its opening on and
// freed on either way out, its size in pixels, and its pixels across one of the screen's device
// pixels (more than one where a scaled output gave its own).
extern std::unique_ptr<TBitmap> PrintBitmap;
extern std::uint16_t PrintPixelWidth;
extern std::uint16_t PrintPixelHeight;
extern double PrintPixelsPerScreenPixel;
// Created by the entry at start-up and alive for the whole run.
extern Tpref* pref;

// Print: hands the grabbed picture over and shows the dialog until it closes; false when the
// user gave up, which changed no choice.
bool RunPrint(std::unique_ptr<TBitmap> picture, double pixelsPerScreenPixel = 1);
}  // namespace prew

}  // namespace vistrel

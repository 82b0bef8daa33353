// SPDX-License-Identifier: MIT
// The program under an English locale (ctest runs it with LANG=en_US.UTF-8): menus, hints,
// forms, messages and help speak English, and every text fits its control.
#include <QtTest>

#include <QAbstractButton>
#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTextBrowser>
#include <QToolButton>

#include "app/application.h"
#include "app/komg.h"
#include "base/exceptions.h"
#include "codecs/gif/gif_messages.h"
#include "desktop/commands.h"
#include "desktop/help.h"
#include "desktop/save_picture_dialog.h"
#include "dialogs/about/komi.h"
#include "dialogs/format/bmpust.h"
#include "dialogs/format/jpgust.h"
#include "dialogs/format/pcxust.h"
#include "dialogs/format/tgaust.h"
#include "dialogs/print/prew.h"
#include "tests/gui/gui_support.h"
#include "tests/gui/program_forms.h"

using namespace vistrel;

namespace {

// The room a control's text needs beside it: the indicator of a check or radio button, the
// icon and margins of a push button.
int Room(const QWidget& control, const QString& text) {
    const QStyle* style = control.style();
    int room = 0;
    // Each branch replaces room rather than adding to it. For example, with an indicator 13 wide
    // and spacing 4, a check box whose widest line is 100 needs 117.
    if (qobject_cast<const QCheckBox*>(&control))
        room = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, &control) +
               style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, &control);
    if (qobject_cast<const QRadioButton*>(&control))
        room = style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, &control) +
               style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, &control);
    if (const auto* button = qobject_cast<const QPushButton*>(&control)) {
        room = style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, &control) +
               2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &control);
        // Four more pixels separate the icon from the text.
        if (!button->icon().isNull()) room += button->iconSize().width() + 4;
    }
    int widest = 0;
    // Only the widest line of a multi-line text counts.
    for (const QString& line : text.split('\n'))
        widest = std::max(widest, control.fontMetrics().horizontalAdvance(line));
    return widest + room;
}

QString TextOf(const QWidget& control) {
    // Buttons are tried first, then labels, then group-box titles. Any other widget gives an empty
    // text and is skipped by the caller.
    if (const auto* button = qobject_cast<const QAbstractButton*>(&control)) return button->text();
    if (const auto* label = qobject_cast<const QLabel*>(&control)) return label->text();
    if (const auto* box = qobject_cast<const QGroupBox*>(&control)) return box->title();
    return {};
}

// Every text of a form's controls that its control cuts (the caption of a group box sits in the
// frame with a gap on either side), that its parent cuts, or that lies over another control.
QStringList ClippedTexts(const QWidget& form) {
    // A group box 305 wide leaves its caption 289 pixels.
    constexpr int CaptionGaps = 16;
    QStringList clipped;
    for (const QWidget* control : form.findChildren<QWidget*>()) {
        const QString text = TextOf(*control);
        // isVisibleTo(&form) skips controls hidden within the form even while the form itself is
        // shown.
        if (text.isEmpty() || !control->isVisibleTo(&form)) continue;
        const QString name = QString("%1 \"%2\"").arg(control->objectName(), text);
        const int room = qobject_cast<const QGroupBox*>(control) ? control->width() - CaptionGaps : control->width();
        if (Room(*control, text) > room)
            clipped << QString("%1: %2 > %3").arg(name).arg(Room(*control, text)).arg(room);
        const QWidget* parent = control->parentWidget();
        // The parent's rect() is in its own coordinates and the control's geometry() is in the
        // parent's, so the two compare directly.
        if (!parent->rect().contains(control->geometry())) clipped << name + ": outside " + parent->objectName();
        // Frames of group boxes may touch by design.
        if (qobject_cast<const QGroupBox*>(control)) continue;
        // Only siblings are compared. Two overlapping ordinary controls are each reported, once
        // from either side.
        for (const QWidget* other : parent->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (other != control && other->isVisibleTo(&form) && other->geometry().intersects(control->geometry()))
                clipped << name + ": over " + other->objectName();
    }
    return clipped;
}

QStringList MenuTexts(const Tcool& cool) {
    QStringList texts;
    for (QAction* menu : cool.menuBar()->actions()) {
        texts << menu->text();
        // Separators are listed as "-" so the expected list keeps the menus' grouping.
        for (QAction* item : menu->menu()->actions()) texts << (item->isSeparator() ? "-" : item->text());
    }
    return texts;
}

}  // namespace

class TestEnglish : public QObject {
    Q_OBJECT

    std::unique_ptr<TProgramForms> program;
    Tcool* cool = nullptr;

    QList<QWidget*> Forms() const {
        // The order here is the order of the expected captions in formsAreEnglish.
        return {prew::pref, bmpust::bmpus, jpgust::jpgus, pcxust::pcxus, tgaust::tgaus, komi::inf};
    }

private slots:
    void initTestCase() {
        program = std::make_unique<TProgramForms>();
        cool = program->cool.get();
    }

    void cleanupTestCase() {
        cool = nullptr;
        program.reset();
    }

    void menusAndHintsAreEnglish() {
        QCOMPARE(MenuTexts(*cool),
                 QStringList({"File", "Save...", "-", "Print...", "Printer Setup...", "-", "Exit", "Edit", "Copy",
                              "Settings", "Caption", "Buttons", "Coordinates", "Help", "Help Topics", "About"}));
        QStringList hints;
        // The tooltips are expected in this button order.
        for (QToolButton* button : {cool->savb, cool->bufb, cool->prib, cool->SpeedButton4}) hints << button->toolTip();
        QCOMPARE(hints, QStringList({"Save", "Copy", "Print", "Exit"}));
        QStringList popup;
        for (QAction* item : cool->PM1->actions()) popup << item->text();
        QCOMPARE(popup, QStringList({"Save", "Copy", "Print"}));
    }

    void formsAreEnglish() {
        QStringList captions;
        for (QWidget* form : Forms()) captions << form->windowTitle();
        QCOMPARE(captions, QStringList({"Print Settings", "BMP Properties", "JPG Properties", "PCX Properties",
                                        "TGA Properties", "About"}));
        QCOMPARE(cool->spd->windowTitle(), QString("Save As"));
        const Tbmpus& bmp = *bmpust::bmpus;
        QStringList depths;
        for (const QRadioButton* depth : {bmp.rb1, bmp.rb2, bmp.rb3, bmp.rb4, bmp.rb5, bmp.rb6, bmp.rb7})
            depths << depth->text();
        depths << jpgust::jpgus->rb1->text() << pcxust::pcxus->rb1->text();
        // The colours each depth holds: 2^24 for 24 and 32 bits, 2^16, 2^15.
        QCOMPARE(depths, QStringList({"32 bits (16.7 million colours)", "24 bits (16.7 million colours)",
                                      "16 bits (65,536 colours)", "15 bits (32,768 colours)", "8 bits   (256 colours)",
                                      "4 bits   (16 colours)", "1 bit     (2 colours)",
                                      "24 bits (16.7 million colours)", "24 bits (16.7 million colours)"}));
        QCOMPARE(bmpust::bmpus->BitBtn1->text(), QString("OK"));
        QCOMPARE(prew::pref->GroupBox1->title(), QString("Margins (cm)"));
        // The version macro is joined to the literal at compile time, so the label must start with
        // exactly the built version.
        QVERIFY2(komi::inf->Label1->text().startsWith("Vistrel " VISTREL_VERSION "\nFree software"),
                 qPrintable(komi::inf->Label1->text()));
    }

    void textsFitTheirControls() {
        for (QWidget* form : Forms()) {
            // The form is shown so sizes and visibility are real. It is hidden before QVERIFY2, so
            // a failure does not leave it open.
            form->show();
            QVERIFY(QTest::qWaitForWindowExposed(form));
            const QStringList clipped = ClippedTexts(*form);
            form->hide();
            QVERIFY2(clipped.isEmpty(), qPrintable(form->windowTitle() + ": " + clipped.join("; ")));
        }
    }

    void saveDialogNamesTypesAndPropertiesInEnglish() {
        QStringList filters;
        QString properties;
        // With a zero delay the callback runs once Execute's event loop is running. QTRY_VERIFY
        // waits for the dialog to appear, and reject() ends Execute.
        QTimer::singleShot(0, cool, [&] {
            QTRY_VERIFY(cool->spd->isVisible());
            filters = cool->spd->Chooser()->nameFilters();
            // If there is no "JButton", properties stays empty and the comparison below fails.
            if (auto* button = cool->spd->findChild<QPushButton*>("JButton")) properties = button->text();
            cool->spd->reject();
        });
        cool->spd->Execute();
        QCOMPARE(filters.first(), QString("BMP Image File (*.bmp)"));
        QCOMPARE(properties, QString("Properties..."));
    }

    void failuresShowEnglishMessages() {
        QString text, button;
        // The timer finds whatever modal widget is active 200 ms later. Accepting the message box
        // lets RunCommand return.
        QTimer::singleShot(200, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                text = box->text();
                if (!box->buttons().isEmpty()) button = box->buttons().first()->text();
                box->accept();
            }
        });
        // As the GIF reader throws it: its designed text and the label it did not know.
        RunCommand([] { throw EInvalidGraphicOperation(TMessage{{SGIFUnknownExtension}, TText::Shown("0x42")}); });
        QCOMPARE(text, QString("Undefined GIF extension: 0x42"));
        // The '&' mnemonic marker is removed before comparing.
        QCOMPARE(button.remove('&'), QString("OK"));
    }

    void helpIsEnglish() {
        ShowHelpContext(hcSave);
        QTRY_VERIFY(HelpViewer() && HelpViewer()->isVisible());
        QCOMPARE(HelpViewer()->windowTitle(), QString("Vistrel Help"));
        auto* browser = HelpViewer()->findChild<QTextBrowser*>("HelpBrowser");
        QVERIFY(browser);
        QCOMPARE(browser->documentTitle(), QString("Saving to a file"));
        HelpViewer()->close();
    }

    // For a look at the English forms and topics.
    void screenshots() {
        for (QWidget* form : {static_cast<QWidget*>(bmpust::bmpus), static_cast<QWidget*>(jpgust::jpgus),
                              static_cast<QWidget*>(pcxust::pcxus)}) {
            form->show();
            QVERIFY(QTest::qWaitForWindowExposed(form));
            QVERIFY(form->grab().save(ScreenshotPath(QStringLiteral("vistrel-en-%1.png").arg(form->objectName()))));
            form->hide();
        }
        for (const char* topic : {"index", "saving", "printing", "main_window", "file_menu", "command_line"}) {
            const TRowTrace row(QString::fromLatin1(topic));
            ShowHelpContents();
            QTRY_VERIFY(HelpViewer() && HelpViewer()->isVisible());
            auto* browser = HelpViewer()->findChild<QTextBrowser*>("HelpBrowser");
            // The topic is resolved against the current page, so it is read from the same folder
            // as the index.
            browser->setSource(browser->source().resolved(QUrl(QString::fromLatin1(topic) + ".html")));
            QVERIFY(HelpViewer()->grab().save(ScreenshotPath(QStringLiteral("vistrel-en-help-%1.png").arg(topic))));
        }
        HelpViewer()->close();
    }
};

int main(int argc, char** argv) {
    // TApplication stands in for QTEST_MAIN's plain application, and InstallHelpKey runs before
    // any test.
    TApplication application(argc, argv);
    InstallHelpKey();
    TestEnglish test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_english.moc"

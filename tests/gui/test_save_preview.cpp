// SPDX-License-Identifier: MIT
// The save dialog's preview reads files in the background: the dialog answers input whatever
// file is highlighted, huge pictures show their size only, and a preview the user has moved
// away from is never shown.

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTemporaryDir>
#include <QtTest>

#include <fstream>

#include "base/byte_order.h"
#include "codecs/codec_formats.h"
#include "codecs/save_picture.h"
#include "desktop/save_picture_dialog.h"

using namespace vistrel;

namespace {

constexpr int PreviewWaitMs = 60000;

// A 24-bit BMP of the size whose pixels are a hole in the file: written in no time, read as black.
void WriteSparseBmp(const QString& path, int width, int height) {
    constexpr std::uint32_t HeadersSize = 14 + 40;
    const std::uint64_t imageSize = std::uint64_t{(width * 3u + 3) / 4 * 4} * height;
    std::uint8_t h[HeadersSize] = {'B', 'M'};
    StoreDWordLE(h + 2, static_cast<std::uint32_t>(HeadersSize + imageSize));
    StoreDWordLE(h + 10, HeadersSize);
    StoreDWordLE(h + 14, 40);
    StoreDWordLE(h + 18, static_cast<std::uint32_t>(width));
    StoreDWordLE(h + 22, static_cast<std::uint32_t>(height));
    StoreWordLE(h + 26, 1);
    StoreWordLE(h + 28, 24);
    StoreDWordLE(h + 34, static_cast<std::uint32_t>(imageSize));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(h), HeadersSize);
    QVERIFY(file.resize(static_cast<qint64>(HeadersSize + imageSize)));
}

// 34 bytes that decode to 8192 x 8192 pixels: a screen and a frame of that size whose data is a
// clear code and the end code.
void WriteGifBomb(const QString& path) {
    const std::uint8_t bytes[] = {'G', 'I', 'F',  '8', '9', 'a', 0x00, 0x20, 0x00, 0x20, 0x80, 0, 0, 0, 0,    0, 255,
                                  255, 255, 0x2C, 0,   0,   0,   0,    0x00, 0x20, 0x00, 0x20, 0, 2, 1, 0x2C, 0, 0x3B};
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

void WriteJpeg(const QString& path, int width, int height) {
    TBitmap picture(width, height, pf24bit);
    SavePicture(picture, stJPEG, path.toStdString(), TSaveSettings{});
}

}  // namespace

class TestSavePreview : public QObject {
    Q_OBJECT

    TCodecFormats formats;
    QTemporaryDir folder;
    std::unique_ptr<TSavePictureDialog> spd;

    QLabel* Caption() const { return spd->findChild<QLabel*>(QStringLiteral("PictureLabel")); }
    QLabel* Paint() const { return spd->findChild<QLabel*>(QStringLiteral("PaintPanel")); }
    QLineEdit* NameEdit() const { return spd->Chooser()->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }
    void Highlight(const QString& path) { emit spd->Chooser()->currentChanged(path); }

private slots:
    void initTestCase() {
        QVERIFY(folder.isValid());
        // 8192 x 8192 in 24 bits: 200 MB that the old preview read and decoded whole.
        WriteSparseBmp(folder.filePath("huge.bmp"), 8192, 8192);
        WriteSparseBmp(folder.filePath("budget.bmp"), 4096, 2048);
        WriteSparseBmp(folder.filePath("small.bmp"), 30, 20);
        WriteGifBomb(folder.filePath("bomb.gif"));
        WriteJpeg(folder.filePath("large.jpg"), 4096, 4096);
        // A small header with a hole of 2 GB behind it.
        WriteSparseBmp(folder.filePath("sparse.bmp"), 640, 480);
        QVERIFY(QFile::resize(folder.filePath("sparse.bmp"), qint64{2} << 30));
    }

    void init() {
        spd = std::make_unique<TSavePictureDialog>();
        spd->show();
        QVERIFY(QTest::qWaitForWindowExposed(spd.get()));
    }

    void cleanup() { spd.reset(); }

    void answersInputWhileAFileIsPreviewed_data() {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<bool>("picture");
        QTest::newRow("over the budget") << "huge.bmp"
                                         << "(8192 x 8192)" << false;
        QTest::newRow("decompression bomb") << "bomb.gif"
                                            << "(8192 x 8192)" << false;
        QTest::newRow("at the budget") << "budget.bmp"
                                       << "(4096 x 2048)" << true;
        QTest::newRow("JPEG decoded smaller") << "large.jpg"
                                              << "(4096 x 4096)" << true;
        QTest::newRow("sparse 2 GB") << "sparse.bmp"
                                     << "(640 x 480)" << true;
    }

    void answersInputWhileAFileIsPreviewed() {
        QFETCH(QString, file);
        QFETCH(QString, caption);
        QFETCH(bool, picture);
        NameEdit()->clear();
        NameEdit()->setFocus();
        Highlight(folder.filePath(file));
        // The highlight came back at once: the file is read in the background while keys work.
        QVERIFY(spd->PreviewPending());
        QTest::keyClicks(NameEdit(), QStringLiteral("shot"));
        QCOMPARE(NameEdit()->text(), QStringLiteral("shot"));
        QTRY_VERIFY_WITH_TIMEOUT(!spd->PreviewPending(), PreviewWaitMs);
        QCOMPARE(Caption()->text(), caption);
        QCOMPARE(!Paint()->pixmap().isNull(), picture);
    }

    void aPreviewLeftBehindIsNeverShown() {
        Highlight(folder.filePath("budget.bmp"));
        Highlight(folder.filePath("small.bmp"));
        QTRY_VERIFY_WITH_TIMEOUT(!spd->PreviewPending(), PreviewWaitMs);
        QCOMPARE(Caption()->text(), QStringLiteral("(30 x 20)"));
        QCOMPARE(Paint()->pixmap().size(), QSize(30, 20));
        // Moving on to nothing clears the preview, also while a file is being read.
        Highlight(folder.filePath("budget.bmp"));
        Highlight(QString());
        QVERIFY(!spd->PreviewPending());
        QCOMPARE(Caption()->text(), QString());
    }

    // Closing the dialog while a preview is being read waits for the read, whose report then finds
    // no dialog to show in. A read that outlived the dialog would write into freed widgets: this
    // relies on the crash, or the sanitizer build's report, that would follow.
    void closingWhileAPreviewIsReadCrashesNothing() {
        Highlight(folder.filePath("budget.bmp"));
        QVERIFY2(spd->PreviewPending(), "the dialog must close during a read");
        const QPointer<QLabel> caption = Caption();
        spd.reset();
        QVERIFY(caption.isNull());
        // A report queued by the read is delivered now, to no one.
        QCoreApplication::processEvents();
    }
};

QTEST_MAIN(TestSavePreview)
#include "test_save_preview.moc"

// SPDX-License-Identifier: MIT
#include <QtTest>

#include <QClipboard>
#include <QProcess>

#include "app/gif_clipboard.h"
#include "app/picture_clipboard.h"
#include "base/exceptions.h"
#include "base/streams.h"
#include "codecs/gif/gif_image.h"
#include "codecs/png/png_image.h"
#include "desktop/clipboard.h"
#include "tests/gui/gui_support.h"

using namespace vistrel;

namespace {

TBitmap Stripes(int width, int height) {
    // Each channel byte comes from its pixel column (x/3), its channel (x%3) and its row, masked
    // to 8 bits. For example, byte 4 of row 1 (green of pixel 1) is 1·40 + 7 + 1·90 = 137.
    // Neighbouring pixels and channels differ, so a swapped channel or shifted row shows up.
    TBitmap bitmap(width, height, pf24bit);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width * 3; ++x)
            bitmap.ScanLine(y)[x] = static_cast<std::uint8_t>((x / 3 * 40 + y * 7 + x % 3 * 90) & 0xFF);
    return bitmap;
}

void ExpectSamePixels(const TBitmap& have, const TBitmap& want) {
    // Sizes are compared first so the loop never reads past either bitmap. A failing QCOMPARE
    // returns from this helper only, and the caller goes on.
    QCOMPARE(have.Width(), want.Width());
    QCOMPARE(have.Height(), want.Height());
    for (int y = 0; y < want.Height(); ++y)
        for (int x = 0; x < want.Width(); ++x) QCOMPARE(have.Pixel(x, y), want.Pixel(x, y));
}

// The clipboard's types as another program asks for them; empty if xclip does not finish.
QByteArray Targets() {
    QByteArray targets;
    // Only a timeout maps to empty. Other failures keep whatever bytes xclip wrote.
    if (RunPeer("xclip", {"-selection", "clipboard", "-t", "TARGETS", "-o"}, &targets) == "timeout") return {};
    return targets;
}

QByteArray Pasted(const QString& type) {
    QByteArray bytes;
    const QString failure = RunPeer("xclip", {"-selection", "clipboard", "-t", type, "-o"}, &bytes);
    // A failure is only logged; the comparisons that follow report it.
    if (!failure.isEmpty()) qWarning() << "xclip:" << failure;
    return bytes;
}

// The pixels as ImageMagick reads the file: red, green, blue, row by row.
QByteArray PeerPixels(const QByteArray& file) {
    QProcess convert;
    // "-" makes convert read the file from standard input; "rgb:-" writes raw 8-bit red, green and
    // blue to standard output.
    convert.start("/usr/bin/convert", {"-", "-depth", "8", "rgb:-"});
    convert.write(file);
    convert.closeWriteChannel();
    // On a timeout or failure the result is empty, which never equals the non-empty RGBPixels of a
    // picture.
    if (!convert.waitForFinished(10000) || convert.exitCode() != 0) return {};
    return convert.readAllStandardOutput();
}

QByteArray RGBPixels(const TBitmap& picture) {
    // The bytes are in the same order as convert's raw output. A 301×203 picture gives 301·203·3 =
    // 183,309 bytes.
    QByteArray pixels;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            const TRGB pixel = picture.Pixel(x, y);
            pixels.append(char(pixel.Red)).append(char(pixel.Green)).append(char(pixel.Blue));
        }
    return pixels;
}

}  // namespace

namespace QTest {
template <>
char* toString(const TRGB& c) {
    // The specialization lets QCOMPARE print a mismatched TRGB as "(r,g,b)". QtTest frees the
    // string, so it is allocated with qstrdup.
    return qstrdup(QString::asprintf("(%d,%d,%d)", c.Red, c.Green, c.Blue).toLatin1());
}
}  // namespace QTest

class TestClipboard : public QObject {
    Q_OBJECT

private slots:
    void pictureRoundTrips() {
        const TBitmap picture = Stripes(13, 7);
        CopyPictureToClipboard(picture);
        const std::optional<TBitmap> back = ClipboardPicture();
        QVERIFY(back);
        ExpectSamePixels(*back, picture);
        // A picture copied this way offers no "GIF Image" data.
        QVERIFY(!ClipboardFormatData("GIF Image"));
    }

    void pastesGetTheBytesWrittenOnce_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<int>("written");  // pictures the clipboard writes for two pastes
        QTest::addColumn<bool>("ours");    // the bytes are those of our own PNG writer
        QTest::newRow("PNG, written on copying") << "image/png" << 0 << true;
        QTest::newRow("another Qt program") << "application/x-qt-image" << 0 << true;
        QTest::newRow("BMP, written at the first paste") << "image/bmp" << 1 << false;
    }

    // A program that pastes asks again for every paste: the same bytes, written no more than once,
    // which another reader takes for the picture's exact pixels.
    void pastesGetTheBytesWrittenOnce() {
        QFETCH(QString, type);
        QFETCH(int, written);
        QFETCH(bool, ours);
        const TBitmap picture = Stripes(301, 203);
        CopyPictureToClipboard(picture);
        // Only the difference of the counter over the two pastes matters; the copy itself may have
        // written before.
        const std::size_t before = ClipboardPicturesWritten();
        const QByteArray first = Pasted(type);
        const QByteArray second = Pasted(type);
        QCOMPARE(ClipboardPicturesWritten() - before, std::size_t(written));
        QVERIFY(!first.isEmpty());
        // The second paste must get exactly the same bytes as the first.
        QVERIFY(first == second);
        if (ours) {
            const TPNGFile png = EncodePNG(picture);
            // For PNG rows the pasted bytes must match our own encoder byte for byte, not just
            // decode to the same pixels.
            QVERIFY(first == QByteArray(reinterpret_cast<const char*>(png.Data.data()), qsizetype(png.Size)));
        }
        QVERIFY(PeerPixels(first) == RGBPixels(picture));
    }

    void gifReadFromAFileGoesWithItsStream() {
        TGIFImage gif;
        gif.LoadFromFile(VISTREL_CORPUS "/gif/animated-red-blue.gif");
        QVERIFY(gif.FrameCount() > 1);
        SaveGIFToClipboard(gif);
        QVERIFY2(Targets().contains("GIF Image"), Targets().constData());
        const std::optional<std::vector<std::uint8_t>> data = ClipboardFormatData("GIF Image");
        QVERIFY(data && data->size() > 4);
        // The stream behind its 32-bit length.
        const std::uint32_t length = (*data)[0] | (*data)[1] << 8 | (*data)[2] << 16 | std::uint32_t((*data)[3]) << 24;
        QCOMPARE(std::size_t(length) + 4, data->size());

        TGIFImage pasted;
        LoadGIFFromClipboard(pasted);
        QCOMPARE(pasted.FrameCount(), gif.FrameCount());
        TBitmap want, have;
        gif.AssignTo(want);
        pasted.AssignTo(have);
        // Both bitmaps go to 24 bits so a palette-based frame and a decoded one compare by colour,
        // not by their stored format.
        want.SetPixelFormat(pf24bit);
        have.SetPixelFormat(pf24bit);
        ExpectSamePixels(have, want);
    }

    void gifNotYetEncodedGoesAsAPictureOnly() {
        TGIFImage gif;
        gif.Assign(Stripes(9, 5));
        SaveGIFToClipboard(gif);
        // A GIF assigned from a bitmap has no encoded stream, so only the picture format is
        // offered.
        QVERIFY(!ClipboardFormatData("GIF Image"));
        TGIFImage pasted;
        LoadGIFFromClipboard(pasted);
        QCOMPARE(pasted.FrameCount(), 1);
        TBitmap have;
        pasted.AssignTo(have);
        have.SetPixelFormat(pf24bit);
        ExpectSamePixels(have, Stripes(9, 5));
    }

    void nothingToPasteIsRefused() {
        QGuiApplication::clipboard()->setText("text only");
        TGIFImage pasted;
        // With only text on the clipboard there is neither GIF data nor a picture, and loading
        // throws EInvalidGraphic.
        QVERIFY_THROWS_EXCEPTION(EInvalidGraphic, LoadGIFFromClipboard(pasted));
    }
};

QTEST_MAIN(TestClipboard)
#include "test_clipboard.moc"

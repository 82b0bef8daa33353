#include "platform/qt/save_picture_dialog.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScreen>

#include "platform/picture_registry.h"
#include "platform/qt/qt_bitmap.h"

namespace vistrel {

namespace {

constexpr int PreviewWidth = 180;
constexpr int PreviewHeight = 260;
constexpr int CaptionHeight = 20;
constexpr int CaptionGap = 4;

// The dialog opens with this size every time; the main window adds room while it is open.
constexpr QSize OpeningSize(900, 460);

// "*.ext" as "ext".
QString ExtensionOfMask(const QString& mask) { return mask.section('.', -1).trimmed(); }

}  // namespace

TSavePictureDialog::TSavePictureDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Сохранить как"));
    setSizeGripEnabled(true);
    FChooser = new QFileDialog(this, Qt::Widget);
    FChooser->setOption(QFileDialog::DontUseNativeDialog);
    // The dialog's own grip serves; the chooser's would sit in the middle of the window.
    FChooser->setSizeGripEnabled(false);
    FChooser->setAcceptMode(QFileDialog::AcceptSave);
    FChooser->setFileMode(QFileDialog::AnyFile);
    connect(FChooser, &QFileDialog::filterSelected, this, &TSavePictureDialog::TypeSelected);
    connect(FChooser, &QFileDialog::currentChanged, this, &TSavePictureDialog::ShowPreview);
    connect(FChooser, &QFileDialog::finished, this, [this](int result) { done(result); });
    CreatePreview();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(FChooser, 1);
    layout->addWidget(FPicturePanel, 0, Qt::AlignTop);
}

void TSavePictureDialog::CreatePreview() {
    FPicturePanel = new QWidget(this);
    FPicturePanel->setObjectName(QStringLiteral("PicturePanel"));
    FPicturePanel->setFixedSize(PreviewWidth, PreviewHeight);
    FPictureLabel = new QLabel(FPicturePanel);
    FPictureLabel->setObjectName(QStringLiteral("PictureLabel"));
    FPictureLabel->setGeometry(0, 0, PreviewWidth, CaptionHeight);
    FPictureLabel->setAlignment(Qt::AlignCenter);
    FPaintPanel = new QLabel(FPicturePanel);
    FPaintPanel->setObjectName(QStringLiteral("PaintPanel"));
    FPaintPanel->setGeometry(0, CaptionHeight + CaptionGap, PreviewWidth,
                             PreviewHeight - CaptionHeight - CaptionGap);
    FPaintPanel->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    FPaintPanel->setAlignment(Qt::AlignCenter);
}

void TSavePictureDialog::SetFilter(const QString& filter) {
    const QStringList parts = filter.split('|');
    FNameFilters.clear();
    FExtensions.clear();
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        FNameFilters << parts[i];
        FExtensions << ExtensionOfMask(parts[i + 1]);
    }
    FChooser->setNameFilters(FNameFilters);
}

void TSavePictureDialog::SetFilterIndex(int index) { FFilterIndex = index; }

QString TSavePictureDialog::SelectedExtension() const {
    const int index = FFilterIndex - 1;
    return index >= 0 && index < FExtensions.size() ? FExtensions[index] : FDefaultExt;
}

bool TSavePictureDialog::Execute() {
    if (FFilterIndex >= 1 && FFilterIndex <= FNameFilters.size())
        FChooser->selectNameFilter(FNameFilters[FFilterIndex - 1]);
    // A name typed without an extension gets the extension of the type whose data is written.
    FChooser->setDefaultSuffix(SelectedExtension());
    ShowFileName();
    // The chooser hides itself when it finishes; shown again as a part of this dialog.
    FChooser->setWindowFlags(Qt::Widget);
    FChooser->show();
    PlaceForOpening();
    ShowPreview(QString());
    const bool chosen = exec() == QDialog::Accepted;
    if (OnClose) OnClose();
    if (chosen) {
        const QStringList files = FChooser->selectedFiles();
        FFileName = files.isEmpty() ? QString() : files.first();
    }
    return chosen && !FFileName.isEmpty();
}

void TSavePictureDialog::ShowFileName() {
    if (!FFileName.isEmpty()) {
        FChooser->selectFile(FFileName);
        return;
    }
    // The chooser ignores an empty name and would offer the last one, or the file last picked in
    // its list, again.
    FChooser->findChild<QListView*>(QStringLiteral("listView"))->clearSelection();
    FChooser->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->clear();
}

// The same size and place at every opening, whatever the last one left: centred over the window
// that opens it.
void TSavePictureDialog::PlaceForOpening() {
    const QRect over = parentWidget() ? parentWidget()->window()->geometry() : screen()->availableGeometry();
    QRect place(QPoint(), OpeningSize);
    place.moveCenter(over.center());
    setGeometry(place);
}

void TSavePictureDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (OnShow) OnShow();
}

void TSavePictureDialog::TypeSelected(const QString& nameFilter) {
    FFilterIndex = static_cast<int>(FNameFilters.indexOf(nameFilter)) + 1;
    FChooser->setDefaultSuffix(SelectedExtension());
    if (OnTypeChange) OnTypeChange();
}

void TSavePictureDialog::ShowPreview(const QString& path) {
    FPictureLabel->clear();
    FPaintPanel->clear();
    if (path.isEmpty() || !QFileInfo(path).isFile()) return;
    // Whatever the file holds, a picture that cannot be read simply shows nothing.
    try {
        TBitmap bitmap;
        LoadPicture(path.toStdString())->AssignTo(bitmap);
        if (bitmap.Empty()) return;
        const QImage image = ToQImage(bitmap);
        FPictureLabel->setText(QStringLiteral("(%1 x %2)").arg(image.width()).arg(image.height()));
        const QSize room = FPaintPanel->contentsRect().size();
        const QImage shown = image.width() > room.width() || image.height() > room.height()
                                 ? image.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                 : image;
        FPaintPanel->setPixmap(QPixmap::fromImage(shown));
    } catch (const std::exception&) {
        FPictureLabel->clear();
        FPaintPanel->clear();
    }
}

}  // namespace vistrel

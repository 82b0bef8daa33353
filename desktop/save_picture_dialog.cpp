// SPDX-License-Identifier: MIT
#include "desktop/save_picture_dialog.h"

#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeDatabase>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QStyle>
#include <QTreeView>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/bitmap.h"
#include "base/graphics.h"
#include "base/picture_registry.h"
#include "desktop/qt_bitmap.h"
#include "translations/translation.h"

namespace vistrel {

namespace {

constexpr int PreviewWidth = 180;
constexpr int PreviewHeight = 260;
constexpr int CaptionHeight = 20;
constexpr int CaptionGap = 4;

// The dialog opens with this size every time; the extra button adds room while it is open.
constexpr QSize OpeningSize(900, 460);

// Room that the dialog and its preview panel gain for the extra button.
constexpr int ExtraButtonRoom = 30;
constexpr QSize ExtraButtonSize(75, 25);
constexpr int ExtraButtonGap = 5;
const char* const ExtraButtonName = "JButton";

// Columns of the chooser's detail view, as the file system model numbers them.
enum TFileColumn { fcName, fcSize, fcType, fcDate };

// "*.ext" as "ext".
QString ExtensionOfMask(const QString& mask) { return mask.section('.', -1).trimmed(); }

// A file type's description in a locale's language. QMimeType::comment() speaks only the
// application's default language, which stays the system's as number formats elsewhere follow
// it; the freedesktop database keeps every translation in the type's own file.
QString MimeComment(const QMimeType& type, const QLocale& locale) {
    QFile file(
        QStandardPaths::locate(QStandardPaths::GenericDataLocation, QStringLiteral("mime/%1.xml").arg(type.name())));
    if (file.open(QIODevice::ReadOnly)) {
        const QString language = QLocale::languageToCode(locale.language());
        QXmlStreamReader xml(&file);
        while (!xml.atEnd()) {
            if (xml.readNext() == QXmlStreamReader::StartElement && xml.name() == u"comment" &&
                xml.attributes().value(QStringLiteral("xml:lang")) == language)
                return xml.readElementText();
        }
    }
    return type.comment();
}

// The interface's language: the designed Russian, or the one its texts are translated into.
QLocale InterfaceLocale() {
    const QString language = QString::fromStdString(TranslationLanguage());
    return language.isEmpty() ? QLocale(QLocale::Russian, QLocale::Russia) : QLocale(language);
}

// The chooser's list with sizes, types and dates in the interface's language: the file system
// model writes them in the system's.
class TInterfaceColumns : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || index.column() == fcName) return QIdentityProxyModel::data(index, role);
        const auto* files = static_cast<const QFileSystemModel*>(sourceModel());
        const QModelIndex file = mapToSource(index);
        const bool folder = files->isDir(file);
        switch (index.column()) {
        case fcSize: return folder ? QString() : SizeText(files->size(file));
        case fcType: return folder ? FolderText() : TypeText(files->fileName(file.siblingAtColumn(fcName)));
        case fcDate: return DateText(files->lastModified(file));
        default: return QIdentityProxyModel::data(index, role);
        }
    }

    // Sizes and dates with the most digits of each unit and month.
    QStringList LongestSizes() const {
        QStringList sizes;
        for (const int power : {10, 20, 30, 40}) sizes << SizeText((Q_INT64_C(1) << power) - 1);
        return sizes;
    }
    QStringList LongestDates() const {
        QStringList dates;
        for (int month = 1; month <= 12; ++month)
            dates << DateText(QDateTime(QDate(2000, month, 28), QTime(20, 28, 28)));
        return dates;
    }
    // The types of a folder and of files with these extensions.
    QStringList TypeTexts(const QStringList& extensions) const {
        QStringList types{FolderText()};
        for (const QString& extension : extensions) types << TypeText(QStringLiteral("a.") + extension);
        return types;
    }

private:
    QString SizeText(qint64 bytes) const { return FLocale.formattedDataSize(bytes); }
    QString DateText(const QDateTime& time) const { return FLocale.toString(time, QLocale::ShortFormat); }
    QString FolderText() const { return TypeName(FMimeTypes.mimeTypeForName(QStringLiteral("inode/directory"))); }
    QString TypeText(const QString& fileName) const {
        return TypeName(FMimeTypes.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension));
    }
    QString TypeName(const QMimeType& type) const {
        auto known = FTypeNames.constFind(type.name());
        if (known == FTypeNames.constEnd()) known = FTypeNames.insert(type.name(), MimeComment(type, FLocale));
        return *known;
    }

    const QLocale FLocale = InterfaceLocale();
    const QMimeDatabase FMimeTypes;
    mutable QHash<QString, QString> FTypeNames;
};

// Runs on a worker thread: whatever the file holds, a picture that cannot be read shows nothing.
TSavePictureDialog::TPreview LoadPreview(const QString& path, const QSize& room) {
    TPixelBudget budget(TSavePictureDialog::PreviewPixels);
    try {
        TBitmap bitmap;
        LoadPicture(path.toStdString())->MoveTo(bitmap);
        if (bitmap.Empty()) return {};
        const QImage image = ToQImage(bitmap);
        const bool reduced = budget.PictureWidth() != 0;
        return {reduced ? QSize(budget.PictureWidth(), budget.PictureHeight()) : image.size(),
                image.width() > room.width() || image.height() > room.height()
                    ? image.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                    : image};
    } catch (const EOverPixelBudget&) {
        return {QSize(budget.PictureWidth(), budget.PictureHeight()), QImage()};
    } catch (const std::exception&) {
        return {};
    }
}

// The width of a view's cell that shows the text whole, with the margins the style draws.
int CellWidth(const QWidget& view, const QString& text) {
    const int margin = view.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &view) + 1;
    return static_cast<int>(std::ceil(QFontMetricsF(view.font()).horizontalAdvance(text))) + 2 * margin;
}

}  // namespace

TSavePictureDialog::TSavePictureDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(tr("Сохранить как"));
    setSizeGripEnabled(true);
    FChooser = new QFileDialog(this, Qt::Widget);
    FChooser->setOption(QFileDialog::DontUseNativeDialog);
    // The dialog's own grip serves; the chooser's would sit in the middle of the window.
    FChooser->setSizeGripEnabled(false);
    FChooser->setProxyModel(new TInterfaceColumns(FChooser));
    FChooser->setAcceptMode(QFileDialog::AcceptSave);
    FChooser->setFileMode(QFileDialog::AnyFile);
    connect(FChooser, &QFileDialog::filterSelected, this, &TSavePictureDialog::TypeSelected);
    connect(FChooser, &QFileDialog::currentChanged, this, &TSavePictureDialog::ShowPreview);
    connect(FChooser, &QFileDialog::finished, this, [this](int result) { done(result); });
    CreatePreview();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(FChooser, 1);
    layout->addWidget(FPicturePanel, 0, Qt::AlignTop);
    FPreviews.setMaxThreadCount(1);
}

// A preview still being read reports to this dialog: it must be done first.
TSavePictureDialog::~TSavePictureDialog() {
    FPreviews.clear();
    FPreviews.waitForDone();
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
    FPaintPanel->setGeometry(0, CaptionHeight + CaptionGap, PreviewWidth, PreviewHeight - CaptionHeight - CaptionGap);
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
    FitColumns();
    FitSidebar();
    PlaceForOpening();
    ShowPreview(QString());
    const bool chosen = exec() == QDialog::Accepted;
    RemoveExtraButton();
    if (chosen) {
        const QStringList files = FChooser->selectedFiles();
        FFileName = files.isEmpty() ? QString() : files.first();
        // The chooser stays in the folder it showed when the name typed was a path elsewhere.
        const QString folder = QFileInfo(FFileName).absolutePath();
        if (!FFileName.isEmpty() && QFileInfo(folder).isDir()) FChooser->setDirectory(folder);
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

// Widths at which the headers of the detail view and the longest texts of its columns show
// whole; the name takes the rest.
void TSavePictureDialog::FitColumns() {
    auto* view = FChooser->findChild<QTreeView*>(QStringLiteral("treeView"));
    const auto* columns = static_cast<const TInterfaceColumns*>(FChooser->proxyModel());
    QHeaderView* header = view->header();
    const auto fit = [&](TFileColumn column, const QStringList& texts) {
        int width = header->sectionSizeHint(column);
        for (const QString& text : texts) width = std::max(width, CellWidth(*view, text));
        header->resizeSection(column, width);
    };
    fit(fcSize, columns->LongestSizes());
    fit(fcType, columns->TypeTexts(FExtensions));
    fit(fcDate, columns->LongestDates());
    header->setSectionResizeMode(fcName, QHeaderView::Stretch);
}

// The places of the sidebar show their names whole.
void TSavePictureDialog::FitSidebar() {
    auto* sidebar = FChooser->findChild<QListView*>(QStringLiteral("sidebar"));
    sidebar->setMinimumWidth(sidebar->sizeHintForColumn(0) + 2 * sidebar->frameWidth());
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
    AddExtraButton();
}

void TSavePictureDialog::TypeSelected(const QString& nameFilter) {
    FFilterIndex = static_cast<int>(FNameFilters.indexOf(nameFilter)) + 1;
    FChooser->setDefaultSuffix(SelectedExtension());
    EnableExtraButton();
}

void TSavePictureDialog::SetExtraButton(const QString& caption, std::function<void()> onClick,
                                        std::function<bool(int filterIndex)> enabledFor) {
    FExtraCaption = caption;
    FExtraClick = std::move(onClick);
    FExtraEnabledFor = std::move(enabledFor);
}

// Centred under the picture; the picture keeps its size and place as the panel grows.
void TSavePictureDialog::AddExtraButton() {
    if (!FExtraClick || FExtraButton) return;
    resize(width(), height() + ExtraButtonRoom);
    FPicturePanel->setFixedHeight(FPicturePanel->height() + ExtraButtonRoom);
    FExtraButton = new QPushButton(FExtraCaption, FPicturePanel);
    FExtraButton->setObjectName(ExtraButtonName);
    // Enter in the file name still saves.
    FExtraButton->setAutoDefault(false);
    FExtraButton->resize(ExtraButtonSize);
    const int left = static_cast<int>(std::nearbyint((FPicturePanel->width() - FExtraButton->width()) / 2.0));
    FExtraButton->move(left, FPaintPanel->y() + FPaintPanel->height() + ExtraButtonGap);
    connect(FExtraButton, &QPushButton::clicked, this, FExtraClick);
    FExtraButton->show();
    EnableExtraButton();
}

void TSavePictureDialog::RemoveExtraButton() {
    if (!FExtraButton) return;
    delete FExtraButton;
    FExtraButton = nullptr;
    FPicturePanel->setFixedHeight(FPicturePanel->height() - ExtraButtonRoom);
    resize(width(), height() - ExtraButtonRoom);
}

void TSavePictureDialog::EnableExtraButton() {
    if (FExtraButton) FExtraButton->setEnabled(!FExtraEnabledFor || FExtraEnabledFor(FFilterIndex));
}

void TSavePictureDialog::ShowPreview(const QString& path) {
    FPictureLabel->clear();
    FPaintPanel->clear();
    const int request = ++FPreviewAsked;
    // One not begun yet is not wanted any more; one being read is dropped when it is done.
    FPreviews.clear();
    if (path.isEmpty() || !QFileInfo(path).isFile()) {
        FPreviewShown = request;
        return;
    }
    const QSize room = FPaintPanel->contentsRect().size();
    FPreviews.start([this, path, room, request] {
        TPreview preview = LoadPreview(path, room);
        QMetaObject::invokeMethod(
            this, [this, request, preview = std::move(preview)] { ShowLoadedPreview(request, preview); },
            Qt::QueuedConnection);
    });
}

void TSavePictureDialog::ShowLoadedPreview(int request, const TPreview& preview) {
    if (request != FPreviewAsked) return;
    FPreviewShown = request;
    if (preview.Size.isEmpty()) return;
    FPictureLabel->setText(QStringLiteral("(%1 x %2)").arg(preview.Size.width()).arg(preview.Size.height()));
    if (!preview.Image.isNull()) FPaintPanel->setPixmap(QPixmap::fromImage(preview.Image));
}

}  // namespace vistrel

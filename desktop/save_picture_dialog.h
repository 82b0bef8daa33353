// SPDX-License-Identifier: MIT
// save_picture_dialog: TSavePictureDialog, the file chooser with a preview (spd).
#pragma once

#include <QDialog>
#include <QImage>
#include <QString>
#include <QThreadPool>

#include <cstdint>
#include <functional>

class QFileDialog;
class QLabel;
class QPushButton;

namespace vistrel {

// The save-picture dialog: Qt's own file chooser with a preview of the selected file beside it.
// The preview panel "PicturePanel" holds a caption line with the picture's size and the picture
// area "PaintPanel", and under the picture, while the dialog is open, the caller's extra button.
class TSavePictureDialog : public QDialog {
    Q_OBJECT

public:
    explicit TSavePictureDialog(QWidget* parent = nullptr);
    ~TSavePictureDialog() override;

    // Types as "Description (*.ext)|*.ext|..." pairs; indices count from 1.
    void SetFilter(const QString& filter);
    // The type chosen; while the dialog is open, the type selected at the moment.
    int FilterIndex() const { return FFilterIndex; }
    void SetFilterIndex(int index);
    // The extension the dialog proposes; a name typed without one gets the selected type's.
    QString DefaultExt() const { return FDefaultExt; }
    void SetDefaultExt(const QString& extension) { FDefaultExt = extension; }
    QString FileName() const { return FFileName; }
    void SetFileName(const QString& fileName) { FFileName = fileName; }

    // Runs the dialog; true when the user chose a file name.
    bool Execute();

    // A button "JButton" under the picture while the dialog is open, for which the dialog and its
    // preview grow; it runs onClick, and is enabled while enabledFor holds for the selected type.
    void SetExtraButton(const QString& caption, std::function<void()> onClick,
                        std::function<bool(int filterIndex)> enabledFor);

    // The embedded file chooser, for tests that type a name.
    QFileDialog* Chooser() const { return FChooser; }
    // A preview is being read in the background, for tests that wait for it.
    bool PreviewPending() const { return FPreviewShown != FPreviewAsked; }

    // Pictures above this many pixels show only their size: any 4K screen's picture (3840 x 2160)
    // still shows whole, and a preview costs at most a few tenths of a second and about 100 MB.
    // JPEG decodes at a reduced size instead.
    static constexpr std::int64_t PreviewPixels = std::int64_t{1} << 23;

    // What the preview shows of a file: the picture's size, and the picture made to fit room.
    struct TPreview {
        QSize Size;
        QImage Image;
    };

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CreatePreview();
    void ShowFileName();
    void FitColumns();
    void FitSidebar();
    void PlaceForOpening();
    void TypeSelected(const QString& nameFilter);
    void ShowPreview(const QString& path);
    void ShowLoadedPreview(int request, const TPreview& preview);
    QString SelectedExtension() const;
    void AddExtraButton();
    void RemoveExtraButton();
    void EnableExtraButton();

    QFileDialog* FChooser;
    QWidget* FPicturePanel;
    QLabel* FPictureLabel;
    QLabel* FPaintPanel;
    QStringList FNameFilters;
    QStringList FExtensions;
    int FFilterIndex = 1;
    QString FDefaultExt;
    QString FFileName;
    // Previews are read one at a time off the interface thread; only the last asked for is shown.
    QThreadPool FPreviews;
    int FPreviewAsked = 0;
    int FPreviewShown = 0;
    QPushButton* FExtraButton = nullptr;
    QString FExtraCaption;
    std::function<void()> FExtraClick;
    std::function<bool(int filterIndex)> FExtraEnabledFor;
};

}  // namespace vistrel

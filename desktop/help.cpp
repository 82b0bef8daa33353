// SPDX-License-Identifier: MIT
#include "desktop/help.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include "translations/translation.h"

namespace vistrel {

namespace {

// The dynamic property under which SetHelpContext stores a context on a widget or action.
const char* const ContextProperty = "vistrelHelpContext";
const char* const HelpDirVariable = "VISTREL_HELP_DIR";

struct TTopic {
    THelpContext Context;
    const char* File;
};

// Context-to-file table. Its first entry, the contents page for hcNone, is what TopicFile falls
// back to.
const TTopic Topics[] = {
    {hcNone, "index.html"},        {hcMain, "main_window.html"},
    {hcGeneral, "file_menu.html"}, {hcSettings, "settings_menu.html"},
    {hcPrint, "printing.html"},    {hcSave, "saving.html"},
    {hcCopy, "copying.html"},
};

// Linear search: context 80 gives settings_menu.html, and an unlisted 42 gives index.html.
const char* TopicFile(int context) {
    for (const TTopic& topic : Topics)
        if (topic.Context == context) return topic.File;
    return Topics[0].File;
}

// The topic in the user's language where there is one, else the designed one.
QString TopicPath(const char* file) {
    // With language "de", saving.html becomes HelpDirectory()/de/saving.html if that file exists.
    // An empty language goes straight to the untranslated path.
    const QString language = QString::fromStdString(TranslationLanguage());
    const QString translated = HelpDirectory() + QLatin1Char('/') + language + QLatin1Char('/') + QLatin1String(file);
    if (!language.isEmpty() && QFileInfo::exists(translated)) return translated;
    return HelpDirectory() + QLatin1Char('/') + QLatin1String(file);
}

// The reverse of TopicFile, matched by bare file name, so a page in a language subfolder maps the
// same. A page missing from the table, such as one reached by a link, gives hcNone.
int TopicContext(const QString& fileName) {
    for (const TTopic& topic : Topics)
        if (fileName == QLatin1String(topic.File)) return topic.Context;
    return hcNone;
}

// The viewer: a browser with contents, back and forward buttons. One window serves every
// request; it does not keep the program running once the main window is closed.
class THelpWindow : public QWidget {
public:
    THelpWindow() {
        setWindowTitle(QCoreApplication::translate("Help", "Справка Vistrel"));
        setAttribute(Qt::WA_QuitOnClose, false);
        resize(DefaultWidth, DefaultHeight);

        auto* contents = new QPushButton(QCoreApplication::translate("Help", "Содержание"), this);
        auto* back = new QPushButton(QCoreApplication::translate("Help", "Назад"), this);
        auto* forward = new QPushButton(QCoreApplication::translate("Help", "Вперёд"), this);
        Browser = new QTextBrowser(this);
        Browser->setObjectName(QStringLiteral("HelpBrowser"));
        Browser->setOpenExternalLinks(true);
        // Both buttons start disabled. The browser's backwardAvailable and forwardAvailable
        // signals enable them once there is history.
        back->setEnabled(false);
        forward->setEnabled(false);

        auto* buttons = new QHBoxLayout;
        buttons->addWidget(contents);
        buttons->addWidget(back);
        buttons->addWidget(forward);
        buttons->addStretch();
        auto* layout = new QVBoxLayout(this);
        layout->addLayout(buttons);
        layout->addWidget(Browser);

        connect(contents, &QPushButton::clicked, this, [this] { ShowTopic(hcNone); });
        connect(back, &QPushButton::clicked, Browser, &QTextBrowser::backward);
        connect(forward, &QPushButton::clicked, Browser, &QTextBrowser::forward);
        connect(Browser, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
        connect(Browser, &QTextBrowser::forwardAvailable, forward, &QPushButton::setEnabled);
        // Keeps Context in step with every navigation, including links and back or forward, using
        // the new source's file name.
        connect(Browser, &QTextBrowser::sourceChanged, this,
                [this](const QUrl& url) { Context = TopicContext(url.fileName()); });
    }

    // Shows the context's file, preferring a translated copy. A missing file gets an inline
    // message with its path HTML-escaped.
    void ShowTopic(int context) {
        const QString path = TopicPath(TopicFile(context));
        if (QFileInfo::exists(path)) {
            Browser->setSource(QUrl::fromLocalFile(path));
        } else {
            Browser->setHtml(
                QCoreApplication::translate("Help", "<p>Не найден файл справки %1.</p>").arg(path.toHtmlEscaped()));
        }
        // Set after setSource, overriding what sourceChanged stored, so a missing file still
        // reports the requested context. An unlisted context reports hcNone, because TopicFile has
        // already mapped it to index.html.
        Context = TopicContext(QLatin1String(TopicFile(context)));
    }

    int Context = hcNone;

private:
    static constexpr int DefaultWidth = 640;
    static constexpr int DefaultHeight = 560;

    QTextBrowser* Browser = nullptr;
};

// A QPointer, so it reads null once the viewer is deleted at quit.
QPointer<THelpWindow> Viewer;

// Over an open modal dialog any other window is blocked, so the viewer becomes modal itself
// while one is up: help asked for from a dialog can then be read and closed.
void ShowViewerWindow() {
    // If the active modal widget is the viewer, its modality stays. If another modal widget is
    // active, it becomes ApplicationModal. With none, it becomes NonModal.
    QWidget* modal = QApplication::activeModalWidget();
    const Qt::WindowModality wanted = modal == Viewer ? Viewer->windowModality()
                                      : modal         ? Qt::ApplicationModal
                                                      : Qt::NonModal;
    // The window is hidden before its modality changes and shown again below, since Qt applies
    // modality when a window is shown.
    if (Viewer->windowModality() != wanted) {
        Viewer->hide();
        Viewer->setWindowModality(wanted);
    }
    Viewer->show();
    Viewer->raise();
    Viewer->activateWindow();
}

void OpenTopic(int context) {
    // Created on the first request, then reused for every later one.
    if (!Viewer) {
        Viewer = new THelpWindow;
        // Widgets must go before the application object does.
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] { delete Viewer; });
    }
    Viewer->ShowTopic(context);
    ShowViewerWindow();
}

// An open menu with no highlighted item, or an item with no context, gives hcNone.
int ContextOfMenu(const QMenu* menu) {
    const QAction* action = menu->activeAction();
    return action ? HelpContext(action) : hcNone;
}

// Walks up from the widget to the first nonzero context and stops at its window, so a dialog does
// not inherit its parent window's context.
int ContextOfWidget(const QWidget* widget) {
    for (; widget; widget = widget->parentWidget()) {
        if (const int context = HelpContext(widget)) return context;
        if (widget->isWindow()) break;
    }
    return hcNone;
}

// F1 reaches the open menu, or else the focused widget, first; the filter sees it there.
class THelpKey : public QObject {
public:
    using QObject::QObject;

protected:
    // Installed on the application, so it sees each key press at every receiver; non-widget
    // receivers are ignored.
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || !watched->isWidgetType()) return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only a bare F1 counts: Shift+F1 and the like pass on.
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier) return false;

        const auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // With a popup menu open, its highlighted item decides and the watched widget is ignored.
        const int context = menu ? ContextOfMenu(menu) : ContextOfWidget(static_cast<QWidget*>(watched));
        // With no context the key goes on to the widget as usual.
        if (context == hcNone) return false;
        // The menu would keep the input and cover the viewer.
        while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
        ShowHelpContext(context);
        return true;
    }
};

}  // namespace

void SetHelpContext(QObject* widgetOrAction, int context) {
    // hcNone stores an invalid QVariant, which removes the dynamic property.
    widgetOrAction->setProperty(ContextProperty, context != hcNone ? QVariant(context) : QVariant());
}

// A missing property is an invalid QVariant, whose toInt() is 0, that is hcNone.
int HelpContext(const QObject* object) { return object->property(ContextProperty).toInt(); }

void InstallHelpKey() {
    // While the filter lives, later calls return early. The filter is a child of qApp.
    static QPointer<THelpKey> filter;
    if (filter) return;
    filter = new THelpKey(qApp);
    qApp->installEventFilter(filter);
}

void ShowHelpContents() { OpenTopic(hcNone); }

void ShowHelpContext(int context) { OpenTopic(context); }

// A non-empty environment variable wins. Otherwise /opt/vistrel/bin gives
// /opt/vistrel/share/vistrel/help after cleanPath.
QString HelpDirectory() {
    const QString overridden = qEnvironmentVariable(HelpDirVariable);
    if (!overridden.isEmpty()) return overridden;
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../share/vistrel/help"));
}

QWidget* HelpViewer() { return Viewer; }

int HelpViewerContext() { return Viewer ? Viewer->Context : hcNone; }

}  // namespace vistrel

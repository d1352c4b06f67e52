/*
 * Shows a full-window page that reads one barcode from the camera or from typing and answers it
 * through a future. The constructor builds a back bar and a stack whose first page is the typing
 * field, then asks the module "scanner" for a camera page and shows it if one comes. Camera frames
 * go through onFrame to decodeFrame on a worker thread, and the result comes back to
 * handleDetection on the interface thread. Typing and camera both end in finishWith, which takes
 * only the first text, stops the camera and accepts. The flags _decoding and _finished are shared
 * by these steps and are touched only on the interface thread.
 */
#include "widgets/barcode_scanner_screen.h"
#include "widgets/app_icons.h"

#include "base/answer.h"
#include "text/l10n.h"
#include "base/program_modules.h"
#include "widgets/camera_module.h"
#include "widgets/dialog_answer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace {

// The camera and the reader, loaded on the first use; none when the module can't be loaded,
// and the page then works by typing alone.
CameraModule *cameraModule()
{
    try {
        // programModule throws ModuleUnavailable when the module can't be loaded; catching it here
        // lets both the page and the worker's decodeFrame go on without a camera or reader.
        return &programModule<CameraModule>("scanner");
    } catch (const ModuleUnavailable &e) {
        qWarning("%s", e.what());
        return nullptr;
    }
}

} // namespace

QFuture<std::optional<QString>> showBarcodeScanner(QWidget *screen)
{
    // The page is a child of `screen`, and its text reaches the future through the lambda given to
    // answerOf.
    auto *page = new BarcodeScannerScreen(screen);
    return dialogs::answerOf<QString>(page,
                                      [page]() -> std::optional<QString> { return page->scannedText(); });
}

BarcodeScannerScreen::BarcodeScannerScreen(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("barcodeScannerScreen"));
    setWindowFlag(Qt::FramelessWindowHint);
    setWindowModality(Qt::WindowModal);
    setWindowTitle(L10n::t(QStringLiteral("scanBarcode")));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *bar = new QWidget(this);
    auto *barLayout = new QHBoxLayout(bar);
    auto *back = new QPushButton(appIcon(QStringLiteral("back")), {}, bar);
    back->setObjectName(QStringLiteral("scannerBack"));
    // In a QDialog an auto-default button can become the default, so Enter in the code field could
    // press back and reject; turning it off keeps Enter for the field.
    back->setAutoDefault(false);
    back->setFlat(true);
    connect(back, &QPushButton::clicked, this, &QDialog::reject);
    auto *title = new QLabel(L10n::t(QStringLiteral("scanBarcode")), bar);
    QFont f = title->font();
    f.setPointSize(f.pointSize() + 4);
    title->setFont(f);
    barLayout->addWidget(back);
    barLayout->addWidget(title, 1);
    layout->addWidget(bar);

    _pages = new QStackedWidget(this);
    layout->addWidget(_pages, 1);

    auto *manualPage = new QWidget(_pages);
    auto *manualLayout = new QVBoxLayout(manualPage);
    auto *note = new QLabel(L10n::t(QStringLiteral("cameraUnavailable")), manualPage);
    note->setObjectName(QStringLiteral("scannerNoCamera"));
    note->setAlignment(Qt::AlignCenter);
    _manual = new QLineEdit(manualPage);
    _manual->setObjectName(QStringLiteral("scannerCodeField"));
    _manual->setPlaceholderText(L10n::t(QStringLiteral("barcode")));
    // Enter on an empty field does nothing, so the page stays open until a code or back.
    connect(_manual, &QLineEdit::returnPressed, this, [this] {
        if (!_manual->text().isEmpty())
            finishWith(_manual->text());
    });
    manualLayout->addStretch();
    _manual->setMinimumWidth(320);
    _manual->setMaximumWidth(480);
    manualLayout->addWidget(note);
    manualLayout->addWidget(_manual, 0, Qt::AlignHCenter);
    manualLayout->addStretch();
    // The typing page is index 0; showManualEntry goes back to it by that index.
    _pages->addWidget(manualPage);

    // Started last, because the fallback needs both _pages and _manual to exist already.
    startCamera();
}

void BarcodeScannerScreen::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The page takes the host window's whole area each time it is shown.
    if (QWidget *host = parentWidget() ? parentWidget()->window() : nullptr)
        setGeometry(host->geometry());
    // Focus goes to the field only when typing is the page on show.
    if (!_camera)
        _manual->setFocus();
}

void BarcodeScannerScreen::startCamera()
{
    CameraModule *module = cameraModule();
    // Access refused or the device failing: fall back to typing.
    _camera = module ? module->startCamera(
                           _pages, [this](const CameraModule::Frame &frame) { onFrame(frame); },
                           [this] { showManualEntry(); })
                     : nullptr;
    if (!_camera) {
        showManualEntry();
        return;
    }
    // Added after the typing page, so index 0 stays the typing page.
    _pages->addWidget(_camera);
    _pages->setCurrentWidget(_camera);
}

void BarcodeScannerScreen::stopCamera()
{
    if (!_camera)
        return;
    // Also called from the camera's own signal: it goes once that has returned; hidden now, it
    // shows nothing meanwhile.
    _camera->hide();
    // Cleared at once, so a second stopCamera does nothing and cameraActive answers false.
    _camera->deleteLater();
    _camera = nullptr;
}

void BarcodeScannerScreen::showManualEntry()
{
    stopCamera();
    _pages->setCurrentIndex(0);
    _manual->setFocus();
}

void BarcodeScannerScreen::onFrame(const std::function<QImage()> &frame)
{
    // One frame at a time is read off the interface thread; frames that come meanwhile are
    // dropped, so a slow reader never builds up a queue.
    if (_decoding || _finished)
        return;
    // Set before the worker starts and cleared only in the continuation, so at most one frame is
    // being read at any time.
    _decoding = true;
    settle(QtConcurrent::run([frame] {
               // A reader failure on one frame must not stop the scanning: it counts as no code.
               try {
                   // frame() is called here, on the worker thread, so getting the image costs the
                   // interface thread nothing.
                   return decodeFrame(frame());
               } catch (...) {
                   return QStringList();
               }
           }),
           this, [this](const QStringList &texts) {
               // Cleared before handling, so when this frame had no code the next frame that comes
               // is read.
               _decoding = false;
               handleDetection(texts);
           });
}

QStringList BarcodeScannerScreen::decodeFrame(const QImage &frame)
{
    if (frame.isNull())
        return {};
    CameraModule *module = cameraModule();
    return module ? module->decode(frame) : QStringList();
}

void BarcodeScannerScreen::handleDetection(const QStringList &texts)
{
    // Only the first text counts: for {"", "123"} nothing is taken and scanning goes on.
    if (texts.isEmpty() || texts.first().isEmpty())
        return;
    finishWith(texts.first());
}

// Reads on the calling thread, with no _decoding guard; finishWith still keeps only the first
// code.
void BarcodeScannerScreen::handleFrame(const QImage &frame)
{
    handleDetection(decodeFrame(frame));
}

void BarcodeScannerScreen::finishWith(const QString &text)
{
    // Whichever comes first, typing or the camera, wins; later calls return here, and onFrame
    // drops every frame from then on.
    if (_finished)
        return;
    _finished = true;
    _text = text;
    // The camera is stopped before the dialog closes, so it takes no more frames.
    stopCamera();
    accept();
}

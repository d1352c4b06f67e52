/*
 * Shows a frameless modal dialog over its parent's window that reads a barcode from the default
 * camera or from a typed field, and closes with the first code it gets. showBarcodeScanner opens
 * it and returns a future whose answer is read from scannedText. The constructor builds the title
 * bar and the typing page, then startCamera adds a live video page whose frames go to
 * onVideoFrame; with no camera, or on a camera error, showManualEntry switches back to typing.
 * Each frame is decoded on a worker thread by decodeFrame, and handleDetection hands the first
 * non-empty text to finishWith, which accepts the dialog only once.
 */
#include "barcode_scanner_screen.h"
#include "widgets/app_icons.h"

#include "l10n.h"
#include "widgets/dialog_answer.h"
#include "widgets/settle.h"

#include <QCamera>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPushButton>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>
#include <QtConcurrent>

#include <ZXing/ReadBarcode.h>

QFuture<std::optional<QString>> showBarcodeScanner(QWidget *screen)
{
    auto *page = new BarcodeScannerScreen(screen);
    // The lambda holds the page pointer so the answer is read from scannedText.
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

    // The typing page is added first, so it is index 0; showManualEntry depends on this, and the
    // video page added later becomes index 1.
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
    // Enter on an empty field does nothing, so finishWith only ever receives text the user typed.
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
    _pages->addWidget(manualPage);

    startCamera();
}

BarcodeScannerScreen::~BarcodeScannerScreen()
{
    // The camera pointer is null when no device was found or after an error dropped it to typing.
    if (_camera)
        _camera->stop();
}

void BarcodeScannerScreen::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The dialog takes the whole top-level window's geometry instead of keeping a size of its own.
    if (QWidget *host = parentWidget() ? parentWidget()->window() : nullptr)
        setGeometry(host->geometry());
    // Focus goes to the field only when no camera is running, for keyboard-wedge or typed entry.
    if (!_camera)
        _manual->setFocus();
}

void BarcodeScannerScreen::startCamera()
{
    const QCameraDevice device = QMediaDevices::defaultVideoInput();
    if (device.isNull()) {
        showManualEntry();
        return;
    }
    _camera = new QCamera(device, this);
    _session = new QMediaCaptureSession(this);
    _video = new QVideoWidget(_pages);
    _video->setAspectRatioMode(Qt::KeepAspectRatioByExpanding);
    _pages->addWidget(_video);
    // The video page is shown at once; the typing page stays reachable through showManualEntry.
    _pages->setCurrentWidget(_video);
    _session->setCamera(_camera);
    _session->setVideoOutput(_video);
    connect(_video->videoSink(), &QVideoSink::videoFrameChanged, this, &BarcodeScannerScreen::onVideoFrame);
    // Access refused or the device failing: fall back to typing.
    connect(_camera, &QCamera::errorOccurred, this, [this](QCamera::Error error) {
        if (error != QCamera::NoError)
            showManualEntry();
    });
    _camera->start();
}

void BarcodeScannerScreen::showManualEntry()
{
    if (_camera) {
        _camera->stop();
        // deleteLater rather than delete, because this can run from inside the camera's own
        // errorOccurred signal.
        _camera->deleteLater();
        _camera = nullptr;
    }
    _pages->setCurrentIndex(0);
    _manual->setFocus();
}

void BarcodeScannerScreen::onVideoFrame(const QVideoFrame &frame)
{
    // One frame at a time is read off the interface thread; frames that come meanwhile are
    // dropped, so a slow reader never builds up a queue.
    if (_decoding || _finished || !frame.isValid())
        return;
    _decoding = true;
    const QFuture<QStringList> decoded = QtConcurrent::run([frame] {
        // A reader failure on one frame must not stop the scanning: it counts as no code.
        try {
            return decodeFrame(frame.toImage());
        } catch (...) {
            return QStringList();
        }
    });
    // _decoding is cleared before handling, so the next arriving frame may start a new read even
    // if this one found nothing.
    settle(decoded, this, [this](const QStringList &texts) {
        _decoding = false;
        handleDetection(texts);
    });
}

QStringList BarcodeScannerScreen::decodeFrame(const QImage &frame)
{
    if (frame.isNull())
        return {};
    // Grayscale8 has one byte per pixel, matching ZXing's Lum format; the row stride is passed
    // because rows can be padded past the width.
    const QImage gray = frame.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                int(gray.bytesPerLine()));
    QStringList texts;
    // One frame can hold several codes; only valid results are kept, in the reader's order.
    for (const ZXing::Result &r : ZXing::ReadBarcodes(view))
        if (r.isValid())
            texts << QString::fromStdString(r.text());
    return texts;
}

void BarcodeScannerScreen::handleDetection(const QStringList &texts)
{
    // Only the first text counts: a frame yielding ["A", "B"] finishes with "A", and [""] is
    // ignored.
    if (texts.isEmpty() || texts.first().isEmpty())
        return;
    finishWith(texts.first());
}

void BarcodeScannerScreen::handleFrame(const QImage &frame)
{
    // Decodes on the calling thread, without the _decoding guard that onVideoFrame uses.
    handleDetection(decodeFrame(frame));
}

void BarcodeScannerScreen::finishWith(const QString &text)
{
    if (_finished)
        return;
    // Set before accept so that frames already being decoded, or a second Enter, return early
    // instead of finishing twice.
    _finished = true;
    _text = text;
    if (_camera)
        _camera->stop();
    accept();
}

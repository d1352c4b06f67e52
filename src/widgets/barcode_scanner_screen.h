#pragma once

#include <QDialog>
#include <QFuture>
#include <QImage>
#include <QStringList>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QStackedWidget;

// Opens the scanner over the whole window of `screen`; answers the first code read (untrimmed:
// the caller trims and looks it up), or none when the cashier goes back.
QFuture<std::optional<QString>> showBarcodeScanner(QWidget *screen);

// A full-window camera page that closes with the first code it reads. Without a camera, or
// when the camera can't be used, it says so in one line and offers a field where a
// keyboard-style scanner or the cashier types the code; Enter closes the page with it. The
// camera and the reader come from the module "scanner", loaded when the page first opens;
// without it the page is the typing field alone.
class BarcodeScannerScreen : public QDialog
{
    Q_OBJECT
public:
    explicit BarcodeScannerScreen(QWidget *parent);

    // The raw texts of the codes found in one frame, in the reader's order; none without the
    // reader's module.
    static QStringList decodeFrame(const QImage &frame);

    // One detection: only its first code counts, and only when its text is not empty.
    void handleDetection(const QStringList &texts);
    // Reads one camera frame and handles what was found in it.
    void handleFrame(const QImage &frame);

    // The text the page closed with.
    QString scannedText() const { return _text; }
    bool cameraActive() const { return _camera != nullptr; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void startCamera();
    void stopCamera();
    void showManualEntry();
    void onFrame(const std::function<QImage()> &frame);
    void finishWith(const QString &text);

    QStackedWidget *_pages;
    QLineEdit *_manual;
    // The camera's picture, which holds the camera; none while the page offers typing.
    QWidget *_camera = nullptr;
    bool _decoding = false;
    bool _finished = false;
    QString _text;
};

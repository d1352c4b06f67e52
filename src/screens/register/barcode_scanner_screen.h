#pragma once

#include <QDialog>
#include <QFuture>
#include <QImage>
#include <QStringList>
#include <optional>

class QCamera;
class QLabel;
class QLineEdit;
class QMediaCaptureSession;
class QStackedWidget;
class QVideoFrame;
class QVideoWidget;

// Opens the scanner over the whole window of `screen`; answers the first code read (untrimmed:
// the caller trims and looks it up), or none when the cashier goes back.
QFuture<std::optional<QString>> showBarcodeScanner(QWidget *screen);

// A full-window camera page that closes with the first code it reads. Without a camera, or
// when the camera can't be used, it says so in one line and offers a field where a
// keyboard-style scanner or the cashier types the code; Enter closes the page with it.
class BarcodeScannerScreen : public QDialog
{
    Q_OBJECT
public:
    explicit BarcodeScannerScreen(QWidget *parent);
    ~BarcodeScannerScreen() override;

    // The raw texts of the codes found in one frame, in the reader's order.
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
    void showManualEntry();
    void onVideoFrame(const QVideoFrame &frame);
    void finishWith(const QString &text);

    QStackedWidget *_pages;
    QVideoWidget *_video = nullptr;
    QLineEdit *_manual;
    QCamera *_camera = nullptr;
    QMediaCaptureSession *_session = nullptr;
    bool _decoding = false;
    bool _finished = false;
    QString _text;
};

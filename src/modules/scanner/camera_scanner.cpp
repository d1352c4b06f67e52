// The module "scanner": the default camera's live picture through Qt Multimedia, and the
// barcode reader of ZXing.

#include "widgets/camera_module.h"

#include <QCamera>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QObject>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>
#include <QVideoWidget>

#include <ZXing/ReadBarcode.h>

namespace {

// The camera with its picture; the camera stops when the view goes.
class CameraView : public QWidget
{
public:
    // Owns the camera and the session as members and the video widget as a child. The session
    // routes the camera's picture into the widget, whose sink also hands each frame to `frame`.
    CameraView(const QCameraDevice &device, QWidget *parent,
               std::function<void(const CameraModule::Frame &)> frame, std::function<void()> failed)
        : QWidget(parent), _camera(device, this), _video(new QVideoWidget(this))
    {
        auto *layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(_video);
        // Fills the whole view, cropping the picture rather than leaving bars.
        _video->setAspectRatioMode(Qt::KeepAspectRatioByExpanding);
        _session.setCamera(&_camera);
        _session.setVideoOutput(_video);
        QObject::connect(_video->videoSink(), &QVideoSink::videoFrameChanged, this,
                         [frame = std::move(frame)](const QVideoFrame &f) {
                             // Each frame is passed as a callable that converts to QImage only
                             // when called, so a receiver that skips frames pays no conversion.
                             if (f.isValid())
                                 frame([f] { return f.toImage(); });
                         });
        QObject::connect(&_camera, &QCamera::errorOccurred, this,
                         [failed = std::move(failed)](QCamera::Error error) {
                             // Only real errors report a failure.
                             if (error != QCamera::NoError)
                                 failed();
                         });
        // Started last, once both handlers are connected.
        _camera.start();
    }
    // Stops capture before the members are destroyed.
    ~CameraView() override { _camera.stop(); }

private:
    QCamera _camera;
    QMediaCaptureSession _session;
    QVideoWidget *_video;
};

} // namespace

class CameraScanner : public QObject, public CameraModule
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID CameraModule_iid)
    Q_INTERFACES(CameraModule)

public:
    // Grays the picture and returns the text of each valid barcode ZXing finds, in the order
    // found. It is empty for a null picture or when nothing is found.
    QStringList decode(const QImage &picture) const override
    {
        if (picture.isNull())
            return {};
        const QImage gray = picture.convertToFormat(QImage::Format_Grayscale8);
        // bytesPerLine is the row stride, because QImage rows can be padded beyond the width.
        const ZXing::ImageView view(gray.constBits(), gray.width(), gray.height(), ZXing::ImageFormat::Lum,
                                    int(gray.bytesPerLine()));
        QStringList texts;
        for (const ZXing::Result &r : ZXing::ReadBarcodes(view))
            if (r.isValid())
                texts << QString::fromStdString(r.text());
        return texts;
    }

    QWidget *startCamera(QWidget *parent, std::function<void(const Frame &)> frame,
                         std::function<void()> failed) override
    {
        // Only the system's default camera is used; with none, the caller gets null instead of a
        // view.
        const QCameraDevice device = QMediaDevices::defaultVideoInput();
        if (device.isNull())
            return nullptr;
        // The view is a child of `parent`, and deleting it stops the camera.
        return new CameraView(device, parent, std::move(frame), std::move(failed));
    }
};

#include "camera_scanner.moc"

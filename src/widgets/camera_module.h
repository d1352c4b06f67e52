#pragma once

#include <QImage>
#include <QStringList>
#include <QtPlugin>
#include <functional>

class QWidget;

// What the module "scanner" gives the barcode scanner page: the camera's live picture (Qt
// Multimedia) and the barcode reader (ZXing), which no other screen needs.
class CameraModule
{
public:
    virtual ~CameraModule() = default;

    // The raw texts of the codes found in `picture`, in the reader's order. Safe on any thread.
    virtual QStringList decode(const QImage &picture) const = 0;

    // A picture of one camera frame, cheap to keep and to copy, costly to call: call it off the
    // interface thread.
    using Frame = std::function<QImage()>;

    // The system's default camera, started, with its live picture in a new widget under
    // `parent`; null when the system has no camera. `frame` is called on the interface thread
    // with each frame as it comes; `failed` when the camera turns out to be unusable (access
    // refused, the device failing). Deleting the widget stops the camera.
    virtual QWidget *startCamera(QWidget *parent, std::function<void(const Frame &)> frame,
                                 std::function<void()> failed) = 0;
};

#define CameraModule_iid "org.tillora.CameraModule/1"
Q_DECLARE_INTERFACE(CameraModule, CameraModule_iid)

// The area of the capture dialog that shows the camera live: the newest frame, scaled to fit
// with its proportions kept and centred on black.
#pragma once

#include <QImage>
#include <QWidget>

namespace klvr {

class CapturePreview : public QWidget {
    Q_OBJECT
public:
    explicit CapturePreview(QWidget* parent = nullptr);

    void showPicture(const QImage& picture);
    // Shows nothing until the next picture.
    void clear();

    const QImage& picture() const { return m_picture; }
    // Where the picture is drawn, in widget coordinates; empty without a picture.
    QRect pictureRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_picture;
};

} // namespace klvr

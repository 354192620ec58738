// Finding faces without holding up the user interface: the finder is made (its model loaded)
// on the service's own thread when the first picture is asked about, and every answer comes
// back as a signal on the thread that owns the service. Qt Core only.
#pragma once

#include "face/FaceModel.h"

#include <QImage>
#include <QObject>

#include <functional>
#include <memory>
#include <vector>

class QThread;

namespace klvr::face {

class FaceService : public QObject {
    Q_OBJECT

public:
    // Makes the finder; called on the service's thread, once, and again only after a failure.
    using FinderMaker = std::function<FinderLoad()>;

    explicit FaceService(FinderMaker maker, QObject* parent = nullptr);
    // Waits for the model being loaded or the picture being searched, if any; what is still
    // asked is dropped, and no answer is delivered.
    ~FaceService() override;

    // Asks for the faces of `picture` (shared, not copied, while it is unchanged) and returns
    // the request's number; the answer is found() or failed() with that number. Requests are
    // answered in turn.
    int request(const QImage& picture);

signals:
    // The faces of request `number`, largest first; none when the picture shows no face.
    void found(int number, const std::vector<klvr::face::Face>& faces);
    // No finder could be made for request `number`; `message` tells the user what to install.
    void failed(int number, klvr::face::FinderError error, const QString& message);

private:
    class Worker;

    FinderMaker m_maker;
    std::unique_ptr<QThread> m_thread;
    std::unique_ptr<Worker> m_worker;
    int m_lastNumber = 0;
};

} // namespace klvr::face

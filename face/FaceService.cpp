#include "face/FaceService.h"

#include <QMetaObject>
#include <QThread>

#include <atomic>
#include <exception>

namespace klvr::face {

// Lives on the service's thread: makes the finder when first needed and searches pictures.
class FaceService::Worker : public QObject {
    Q_OBJECT

public:
    explicit Worker(FinderMaker maker) : m_maker(std::move(maker)) {}

    void search(int number, const QImage& picture)
    {
        if (closing)
            return;
        if (!m_finder) {
            FinderLoad load = m_maker();
            if (!load.finder) {
                const FinderError error = load.error == FinderError::None ? FinderError::ModelUnreadable : load.error;
                emit failed(number, error, finderErrorMessage(error, load.modelPath));
                return;
            }
            m_finder = std::move(load.finder);
        }
        std::vector<Face> faces;
        try {
            faces = m_finder->find(picture);
        } catch (const std::exception& e) {
            // Out of memory on a huge picture, say: the job goes on as one without a face.
            qWarning("Faces could not be searched for: %s", e.what());
        }
        emit found(number, faces);
    }

    // Set by the service as it closes: what is still queued is dropped.
    std::atomic<bool> closing{false};

signals:
    void found(int number, const std::vector<klvr::face::Face>& faces);
    void failed(int number, klvr::face::FinderError error, const QString& message);

private:
    FinderMaker m_maker;
    std::unique_ptr<FaceFinder> m_finder;
};

FaceService::FaceService(FinderMaker maker, QObject* parent) : QObject(parent), m_maker(std::move(maker))
{
    qRegisterMetaType<std::vector<klvr::face::Face>>();
    qRegisterMetaType<klvr::face::FinderError>();
}

FaceService::~FaceService()
{
    if (m_thread) {
        m_worker->closing = true;
        m_thread->quit();
        m_thread->wait();
    }
}

int FaceService::request(const QImage& picture)
{
    if (!m_thread) {
        // The thread starts with the first request, so a program that never asks for faces
        // starts no thread and loads no model.
        m_thread = std::make_unique<QThread>();
        m_thread->setObjectName(QStringLiteral("klvr faces"));
        m_worker = std::make_unique<Worker>(std::move(m_maker));
        m_worker->moveToThread(m_thread.get());
        connect(m_worker.get(), &Worker::found, this, &FaceService::found);
        connect(m_worker.get(), &Worker::failed, this, &FaceService::failed);
        m_thread->start();
    }
    const int number = ++m_lastNumber;
    QMetaObject::invokeMethod(m_worker.get(), [worker = m_worker.get(), number, picture] { worker->search(number, picture); },
                              Qt::QueuedConnection);
    return number;
}

} // namespace klvr::face

#include "FaceService.moc"

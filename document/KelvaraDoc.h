// One editing job: the original picture, the edited picture, the warp source, the
// deformation mesh, the job name and the one-slot undo store. Every change of the pictures
// and the mesh is one of the job's operations: each returns the rectangle it changed (picture
// pixels, empty when nothing changed) and announces it through contentsChanged, which the
// views repaint; the Preview bar is told the same rectangle.
#pragma once

#include "common/CommandTable.h"
#include "document/DrawingOps.h"
#include "document/History.h"
#include "document/OffsetMesh.h"
#include "document/PictureOps.h"
#include "document/UndoStore.h"
#include "face/FaceState.h"

#include <QImage>
#include <QObject>
#include <QRect>
#include <QString>

#include <memory>
#include <optional>

namespace klvr {
class Archive;
class FaceMeshEdit;
class FrameState;
class Prompt;
struct WorkspaceContent;
} // namespace klvr

class CKelvaraDoc : public QObject, public klvr::CommandTarget {
    Q_OBJECT
public:
    CKelvaraDoc(klvr::FrameState& frame, klvr::Prompt& prompt, QObject* parent = nullptr);
    ~CKelvaraDoc() override;

    // The single entry for every path: a folder is an image set, ".klvr" a workspace,
    // anything else a picture file. False (after telling the user) when nothing was opened.
    bool OnOpenDocument(const QString& path);
    // A job from a grabbed frame (40-byte header and bottom-up 24-bit rows); `title` names it.
    bool OnNewDocument(const QByteArray& frame, const QString& title);
    bool LoadPictureFile(const QString& path);
    void CreateUndoStore();

    // The state Undo returns to, taken before an edit (and so at the start of every stroke);
    // re-bases the warp source when the frame's flag is set: the edited picture goes into it
    // and the mesh's displacements start again from zero, its protection stays.
    QRect TakeUndoSnapshot();
    QRect SwapWithUndoStore();
    // The toggle: back to the state before the last step relative to where the user stands,
    // and pressed again forward to it. Without history moves it is exactly the one-slot swap.
    QRect OnUndoRedo();
    // The original back in the edited picture and the warp source, and a mesh without any
    // displacement or protection: the next stroke starts from the original.
    QRect OnReset();

    // The history: every step since the job was opened or created.
    const klvr::History& history() const { return m_history; }
    klvr::History& history() { return m_history; }
    // Shows the job as it was after `position` steps of the history (0: the first state kept).
    QRect historyMoveTo(int position);
    // Finishes the step of the last edit (compressing what it changed); the canvas calls it
    // once a stroke has ended and the event that ended it is done. The next step finishes
    // the one before in any case.
    void closeHistoryStep();
    QRect OnStepBackward();
    QRect OnStepForward();
    // The memory the history may hold; the oldest steps beyond it are dropped.
    void setHistoryBudget(std::size_t bytes);

    // The editing operations, in picture pixels. A warp step of any kind (Protect and Delete
    // protected area change the mesh's protection, the others the edited picture) from the
    // brush square of `size` at `from` to the one at `to`.
    QRect warp(QPoint from, QPoint to, int size, DistortType kind);
    // Steps draw bilinearly, for speed; the end of a stroke redraws every pixel its steps
    // reached with the detail-keeping filter.
    QRect finishWarpStroke();
    // Brush dabs from a toward b in `color` (see draw::paintStroke).
    QRect paintStroke(QPoint a, QPoint b, int size, QRgb color);
    // A finished shape between p and q.
    QRect drawShape(klvr::draw::Shape shape, QPoint p, QPoint q, int size, QRgb color);
    // Eraser blocks from a toward b: the original restored into the edited picture, or into
    // the warp source (so that a later warp does not bring erased content back).
    enum class EraseTarget { Edited, WarpSource };
    QRect eraseStroke(EraseTarget target, QPoint a, QPoint b, int size);
    // Text with its top-left at `at`.
    QRect drawText(QPoint at, const QString& text, const QFont& font);
    // The edited picture's pixel at `p`, or nothing outside the picture.
    std::optional<QRgb> pixelAt(QPoint p) const;
    // The pixel operations the editing operations use; replaceable so that a test can stand
    // in for the warp library or a drawing operation.
    klvr::PictureOps& pictureOps() { return m_ops; }

    // The face's sliders (KelvaraDocFace.cpp). The faces found in the original picture, largest
    // first; the first becomes the face the sliders act on unless the job already has one.
    void setFaces(std::vector<klvr::face::Face> faces);
    const std::vector<klvr::face::Face>& faces() const { return m_faces; }
    // The face the sliders act on, their values, whether points were moved.
    const klvr::face::FaceState& faceState() const { return m_faceState; }
    // A face edit is like a stroke: it begins with the state Undo returns to, each change warps
    // the face from where the edit began to the new face and values (live, drawn quickly), and
    // the end redraws what changed with the detail-keeping filter and marks the job modified.
    QRect beginFaceEdit();
    QRect changeFace(const klvr::face::Face& face, const klvr::face::FaceSliders& sliders);
    QRect finishFaceEdit();
    bool isFaceEditRunning() const { return m_faceEdit != nullptr; }
    // One whole edit: new slider values for the current face.
    QRect applyFaceSliders(const klvr::face::FaceSliders& sliders);
    // The place in faces() of the face the sliders act on; -1 when it is none of them.
    int pickedFace() const;
    // The sliders act on faces()[index] from now on, starting at zero; what the sliders did to
    // the face picked before stays in the picture. False when there is nothing to change.
    bool pickFace(int index);
    // Where the landmarks of the face the sliders act on show in the edited picture (through
    // the mesh); empty without a face.
    std::vector<QPointF> shownFacePoints() const;
    // Landmark `index` of the face corrected, during a face edit: the content shown at `shown`
    // (edited picture, as it was when the edit began) is the feature's place. The sliders'
    // warp follows the corrected face; with the sliders at zero the picture does not change.
    QRect moveFacePoint(int index, QPointF shown);

    // "Save selected workspace": asks for a file and writes the job into it.
    void OnSaveWorkspace();
    // Writes the job as a workspace file, replacing `path` only once the whole file is written;
    // false (after telling the user) when it could not. Path, title and modified flag stay.
    bool SaveWorkspaceAs(const QString& path);
    // "Save image as": asks for a folder and sizes, creates the folder and writes the set.
    void OnSaveImageAs();
    // "Save image": rewrites the set folder the job belongs to at working size, else as above.
    void OnSaveImage();
    // The original and the edited picture side by side with the frame's watermark texts.
    QImage BuildCombinedPicture() const;
    // The close question: true when the job may close (it is unmodified, or the user
    // chose to discard it).
    bool SaveModified();

    // Writes or reads the job as a workspace, as the archive says. Reading checks the whole
    // file before it changes anything; false (with a reason) when it is not a sound workspace.
    bool Serialize(klvr::Archive& ar, QString* reason = nullptr);

    bool onCommand(int id) override;
    bool onUpdateCommand(int id, klvr::CommandState& state) override;

    bool isLoaded() const { return m_pEdited != nullptr; }
    const QImage* original() const { return m_pOriginal.get(); }
    const QImage* edited() const { return m_pEdited.get(); }
    const QImage* warpSource() const { return m_pWarpSource.get(); }
    const klvr::OffsetMesh* mesh() const { return m_pMesh.get(); }
    const QString& name() const { return m_strName; }
    // The mirror axis of mirrored strokes, as twice its x in pixels (so that it lies on a
    // pixel edge or a pixel's middle): the picture's middle for a new job, kept while the
    // job is open.
    int mirrorAxisTwice() const { return m_nMirrorAxisTwice; }
    void setMirrorAxisTwice(int twice);
    const QString& undoStoreName() const { return m_strUndoStoreName; }
    const klvr::UndoStore* undoStore() const { return m_hUndoStore.get(); }
    klvr::FrameState& frame() const { return m_frame; }
    klvr::Prompt& prompt() const { return m_prompt; }

    // The path the job was opened from (empty for a grabbed frame) and the window title.
    const QString& pathName() const { return m_strPathName; }
    QString title() const { return m_strTitle; }

    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool modified = true);

    // Announces the whole picture as changed: every view redraws.
    void UpdateAllViews();

signals:
    // The pictures or the mesh changed within `rect` (picture pixels, never empty).
    void contentsChanged(const QRect& rect);
    void modifiedChanged(bool modified);
    // The mirror axis moved (no pixel changed).
    void mirrorAxisChanged();
    void titleChanged(const QString& title);
    // Steps were added, dropped or walked, or the history's memory changed.
    void historyChanged();
    // The face, its values or the list of faces changed (an edit, Undo, Reset, opening).
    void faceChanged();

protected:
    // Installs a new picture as original, edited picture and warp source, with a new mesh.
    void setPictures(const QImage& picture);
    void setPictures(const QImage& original, const QImage& edited);
    // Copies the edited pixels and the offsets into the store: the state Undo returns to.
    // Mesh rows that are zero in both places are not touched, so a fresh job's all-zero mesh
    // commits no store pages.
    void writeStateToStore();
    void setPathName(const QString& path);

    virtual bool OpenImageSet(const QString& folder);
    virtual bool LoadWorkspace(const QString& path);

    std::unique_ptr<QImage> m_pOriginal;
    std::unique_ptr<QImage> m_pEdited;
    std::unique_ptr<QImage> m_pWarpSource;
    std::unique_ptr<klvr::OffsetMesh> m_pMesh;
    QString m_strName;
    std::unique_ptr<klvr::UndoStore> m_hUndoStore;
    QString m_strUndoStoreName;

private:
    QRect m_strokeArea; // picture pixels the warp steps of the running stroke redrew
    klvr::History m_history;
    // The history's absolute position (dropped steps counted) whose edited picture and mesh
    // the undo store holds, or -1 when none does (a workspace's stored state). After a history
    // move the store is brought there only when it is needed (m_bStoreBehind).
    long long m_nStoreStep = -1;
    bool m_bStoreBehind = false;

    klvr::History::Planes historyPlanes();
    long long historyAt() const { return m_history.dropped() + m_history.position(); }
    // Opens the history's step for an edit of the current tool (or `kind`).
    void beginHistoryStep(int kind);
    // Tells the history that `pixels` of the edited picture (or the warp source) and the mesh
    // vertices around `meshPixels` are about to change.
    void touchPicture(klvr::History::Plane plane, const QRect& pixels);
    void touchMesh(const QRect& meshPixels);
    // Before a whole-picture change: the tiles of a picture that differ from `from`, and the
    // mesh's tiles that are not all zero.
    void touchWhereDiffers(klvr::History::Plane plane, const QImage& from);
    void touchNonZeroMesh();
    // The re-base of a snapshot, recorded as part of the state it starts from.
    void rebase();
    // Makes the store hold what the toggle returns to, after history moves.
    void bringStoreUpToDate();
    void historyReset(long long storeStep);

    // Clips `rect` to the picture and, unless empty, announces it to the views and the
    // Preview bar. Returns the clipped rectangle.
    QRect announce(const QRect& rect);
    QRect wholePicture() const;
    void afterNewPicture();
    // Writes the set into `folder` (sizes empty: working size); tells the user about every
    // file that failed. True when all three files were written.
    bool writeImageSet(const QString& folder, QSize size, QSize combinedSize);
    bool storeWorkspace(klvr::Archive& ar);
    void applyWorkspace(klvr::WorkspaceContent& content);
    // The edited picture's bytes in the store: three a pixel, rows unpadded.
    std::size_t pixelBytes() const;

    klvr::FrameState& m_frame;
    klvr::Prompt& m_prompt;
    QString m_strPathName;
    QString m_strTitle;
    bool m_bModified = false;
    int m_nMirrorAxisTwice = 0;
    klvr::CommandTable m_commands;
    klvr::PictureOps m_ops;

    std::vector<klvr::face::Face> m_faces;
    klvr::face::FaceState m_faceState;
    klvr::face::FaceState m_faceUndoState; // the face's part of the state Undo returns to
    klvr::face::FaceState m_faceEditStart; // where the running face edit began
    std::unique_ptr<klvr::FaceMeshEdit> m_faceEdit;
    bool m_bFaceRecordRead = false; // the job's workspace had a face record: it keeps one
    void clearFaces();
    void keepFoundFace();
};

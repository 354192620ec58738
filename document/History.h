// The history of one job: every step since the job was opened or created, each kept as the
// difference its changes made to the edited picture, the warp source and the mesh, in small
// compressed tiles, and the face's state before and after it where the step changed that. The same difference leads back and forward, so any earlier state returns
// byte for byte. Before a document operation changes part of a picture or the mesh it tells
// the history (touch), which keeps the part's earlier bytes until the step is closed; only
// tiles that really changed are kept. Beyond a memory budget the oldest steps are dropped.
#pragma once

#include "document/HistoryCodec.h"
#include "face/FaceState.h"

#include <QDateTime>
#include <QRect>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

class QImage;

namespace klvr {

class OffsetMesh;

class History {
public:
    // The job's state the history follows. Mesh rects count vertices, picture rects pixels.
    struct Planes {
        QImage* edited = nullptr;
        QImage* warpSource = nullptr;
        OffsetMesh* mesh = nullptr;
        face::FaceState* face = nullptr; // kept whole: small, and not in tiles
    };
    enum Plane { Edited = 1, WarpSource = 2, Mesh = 4, Face = 8, All = 15 };
    // What a step was: the tool (or a command id for Reset and Undo/Redo), the brush size
    // and the time it began.
    struct Label {
        int kind = 0;
        int brushSize = 0;
        QDateTime time;
    };

    static constexpr std::size_t kDefaultBudget = std::size_t(1) << 30;
    static constexpr int kTile = 64; // tile side, in pixels or vertices

    explicit History(std::size_t budget = kDefaultBudget);
    ~History();
    History(const History&) = delete;
    History& operator=(const History&) = delete;

    // Forgets every step; the current state becomes the first.
    void clear();
    std::size_t budget() const { return m_budget; }
    // The compression of new steps (the history uses history::kCodec; the other is for
    // measuring). Set it only while the history is empty.
    void setCodec(history::Codec codec) { m_codec = codec; }
    // A new budget drops the oldest steps at once if they no longer fit.
    void setBudget(std::size_t bytes);

    // Opens a step at the current position: the steps after it are dropped.
    void begin(const Planes& planes, const Label& label);
    bool isOpen() const { return m_open != nullptr; }
    // The part `rect` of `plane` is about to change: keeps its present bytes (once per step).
    // Opens a step without a label when none is open.
    void touch(const Planes& planes, Plane plane, const QRect& rect);
    // Finishes the open step: keeps the tiles that changed, compressed. A step that changed
    // nothing is not kept. Then drops the oldest steps while over the budget.
    void close(const Planes& planes);

    // Changes made between these two calls (with touch as usual) become part of the step that
    // led to the current state: the state the user stands on changes, not the list. Used for a
    // re-base, which changes no pixel that shows.
    void beginAmend(const Planes& planes);
    void endAmend(const Planes& planes);

    // Steps kept, and how many of them lead to the current state (0: the first state kept).
    int count() const { return int(m_steps.size()); }
    int position() const { return m_position; }
    // How many steps were dropped at the old end: absolute position = dropped() + position().
    long long dropped() const { return m_dropped; }
    const Label& label(int step) const;
    std::size_t stepBytes(int step) const;
    // Everything the history holds, the open step's kept bytes included.
    std::size_t memoryBytes() const;

    // Takes the job to the state after `position` steps (0 .. count()), changing only the
    // planes in `planes` (a mask of Plane). Returns the changed area in pixels. An open step
    // is closed first.
    QRect moveTo(const Planes& planes, int position, int planeMask = All);

private:
    struct Tile;
    struct Step;
    struct Open;

    void open(const Planes& planes);
    void dropOldest();
    void dropAhead();
    void enforceBudget();
    std::vector<Tile> finish(const Planes& planes, Open& open);
    QRect apply(const Planes& planes, const Step& step, bool forward, int planeMask);

    std::deque<std::unique_ptr<Step>> m_steps;
    std::unique_ptr<Open> m_open;
    int m_position = 0;
    long long m_dropped = 0;
    std::size_t m_budget;
    std::size_t m_stepBytes = 0; // kept by the closed steps
    history::Codec m_codec = history::kCodec;
};

} // namespace klvr

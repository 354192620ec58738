// A job opened the way the program opens one: a workspace, an image-set folder or a picture
// file, through the document, with the shared state the settings store gives (a workspace
// brings its own texts). What the document would tell the user becomes the reason.
#pragma once

#include "common/FrameState.h"
#include "common/Prompt.h"

#include <QString>

#include <memory>

class CKelvaraDoc;

namespace klvr::tool {

class ToolJob {
public:
    ToolJob();
    ~ToolJob();

    // Opens `path`; when nothing could be opened, reports a one-line reason naming the
    // file and returns false.
    bool open(const QString& path);

    const CKelvaraDoc& document() const { return *m_doc; }
    CKelvaraDoc& document() { return *m_doc; }
    const FrameState& frame() const { return m_frame; }

private:
    // The shared editing state without windows: the slider and the preview are not there.
    class Frame : public FrameValues {
    public:
        int brushSize() const override { return m_brushSize; }
        int brushSizeMax() const override { return m_brushMax; }
        void SetBrushSizeMax(int maximum) override { m_brushMax = maximum; }
        void setBrushSize(int size) override { m_brushSize = size; }
        void UpdatePreview(const QImage*, bool) override {}
        void UpdateColorSwatch() override {}

    private:
        int m_brushSize = 1;
        int m_brushMax = 1;
    };

    // Keeps the last message instead of showing it; no question is ever asked.
    class Messages : public Prompt {
    public:
        Answer message(Icon, const QString& text, Buttons) override
        {
            last = text;
            return Answer::Ok;
        }
        QString openFileName(const QString&, const QString&) override { return {}; }
        QString existingFolder(const QString&) override { return {}; }
        QString saveFileName(const QString&, const QString&, const QString&) override { return {}; }
        std::optional<ImageSetChoice> imageSetDialog(const ImageSetOffer&) override { return std::nullopt; }
        bool confirmClose(const QString&) override { return true; }

        QString last;
    };

    Frame m_frame;
    Messages m_messages;
    std::unique_ptr<CKelvaraDoc> m_doc;
};

} // namespace klvr::tool

// Shared fixture of the canvas and view tests: a job made from a picture, shown in a real
// view on the offscreen platform, with a scripted prompt.
#pragma once

#include "common/FrameState.h"
#include "support/DocAccess.h"
#include "support/BasicFrameState.h"
#include "canvas/PictDialog.h"
#include "document/DibFrame.h"
#include "document/KelvaraDoc.h"
#include "support/ScriptedPrompt.h"
#include "view/KelvaraView.h"

#include <QTest>

#include <cstring>
#include <memory>
#include <vector>

namespace klvr::test {

// A picture whose every pixel is different: red = x, green = y, blue = x + y (mod 256).
inline QImage gradient(int width, int height)
{
    QImage picture(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.setPixel(x, y, qRgb(x & 255, y & 255, (x + y) & 255));
    return picture;
}

struct Job {
    explicit Job(const QImage& picture, QSize viewSize = {908, 430})
    {
        frame.m_nMaxImageSize = std::max({820, picture.width(), picture.height()});
        doc = std::make_unique<CKelvaraDoc>(frame, prompt);
        if (!doc->OnNewDocument(klvr::dibFromImage(picture), QStringLiteral("test")))
            qFatal("test picture not accepted");
        view = std::make_unique<CKelvaraView>(*doc, frame, prompt);
        view->resize(viewSize);
        view->show();
        if (!QTest::qWaitForWindowExposed(view.get()))
            qFatal("view not exposed");
    }
    ~Job()
    {
        view.reset(); // views go before their document
    }

    CPictDialog& after() const { return *view->afterCanvas(); }
    CPictDialog& before() const { return *view->beforeCanvas(); }
    // The canvas point over picture pixel `pixel` (zoom 100, picture not scrolled).
    static QPoint at(const CPictDialog& canvas, QPoint pixel)
    {
        return canvas.picture().pos() + pixel * canvas.picture().zoom() / 100;
    }

    // True when the undo store holds exactly the edited picture's current pixels and offsets.
    bool storeHoldsCurrentState() const
    {
        const QImage& edited = *doc->edited();
        std::vector<unsigned char> packed;
        packed.reserve(std::size_t(3) * edited.width() * edited.height());
        for (int y = 0; y < edited.height(); ++y)
            for (int x = 0; x < edited.width(); ++x) {
                const QRgb c = edited.pixel(x, y);
                packed.insert(packed.end(), {static_cast<unsigned char>(qBlue(c)),
                                             static_cast<unsigned char>(qGreen(c)),
                                             static_cast<unsigned char>(qRed(c))});
            }
        const auto mapping = doc->undoStore()->map();
        return std::memcmp(mapping.data(), packed.data(), packed.size()) == 0
               && std::memcmp(mapping.data() + packed.size(), doc->mesh()->offsets(),
                              doc->mesh()->offsetBytes()) == 0;
    }
    // Gives one pixel of the edited picture a colour it never had, so that the store no
    // longer matches the picture unless a snapshot follows.
    void touchEdited()
    {
        ++touches;
        klvr::test::editedOf(*doc).setPixel(0, 0, qRgb(touches & 255, 255 - (touches & 255), 99));
    }

    klvr::test::BasicFrameState frame;
    klvr::test::ScriptedPrompt prompt;
    std::unique_ptr<CKelvaraDoc> doc;
    std::unique_ptr<CKelvaraView> view;
    int touches = 0;
};

} // namespace klvr::test

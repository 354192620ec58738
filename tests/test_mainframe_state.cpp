// The frame state block at the end of workspace files, by its bytes, and the layout it
// carries back onto the real widgets.
#include "support/MainFrameRig.h"

#include "common/CommandIds.h"
#include "common/FrameStateBlock.h"
#include "common/Archive.h"
#include "support/BasicFrameState.h"

#include <QBuffer>
#include <QDockWidget>
#include <QGuiApplication>
#include <QScreen>
#include <QSlider>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

using klvr::FrameStateBlock;
using klvr::WindowPlacement;
using klvr::test::FrameRig;

namespace {

// Stores through the frame's own serializer and gives back the bytes. A refused store gives an
// empty array, so a caller sees the failure as a wrong size instead of comparing half a block.
QByteArray storeFrame(klvr::FrameState& frame)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    klvr::Archive ar(&buffer, klvr::Archive::Store);
    if (!frame.SerializeFrameState(ar))
        return {};
    return buffer.data();
}

// Loads bytes into a frame through the same SerializeFrameState call that stores them; the
// archive's direction is the difference. The read position is reported even when loading fails.
bool loadFrame(klvr::FrameState& frame, const QByteArray& bytes, qint64* consumed = nullptr)
{
    QBuffer buffer;
    // QBuffer ignores setData() while it is open, so the bytes have to go in before open().
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    klvr::Archive ar(&buffer, klvr::Archive::Load);
    const bool ok = frame.SerializeFrameState(ar);
    if (consumed)
        *consumed = buffer.pos();
    return ok;
}

// Little-endian writer for hand-built blocks.
struct Bytes {
    QByteArray data;
    Bytes& u8(int v) { data.append(char(v)); return *this; }
    // Takes a 64-bit value so that colours such as 0xFF405060, which do not fit a signed int, and
    // negative numbers such as -1 both pass without narrowing. The low byte goes first.
    Bytes& i32(qint64 v)
    {
        for (int i = 0; i < 4; ++i)
            data.append(char((v >> (8 * i)) & 0xFF));
        return *this;
    }
    // A text is the bytes FF FE FF, a length in UTF-16 units, then each unit low byte first.
    // "Vorher" takes 4 + 6 * 2 = 16 bytes. The length is a single byte here, so this helper suits
    // short texts only.
    Bytes& text(const QString& s)
    {
        u8(0xFF).u8(0xFE).u8(0xFF).u8(int(s.size()));
        for (QChar c : s)
            u8(c.unicode() & 0xFF).u8(c.unicode() >> 8);
        return *this;
    }
    // Eleven 32-bit fields, 44 bytes in all, and the first field holds that size. The right and
    // bottom edges are exclusive, left + width, unlike QRect::right(), which is one less: a width
    // of 170 from x = 40 is written as 210.
    Bytes& placement(int flags, int show, QRect r)
    {
        return i32(44).i32(flags).i32(show).i32(-1).i32(-1).i32(-1).i32(-1)
            .i32(r.left()).i32(r.top()).i32(r.left() + r.width()).i32(r.top() + r.height());
    }
};

qint32 int32At(const QByteArray& bytes, int offset)
{
    quint32 v = 0;
    // Each byte goes through quint8 first; a plain char of 0x80 or more could be sign-extended and
    // would then set all the higher bits of the result.
    for (int i = 0; i < 4; ++i)
        v |= quint32(quint8(bytes[offset + i])) << (8 * i);
    return qint32(v);
}

void showAt(QWidget& frame, const QRect& geometry)
{
    frame.setGeometry(geometry);
    frame.show();
}

} // namespace

// Qt Test runs each private slot as a test of its own. Every slot builds its own frames, so no
// layout or tool choice carries over from one to the next.
class TestMainFrameState : public QObject {
    Q_OBJECT
private slots:
    void storedFieldsSitAtTheirOffsets()
    {
        FrameRig rig;
        CMainFrame& f = rig.frame;
        f.setWatermarks(QStringLiteral("BEFORE"), QStringLiteral("AFTER"), QString());
        QVERIFY(rig.router.execute(klvr::tool::Pick));
        f.setColor(0xFF102030);
        f.SetBrushSizeMax(820);
        f.applyBrushPreset(klvr::brush::Normal);
        QVERIFY(rig.router.execute(klvr::cmd::ToggleFileBar)); // File bar hidden

        const QByteArray bytes = storeFrame(f);
        // Texts 16 + 14 + 4 = 34 bytes, four numbers 16, nine bar records of 48 make 432, and the
        // frame's placement 44: 526 together. Other watermark texts would move every offset below.
        QCOMPARE(bytes.size(), 526);
        QCOMPARE(bytes.left(16), QByteArray::fromHex("fffeff06420045004600"
                                                     "4f0052004500"));
        QCOMPARE(bytes.mid(16, 14), QByteArray::fromHex("fffeff054100460054004500" "5200"));
        QCOMPARE(bytes.mid(30, 4), QByteArray::fromHex("fffeff00"));
        QCOMPARE(int32At(bytes, 34), klvr::tool::Pick);
        // int32At returns a signed value, and an opaque colour has its top bit set, so it is
        // compared as unsigned.
        QCOMPARE(quint32(int32At(bytes, 38)), 0xFF102030u);
        QCOMPARE(int32At(bytes, 42), 820);
        QCOMPARE(int32At(bytes, 46), 369);
        for (int bar = 0; bar < 9; ++bar) {
            // A bar record is a 44-byte placement followed by a 32-bit shown flag. The first
            // starts at 50, the last at 50 + 48 * 8 = 434.
            const int record = 50 + 48 * bar;
            QCOMPARE(int32At(bytes, record), 44);
            // The File bar was hidden by the command above; the Preview bar is expected hidden
            // without any command. Both the show field at +8 and the flag at +44 have to tell the
            // same state.
            const bool shown = bar != FrameStateBlock::PreviewBar && bar != FrameStateBlock::FileBar;
            QCOMPARE(int32At(bytes, record + 8), shown ? WindowPlacement::kShowNormal : WindowPlacement::kHide);
            QCOMPARE(int32At(bytes, record + 44), shown ? 1 : 0);
        }
        // The frame's own record comes right after the ninth bar, 50 + 9 * 48 = 482, and has no
        // shown flag behind it.
        QCOMPARE(int32At(bytes, 482), 44);
    }

    void handBuiltBlockIsApplied()
    {
        const QRect desktop = QGuiApplication::primaryScreen()->geometry();
        const QRect previewRect(desktop.x() + 40, desktop.y() + 50, 170, 190);
        Bytes b;
        b.text(QStringLiteral("Vorher")).text(QStringLiteral("Nachher")).text(QStringLiteral("Studio \u00e9"));
        b.i32(klvr::tool::Text).i32(0xFF405060).i32(640).i32(123);
        for (int bar = 0; bar < 9; ++bar) {
            // The dock area is carried in the flags from bit 12 up: Qt::RightDockWidgetArea is 2,
            // so it adds 8192 beside the floating bit. The other two kinds of record have flags of
            // 0.
            if (bar == FrameStateBlock::PreviewBar) // our own record: floating, shown
                b.placement(WindowPlacement::kFloating | (Qt::RightDockWidgetArea << 12), 1, previewRect).i32(1);
            else if (bar == FrameStateBlock::FileBar) // another program's record: hidden
                b.placement(0, 0, QRect(-90000, 4, 100, 20)).i32(0);
            else // another program's records, odd rectangles and all
                b.placement(0, 1, QRect(2, 2, -5, 0)).i32(1);
        }
        b.placement(0, WindowPlacement::kShowNormal, QRect(desktop.x() + 10, desktop.y() + 20, 640, 480));

        FrameRig rig;
        CMainFrame& f = rig.frame;
        // Position and size both differ from those in the block, so the geometry check at the end
        // can pass only if loading moved and resized the window.
        showAt(f, QRect(desktop.x() + 100, desktop.y() + 100, 500, 400));
        QVERIFY(QTest::qWaitForWindowExposed(&f));
        qint64 consumed = 0;
        QVERIFY(loadFrame(f, b.data, &consumed));
        // The load has to stop exactly at the end of the block: 54 bytes of text, 16 of numbers,
        // 432 of bars and 44 for the frame, 546 in all.
        QCOMPARE(consumed, qint64(b.data.size()));
        QCOMPARE(f.wmTopLeft(), QStringLiteral("Vorher"));
        QCOMPARE(f.wmTopRight(), QStringLiteral("Nachher"));
        QCOMPARE(f.wmBottomCenter(), QStringLiteral("Studio \u00e9"));
        QCOMPARE(f.tool(), klvr::tool::Text);
        QVERIFY(rig.checked(klvr::tool::Text));
        QCOMPARE(f.color(), QRgb(0xFF405060));
        QCOMPARE(f.brushSizeMax(), 640);
        QCOMPARE(f.brushSize(), 123);
        auto* preview = qobject_cast<QDockWidget*>(f.bar(FrameStateBlock::PreviewBar));
        QVERIFY(preview->isVisible());
        QVERIFY(preview->isFloating());
        QCOMPARE(preview->geometry(), previewRect);
        QVERIFY(f.bar(FrameStateBlock::FileBar)->isHidden());
        QVERIFY(!rig.checked(klvr::cmd::ToggleFileBar));
        QVERIFY(rig.checked(klvr::cmd::TogglePreviewBar));
        for (auto bar : {FrameStateBlock::ColorBar, FrameStateBlock::ToolsBar, FrameStateBlock::StatusBar})
            QVERIFY(f.bar(bar)->isVisible());
        // The Tools bar's record had flags of 0 and a rectangle of negative width. The bar stays
        // shown and docked on the left, so such a rectangle does not displace it.
        QCOMPARE(f.toolBarArea(qobject_cast<QToolBar*>(f.bar(FrameStateBlock::ToolsBar))), Qt::LeftToolBarArea);
        QCOMPARE(f.geometry(), QRect(desktop.x() + 10, desktop.y() + 20, 640, 480));
    }

    void layoutRoundTripsByBytes()
    {
        const QRect desktop = QGuiApplication::primaryScreen()->geometry();
        const QRect geometry(desktop.x() + 20, desktop.y() + 30, 700, 500);
        FrameRig first;
        CMainFrame& a = first.frame;
        auto* tools = qobject_cast<QToolBar*>(a.bar(FrameStateBlock::ToolsBar));
        auto* capture = qobject_cast<QToolBar*>(a.bar(FrameStateBlock::CaptureBar));
        auto* zoom = qobject_cast<QToolBar*>(a.bar(FrameStateBlock::ZoomBar));
        auto* size = qobject_cast<QToolBar*>(a.bar(FrameStateBlock::SizeBar));
        auto* color = qobject_cast<QToolBar*>(a.bar(FrameStateBlock::ColorBar));
        // Two columns on the right, two rows at the bottom, Zoom on a row of its own at the top.
        a.addToolBar(Qt::RightToolBarArea, tools);
        // A break appended to an area makes the next bar added there start a new line, so this
        // call has to stand between the two addToolBar() calls.
        a.addToolBarBreak(Qt::RightToolBarArea);
        a.addToolBar(Qt::RightToolBarArea, capture);
        a.addToolBar(Qt::BottomToolBarArea, size);
        a.addToolBarBreak(Qt::BottomToolBarArea);
        a.addToolBar(Qt::BottomToolBarArea, color);
        // Puts the break before Zoom, which is what toolBarBreak() reports for that bar in the
        // second frame.
        a.insertToolBarBreak(zoom);
        a.addToolBar(Qt::LeftToolBarArea, qobject_cast<QToolBar*>(a.bar(FrameStateBlock::CustomSizeBar)));
        QVERIFY(first.router.execute(klvr::tool::Eraser));
        a.setColor(0xFF123456);
        a.UpdateColorSwatch();
        // 300 characters are more than a one-byte length can count, so this also covers the longer
        // form of a text's length. The character needs both bytes of its UTF-16 unit.
        a.setWatermarks(QStringLiteral("L"), QString(300, QChar(0x263A)), QStringLiteral("C"));
        a.SetBrushSizeMax(900);
        a.brushSizeSlider()->setValue(77);
        showAt(a, geometry);
        QVERIFY(QTest::qWaitForWindowExposed(&a));
        QVERIFY(first.router.execute(klvr::cmd::TogglePreviewBar));
        QVERIFY(first.router.execute(klvr::cmd::ToggleFileBar));
        QVERIFY(first.router.execute(klvr::cmd::ToggleStatusBar));
        const QByteArray written = storeFrame(a);
        QVERIFY(!written.isEmpty());

        FrameRig second;
        CMainFrame& b = second.frame;
        // Same size but shifted by 15 pixels each way; the position in the bytes compared below
        // must therefore come from the loaded block.
        showAt(b, geometry.translated(15, 15));
        QVERIFY(QTest::qWaitForWindowExposed(&b));
        QVERIFY(loadFrame(b, written));
        // Lets the event loop handle pending layout and window events before the second frame is
        // stored.
        QTest::qWait(50);
        // Equal bytes alone would not reveal something that storing leaves out, as it would be
        // missing on both sides. The checks that follow therefore ask the widgets themselves.
        QCOMPARE(storeFrame(b), written);

        auto barOf = [&](CMainFrame::Bar which) { return qobject_cast<QToolBar*>(b.bar(which)); };
        QCOMPARE(b.toolBarArea(barOf(FrameStateBlock::ToolsBar)), Qt::RightToolBarArea);
        QCOMPARE(b.toolBarArea(barOf(FrameStateBlock::ColorBar)), Qt::BottomToolBarArea);
        QVERIFY(b.toolBarBreak(barOf(FrameStateBlock::ZoomBar)));
        QVERIFY(b.bar(FrameStateBlock::PreviewBar)->isVisible());
        QVERIFY(b.bar(FrameStateBlock::FileBar)->isHidden());
        QVERIFY(b.statusBar()->isHidden());
        QCOMPARE(b.toolBarArea(barOf(FrameStateBlock::CustomSizeBar)), Qt::LeftToolBarArea);
        QCOMPARE(b.wmTopRight(), QString(300, QChar(0x263A)));
        QCOMPARE(b.tool(), klvr::tool::Eraser);
        QCOMPARE(b.brushSize(), 77);
    }

    void maximisedFrameComesBackMaximised()
    {
        FrameRig first;
        first.frame.showMaximized();
        QVERIFY(QTest::qWaitForWindowExposed(&first.frame));
        const QByteArray written = storeFrame(first.frame);
        // The frame's placement is the last 44 bytes, so counting from the end works whatever the
        // length of the watermark texts. Its show field is 8 bytes in, after the size and the
        // flags.
        const int frameRecord = written.size() - 44;
        QCOMPARE(int32At(written, frameRecord + 8), WindowPlacement::kShowMaximized);

        FrameRig second;
        second.frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&second.frame));
        // Makes sure the maximised state seen after loading was not there already.
        QVERIFY(!second.frame.isMaximized());
        QVERIFY(loadFrame(second.frame, written));
        QVERIFY(second.frame.isMaximized());
        QVERIFY(second.frame.isVisible());
    }

    void shortBlockKeepsWhatCameWhole()
    {
        FrameRig source;
        source.frame.setWatermarks(QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"));
        QVERIFY(source.router.execute(klvr::tool::Brush));
        source.frame.setColor(0xFF0000FF);
        const QByteArray whole = storeFrame(source.frame);

        FrameRig target;
        // Cut inside the colour: texts and tool arrive, the colour does not.
        QVERIFY(!loadFrame(target.frame, whole.left(3 * 6 + 4 + 2)));
        QCOMPARE(target.frame.wmBottomCenter(), QStringLiteral("C"));
        QCOMPARE(target.frame.tool(), klvr::tool::Brush);
        // Still opaque black, not the stored blue, and not a value pieced together from the two
        // bytes that were there.
        QCOMPARE(target.frame.color(), QRgb(0xFF000000));

        // A tool number that belongs to no tool is not taken.
        QByteArray odd = whole;
        // 12345 is 0x3039, low byte first: 0x39 at offset 18 and 0x30 at 19.
        odd[18] = char(0x39); // the tool field becomes 12345
        odd[19] = char(0x30);
        FrameRig third;
        // An unknown tool number does not fail the load; the frame just ends up with Drag.
        QVERIFY(loadFrame(third.frame, odd));
        QCOMPARE(third.frame.tool(), klvr::tool::Drag);
    }

    // Runs another FrameState implementation through the same helpers. No watermarks are set here,
    // so the size and the offsets 42 and 46 hold only while its initial texts total 11 characters,
    // as BEFORE and AFTER do.
    void basicStateWritesTheSameBlock()
    {
        klvr::test::BasicFrameState basic;
        basic.SetBrushSizeMax(820);
        basic.applyBrushPreset(klvr::brush::Normal);
        const QByteArray bytes = storeFrame(basic);
        QCOMPARE(bytes.size(), 526);
        QCOMPARE(int32At(bytes, 42), 820);
        QCOMPARE(int32At(bytes, 46), 369);

        klvr::test::BasicFrameState other;
        QVERIFY(loadFrame(other, bytes));
        QCOMPARE(other.brushSize(), 369);
        // Storing again after the load must give the same bytes, which also covers the fields not
        // checked one by one.
        QCOMPARE(storeFrame(other), bytes);
    }
};

// The test class with Q_OBJECT is defined in this source file, so its moc output has to be
// included after it.
QTEST_MAIN(TestMainFrameState)
#include "test_mainframe_state.moc"

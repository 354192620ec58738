/*
 * Drives the text dialog with synthetic key and mouse events and checks its layout, entered text,
 * font and result code. A scripted prompt takes the place of a real font chooser: `fontAnswer`
 * holds the reply and `fontsAsked` records the font passed in with each request. Each test creates
 * its own prompt before the dialog that uses it, then shows the dialog without `exec()`, so the
 * test keeps control between events. Waiting for the window comes before any input or geometry
 * check.
 */
#include "support/ScriptedPrompt.h"
#include "canvas/TextToolDialog.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <vector>

namespace {


QFont chosenFont()
{
    QFont font(QStringLiteral("DejaVu Serif"), 19);
    font.setItalic(true);
    return font;
}

} // namespace

class TestTextToolDialog : public QObject {
    Q_OBJECT
private slots:
    void formAndFocus();
    void typedLinesAndOk();
    void fontButtonSetsChosenFont();
    void cancelledChooserChangesNothing();
    void escapeCancels();
};

void TestTextToolDialog::formAndFocus()
{
    klvr::test::ScriptedPrompt prompt;
    CTextToolDialog dialog(prompt);
    dialog.show();
    // Active, not merely exposed: `QApplication::focusWidget()` is null while the application has
    // no focused window.
    QVERIFY(QTest::qWaitForWindowActive(&dialog));

    QCOMPARE(dialog.windowTitle(), QStringLiteral("Text Tool"));
    QCOMPARE(dialog.okButton()->text(), QStringLiteral("OK"));
    QCOMPARE(dialog.fontButton()->text(), QStringLiteral("Font..."));
    QVERIFY(dialog.okButton()->isDefault());
    QCOMPARE(QApplication::focusWidget(), dialog.textBox());
    // Text box on the left, the buttons stacked on its right, OK above "Font...".
    const QRect box = dialog.textBox()->geometry();
    const QRect ok = dialog.okButton()->geometry();
    const QRect font = dialog.fontButton()->geometry();
    // `QRect::right()` is left + width - 1, so this still passes when the button touches the box
    // without overlapping it.
    QVERIFY(ok.left() > box.right());
    QCOMPARE(font.left(), ok.left());
    QVERIFY(font.top() > ok.bottom());
    // The box must be over twice as tall as the whole button stack: buttons spanning 60 pixels
    // need a box above 120.
    QVERIFY(box.height() > 2 * (font.bottom() - ok.top()));
    QCOMPARE(dialog.textBox()->lineWrapMode(), QPlainTextEdit::NoWrap);
    QCOMPARE(dialog.textFont(), dialog.font());
}

void TestTextToolDialog::typedLinesAndOk()
{
    klvr::test::ScriptedPrompt prompt;
    CTextToolDialog dialog(prompt);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));

    QTest::keyClicks(dialog.textBox(), QStringLiteral("first line"));
    QTest::keyClick(dialog.textBox(), Qt::Key_Return);
    QTest::keyClicks(dialog.textBox(), QStringLiteral("second"));
    // Return is the main key and Enter the keypad one; a `QDialog` can press its default button on
    // either, so both are tried.
    QTest::keyClick(dialog.textBox(), Qt::Key_Enter);
    QTest::keyClicks(dialog.textBox(), QStringLiteral("third"));
    // Enter made new lines instead of pressing OK.
    QVERIFY(dialog.isVisible());

    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.text(), QStringLiteral("first line\nsecond\nthird"));
    QCOMPARE(dialog.textFont(), dialog.font());
    QVERIFY(prompt.fontsAsked.empty());
}

void TestTextToolDialog::fontButtonSetsChosenFont()
{
    klvr::test::ScriptedPrompt prompt;
    prompt.fontAnswer = chosenFont();
    CTextToolDialog dialog(prompt);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // Taken before the click, because the click replaces the box's font.
    const QFont before = dialog.textBox()->font();

    QTest::mouseClick(dialog.fontButton(), Qt::LeftButton);
    QCOMPARE(prompt.fontsAsked.size(), size_t(1));
    QCOMPARE(prompt.fontsAsked.front(), before);
    QCOMPARE(dialog.textBox()->font(), chosenFont());
    QVERIFY(dialog.isVisible());

    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(dialog.textFont(), chosenFont());
}

void TestTextToolDialog::cancelledChooserChangesNothing()
{
    klvr::test::ScriptedPrompt prompt;
    prompt.fontAnswer = chosenFont();
    CTextToolDialog dialog(prompt);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    // An accepted choice first, so that the cancelled one has a font other than the initial one to
    // preserve.
    QTest::mouseClick(dialog.fontButton(), Qt::LeftButton);

    // An empty answer stands for a cancelled chooser.
    prompt.fontAnswer.reset();
    QTest::mouseClick(dialog.fontButton(), Qt::LeftButton);
    QCOMPARE(prompt.fontsAsked.size(), size_t(2));
    QCOMPARE(prompt.fontsAsked.back(), chosenFont());
    QCOMPARE(dialog.textBox()->font(), chosenFont());
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);
    QCOMPARE(dialog.textFont(), chosenFont());
}

void TestTextToolDialog::escapeCancels()
{
    klvr::test::ScriptedPrompt prompt;
    CTextToolDialog dialog(prompt);
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QTest::keyClicks(dialog.textBox(), QStringLiteral("gone"));
    // Sent to the text box, which has to let Escape through to the dialog.
    QTest::keyClick(dialog.textBox(), Qt::Key_Escape);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));
    QVERIFY(!dialog.isVisible());
}

// Widgets need a `QApplication`, which this macro creates.
QTEST_MAIN(TestTextToolDialog)
#include "test_texttooldialog.moc"

// File > "Export Film..." in the running program: the dialog worked with real events, the
// film written at the chosen length and size, Cancel on the progress bar leaving no file, a
// wrong extension refused with a message.
#include "app/CommandRouter.h"
#include "common/CommandIds.h"
#include "document/KelvaraDoc.h"
#include "film/FilmTiming.h"
#include "support/AppRig.h"
#include "support/BasicFrameState.h"
#include "support/FilmSupport.h"
#include "support/ScriptedCorePrompt.h"
#include "ui/FilmDialog.h"

#include <QAbstractSpinBox>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace klvr;
using klvr::test::meanDifference;

namespace {

// Replaces the text of a spin box key by key, so its validation and change signals run as they do
// for a user. QVERIFY leaves only this helper: when the box is missing, the test is marked as
// failed but the caller carries on.
void retype(QAbstractSpinBox* box, const QString& text)
{
    QVERIFY(box);
    QLineEdit* field = box->findChild<QLineEdit*>();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Delete);
    QTest::keyClicks(field, text);
}

using klvr::test::kCodecTolerance;

} // namespace

// Drives film export through the whole program. initTestCase saves one painted job, and init opens
// it in a new AppRig for each test. A test puts the file name to be chosen in prompt.saveNames and
// the handling of the dialog in prompt.onShown, then triggers the menu action; both must be set
// first, because the dialogs run inside trigger(). Afterwards the test looks at what the prompt
// recorded and which files are in m_out.
class TestFilmApp : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void menuEntryExportsTheChosenFilm();
    void dialogShowsTheHeight();
    void cancelOnTheProgressBarLeavesNothing();
    void cancelledDialogAsksNothingElse();
    void wrongExtensionIsRefused();

private:
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Lists all entries of the output folder, hidden ones and folders included, so a leftover
    // under another name is noticed too. QDir sorts by name by default, which the comparison of
    // two names relies on.
    QStringList films() const
    {
        return QDir(m_out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QTemporaryDir m_dir;
    QTemporaryDir m_config;
    // Kept apart from m_dir, which holds the saved job, so that films() sees nothing but the
    // results of exports.
    QTemporaryDir m_out;
    test::BasicFrameState m_frame;
    test::ScriptedCorePrompt m_corePrompt;
    std::unique_ptr<CKelvaraDoc> m_job;
    std::optional<test::AppRig> m_rig;
};

void TestFilmApp::initTestCase()
{
    // Set before the first AppRig starts, so that on Linux configuration is looked up in a
    // temporary folder instead of the user's own.
    qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
    m_job = test::warpedJob(QSize(120, 90), m_frame, m_corePrompt, true);
    QVERIFY(m_job);
    QVERIFY(m_job->SaveWorkspaceAs(path(QStringLiteral("job.klvr"))));
}

// Every test gets a fresh program, so choices made in one film dialog do not carry over to the
// next test. The last comparison proves that the opened job equals m_job, which lets the tests use
// m_job as the reference for decoded films.
void TestFilmApp::init()
{
    m_rig.emplace();
    QVERIFY(m_rig->start({path(QStringLiteral("job.klvr"))}));
    QVERIFY(m_rig->doc());
    QCOMPARE(*m_rig->doc()->edited(), *m_job->edited());
}

void TestFilmApp::cleanup()
{
    // The program is shut down before its files are removed. Emptying m_out matters because the
    // tests compare its complete list of files.
    m_rig.reset();
    for (const QString& name : films())
        QFile::remove(m_out.filePath(name));
}

void TestFilmApp::menuEntryExportsTheChosenFilm()
{
    // The entry is in the File menu and enabled for a job.
    QAction* action = m_rig->app().router()->action(cmd::ExportFilm);
    QVERIFY(action && action->isEnabled());
    QMenu* file = nullptr;
    // Searches the top-level menus for the one that contains the action, so the test establishes
    // where the entry really is before it checks the title. Entries without a menu are skipped.
    for (QAction* top : m_rig->frame().menuBar()->actions()) {
        if (top->menu() && top->menu()->actions().contains(action))
            file = top->menu();
    }
    QVERIFY(file);
    QCOMPARE(file->title(), QStringLiteral("&File"));
    QCOMPARE(action->text(), QStringLiteral("Export &Film..."));

    const QString target = m_out.filePath(QStringLiteral("film.webm"));
    m_rig->prompt.saveNames.push_back(target);
    m_rig->prompt.onShown = [](QDialog& dialog) {
        auto* film = qobject_cast<FilmDialog*>(&dialog);
        QVERIFY(film);
        retype(dialog.findChild<QAbstractSpinBox*>(QStringLiteral("seconds")), QStringLiteral("2"));
        retype(dialog.findChild<QAbstractSpinBox*>(QStringLiteral("width")), QStringLiteral("60"));
        retype(dialog.findChild<QAbstractSpinBox*>(QStringLiteral("fps")), QStringLiteral("10"));
        auto* loop = dialog.findChild<QCheckBox*>(QStringLiteral("thereAndBack"));
        QVERIFY(loop->isChecked());
        // The click goes to the left edge, where the check mark is, because the middle of a wide
        // check box can lie outside the part that reacts. The checks before and after it prove
        // that the click switched the film to one way.
        QTest::mouseClick(loop, Qt::LeftButton, {}, QPoint(8, loop->height() / 2));
        QVERIFY(!loop->isChecked());
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("export")), Qt::LeftButton);
    };
    action->trigger();
    QCOMPARE(m_rig->prompt.dialogsRun, 1);
    QCOMPARE(m_rig->prompt.saveDialogs, QStringList{QStringLiteral("Export Film|WebM video (*.webm);;Animated GIF (*.gif)|webm")});
    QVERIFY(m_rig->prompt.messages.empty());
    QCOMPARE(films(), QStringList{QStringLiteral("film.webm")});
    const std::vector<QImage> decoded = test::decodeWebm(target);
    // 2 seconds at 10 frames per second make 20 frames, and width 60 of a 120 x 90 job gives
    // height 45.
    QCOMPARE(int(decoded.size()), 20);
    QCOMPARE(decoded.front().size(), QSize(60, 45));
    const auto small = [](const QImage& picture) {
        return picture.scaled(60, 45, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    QVERIFY(meanDifference(decoded.front(), small(*m_job->original())) <= kCodecTolerance);
    // One way: it ends on the edited picture, paint and all.
    QVERIFY(meanDifference(decoded.back(), small(*m_job->edited())) <= kCodecTolerance);
    // Rules out a film that came back to the original, and shows that the tolerance is tight
    // enough to tell the two pictures apart.
    QVERIFY(meanDifference(decoded.back(), small(*m_job->original())) > kCodecTolerance);

    // The choices stay for the next film of this window.
    m_rig->prompt.saveNames.push_back(m_out.filePath(QStringLiteral("again.gif")));
    // Replaces the first handler: this one changes nothing and only checks that width and
    // direction still have the earlier values before it exports.
    m_rig->prompt.onShown = [](QDialog& dialog) {
        QCOMPARE(dialog.findChild<QSpinBox*>(QStringLiteral("width"))->value(), 60);
        QVERIFY(!dialog.findChild<QCheckBox*>(QStringLiteral("thereAndBack"))->isChecked());
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("export")), Qt::LeftButton);
    };
    action->trigger();
    QCOMPARE(films(), QStringList({QStringLiteral("again.gif"), QStringLiteral("film.webm")}));
}

// Works on a FilmDialog made directly from a job size, without a job or the menu. At width 410 the
// height is 615 * 410 / 820 = 307.5, shown rounded up as 308.
void TestFilmApp::dialogShowsTheHeight()
{
    FilmDialog dialog(QSize(820, 615), {});
    QCOMPARE(dialog.findChild<QSpinBox*>(QStringLiteral("width"))->value(), 820);
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("height"))->text(), QStringLiteral("× 615 pixels"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowExposed(&dialog));
    retype(dialog.findChild<QAbstractSpinBox*>(QStringLiteral("width")), QStringLiteral("410"));
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("height"))->text(), QStringLiteral("× 308 pixels"));
    QCOMPARE(dialog.options().width, 410);
    // Never larger than the job.
    retype(dialog.findChild<QAbstractSpinBox*>(QStringLiteral("width")), QStringLiteral("9999"));
    // Only the upper limit is checked, since a spin box may refuse digits while they are typed and
    // the number that remains is then not 9999.
    QVERIFY(dialog.findChild<QSpinBox*>(QStringLiteral("width"))->value() <= 820);
    const film::FilmOptions defaults = FilmDialog(QSize(820, 615), {}).options();
    // An untouched dialog displays 820 but returns 0, so the full width is not passed on as a
    // number of pixels.
    QCOMPARE(defaults.width, 0);
    QCOMPARE(defaults.seconds, 3.0);
    QCOMPARE(defaults.framesPerSecond, 25);
    QVERIFY(defaults.thereAndBack);
}

// 20 seconds at the default 25 frames per second make 500 frames, which leaves time to click while
// the film is being written. trigger() does not return until the export ends, so the click has to
// come from a timer that fires during it.
void TestFilmApp::cancelOnTheProgressBarLeavesNothing()
{
    m_rig->prompt.saveNames.push_back(m_out.filePath(QStringLiteral("cancelled.webm")));
    m_rig->prompt.onShown = [](QDialog& dialog) {
        retype(dialog.findChild<QAbstractSpinBox*>(QStringLiteral("seconds")), QStringLiteral("20"));
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("export")), Qt::LeftButton);
    };
    // Cancel is clicked once the bar has moved, while the film is being written.
    int seenAt = -1;
    QTimer clicker;
    clicker.setInterval(5);
    connect(&clicker, &QTimer::timeout, this, [&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* progress = qobject_cast<QProgressDialog*>(widget);
            // Waits until the bar stands at 5 or more, so that writing has really begun. The bar
            // is looked up among the top-level windows because the test has no pointer to it.
            if (!progress || !progress->isVisible() || progress->value() < 5 || seenAt >= 0)
                continue;
            seenAt = progress->value();
            QTest::mouseClick(progress->findChild<QPushButton*>(), Qt::LeftButton);
        }
    });
    clicker.start();
    m_rig->app().router()->action(cmd::ExportFilm)->trigger();
    clicker.stop();
    QVERIFY(seenAt >= 5);
    // The click must come before frame 500, otherwise the film would have been finished and not
    // cancelled. Cancelling is the user's own choice, so no message may follow.
    QVERIFY(seenAt < film::frameCount({20.0, 25, 0, true}));
    QVERIFY(m_rig->prompt.messages.empty());
    QCOMPARE(films(), QStringList());
}

// No save name is queued because the save dialog must not be reached: one dialog is run, and the
// list of save dialogs stays empty.
void TestFilmApp::cancelledDialogAsksNothingElse()
{
    m_rig->prompt.onShown = [](QDialog& dialog) {
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("cancel")), Qt::LeftButton);
    };
    m_rig->app().router()->action(cmd::ExportFilm)->trigger();
    QCOMPARE(m_rig->prompt.dialogsRun, 1);
    QVERIFY(m_rig->prompt.saveDialogs.isEmpty());
    QCOMPARE(films(), QStringList());
}

// The film dialog is accepted and the name is chosen as usual; the refusal comes after that, as a
// single error message that names an extension which does work.
void TestFilmApp::wrongExtensionIsRefused()
{
    m_rig->prompt.saveNames.push_back(m_out.filePath(QStringLiteral("film.mp4")));
    m_rig->prompt.onShown = [](QDialog& dialog) {
        QTest::mouseClick(dialog.findChild<QPushButton*>(QStringLiteral("export")), Qt::LeftButton);
    };
    m_rig->app().router()->action(cmd::ExportFilm)->trigger();
    QCOMPARE(int(m_rig->prompt.messages.size()), 1);
    QCOMPARE(m_rig->prompt.messages.front().icon, Prompt::Icon::Error);
    QVERIFY2(m_rig->prompt.messages.front().text.contains(QLatin1String(".webm")), qPrintable(m_rig->prompt.messages.front().text));
    QCOMPARE(films(), QStringList());
}

QTEST_MAIN(TestFilmApp)
#include "test_film_app.moc"

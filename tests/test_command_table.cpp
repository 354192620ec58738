// The command table: the same rows answer running a command and reporting its state.
#include "common/CommandTable.h"

#include <QtTest>

using klvr::CommandState;
using klvr::CommandTable;

// Checks that running a command and asking for its state find the same row of a CommandTable. Each
// data row gives an id with the expected outcome, and the test builds a fresh table, calls update,
// then run.
class TestCommandTable : public QObject {
    Q_OBJECT
private slots:
    void rowsAnswerRunAndUpdate_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<bool>("handled");
        QTest::addColumn<int>("ran");
        QTest::addColumn<bool>("enabled");
        QTest::addColumn<bool>("checkable");
        QTest::addColumn<bool>("checked");
        QTest::newRow("plain row: enabled, not checkable") << 10 << true << 10 << true << false << false;
        QTest::newRow("disabled row") << 11 << true << 11 << false << false << false;
        QTest::newRow("range: first id") << 20 << true << 20 << true << true << false;
        QTest::newRow("range: checked id") << 22 << true << 22 << true << true << true;
        QTest::newRow("range: last id") << 25 << true << 25 << true << true << false;
        // An id without a row leaves the state at its defaults, so enabled stays true although
        // nothing handles it.
        QTest::newRow("past the range") << 26 << false << -1 << true << false << false;
        QTest::newRow("unknown id") << 99 << false << -1 << true << false << false;
    }
    void rowsAnswerRunAndUpdate()
    {
        QFETCH(int, id);
        // No row has the id -1, so it remains only if no action ran.
        int ran = -1;
        // A row holds an id or an inclusive range, the action, then optional tests for enabled and
        // checked. Having a checked test is what makes a row checkable.
        const CommandTable table = {
            {10, [&ran](int which) { ran = which; }},
            {11, [&ran](int which) { ran = which; }, [] { return false; }},
            {{20, 25}, [&ran](int which) { ran = which; }, {}, [](int which) { return which == 22; }},
        };
        QFETCH(bool, handled);
        CommandState state;
        QCOMPARE(table.update(id, state), handled);
        QFETCH(bool, enabled);
        QFETCH(bool, checkable);
        QFETCH(bool, checked);
        QCOMPARE(state.enabled, enabled);
        QCOMPARE(state.checkable, checkable);
        QCOMPARE(state.checked, checked);
        // Row 11 still runs: the enabled test affects the reported state, not run.
        QCOMPARE(table.run(id), handled);
        QTEST(ran, "ran");
    }
};

QTEST_GUILESS_MAIN(TestCommandTable)
#include "test_command_table.moc"

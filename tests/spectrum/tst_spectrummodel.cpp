#include "spectrum/pointtext.h"
#include "spectrum/spectrummodel.h"
#include "spectrumfixture.h"
#include "tests/support/messageboxcatcher.h"

#include <QAbstractItemModelTester>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonObject>
#include <QMetaMethod>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {
// The pause expected of the model's timer; freshModel compares the two, and the waits below are
// fractions of it.
constexpr int pauseMs = 2000;
constexpr int signalWaitMs = 6000; // the pause and a wide margin for loaded machines

enum class Operation
{
    Normalize,
    Resample
};

// Nine lines from "10.001 10.00" to "10.009 90.00": the straight line from (10, 0) to (10.01,
// 100), without its end points.
QString resampledNineLines()
{
    QStringList lines;
    for (int k = 1; k <= 9; ++k)
        lines << QStringLiteral("10.00%1 %2.00").arg(k).arg(k * 10);
    return lines.join(u'\n');
}
} // namespace

// Lets the enum travel through the test table as a QVariant. The macro has to stand outside any
// namespace.
Q_DECLARE_METATYPE(Operation)

class TestSpectrumModel : public QObject, private SpectrumFixture
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void freshModel();
    void constructorReadsNoText();
    void typingIsTakenUpAfterPause();
    void typingRestartsTheWait();
    void editorTextStaysAsTyped();
    void editorTextReadAsPlainText();
    void modelsOwnReplacementStartsNoTimer();
    void withoutEditor();
    void pendingEditReachesRecord();
    void pendingEditIsTakenUpFirst_data();
    void pendingEditIsTakenUpFirst();

private:
    // Looks only among the model's direct children and returns null if there is no timer;
    // freshModel checks that there is one.
    QTimer* refreshTimer() const
    {
        return model->findChild<QTimer*>(QString(), Qt::FindDirectChildrenOnly);
    }
};

void TestSpectrumModel::init()
{
    setUpFixture();
}

void TestSpectrumModel::cleanup()
{
    tearDownFixture();
}

void TestSpectrumModel::freshModel()
{
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(model->columnCount(), SpectrumModel::ColumnCount);
    for (int column = 0; column < SpectrumModel::ColumnCount; ++column)
        QVERIFY(!model->index(0, column).data().isValid());
    QVERIFY(model->getXYVectors().isEmpty());
    QCOMPARE(model->parent(), window.get());

    QTimer* timer = refreshTimer();
    QVERIFY(timer);
    QCOMPARE(timer->interval(), pauseMs);
    QVERIFY(timer->isSingleShot());
    QVERIFY(!timer->isActive());

    const QMetaObject* meta = model->metaObject();
    QCOMPARE(meta->className(), "SpectrumModel");
    const QList<QByteArray> methods = {
        "spectrumDataChanged",    "pointTextReplaced", "pointsTyped",
        "normalizeSpectrum",      "makePointsSparser", "replaceCommasWithDots",
        "emitSpectrumDataChanged"};
    QCOMPARE(meta->methodCount() - meta->methodOffset(), methods.size());
    for (int i = 0; i < methods.size(); ++i)
        QCOMPARE(meta->method(meta->methodOffset() + i).name(), methods.at(i));
    QCOMPARE(meta->method(meta->methodOffset()).methodType(), QMetaMethod::Signal);
}

void TestSpectrumModel::constructorReadsNoText()
{
    QPlainTextEdit filled(QStringLiteral("1 2\n3 4"));
    // Declared after the editor and therefore destroyed before it, so the model does not outlive
    // the text it refers to.
    SpectrumModel other(nullptr, &filled);
    QSignalSpy spy(&other, &SpectrumModel::spectrumDataChanged);
    // Text already in the editor is no edit: it gives no points, starts no timer and sends no
    // signal.
    QVERIFY(other.getXYVectors().isEmpty());
    QVERIFY(!other.findChild<QTimer*>()->isActive());
    QCOMPARE(spy.count(), 0);
}

void TestSpectrumModel::typingIsTakenUpAfterPause()
{
    QTest::keyClicks(editor, QStringLiteral("1.5 2"));
    // Until the pause is over, the only trace of the typing is the running timer; points and
    // signal count are unchanged.
    QVERIFY(refreshTimer()->isActive());
    QCOMPARE(spectrumChanges->count(), 0);
    QVERIFY(model->getXYVectors().isEmpty());

    // Returns as soon as the signal arrives and fails only at the timeout, so the wide margin
    // costs no time in a normal run.
    QVERIFY(spectrumChanges->wait(signalWaitMs));
    QCOMPARE(spectrumChanges->count(), 1);
    QCOMPARE(model->getXYVectors(), QList<QPointF>{QPointF(1.5, 2)});
    QVERIFY(!refreshTimer()->isActive());
}

void TestSpectrumModel::typingRestartsTheWait()
{
    QTest::keyClicks(editor, QStringLiteral("1"));
    // The first key would be due at 2000 ms. The second comes at about 1000 ms and has to move
    // that to about 3000 ms.
    QTest::qWait(pauseMs / 2);
    QTest::keyClicks(editor, QStringLiteral(" 2"));
    QElapsedTimer sinceSecondKey;
    sinceSecondKey.start();
    // A restarted timer has close to 2000 ms left, one that kept running only about 1000 ms; the
    // limit of 1500 ms tells them apart.
    QVERIFY(refreshTimer()->remainingTime() > pauseMs * 3 / 4);

    QTest::qWait(pauseMs * 3 / 4); // past the first keystroke's deadline
    // A loaded machine may overrun the wait into the second deadline (coarse
    // timers may also fire up to 5 % early); only a signal seen well before
    // that shows the first deadline was not cancelled.
    if (sinceSecondKey.elapsed() < pauseMs * 9 / 10)
        QCOMPARE(spectrumChanges->count(), 0);
    QVERIFY(spectrumChanges->wait(signalWaitMs));
    QCOMPARE(spectrumChanges->count(), 1);
    QCOMPARE(model->getXYVectors(), QList<QPointF>{QPointF(1, 2)});
}

void TestSpectrumModel::editorTextStaysAsTyped()
{
    const QString typed = QStringLiteral("1 2\n\nE I\n3;4\n");
    editor->setPlainText(typed);
    QVERIFY(spectrumChanges->wait(signalWaitMs));
    // The blank line and the heading give no points, and a semicolon separates as a space does.
    // The next check shows that taking up the text does not rewrite it.
    QCOMPARE(model->getXYVectors(), (QList<QPointF>{{1, 2}, {3, 4}}));
    QCOMPARE(editor->toPlainText(), typed);
}

void TestSpectrumModel::editorTextReadAsPlainText()
{
    // Shift+Return's line separator ends a line, a non-breaking space separates.
    editor->setPlainText(QStringLiteral("1\u00a02\n\n3 4"));
    editor->moveCursor(QTextCursor::End);
    QTest::keyClick(editor, Qt::Key_Return, Qt::ShiftModifier);
    QTest::keyClicks(editor, QStringLiteral("5 6"));
    // Makes sure that the key press really put a line separator into the document, or the test
    // would prove nothing about it.
    QVERIFY(editor->document()->toRawText().contains(QChar::LineSeparator));
    // Takes up the text at once, without waiting for the pause.
    model->emitSpectrumDataChanged();
    QCOMPARE(model->getXYVectors(), (QList<QPointF>{{1, 2}, {3, 4}, {5, 6}}));
    QCOMPARE(model->getXYVectors(), PointText::parseText(editor->toPlainText()));

    // Only this call writes the points back, and with that the blank line and the special
    // characters disappear.
    model->setTextEditText();
    QCOMPARE(editor->toPlainText(), QStringLiteral("1 2\n3 4\n5 6"));
}

void TestSpectrumModel::modelsOwnReplacementStartsNoTimer()
{
    QSignalSpy edits(editor, &QPlainTextEdit::textChanged);
    model->loadFromJson({{"E", QJsonArray{10, 11}}, {"I", QJsonArray{5, 20}}});
    // Shows that the editor did report changes, so an idle timer means the model ignored its own
    // writing.
    QVERIFY(edits.count() > 0);
    QVERIFY(!refreshTimer()->isActive());

    model->normalizeSpectrum();
    QCOMPARE(editor->toPlainText(), QStringLiteral("10.0000 250.00\n11.0000 1000.00"));
    QVERIFY(!refreshTimer()->isActive());
    // Loading and normalizing together send a single signal.
    QCOMPARE(spectrumChanges->count(), 1);
}

void TestSpectrumModel::withoutEditor()
{
    SpectrumModel bare;
    QSignalSpy spy(&bare, &SpectrumModel::spectrumDataChanged);
    bare.loadFromJson({{"E", QJsonArray{1}}, {"I", QJsonArray{2}}});
    bare.setTextEditText();
    // With no editor there is no text to read, and the points must stay instead of being replaced
    // by an empty list.
    bare.emitSpectrumDataChanged();
    QCOMPARE(spy.count(), 1);
    QCOMPARE(bare.getXYVectors(), QList<QPointF>{QPointF(1, 2)});
}

void TestSpectrumModel::pendingEditReachesRecord()
{
    model->loadFromJson({{"E", QJsonArray{1}}, {"I", QJsonArray{2}}});
    // Without this the new line might be inserted before the loaded text.
    editor->moveCursor(QTextCursor::End);
    editor->insertPlainText(QStringLiteral("\n3 4"));

    // The record is built from the text as it stands now, so a save within the pause does not lose
    // the latest typing.
    const QJsonObject record = model->toJson();
    QCOMPARE(record.value("E").toArray(), (QJsonArray{1, 3}));
    QCOMPARE(record.value("I").toArray(), (QJsonArray{2, 4}));

    // Writing the record changes nothing: the pause is still taken up as usual.
    QVERIFY(refreshTimer()->isActive());
    // The points are still the old ones, which shows that toJson parsed the text without storing
    // the result.
    QCOMPARE(model->getXYVectors(), QList<QPointF>{QPointF(1, 2)});
    QVERIFY(spectrumChanges->wait(signalWaitMs));
    QCOMPARE(model->getXYVectors(), (QList<QPointF>{{1, 2}, {3, 4}}));
}

void TestSpectrumModel::pendingEditIsTakenUpFirst_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("text");
    // An empty boxText means that no message may appear.
    QTest::addColumn<QString>("boxText");

    QTest::addRow("normalize") << Operation::Normalize << QStringLiteral("10 5\n11 20")
                               << QStringLiteral("10.0000 250.00\n11.0000 1000.00") << QString();
    // The only intensity is 0, so normalizing refuses; the typed point must still be taken up and
    // announced.
    QTest::addRow("normalize with nothing to do")
        << Operation::Normalize << QStringLiteral("1 0") << QStringLiteral("1 0") << QString();
    QTest::addRow("resample") << Operation::Resample << QStringLiteral("10 0\n10.01 100")
                              << resampledNineLines() << QString();
    // A heading alone gives no points and passes silently, whereas the single point in the next
    // row brings up a message.
    QTest::addRow("resample without points")
        << Operation::Resample << QStringLiteral("E I") << QStringLiteral("E I") << QString();
    QTest::addRow("resample with an empty grid")
        << Operation::Resample << QStringLiteral("10 1") << QStringLiteral("10 1")
        << QStringLiteral(
               "Cannot resample: the last energy must lie more than 0.001 eV above the first");
}

void TestSpectrumModel::pendingEditIsTakenUpFirst()
{
    QFETCH(Operation, operation);
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(QString, boxText);

    editor->insertPlainText(typed);
    QVERIFY(refreshTimer()->isActive());
    // Has to exist before the operation starts, or it could not notice a box opened by it.
    const MessageBoxCatcher catcher;
    if (operation == Operation::Normalize)
        model->normalizeSpectrum();
    else
        model->makePointsSparser();

    QCOMPARE(editor->toPlainText(), text);
    // The points must be those of the text as written, with its rounding, so that reading the
    // editor again changes nothing.
    QCOMPARE(model->getXYVectors(), PointText::parseText(text));
    // A timer left running would take up the same text again and send a second signal later.
    QVERIFY(!refreshTimer()->isActive());
    // One signal in every case: for the new points, or the one the pause owed.
    QCOMPARE(spectrumChanges->count(), 1);
    QCOMPARE(catcher.boxes().size(), boxText.isEmpty() ? 0 : 1);
    if (!boxText.isEmpty())
        QCOMPARE(catcher.boxes().first().text, boxText);
}

QTEST_MAIN(TestSpectrumModel)
#include "tst_spectrummodel.moc"

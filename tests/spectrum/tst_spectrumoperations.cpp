/*
 * Runs normalizing and resampling through a spectrum model and checks what reaches the editor's
 * text, the parsed points, the change signal and the message boxes. Each test puts text into the
 * editor, calls one operation, then compares the outcome. A refused or cancelled operation has to
 * leave the text exactly as it was. Most tests go through setPoints, which completes the delayed
 * update first, so that the signal count covers the operation alone.
 */
#include "spectrum/pointtext.h"
#include "spectrum/spectrummath.h"
#include "spectrum/spectrummodel.h"
#include "spectrumfixture.h"
#include "tests/support/messageboxcatcher.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QJsonObject>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {
// These texts are compared in full with what the box shows, so a change of wording in the model
// has to be made here too.
const QString lineSpectrumText = QStringLiteral("Cannot resample line spectra");
const QString emptyGridText =
    QStringLiteral("Cannot resample: the last energy must lie more than 0.001 eV above the first");
// The two limits are one: 5,000 eV divided by 0.001 eV is 5,000,000 steps.
const QString tooManyPointsText =
    QStringLiteral("Cannot resample: the 0.001 eV grid would exceed the limit of 5,000,000 points "
                   "(an energy range of 5,000 eV)");
const QString resampleNotFiniteText =
    QStringLiteral("Cannot resample: some intensities would not be finite numbers");
const QString normalizeNotFiniteText =
    QStringLiteral("Cannot normalize: some intensities would not be finite numbers");
const QString sparseTitle = QStringLiteral("Sparse");
const QString resampleAnswer = QStringLiteral("Resample");
const QString cancelAnswer = QStringLiteral("Cancel");
} // namespace

// QObject has to stay first in the base list, because moc requires it. The window, editor, model
// and signal spy used below are inherited from the fixture.
class TestSpectrumOperations : public QObject, private SpectrumFixture
{
    Q_OBJECT

private slots:
    // Qt Test calls init and cleanup around each test function and each data row, so no row sees
    // the state of another.
    void init();
    void cleanup();

    void normalizeRewritesTheText();
    // Qt Test pairs a slot with its data by name: the _data slot fills the rows, and the slot
    // without the suffix runs once for each.
    void normalizeLeavesTheText_data();
    void normalizeLeavesTheText();
    void resampleRewritesTheText();
    void resampleLeavesTheText_data();
    void resampleLeavesTheText();
    void resampleAsksBeforeMerging_data();
    void resampleAsksBeforeMerging();
    void boxWithoutWindow();

private:
    // No box when boxText is empty, otherwise exactly one refusal box of that text.
    void verifyBox(const QList<MessageBoxCatcher::Box>& boxes, const QString& boxText)
    {
        // A failing QCOMPARE returns from this helper only, not from the test that called it. The
        // callers therefore make this their last step.
        QCOMPARE(boxes.size(), boxText.isEmpty() ? 0 : 1);
        if (boxText.isEmpty())
            return;
        const MessageBoxCatcher::Box& box = boxes.first();
        QCOMPARE(box.title, QStringLiteral("Error"));
        QCOMPARE(box.text, boxText);
        QCOMPARE(box.icon, QMessageBox::Warning);
        QCOMPARE(box.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
        QCOMPARE(box.parent.data(), window.get());
    }

    // Text as if typed and left alone for the pause: the timer's work done
    // at once, so that no edit is pending.
    void setPoints(const QString& text)
    {
        editor->setPlainText(text);
        // This takes the first timer found below the model, so a second timer added there could be
        // stopped in its place.
        model->findChild<QTimer*>()->stop();
        model->emitSpectrumDataChanged();
        // Cleared last, because the call above sends the very signal that the tests count.
        spectrumChanges->clear();
    }
};

void TestSpectrumOperations::init()
{
    setUpFixture();
}

void TestSpectrumOperations::cleanup()
{
    tearDownFixture();
}

void TestSpectrumOperations::normalizeRewritesTheText()
{
    // Mixes the accepted separators with lines that give no point: the header, the empty line and
    // the one with decimal commas.
    setPoints(QStringLiteral("E I\n10 5\n\n11, 20\n12;10  \n1,5 2,5"));
    model->normalizeSpectrum();
    // The largest intensity becomes 1000 and the others keep their ratio to it: 5 of 20 gives 250
    // and 10 of 20 gives 500. Lines that held no point are gone from the new text.
    QCOMPARE(editor->toPlainText(),
             QStringLiteral("10.0000 250.00\n11.0000 1000.00\n12.0000 500.00"));
    QCOMPARE(model->getXYVectors(), (QList<QPointF>{{10, 250}, {11, 1000}, {12, 500}}));
    // One signal and no running timer: replacing the text must not leave a delayed update behind
    // that would signal a second time.
    QCOMPARE(spectrumChanges->count(), 1);
    QVERIFY(!model->findChild<QTimer*>()->isActive());

    // Normalizing a normalized spectrum changes nothing, since its largest intensity is already
    // 1000.
    model->normalizeSpectrum();
    QCOMPARE(editor->toPlainText(),
             QStringLiteral("10.0000 250.00\n11.0000 1000.00\n12.0000 500.00"));
}

void TestSpectrumOperations::normalizeLeavesTheText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("boxText");
    QTest::addRow("no points") << QStringLiteral("E I") << QString();
    // With 0 as the largest intensity there is nothing to scale by, so the text stays, without a
    // box.
    QTest::addRow("all intensities 0") << QStringLiteral("1 0\n2, 0") << QString();
    // The largest intensity is 1e-300, so the other would become -1e10 / 1e-300 * 1000 = -1e313,
    // far beyond the range of a double.
    QTest::addRow("a result that overflows to -inf")
        << QStringLiteral("1 1e-300\n2 -1e10") << normalizeNotFiniteText;
}

void TestSpectrumOperations::normalizeLeavesTheText()
{
    QFETCH(QString, text);
    QFETCH(QString, boxText);
    setPoints(text);
    // The catcher has to exist before the operation, because the box comes up during that call.
    const MessageBoxCatcher catcher;
    model->normalizeSpectrum();
    QCOMPARE(editor->toPlainText(), text);
    QCOMPARE(spectrumChanges->count(), 0);
    verifyBox(catcher.boxes(), boxText);
}

void TestSpectrumOperations::resampleRewritesTheText()
{
    setPoints(QStringLiteral("E I\n10.0;0\n\n10.01, 100\n"));
    const MessageBoxCatcher catcher;
    model->makePointsSparser();
    QStringList expected;
    // The grid points lie strictly between the two ends, so 10.000 and 10.010 are absent.
    // Intensities are interpolated linearly: 10.003 is three tenths of the way from 0 to 100 and
    // gets 30.00.
    for (int k = 1; k <= 9; ++k)
        expected << QStringLiteral("10.00%1 %2.00").arg(k).arg(k * 10);
    QCOMPARE(editor->toPlainText(), expected.join(u'\n'));
    QCOMPARE(model->getXYVectors().size(), 9);
    QCOMPARE(spectrumChanges->count(), 1);
    QVERIFY(!model->findChild<QTimer*>()->isActive());
    QVERIFY(catcher.boxes().isEmpty());
}

void TestSpectrumOperations::resampleLeavesTheText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("lineSpectrum");
    QTest::addColumn<bool>("asked"); // points closer than 1 meV: the question comes first
    QTest::addColumn<QString>("boxText");

    QTest::addRow("line spectrum")
        << QStringLiteral("10 0\n10.01 100") << true << false << lineSpectrumText;
    // The line spectrum is refused before the spacing is looked at, so no question appears
    // although two points are 0.0001 eV apart.
    QTest::addRow("line spectrum with close points")
        << QStringLiteral("10 0\n10.0001 1\n10.01 100") << true << false << lineSpectrumText;
    QTest::addRow("line spectrum without points") << QString() << true << false << lineSpectrumText;
    QTest::addRow("no points") << QStringLiteral("E I") << false << false << QString();
    // A single point is both first and last, so the range is 0.
    QTest::addRow("one point") << QStringLiteral("10 1") << false << false << emptyGridText;
    // First and last go by the order of the lines, not by size.
    QTest::addRow("last energy below the first")
        << QStringLiteral("11 1\n10 2") << false << false << emptyGridText;
    // The gap of 0.0005 eV brings up the question, and only after the answer Resample does the
    // refusal follow.
    QTest::addRow("last energy within a step of the first")
        << QStringLiteral("10 1\n10.0005 2") << false << true << emptyGridText;
    // 200,000 eV in steps of 0.001 eV would be 200 million points.
    QTest::addRow("energies typed in meV")
        << QStringLiteral("0 1\n200000 2") << false << false << tooManyPointsText;
    // 3e6 eV makes 3e9 steps, more than the 2,147,483,647 a 32-bit int holds. The limit must be
    // checked before the count is narrowed.
    QTest::addRow("range too large for 32-bit step counts")
        << QStringLiteral("0 1\n3e6 2") << false << false << tooManyPointsText;
    // Both intensities are finite, but their difference of 3.4e308 exceeds the largest double,
    // about 1.8e308.
    QTest::addRow("intensities that overflow")
        << QStringLiteral("10 -1.7e308\n10.01 1.7e308") << false << false << resampleNotFiniteText;
    // Doubles near 1e14 lie 0.015625 apart, so 1e14 + 0.001 rounds back to 1e14. Two points share
    // that energy, and a slope between them would divide by 0.
    QTest::addRow("repeated energies near 1e14 eV")
        << QStringLiteral("1e14 1\n1e14 2\n100000000000001 3") << false << true
        << resampleNotFiniteText;
}

void TestSpectrumOperations::resampleLeavesTheText()
{
    QFETCH(QString, text);
    QFETCH(bool, lineSpectrum);
    QFETCH(bool, asked);
    QFETCH(QString, boxText);

    // Set before setPoints, which clears the spy and so discards any signal this change sends.
    model->setData(model->index(0, SpectrumModel::LineSpectrumColumn), lineSpectrum);
    setPoints(text);
    const QList<QPointF> points = model->getXYVectors();
    // Agreeing to the question lets the rows that ask go on to the refusal behind it.
    const MessageBoxCatcher catcher(QStringList{resampleAnswer});
    model->makePointsSparser();

    QCOMPARE(editor->toPlainText(), text);
    QCOMPARE(model->getXYVectors(), points);
    QCOMPARE(spectrumChanges->count(), 0);
    QList<MessageBoxCatcher::Box> boxes = catcher.boxes();
    if (asked) {
        QVERIFY(!boxes.isEmpty());
        // Taking the question out leaves just the refusal, if there is one, for verifyBox.
        QCOMPARE(boxes.takeFirst().title, sparseTitle);
    }
    verifyBox(boxes, boxText);
}

void TestSpectrumOperations::resampleAsksBeforeMerging_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("pending"); // typed within the pause
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("question");

    // The count is of gaps below 1 meV: 10.0000 to 10.0005 and 10.0005 to 10.0010 make 2, although
    // three points are involved.
    const QString fourPoints = QStringLiteral("10.0000 1\n10.0005 2\n10.0010 3\n10.0100 4");
    const QString twoOfFour = QStringLiteral("2 of 4 points lie closer together than 1 meV. "
                                             "Resampling onto the 1 meV grid will merge them.");
    QTest::addRow("cancelled") << fourPoints << false << cancelAnswer << twoOfFour;
    QTest::addRow("cancelled with a pending edit")
        << fourPoints << true << cancelAnswer << twoOfFour;
    QTest::addRow("resampled") << fourPoints << false << resampleAnswer << twoOfFour;
    QTest::addRow("resampled with a pending edit")
        << fourPoints << true << resampleAnswer << twoOfFour;
    QStringList dense;
    // 2,001 points at a spacing of 0.5 meV have 2,000 close gaps, enough to show the thousands
    // separators in the question.
    for (int k = 0; k <= 2000; ++k)
        dense << QStringLiteral("%1 %2").arg(10 + k * 0.0005, 0, 'f', 4).arg(k % 7);
    QTest::addRow("thousands") << dense.join(u'\n') << false << cancelAnswer
                               << QStringLiteral("2,000 of 2,001 points lie closer together than "
                                                 "1 meV. Resampling onto the 1 meV grid will "
                                                 "merge them.");
}

void TestSpectrumOperations::resampleAsksBeforeMerging()
{
    QFETCH(QString, text);
    QFETCH(bool, pending);
    QFETCH(QString, answer);
    QFETCH(QString, question);

    // Without setPoints the timer is still running, so the operation itself has to take up the
    // typed text before it counts the points.
    if (pending)
        editor->setPlainText(text);
    else
        setPoints(text);
    const MessageBoxCatcher catcher(QStringList{answer});
    model->makePointsSparser();

    QCOMPARE(catcher.boxes().size(), 1);
    const MessageBoxCatcher::Box& box = catcher.boxes().first();
    QCOMPARE(box.title, sparseTitle);
    QCOMPARE(box.text, question);
    QCOMPARE(box.icon, QMessageBox::Question);
    QCOMPARE(box.buttonTexts.size(), 2);
    QVERIFY(box.buttonTexts.contains(resampleAnswer));
    QVERIFY(box.buttonTexts.contains(cancelAnswer));
    // Cancel is the default, so that a hasty Enter keeps the points.
    QCOMPARE(box.defaultButtonText, cancelAnswer);
    QCOMPARE(box.parent.data(), window.get());

    QString resampled;
    // The expected text comes from the same functions the model can use, so this test checks the
    // question and its consequences. The numbers themselves are pinned in resampleRewritesTheText.
    QCOMPARE(SpectrumMath::resampledText(PointText::parseText(text), &resampled),
             SpectrumMath::ResampleStatus::Done);
    const QString expected = answer == resampleAnswer ? resampled : text;
    QCOMPARE(editor->toPlainText(), expected);
    QCOMPARE(model->getXYVectors(), PointText::parseText(expected));
    // A cancelled resampling still sends the signal that the pause owed.
    QCOMPARE(spectrumChanges->count(), answer == resampleAnswer || pending ? 1 : 0);
    QVERIFY(!model->findChild<QTimer*>()->isActive());
}

void TestSpectrumOperations::boxWithoutWindow()
{
    // A plain QObject as parent and no editor leave the model without a window to put the box on.
    // The owner also deletes the model at the end of the test.
    QObject owner;
    auto* bare = new SpectrumModel(&owner);
    // A line spectrum is refused even without points, which makes it the shortest way to a box.
    bare->loadFromJson({{"LineSpectrum", true}});
    const MessageBoxCatcher catcher;
    bare->makePointsSparser();
    QCOMPARE(catcher.boxes().size(), 1);
    QCOMPARE(catcher.boxes().first().parent.data(), nullptr);
}

// The moc include below is needed because the Q_OBJECT class is defined in a source file and not
// in a header.
QTEST_MAIN(TestSpectrumOperations)
#include "tst_spectrumoperations.moc"

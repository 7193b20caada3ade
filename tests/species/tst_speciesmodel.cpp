/*
 * Checks how a SpeciesModel answers edits: which setData calls it accepts, which signals follow,
 * and what data and getImage return afterwards. Qt Test runs init before and cleanup after every
 * test row, so a row begins with a fresh model watched by a QAbstractItemModelTester. The rule for
 * what counts as a change is table-driven: a _data slot fills the rows, and the slot it belongs to
 * brings a column to a known state, attaches signal spies and makes one edit. Pictures follow a
 * rule of their own, in which an unchanged value still counts as success.
 */
#include "species/speciesmodel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {
// Two calls with the same arguments give images that share no pixels but compare equal, so
// picture() can tell comparison by content from comparison by identity.
QImage filledImage(int width, int height, QColor color)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// What a column holds before the edit under test. Nothing is the invalid QVariant of a fresh
// model, EmptyText a valid QVariant holding an empty QString; the change rule tells the two apart.
enum class Stored
{
    Nothing,
    EmptyText,
    Text,
    Number
};
} // namespace

// QVariant must know the type before a test table can have a Stored column. The macro has to stand
// at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Stored)

class TestSpeciesModel : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void freshModelIsEmpty();
    void changeRule_data();
    void changeRule();
    void onlyEditRoleIsAccepted();
    void massTextEqualToStoredNumber_data();
    void massTextEqualToStoredNumber();
    void picture();
    void pictureValueThatIsNotAnImage();
    void invalidIndexIsRefused();

private:
    void store(int column, Stored what);

    std::unique_ptr<SpeciesModel> model;
    // Declared after the model and so destroyed before it, the same order as in cleanup.
    std::unique_ptr<QAbstractItemModelTester> tester;
};

void TestSpeciesModel::init()
{
    model = std::make_unique<SpeciesModel>();
    // Follows the model's signals for the whole test and reports a breach of the item model
    // contract as a failure of the running test.
    tester = std::make_unique<QAbstractItemModelTester>(
        model.get(), QAbstractItemModelTester::FailureReportingMode::QtTest);
}

void TestSpeciesModel::cleanup()
{
    tester.reset();
    model.reset();
}

// Brings a column of the fresh model to the wanted state through setData itself, so it relies on
// the rule that changeRule checks. A failed check in here returns from this helper alone; the
// calling test is marked as failed but goes on.
void TestSpeciesModel::store(int column, Stored what)
{
    const QModelIndex index = model->index(0, column);
    switch (what) {
    case Stored::Nothing:
        break;
    case Stored::EmptyText:
        // An empty text can only replace a non-empty one.
        QVERIFY(model->setData(index, QStringLiteral("x")));
        QVERIFY(model->setData(index, QString()));
        // An invalid QVariant would also give an empty string, so it is the type that proves an
        // empty text is stored.
        QCOMPARE(model->data(index).typeId(), QMetaType::QString);
        break;
    case Stored::Text:
        QVERIFY(model->setData(index, QStringLiteral("Methane")));
        break;
    case Stored::Number:
        QVERIFY(model->setData(index, 16.043));
        break;
    }
}

void TestSpeciesModel::freshModelIsEmpty()
{
    QCOMPARE(model->rowCount(), 1);
    QCOMPARE(model->columnCount(), 12);
    for (int column = 0; column < model->columnCount(); ++column)
        QVERIFY2(!model->data(model->index(0, column)).isValid(),
                 qPrintable(QString::number(column)));
    QVERIFY(model->getImage().isNull());
}

void TestSpeciesModel::changeRule_data()
{
    QTest::addColumn<int>("column");
    QTest::addColumn<Stored>("before");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("stored");

    QTest::addRow("same text") << 0 << Stored::Text << QVariant(QStringLiteral("Methane")) << false;
    QTest::addRow("other text") << 0 << Stored::Text << QVariant(QStringLiteral("Ethane")) << true;
    QTest::addRow("text into nothing")
        << 3 << Stored::Nothing << QVariant(QStringLiteral("CH4")) << true;
    // Over an invalid value an empty text is no change, yet the reverse, "invalid over empty text"
    // below, is one.
    QTest::addRow("empty text into nothing")
        << 0 << Stored::Nothing << QVariant(QString()) << false;
    QTest::addRow("empty text over empty text")
        << 1 << Stored::EmptyText << QVariant(QString()) << false;
    QTest::addRow("empty text over text") << 1 << Stored::Text << QVariant(QString()) << true;
    QTest::addRow("invalid over text") << 4 << Stored::Text << QVariant() << true;
    QTest::addRow("invalid into nothing") << 4 << Stored::Nothing << QVariant() << false;
    QTest::addRow("invalid over empty text") << 4 << Stored::EmptyText << QVariant() << true;
    QTest::addRow("same number") << 2 << Stored::Number << QVariant(16.043) << false;
    // The float nearest to 16.043 is about 16.0429993, which is not the stored double.
    QTest::addRow("same number as float type") << 2 << Stored::Number << QVariant(16.043f) << true;
    QTest::addRow("other number") << 2 << Stored::Number << QVariant(17.0) << true;
    QTest::addRow("text of other number over number")
        << 2 << Stored::Number << QVariant(QStringLiteral("16.04")) << true;
    // Outside the mass column a text that reads like the stored number is still an edit;
    // massTextEqualToStoredNumber covers the exception.
    QTest::addRow("number text in text column")
        << 5 << Stored::Number << QVariant(QStringLiteral("16.043")) << true;
    QTest::addRow("empty text over number") << 2 << Stored::Number << QVariant(QString()) << true;
    QTest::addRow("last text column")
        << 10 << Stored::Nothing << QVariant(QStringLiteral("doi")) << true;
}

void TestSpeciesModel::changeRule()
{
    QFETCH(int, column);
    QFETCH(Stored, before);
    QFETCH(QVariant, value);
    QFETCH(bool, stored);

    store(column, before);
    const QModelIndex index = model->index(0, column);
    const QVariant old = model->data(index);
    // Attached after store, whose own signals would otherwise be counted.
    QSignalSpy dataChanged(model.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy imageChanged(model.get(), &SpeciesModel::imageChanged);

    QCOMPARE(model->setData(index, value, Qt::EditRole), stored);

    QCOMPARE(dataChanged.count(), stored ? 1 : 0);
    QCOMPARE(imageChanged.count(), 0);
    if (stored) {
        // The first argument of dataChanged is the top left index of the changed range.
        QCOMPARE(dataChanged.at(0).at(0).toModelIndex(), index);
        QCOMPARE(model->data(index), value);
    } else {
        QCOMPARE(model->data(index), old);
    }
}

void TestSpeciesModel::onlyEditRoleIsAccepted()
{
    QSignalSpy dataChanged(model.get(), &QAbstractItemModel::dataChanged);
    for (int column = 0; column < model->columnCount(); ++column) {
        // The picture column gets a real image, so that the refusal comes from the role and not
        // from the kind of value.
        const QVariant value = column == SpeciesModel::ImageColumn
                                   ? QVariant::fromValue(filledImage(4, 4, Qt::red))
                                   : QVariant(QStringLiteral("text"));
        QVERIFY(!model->setData(model->index(0, column), value, Qt::DisplayRole));
        QVERIFY(!model->data(model->index(0, column)).isValid());
    }
    QCOMPARE(dataChanged.count(), 0);
}

// The form shows a loaded mass in its shortest decimal form; committing that
// text back must not count as an edit, while any other text replaces the number.
void TestSpeciesModel::massTextEqualToStoredNumber_data()
{
    QTest::addColumn<QVariant>("number");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("stored");

    QTest::addRow("shortest form") << QVariant(16.043) << "16.043" << false;
    QTest::addRow("whole number") << QVariant(18.0) << "18" << false;
    QTest::addRow("integer type") << QVariant(18) << "18" << false;
    QTest::addRow("exponent form") << QVariant(1.5e-7) << "1.5e-07" << false;
    // Texts are compared, not numbers: 18.0 shows as "18", so "18.0" has the same value but is a
    // new text.
    QTest::addRow("trailing zero") << QVariant(18.0) << "18.0" << true;
    QTest::addRow("rounded") << QVariant(16.0425) << "16.043" << true;
    QTest::addRow("other text") << QVariant(16.043) << "16.043 amu" << true;
    QTest::addRow("empty") << QVariant(16.043) << "" << true;
}

void TestSpeciesModel::massTextEqualToStoredNumber()
{
    QFETCH(QVariant, number);
    QFETCH(QString, text);
    QFETCH(bool, stored);

    const QModelIndex mass = model->index(0, SpeciesModel::MassColumn);
    QVERIFY(model->setData(mass, number));
    // What a bound field shows for the number is the variant's own text form.
    if (!stored)
        QCOMPARE(number.toString(), text);

    QSignalSpy dataChanged(model.get(), &QAbstractItemModel::dataChanged);
    QCOMPARE(model->setData(mass, text), stored);
    QCOMPARE(dataChanged.count(), stored ? 1 : 0);
    // An accepted text is kept as text, even in the mass column; a matching one leaves the number
    // in place.
    QCOMPARE(model->data(mass), stored ? QVariant(text) : number);
}

void TestSpeciesModel::picture()
{
    const QModelIndex picture = model->index(0, SpeciesModel::ImageColumn);
    const QImage red = filledImage(8, 6, Qt::red);
    QSignalSpy dataChanged(model.get(), &QAbstractItemModel::dataChanged);
    QSignalSpy imageChanged(model.get(), &SpeciesModel::imageChanged);
    // Notes 1 for dataChanged and 2 for imageChanged. The lambdas refer to this local list, so the
    // model must not change once the test has returned; cleanup then destroys the model and the
    // connections with it.
    QList<int> order;
    connect(model.get(), &QAbstractItemModel::dataChanged, this, [&order] { order << 1; });
    connect(model.get(), &SpeciesModel::imageChanged, this, [&order] { order << 2; });

    QVERIFY(model->setData(picture, QVariant::fromValue(red)));
    QCOMPARE(model->getImage(), red);
    QCOMPARE(order, QList<int>({1, 2}));

    // An equal picture (a separate copy) changes nothing but still succeeds.
    QVERIFY(model->setData(picture, QVariant::fromValue(filledImage(8, 6, Qt::red))));
    QCOMPARE(dataChanged.count(), 1);
    QCOMPARE(imageChanged.count(), 1);

    QVERIFY(model->setData(picture, QVariant::fromValue(filledImage(8, 6, Qt::blue))));
    QCOMPARE(imageChanged.count(), 2);

    // Clearing stores a null image; clearing again emits nothing.
    QVERIFY(model->setData(picture, QVariant()));
    // Red, blue and the clearing gave one signal each; the equal copy added none.
    QCOMPARE(dataChanged.count(), 3);
    QCOMPARE(imageChanged.count(), 3);
    QVERIFY(model->getImage().isNull());
    QVERIFY(model->setData(picture, QVariant()));
    QCOMPARE(dataChanged.count(), 3);
    QCOMPARE(imageChanged.count(), 3);

    // The row of the index plays no part for the picture.
    QVERIFY(model->setData(model->index(0, SpeciesModel::ImageColumn), QVariant::fromValue(red)));
    QCOMPARE(model->getImage(), red);
}

void TestSpeciesModel::pictureValueThatIsNotAnImage()
{
    const QModelIndex picture = model->index(0, SpeciesModel::ImageColumn);
    QSignalSpy imageChanged(model.get(), &SpeciesModel::imageChanged);
    // Counts as no picture, which is what a fresh model holds already.
    QVERIFY(model->setData(picture, QStringLiteral("not a picture")));
    QCOMPARE(imageChanged.count(), 0);
    QVERIFY(model->getImage().isNull());

    QVERIFY(model->setData(picture, QVariant::fromValue(filledImage(2, 2, Qt::green))));
    QVERIFY(model->setData(picture, 42));
    // Once for the green picture and once for 42, which holds no image and so clears it.
    QCOMPARE(imageChanged.count(), 2);
    QVERIFY(model->getImage().isNull());
}

void TestSpeciesModel::invalidIndexIsRefused()
{
    QSignalSpy dataChanged(model.get(), &QAbstractItemModel::dataChanged);
    QVERIFY(!model->setData(QModelIndex(), QStringLiteral("x")));
    // Column 12 is one past the last, as the twelve columns count from 0.
    QVERIFY(!model->setData(model->index(0, 12), QStringLiteral("x")));
    QCOMPARE(dataChanged.count(), 0);
}

// QImage works without a GUI application, so a core application is enough. The .moc include after
// it is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestSpeciesModel)
#include "tst_speciesmodel.moc"

#ifndef SPECTRUMFIXTURE_H
#define SPECTRUMFIXTURE_H

#include "spectrum/spectrummodel.h"

#include <QAbstractItemModelTester>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QWidget>

#include <memory>

// A spectrum model bound to a point editor inside a window, as a spectrum
// window builds it; test classes set it up afresh for every test function.
class SpectrumFixture
{
protected:
    void setUpFixture()
    {
        window = std::make_unique<QWidget>();
        editor = new QPlainTextEdit(window.get());
        model = new SpectrumModel(window.get(), editor);
        tester = std::make_unique<QAbstractItemModelTester>(
            model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        spectrumChanges = std::make_unique<QSignalSpy>(model, &SpectrumModel::spectrumDataChanged);
    }

    void tearDownFixture()
    {
        spectrumChanges.reset();
        tester.reset();
        window.reset();
    }

    std::unique_ptr<QWidget> window;
    QPlainTextEdit* editor = nullptr;
    SpectrumModel* model = nullptr;
    std::unique_ptr<QAbstractItemModelTester> tester;
    std::unique_ptr<QSignalSpy> spectrumChanges;
};

#endif // SPECTRUMFIXTURE_H

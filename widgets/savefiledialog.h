#ifndef SAVEFILEDIALOG_H
#define SAVEFILEDIALOG_H

#include <QCoreApplication>
#include <QString>

#include <functional>

class QWidget;

// The toolkit's save dialog, whose answer is completed (given an extension,
// say) before it is taken, unless it names something already there, which
// the user chose as it is. The dialog asks before replacing the file named
// as typed; where the completed name is another file that exists, this asks
// the same before taking it.
class SaveFileDialog
{
    Q_DECLARE_TR_FUNCTIONS(SaveFileDialog)

public:
    using Completion = std::function<QString(const QString& typed)>;

    // The completed name; empty when the dialog was cancelled (nothing is
    // completed then) or the user would not replace the file. The filter
    // chosen is in *selectedFilter (when given) before complete runs.
    static QString getSaveFileName(QWidget* parent, const QString& caption, const QString& start,
                                   const QString& filter, const Completion& complete,
                                   QString* selectedFilter = nullptr);
};

#endif // SAVEFILEDIALOG_H

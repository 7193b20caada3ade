#include "app/interfacescale.h"

#include <QApplication>
#include <QFont>

namespace InterfaceScale {

// Qt 6.4 clips every child widget wrongly when QT_SCALE_FACTOR is below 1:
// labels and tool-bar icons come out half drawn. The factor is therefore
// applied to the application font, from which the fields and rows take their
// sizes, and the toolkit's own scaling stays at 1.
void prepareEnvironment()
{
    qunsetenv("QT_SCALE_FACTOR");
}

void apply(QApplication& app)
{
    QFont font = QApplication::font();
    font.setPointSizeF(font.pointSizeF() * factor);
    app.setFont(font);
}

} // namespace InterfaceScale
